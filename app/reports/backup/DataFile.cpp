/*
 * Saves three tables as dataset packets in one package file and puts them back. A backup writes
 * the header, reads the tables in ranges of ids, compares the row count and only then writes the
 * file. A restore works on the package that OpenPackage left in content_, checks all of it in
 * memory, and sends the deletions, the new rows and the id counter as one request. Backup and
 * restore add their log row last, after the work has succeeded; clearing sends its log row along
 * with the deletions.
 */
#include "DataFile.h"

#include <map>
#include <set>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "Gbk.h"
#include "IniFile.h"
#include "Strings.h"
#include "TextRoutines.h"

namespace fis::reports {
namespace {

using com::Variant;
using dataset::ClientDataSet;
using dataset::DataPacket;

// The width of an id range, not a number of rows: one header id can have many cell rows, so a file
// can hold far more than 200.
constexpr int64_t kChunk = 200;

std::string tableSection(int i) { return "Table" + std::to_string(i); }

// First field of the first row. No row or a null gives 0, so MAX over an empty table plus one
// yields 1 as the first id.
int64_t scalar(const std::string& sql) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  if (!ds.active() || ds.isEmpty()) return 0;
  ds.first();
  const Variant v = ds.field(0).value();
  return v.isEmptyOrNull() ? 0 : v.toInt64();
}

std::string packetFile(const Variant& packet) {
  const auto b = DataPacket::fromVariant(packet).encode();
  return std::string(b.begin(), b.end());
}

DataPacket decodeFile(const std::string& bytes) {
  return DataPacket::decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

[[noreturn]] void formatError() { throw PackageError(kPackageFormatError); }

std::string trimmed(const std::string& s) { return text::trim(s); }

void logOperation(const std::string& date, const std::string& operation, const std::string& file) {
  // The next id is the largest one plus one; the first entry of an empty log gets 1.
  const int64_t id = scalar("SELECT MAX(Fid) as Fmaxid FROM Zq_DataFileNote") + 1;
  app::SQLCmd("INSERT INTO ZQ_DATAFILENOTE VALUES (" + std::to_string(id) + "," + app::QuotedSql(date) + "," +
              app::QuotedSql(operation) + "," + app::QuotedSql(file) + ")");
}

// The key of a row as text, for the uniqueness check.
std::string keyOf(const dataset::Row& row, const std::vector<int>& keyFields) {
  // The separator after each part keeps different keys apart: without it (1, 23) and (12, 3) would
  // both read "123".
  std::string k;
  for (int f : keyFields) k += row[static_cast<size_t>(f)].toStringOr("") + '\x1F';
  return k;
}

}  // namespace

// Restore uses the same list as its measure: table names and statements in a package must match
// these, ignoring case, so changing a text here makes packages written earlier unacceptable.
const std::vector<BackupTable>& backupTables() {
  static const std::vector<BackupTable> t = {
      {"ZQ_COMPANY", "SELECT * FROM ZQ_COMPANY", "DELETE FROM ZQ_COMPANY", "-1", "FNUMBER"},
      {"ZQ_FINANCEDATA", "SELECT * FROM ZQ_FINANCEDATA", "DELETE FROM ZQ_FINANCEDATA", "Finterid", "FINTERID"},
      {"ZQ_FINANCEDATAENTRY", "SELECT * FROM ZQ_FINANCEDATAENTRY", "DELETE FROM ZQ_FINANCEDATAENTRY", "Finterid",
       "FINTERID;FENTRYID"},
  };
  return t;
}

std::vector<int64_t> chunkLowerBounds(int64_t minId, int64_t maxId) {
  std::vector<int64_t> out;
  if (maxId < minId) return out;
  // floor((min - 1) / 200) * 200: 1..200 start at 0, 0 and -3 at -200.
  const int64_t m = minId - 1;
  // Integer division cuts toward zero, so negative values need the second form to round down. For
  // a smallest id of 201, m is 200 and the bound 200. For -3, m is -4, (4 + 199) / 200 is 1, and
  // the bound is -200.
  int64_t lower = (m >= 0 ? m / kChunk : -((-m + kChunk - 1) / kChunk)) * kChunk;
  // Ids 1 to 401 give the bounds 0, 200 and 400.
  for (; lower <= maxId; lower += kChunk) out.push_back(lower);
  return out;
}

std::string TDataFile::Backup(const std::string& date) {
  ClientDataSet company;
  company.setData(app::GetDataBySQL("select * from zq_Company where Fnumber='001'", -1));
  // A missing company row or column gives an empty text, so the backup goes on with a blank entry
  // in the header.
  auto companyValue = [&](const char* field) -> std::string {
    if (!company.active() || company.isEmpty()) return "";
    company.first();
    dataset::Field* f = company.findField(field);
    return f ? f->value().toStringOr("") : "";
  };

  PackageContent c;
  c.header.writeString(kInfoSection, kKeyTemplateKind, kDataTemplateKind);
  c.header.writeString(kInfoSection, kKeyDataKind, kReportDataKind);
  const std::string name = companyValue("Fname");
  c.header.writeString(kInfoSection, "单位名称", name);
  c.header.writeString(kInfoSection, "纳税登记号", companyValue("FtaxNumber"));
  c.header.writeString(kInfoSection, "所属省份", companyValue("Fsheng"));
  c.header.writeString(kInfoSection, "单位地区", companyValue("Fcity"));
  c.header.writeString(kInfoSection, "企业规模", companyValue("FType"));
  const auto& tables = backupTables();
  c.header.writeInteger(kInfoSection, "数据表数量", static_cast<int>(tables.size()));
  // The count starts at zero; addFile writes the running number of files as each packet is added.
  c.header.writeInteger(kInfoSection, kKeyFileCount, 0);
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string s = tableSection(static_cast<int>(i + 1));
    c.header.writeString(s, kKeyFileTable, tables[i].name);
    c.header.writeString(s, "读取语句", tables[i].readSql);
    c.header.writeString(s, "删除语句", tables[i].deleteSql);
    c.header.writeString(s, "IDname", tables[i].idName);
  }

  for (const auto& t : tables) {
    // A table without a usable number as id is read whole. It gets a file even when it has no
    // rows.
    if (std::string(t.idName) == "-1") {
      c.addFile(packetFile(app::GetDataBySQL(std::string("SELECT * FROM ") + t.name, -1)), t.name);
      continue;
    }
    const std::string id = t.idName;
    const int64_t count = scalar(std::string("SELECT COUNT(*) FROM ") + t.name);
    // An empty table adds no file. Restore then finds no rows for it and leaves it empty.
    if (count == 0) continue;
    const int64_t minId = scalar("SELECT MIN(" + id + ") as Fminid FROM " + t.name);
    const int64_t maxId = scalar("SELECT MAX(" + id + ") as Fmaxid FROM " + t.name);
    int64_t rows = 0;
    for (int64_t lower : chunkLowerBounds(minId, maxId)) {
      // Each range excludes its lower bound and includes its upper one, so id 200 falls in the
      // first file and 201 in the second, and no row is read twice.
      const Variant packet = app::GetDataBySQL(std::string("SELECT * FROM ") + t.name + " where " + id + " >" +
                                                   std::to_string(lower) + " and " + id +
                                                   "<=" + std::to_string(lower + kChunk),
                                               -1);
      DataPacket p = DataPacket::fromVariant(packet);
      rows += static_cast<int64_t>(p.rows.size());
      const auto b = p.encode();
      c.addFile(std::string(b.begin(), b.end()), t.name);
    }
    // A null id satisfies neither comparison, so such rows are in the count but in no range. With
    // 10 rows counted and 9 read, the message names 1 row and nothing is written.
    if (rows != count)
      throw PackageError(std::string("表") + t.name + "有" + std::to_string(count - rows) + "行没有有效的" + id +
                         "，备份没有完成");
  }

  // The company name is free text, so the stem is made fit for a file name before the folder is
  // put in front; the folder's own separators are left alone.
  const std::string stem = app::SafeFileName("数据文件_" + name + "_" + date);
  const std::string base = workFolder_.empty() ? stem : workFolder_ + "/" + stem;
  const std::string bakPath = base + ".bak";
  try {
    text::writeFileAtomically(bakPath, writePackage(c));
  } catch (const text::TextError& e) {
    throw PackageError(e.what());
  }
  logOperation(date, "数据备份", base + ".dat");
  return bakPath;
}

void TDataFile::OpenPackage(const std::string& fileName) {
  // The old package is dropped first, so after a failed opening Restore refuses to run instead of
  // restoring the previous one.
  content_.reset();
  std::string bytes;
  try {
    bytes = text::readWholeFile(fileName);
  } catch (const text::TextError& e) {
    throw PackageError(e.what());
  }
  content_ = readPackage(bytes, kDataFileCount);
}

std::string TDataFile::TemplateKind() const {
  return content_ ? content_->header.readString(kInfoSection, kKeyTemplateKind) : "";
}
std::string TDataFile::DataKind() const { return content_ ? content_->header.readString(kInfoSection, kKeyDataKind) : ""; }
std::string TDataFile::CompanyName() const {
  return content_ ? content_->header.readString(kInfoSection, "单位名称") : "";
}

// Everything up to the building of the request only reads, so an error there leaves the account
// set as it was.
void TDataFile::Restore(const std::string& date) {
  if (!content_) formatError();
  if (TemplateKind() != kDataTemplateKind || DataKind() != kReportDataKind) throw PackageError(kWrongKindMessage);
  const auto& tables = backupTables();
  auto tableIndex = [&](const std::string& name) -> int {
    for (size_t i = 0; i < tables.size(); ++i)
      if (text::sameText(trimmed(name), tables[i].name)) return static_cast<int>(i);
    return -1;
  };

  // The header's tables and statements are those of a report data backup, or nothing is done;
  // the statements run are our own.
  const int declared = content_->header.readInteger(kInfoSection, "数据表数量", -1);
  if (declared < 0 || declared > static_cast<int>(tables.size())) formatError();
  for (int i = 1; i <= declared; ++i) {
    const std::string s = tableSection(i);
    const int t = tableIndex(content_->header.readString(s, kKeyFileTable));
    if (t < 0) formatError();
    const std::string del = trimmed(content_->header.readString(s, "删除语句"));
    const std::string read = trimmed(content_->header.readString(s, "读取语句"));
    if (!text::sameText(del, tables[static_cast<size_t>(t)].deleteSql) ||
        !text::sameText(read, tables[static_cast<size_t>(t)].readSql))
      formatError();
  }

  // Rows per table, checked against the table's columns and for repeated keys.
  std::vector<std::vector<dataset::Row>> rows(tables.size());
  std::vector<DataPacket> empty(tables.size());
  for (size_t t = 0; t < tables.size(); ++t)
    empty[t] = DataPacket::fromVariant(app::GetDataBySQL(std::string("Select * From ") + tables[t].name + " where 1=2", -1));
  // One set per table, kept over all files, so a key repeated in two different files is found too.
  std::vector<std::set<std::string>> keys(tables.size());
  for (int k = 1; k <= content_->fileCount(); ++k) {
    const int t = tableIndex(content_->fileTable(k));
    if (t < 0) formatError();
    DataPacket p = decodeFile(content_->files[static_cast<size_t>(k - 1)]);
    const DataPacket& target = empty[static_cast<size_t>(t)];
    // Columns are matched by position. A package may have fewer than the table, in which case the
    // last ones are not set, but not more; the key columns must be among those it has.
    if (p.fields.size() > target.fields.size()) formatError();
    std::vector<int> keyFields;
    for (const auto& kf : text::split(tables[static_cast<size_t>(t)].keyFields, ";")) {
      const int at = findFieldIndex(target.fields, kf);
      if (at < 0 || at >= static_cast<int>(p.fields.size())) formatError();
      keyFields.push_back(at);
    }
    for (auto& r : p.rows) {
      // The insertion fails when the key is already there, which ends the restore.
      if (!keys[static_cast<size_t>(t)].insert(keyOf(r, keyFields)).second) formatError();
      rows[static_cast<size_t>(t)].push_back(std::move(r));
    }
  }

  // One request: the current rows go by key, the file's rows come in, the id counter moves past
  // every restored header.
  std::vector<Variant> items;
  std::vector<std::unique_ptr<ClientDataSet>> held;
  int64_t maxHeaderId = 0;
  // Runs backwards: cells, then headers, then companies. The test comes before the decrement, so
  // the index goes 2, 1, 0 and the unsigned value is not used after passing zero.
  for (size_t t = tables.size(); t-- > 0;) {
    auto ds = std::make_unique<ClientDataSet>();
    ds->setData(app::GetDataBySQL(tables[t].readSql, -1));
    if (!ds->active()) formatError();
    // Rows are deleted one by one so that each is recorded as a change in the delta.
    while (!ds->isEmpty()) {
      ds->first();
      ds->deleteRecord();
    }
    for (const auto& r : rows[t]) {
      ds->append();
      for (size_t f = 0; f < r.size(); ++f) ds->field(static_cast<int>(f)).setValue(r[f]);
      ds->post();
      // Only header ids matter for the counter; the cells carry ids of their headers.
      if (std::string(tables[t].name) == "ZQ_FINANCEDATA") {
        const Variant id = ds->fieldByName("Finterid").value();
        if (!id.isEmptyOrNull()) maxHeaderId = std::max(maxHeaderId, id.toInt64());
      }
    }
    // A table that was empty and stays empty has no changes and adds nothing to the request.
    if (ds->changeCount() > 0)
      items.push_back(Variant::arrayOf({ds->delta(), Variant(tables[t].name), Variant(tables[t].keyFields), Variant("")}));
    held.push_back(std::move(ds));
  }
  {
    // Ids in zq_LibStandard count as well, so the counter must pass the larger of the two. With
    // headers up to 350 and standards up to 120 it becomes at least 351.
    const int64_t standards = scalar("SELECT MAX(Finterid) FROM zq_LibStandard");
    const int64_t wanted = std::max(maxHeaderId, standards) + 1;
    auto counter = std::make_unique<ClientDataSet>();
    counter->setData(app::GetDataBySQL("select * from zq_MaxInterid", -1));
    if (counter->active()) {
      if (counter->isEmpty()) {
        counter->append();
        counter->field(0).setValue(Variant(wanted));
        counter->post();
      } else {
        counter->first();
        // The counter only moves up: one already at 500 stays there, while a null is replaced.
        if (counter->field(0).value().isEmptyOrNull() || counter->field(0).value().toInt64() < wanted) {
          counter->edit();
          counter->field(0).setValue(Variant(wanted));
          counter->post();
        }
      }
      if (counter->changeCount() > 0)
        items.push_back(Variant::arrayOf({counter->delta(), Variant("ZQ_MAXINTERID"), Variant(""), Variant("")}));
    }
    held.push_back(std::move(counter));
  }
  // All tables and the counter go in one call, so that they succeed or fail together.
  if (!items.empty()) app::AlterMultiData(Variant::counted(std::move(items)));
  logOperation(date, "数据恢复", "");
}

// Headers, cells and the log row go as one text of three statements. The company table is not
// touched.
void TDataFile::ClearReportData(const std::string& date) {
  const int64_t id = app::MaxIDOf("Zq_DataFileNote", "Fid", "") + 1;
  const std::string sql = "DELETE FROM ZQ_FINANCEDATA;\r\nDELETE FROM ZQ_FINANCEDATAENTRY;\r\nINSERT INTO ZQ_DATAFILENOTE VALUES (" +
                          std::to_string(id) + "," + app::QuotedSql(date) + "," + app::QuotedSql("数据清除") + ",'');";
  app::ExecMultiSQL(Variant(sql));
}

void TDataFile::DeleteLog() { app::SQLCmd("DELETE FROM ZQ_DATAFILENOTE"); }

}  // namespace fis::reports
