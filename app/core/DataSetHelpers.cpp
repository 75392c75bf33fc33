/*
 * Moves data between the data-access client and client datasets: a query's result is loaded into a
 * dataset, edited there, and only the delta goes back. Saving has a fixed order: a pending edit is
 * posted, the change count is read, the delta is sent, and the change log is merged last. The
 * table routines rest on one query without rows, which both opens an empty dataset and serves as
 * the command when saving. Check lists, blob copies and template scripts are built on the same
 * loading and field access.
 */
#include "DataSetHelpers.h"

#include <QListWidget>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "AppTexts.h"
#include "DataClient.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::app {

namespace {

void postPending(ClientDataSet& ds) {
  if (ds.state() == dataset::DataSetState::Edit || ds.state() == dataset::DataSetState::Insert) ds.post();
}

std::vector<std::string> fieldItems(std::string_view list) {
  std::vector<std::string> out;
  for (auto& piece : text::split(text::replaceAll(list, ";", ","), ",")) {
    std::string t = text::trim(piece);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

}  // namespace

bool UpdateData(const std::string& targetSql, ClientDataSet& ds) {
  if (!ds.active()) return false;
  postPending(ds);
  if (ds.changeCount() == 0) return false;
  // If sending throws, the merge below is skipped and the changes stay in the log for another try.
  UpdateDataDelta(targetSql, ds.delta());
  ds.mergeChangeLog();
  return true;
}

bool UpdateWithCmd(const com::Variant& commands, ClientDataSet& ds) {
  if (!ds.active()) return false;
  postPending(ds);
  if (ds.changeCount() == 0) return false;
  UpdateWithCmdDelta(commands, ds.delta());
  ds.mergeChangeLog();
  return true;
}

bool MakeCdsFromDefs(ClientDataSet& ds, const dataset::FieldDefs& defs, bool addRecNo, const std::string& fieldList) {
  std::string list = text::trim(fieldList);
  const bool exclude = !list.empty() && list[0] == '#';
  if (exclude) list.erase(0, 1);
  const auto items = fieldItems(list);
  auto listed = [&](const std::string& name) {
    for (const auto& i : items)
      if (text::sameText(i, name)) return true;
    return false;
  };
  // The kept definitions are gathered in a separate list before the dataset is touched, so defs
  // may be the dataset's own list.
  dataset::FieldDefs kept;
  for (const auto& d : defs) {
    // With "FA;FB" exclude is false and the unlisted definitions are dropped; with "#FA;FB" it is
    // true and the listed ones are. An empty list, or "#" alone, gives no items and keeps
    // everything.
    if (!items.empty() && listed(d.name) == exclude) continue;
    kept.push_back(d);
  }
  if (addRecNo) kept.push_back({.name = "FRecNo", .type = dataset::FieldType::Integer});
  ds.close();
  ds.fieldDefs() = kept;
  ds.createDataSet();
  return true;
}

void SetCdsIndex(ClientDataSet& ds, const std::string& fieldList, bool flaggedOnly) {
  // An index chosen earlier, by name or by fields, is left as it is.
  if (!ds.indexName().empty() || !ds.indexFieldNames().empty()) return;
  std::vector<std::string> fields;
  for (auto& item : text::split(fieldList, ",")) {
    std::string t = text::trim(item);
    const bool flagged = !t.empty() && t[0] == '#';
    // For "#FA,FB" the flagged-only call indexes "FA", the other call "FA;FB".
    if (flaggedOnly && !flagged) continue;
    if (flagged) t.erase(0, 1);
    if (!t.empty()) fields.push_back(t);
  }
  if (fields.empty()) return;
  // The name is reused, so an "index1" from an earlier call has to go first. The loop stops right
  // after the deletion, as the list it walks may have changed.
  for (const auto& d : ds.indexDefs())
    if (text::sameText(d.name, "index1")) {
      ds.deleteIndex("index1");
      break;
    }
  ds.addIndex({.name = "index1", .fields = text::join(fields, ";"), .descending = true});
  ds.setIndexName("index1");
}

void OpenDataSetBySQL(ClientDataSet& ds, const std::string& sql) {
  ds.close();
  ds.setData(GetDataBySQL(sql, -1));
}

// The condition is never true, so the answer brings the table's columns and no rows.
std::string EmptyTableSql(const std::string& table) { return "Select * from " + table + " where 1=2"; }

void OpenEmptyTable(ClientDataSet& ds, const std::string& table) { OpenDataSetBySQL(ds, EmptyTableSql(table)); }

bool SaveTableChanges(ClientDataSet& ds, const std::string& table) {
  return UpdateWithCmd(com::Variant(EmptyTableSql(table)), ds);
}

void FillCheckListFromTable(QListWidget* list, const std::string& table) {
  ClientDataSet ds;
  OpenDataSetBySQL(ds, "Select * From " + table);
  FillCodeNameCheckList(ds, list);
}

void FillCodeNameCheckList(ClientDataSet& ds, QListWidget* list) {
  list->clear();
  if (!ds.active()) return;
  // Both fields are looked up once; the references then read whichever row the cursor stands on.
  dataset::Field& number = ds.fieldByName("Fnumber");
  dataset::Field& name = ds.fieldByName("Fname");
  for (ds.first(); !ds.eof(); ds.next()) {
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(QString::fromStdString(number.asString() + "|" + name.asString()), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void DeleteCurrentRecord(ClientDataSet& ds) {
  if (ds.active() && !ds.isEmpty()) ds.deleteRecord();
}

void LoadBlobFromFile(ClientDataSet& ds, const std::string& field, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The file is opened and read before edit(), so a missing file throws without leaving the
  // dataset in edit state.
  if (!in) throw std::runtime_error("Cannot open file " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  com::Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ds.edit();
  ds.fieldByName(field).setAsBytes(std::move(data));
  ds.post();
}

void SaveBlobToFile(ClientDataSet& ds, const std::string& field, const std::string& path) {
  // The field is read before the file is opened, because opening truncates: if the read throws, an
  // existing file keeps its content.
  const com::Bytes data = ds.fieldByName(field).asBytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot create file " + path);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("Cannot write file " + path);
}

std::string BlobFieldToStr(ClientDataSet& ds, const std::string& field) {
  // The bytes are taken over one for one, with no change of encoding.
  const com::Bytes b = ds.fieldByName(field).asBytes();
  return std::string(b.begin(), b.end());
}

std::string TemplateScriptSql(int kind, const std::string& templateNumber) {
  if (kind == 1) return texts::kVxScripterSql + QuotedSql(templateNumber);
  return texts::kVxTestScriptSql + QuotedSql("A-Test-001");
}

std::string ReadTemplateScript(int kind, const std::string& templateNumber) {
  ClientDataSet ds;
  OpenDataSetBySQL(ds, TemplateScriptSql(kind, templateNumber));
  if (!ds.active() || ds.isEmpty()) return {};
  ds.first();
  return BlobFieldToStr(ds, "Fscripter");
}

}  // namespace fis::app
