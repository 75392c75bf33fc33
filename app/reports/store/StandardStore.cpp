/*
 * Saves and loads sheets of standard values, with one header row per key in zq_LibStandard and one
 * entry per cell in zq_LibStandardentry. A save first tests whether the key exists, then either
 * asks and reuses the stored id or takes a new one. It collects the header statements in a list,
 * fills a data set with the grid's entries under the same id, and sends both together. A load goes
 * from the key to the id and from the id to the entries, so header and entries must agree on that
 * id.
 */
#include "StandardStore.h"

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "MessageService.h"
#include "TextRoutines.h"

namespace fis::reports {

using app::QuotedSql;

std::string StandardExistsSql(const StandardKey& k) {
  return "select * from zq_LibStandard where FvocationType=" + QuotedSql(k.industry) + " and ftempNumber=" +
         QuotedSql(k.templateNumber) + " and Fnumber=" + QuotedSql(k.reportNumber) + " and FType=" + QuotedSql(k.size) +
         "and farea=" + QuotedSql(k.area);
}

std::string StandardIdSql(const StandardKey& k) {
  return "select * from zq_LibStandard where FvocationType=" + QuotedSql(k.industry) + " and FtempNumber=" +
         QuotedSql(k.templateNumber) + " and Fnumber=" + QuotedSql(k.reportNumber) + " and FType=" + QuotedSql(k.size) +
         " and FArea=" + QuotedSql(k.area);
}

bool StandardDataExists(const StandardKey& key) { return detail::HasRows(StandardExistsSql(key)); }

int GetStandardDataId(const StandardKey& key) { return detail::FirstInterId(StandardIdSql(key)); }

// The insert names no columns, so the values must follow the table's column order: the id stands
// fifth, between size and area.
void AddStandardHeaderInsert(StatementList& list, const StandardKey& k, int interId) {
  list.push_back("Insert into zq_LibStandard  values (" + QuotedSql(k.industry) + "," + QuotedSql(k.templateNumber) +
                 "," + QuotedSql(k.reportNumber) + "," + QuotedSql(k.size) + "," + std::to_string(interId) + "," +
                 QuotedSql(k.area) + ")" + ";");
  list.push_back("select * from zq_LibStandardentry where 1=2;");
}

// The header is deleted by key but the entries by id, so interId must be the id stored for this
// key; with another id the old entries would stay behind.
void AddStandardHeaderReplace(StatementList& list, const StandardKey& k, int interId) {
  const std::string id = std::to_string(interId);
  list.push_back("delete from ZQ_LIBSTANDARD where FvocationType=" + QuotedSql(k.industry) + " and FtempNumber=" +
                 QuotedSql(k.templateNumber) + " and Fnumber=" + QuotedSql(k.reportNumber) + " and FType=" +
                 QuotedSql(k.size) + " and FArea=" + QuotedSql(k.area) + ";");
  list.push_back("delete from  ZQ_LIBSTANDARDENTRY where finterid=" + id + ";");
  list.push_back("Insert into ZQ_LIBSTANDARD values (" + QuotedSql(k.industry) + "," + QuotedSql(k.templateNumber) +
                 "," + QuotedSql(k.reportNumber) + "," + QuotedSql(k.size) + "," + id + "," + QuotedSql(k.area) + ");");
  list.push_back("select * from ZQ_LIBSTANDARDENTRY where 1=2");
}

std::string StandardOverwriteQuestion(const StandardKey& k) {
  return k.templateNumber + "模板、" + k.industry + "行业、" + "企业规模是" + k.size + "、" + k.reportNumber + "、" +
         k.area + "表已存在，是否覆盖？";
}

bool SaveStandardData(const StandardKey& key, sheet::SheetModel& grid) {
  StatementList list;
  int id;
  if (StandardDataExists(key)) {
    // Asked before any statement is built, so a refusal returns with nothing to undo.
    if (app::AskYesNo(StandardOverwriteQuestion(key)) != app::IDYES_) return false;
    id = GetStandardDataId(key);
    AddStandardHeaderReplace(list, key, id);
  } else {
    // The counter moves here, before the statements are sent, so a send that fails leaves a gap in
    // the ids.
    id = NextInterId();
    AddStandardHeaderInsert(list, key, id);
  }
  dataset::ClientDataSet entries;
  // The condition matches no row: the result only gives the data set the entry table's columns,
  // which must be there before the grid's cells are added.
  entries.setData(app::GetDataBySQL("select * from zq_LibStandardentry where 1=2", -1));
  GridToReportEntries(entries, key.reportNumber, id, grid);
  detail::SendStatementsWithEntries(list, entries);
  return true;
}

void LoadStandardData(const StandardKey& key, sheet::SheetModel& grid) {
  const int id = GetStandardDataId(key);
  // Without a header the grid keeps its contents.
  if (id == -1) return;
  detail::LoadEntriesToGrid("select * from zq_LibStandardentry where Finterid =" + std::to_string(id), grid, QString());
}

}  // namespace fis::reports
