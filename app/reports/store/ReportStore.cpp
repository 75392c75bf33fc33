/*
 * Moves report figures between a sheet grid and the header and entry tables of the database.
 * Saving looks the key up, reuses the id of an existing header or takes a new one, collects the
 * header statements in a list, turns the data-area cells into appended dataset rows and sends both
 * together. Loading finds the id by the same key and writes the stored rows back by cell name. The
 * helpers in detail do the querying and sending and keep no state between calls.
 */
#include "ReportStore.h"

#include <algorithm>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "CellNames.h"
#include "InterIdCounter.h"
#include "MessageService.h"
#include "TextRoutines.h"
#include "com/Variant.h"
#include "text/NumberFormat.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;
using dataset::ClientDataSet;

namespace {

// The condition matches no row, so the answer brings the entry table's columns without data, ready
// for rows to be appended.
constexpr const char* kEntryTemplateSql = "select * from ZQ_FINANCEDATAENTRY where 1=2";

// Blanks and control characters off both ends.
QString trimBlanks(const QString& s) {
  // Everything up to U+0020 counts, tabs and line breaks included, but not the full-width space
  // U+3000. A text of blanks alone ends with b == e and gives an empty string.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= u' ') ++b;
  while (e > b && s[e - 1].unicode() <= u' ') --e;
  return s.mid(b, e - b);
}

struct Area {
  int xh = 0;
  int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
};

// The data areas of a report in Fxh order; an area whose corners are no cell names is left out.
std::vector<Area> dataAreas(const std::string& reportNumber) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_DataArea where Fnumber=" + QuotedSql(reportNumber), -1));
  std::vector<Area> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    Area a;
    const com::Variant xh = ds.fieldByName("Fxh").value();
    a.xh = xh.isEmptyOrNull() ? 0 : xh.toInt32();
    if (!ParseCellName(ds.fieldByName("fstartPosition").asString(), a.c1, a.r1) ||
        !ParseCellName(ds.fieldByName("fendPosition").asString(), a.c2, a.r2))
      continue;
    out.push_back(a);
  }
  // Areas with equal Fxh keep the order the query returned them in; a null Fxh was read as 0 and
  // sorts ahead of positive ones. This order fixes the fentryid numbers.
  std::stable_sort(out.begin(), out.end(), [](const Area& x, const Area& y) { return x.xh < y.xh; });
  return out;
}

// A1 to B2 is visited as A1, A2, B1, B2. An area whose end lies left of or above its start yields
// no cell. f takes the column first, whereas the grid calls take the row first.
template <class F>
void forEachCell(const std::vector<Area>& areas, F f) {
  for (const Area& a : areas)
    for (int c = a.c1; c <= a.c2; ++c)
      for (int r = a.r1; r <= a.r2; ++r) f(c, r);
}

}  // namespace

// The existence check and the id lookup both use this text, so they judge by the same key.
std::string ReportHeaderSql(int year, int period, const std::string& report, const std::string& company) {
  return "select * from zq_FinanceData where Fyear=" + std::to_string(year) + " and Fperiod=" + std::to_string(period) +
         " and Fnumber=" + QuotedSql(report) + " and FcompNumber=" + QuotedSql(company);
}

bool ReportDataExists(int year, int period, const std::string& report, const std::string& company) {
  return detail::HasRows(ReportHeaderSql(year, period, report, company));
}

int GetReportDataId(int year, int period, const std::string& report, const std::string& company) {
  return detail::FirstInterId(ReportHeaderSql(year, period, report, company));
}

int NextInterId() {
  SessionIdSource source;
  return TakeInterId(source);
}

void AddReportHeaderInsert(StatementList& list, int year, int period, const std::string& report,
                           const std::string& company, int interId) {
  // No column list is given, so the values must stand in the order of the table's columns.
  list.push_back("Insert into ZQ_FINANCEDATA  values (" + std::to_string(year) + "," + std::to_string(period) + "," +
                 QuotedSql(report) + "," + QuotedSql(company) + "," + std::to_string(interId) + ")" + ";");
  list.push_back("select * from ZQ_FINANCEDATAENTRY where 1=2;");
}

// The header is deleted by its key but the entries by id, so interId has to be the id the existing
// header carries; otherwise its old rows would stay behind. The deletes come before the insert,
// because the new header has the same key and would be removed with the old one.
void AddReportHeaderReplace(StatementList& list, int year, int period, const std::string& report,
                            const std::string& company, int interId) {
  const std::string y = std::to_string(year), p = std::to_string(period), id = std::to_string(interId);
  list.push_back("delete from ZQ_FINANCEDATA where Fyear=" + y + " and Fperiod=" + p + " and Fnumber=" +
                 QuotedSql(report) + " and FcompNumber=" + QuotedSql(company) + ";");
  list.push_back("delete from  ZQ_FINANCEDATAENTRY where finterid=" + id + ";");
  list.push_back("Insert into ZQ_FINANCEDATA values (" + y + "," + p + "," + QuotedSql(report) + "," +
                 QuotedSql(company) + "," + id + ");");
  list.push_back("select * from ZQ_FINANCEDATAENTRY where 1=2");
}

double StoredCellNumber(const sheet::Cell& cell) {
  double v = 0;
  // The text of a formula cell is the formula itself, so the number comes from the calculated
  // value. A text result such as "12" is still read as a number; any kind other than number or
  // text stores 0.
  if (cell.text.startsWith(u'=')) {
    switch (cell.value.kind) {
      case sheet::CellValue::Kind::Number: return cell.value.number;
      case sheet::CellValue::Kind::Text: return text::readNumber(cell.value.text.toStdString(), v) ? v : 0;
      default: return 0;
    }
  }
  return text::readNumber(cell.text.toStdString(), v) ? v : 0;
}

std::string StoredValueText(double value) { return com::formatFloatGeneral(value); }

void GridToReportEntries(ClientDataSet& entries, const std::string& report, int interId, sheet::SheetModel& grid) {
  const std::vector<Area> areas = dataAreas(report);
  // All areas are trimmed before the recalculation and values are read only after it, since a
  // formula may refer to a cell of another area.
  forEachCell(areas, [&](int c, int r) {
    const QString& t = grid.cell(r, c).text;
    const QString trimmed = trimBlanks(t);
    if (trimmed != t) grid.setText(r, c, trimmed);
  });
  grid.recalculate(2);
  // Numbering runs on across areas: A1 to A2 followed by C1 alone gives 1, 2 and 3.
  int entry = 1;
  forEachCell(areas, [&](int c, int r) {
    const std::string name = CellName(c, r);
    entries.append();
    entries.fieldByName("FinterId").setValue(com::Variant(static_cast<int32_t>(interId)));
    entries.fieldByName("fentryid").setValue(com::Variant(static_cast<int32_t>(entry++)));
    entries.fieldByName("Fposition").setValue(com::Variant(name));
    entries.fieldByName("Fvalue").setValue(com::Variant(StoredValueText(StoredCellNumber(grid.cell(r, c)))));
    entries.fieldByName("FRow").setValue(com::Variant(static_cast<int32_t>(CellRow(name))));
    entries.post();
  });
}

std::string ReportOverwriteQuestion(int year, int period, const std::string& report) {
  return std::to_string(year) + "年" + std::to_string(period) + "月" + report + "已存在，是否覆盖？";
}

bool SaveReportData(int year, int period, const std::string& report, const std::string& company,
                    sheet::SheetModel& grid) {
  StatementList list;
  int id;
  if (ReportDataExists(year, period, report, company)) {
    // Asked before an id is taken or the grid is trimmed, so a refusal leaves both the counter and
    // the grid as they were.
    if (app::AskYesNo(ReportOverwriteQuestion(year, period, report)) != app::IDYES_) return false;
    id = GetReportDataId(year, period, report, company);
    AddReportHeaderReplace(list, year, period, report, company, id);
  } else {
    id = NextInterId();
    AddReportHeaderInsert(list, year, period, report, company, id);
  }
  ClientDataSet entries;
  entries.setData(app::GetDataBySQL(kEntryTemplateSql, -1));
  GridToReportEntries(entries, report, id, grid);
  detail::SendStatementsWithEntries(list, entries);
  return true;
}

void LoadReportDataToGrid(int year, int period, const std::string& report, const std::string& company,
                          sheet::SheetModel& grid) {
  const int id = GetReportDataId(year, period, report, company);
  if (id == -1) return;
  detail::LoadEntriesToGrid("select * from zq_FinanceDataEntry where Finterid =" + std::to_string(id), grid,
                            QStringLiteral("0"));
}

namespace detail {

void SendStatementsWithEntries(const StatementList& list, ClientDataSet& entries) {
  const com::Variant commands(text::join(list, "\r\n"));
  if (entries.active() && entries.changeCount() > 0)
    app::UpdateWithCmd(commands, entries);
  else
    app::ExecMultiSQL(commands);
}

void LoadEntriesToGrid(const std::string& entrySql, sheet::SheetModel& grid, const QString& emptyValue) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL(entrySql, -1));
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    int c = 0, r = 0;
    if (!ParseCellName(ds.fieldByName("fposition").asString(), c, r) || !grid.contains(r, c)) continue;
    // A stored value of blanks alone counts as empty too.
    const QString v = trimBlanks(QString::fromStdString(ds.fieldByName("Fvalue").asString()));
    grid.setText(r, c, v.isEmpty() ? emptyValue : v);
  }
}

int FirstInterId(const std::string& sql) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  if (!ds.active() || ds.isEmpty()) return -1;
  ds.first();
  const com::Variant v = ds.fieldByName("finterid").value();
  // A first row whose id is null also gives -1, which LoadReportDataToGrid takes as nothing to
  // load.
  return v.isEmptyOrNull() ? -1 : v.toInt32();
}

bool HasRows(const std::string& sql) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  return ds.active() && !ds.isEmpty();
}

}  // namespace detail

}  // namespace fis::reports
