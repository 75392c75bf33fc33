/*
 * Writes a template's datasets into one package file and loads such a file back into the database.
 * Export puts the template's attributes and each dataset's two SQL statements into the header and
 * the encoded rows into the package's files. Import keeps the parsed package in content_, which
 * the getters, CheckFor and ApplyAll read, so it has to come first. ApplyAll checks the package,
 * matches each dataset to an allowed table, then deletes and inserts dataset by dataset with
 * statements it builds itself. ImportTemplatePackage runs that whole sequence for a window, from
 * the file dialog to the closing message.
 */
#include "TempInOut.h"

#include <regex>

#include "DataClient.h"
#include "FileDialogs.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {
namespace {

using reports::PackageError;

constexpr const char* kAttrSection = "模板属性";
constexpr const char* kSetSection = "数据集属性";
constexpr const char* kPackSection = "数据包属性";

// Compares without regard to ASCII case, because SQL names in a package may be spelled in another
// case than in the allowed list. The cast to unsigned char is needed: std::tolower is undefined
// for negative char values.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The result points into `allowed`, so it is valid only while that vector lives unchanged. Null
// means the table is not on the list.
const PackageTable* findAllowed(const std::vector<PackageTable>& allowed, std::string_view table) {
  for (const auto& t : allowed)
    if (sameName(t.table, table)) return &t;
  return nullptr;
}

dataset::DataPacket packetOf(const std::string& bytes) {
  return dataset::DataPacket::decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

const PackageKind kAnalysisReportKind{"财务分析", "分析报告",
                                      "模板选择不正确，该模板不是财务分析的分析报告模板！,请重新选择"};
const PackageKind kTaxInterfaceKind{"税务接口", "接口", "模板选择不正确，该模板不是税务接口模板！,请重新选择"};
const PackageKind kTaxAssessmentKind{"测评报告", "纳税评估",
                                     "模板选择不正确，该模板不是纳税评估的测评报告模板！,请重新选择"};
const PackageKind kEvaluationKind{"测评报告", "功效系数评价法",
                                  "模板选择不正确，该模板不是功效系数评价法的测评报告模板！,请重新选择"};

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<PackageTable>& analysisReportTables() {
  static const std::vector<PackageTable> tables = [] {
    std::vector<PackageTable> t;
    for (const char* name : {"vx_template", "vx_MainStruct", "vx_IndexData", "vx_tableData", "vx_chartData",
                             "vx_factBeWrite", "vx_compareJudge", "vx_compareStandard", "vx_JudgeResult",
                             "vx_knowledge", "vx_WordTemplate", "vx_testWord", "vx_scripter", "vx_testScript",
                             "vx_thinkOver"})
      t.push_back({name, "FTEMPNUMBER"});
    return t;
  }();
  return tables;
}

// Only the value is quoted; the two names go into the statement as they are, so they must come
// from a list the program owns and not from a file. For vx_template and FTEMPNUMBER it begins
// DELETE FROM VX_TEMPLATE WHERE FTEMPNUMBER=.
std::string PackageDeleteSql(const PackageTable& table, const std::string& value) {
  return "DELETE FROM " + text::upperAscii(table.table) + " WHERE " + text::upperAscii(table.keyColumn) + "=" +
         app::QuotedSql(value);
}

// Without a work folder the result is a bare file name, relative to the current directory. The
// name 分析/报告 becomes 分析_报告, so a slash in a template name cannot turn into a folder.
std::string TtempInOut::PackagePath(const Attributes& a, const std::string& date) const {
  const std::string name = app::SafeFileName(a.category + "-" + a.type + "(模板)-" + a.name + date) + ".BAK";
  return workFolder_.empty() ? name : workFolder_ + "/" + name;
}

std::string TtempInOut::Export(const Attributes& a, const std::vector<PackageDataSet>& datasets,
                               const std::string& date, const std::string& prefix, const std::string& suffix,
                               const std::string& packageSuffix) {
  reports::PackageContent c;
  c.count = reports::kTempIoCount;
  c.header.writeString(kAttrSection, "模板类别", a.category);
  c.header.writeString(kAttrSection, "模板类型", a.type);
  c.header.writeString(kAttrSection, "模板代码", a.number);
  c.header.writeString(kAttrSection, "模板名称", a.name);
  c.header.writeString(kAttrSection, "模板性质", a.nature);
  // DataSetCount counts the package's files and does not read this entry.
  c.header.writeInteger(kSetSection, "数据集数量", 0);
  c.header.writeString(kSetSection, "数据集前缀", prefix);
  c.header.writeString(kSetSection, "数据集后缀", suffix);
  c.header.writeString(kPackSection, "数据包后缀", packageSuffix);
  for (const auto& d : datasets) {
    const auto bytes = dataset::DataPacket::fromVariant(d.packet).encode();
    c.addFile(std::string(bytes.begin(), bytes.end()));
    // The file is added first, so fileCount() is already this dataset's number, counted from 1.
    // checkStatements looks up the same section by that number.
    const std::string section = reports::cdsSection(c.fileCount());
    c.header.writeString(section, "SQL", d.selectSql);
    c.header.writeString(section, "DELSQL", d.deleteSql);
  }
  const std::string path = PackagePath(a, date);
  try {
    fis::text::writeFileAtomically(path, reports::writePackage(c));
  } catch (const fis::text::TextError& e) {
    // Text errors become PackageError, here and in Import, so callers have one exception type to
    // handle for a package.
    throw PackageError(e.what());
  }
  return path;
}

void TtempInOut::Import(const std::string& fileName) {
  std::string bytes;
  try {
    bytes = fis::text::readWholeFile(fileName);
  } catch (const fis::text::TextError& e) {
    throw PackageError(e.what());
  }
  ImportBytes(bytes);
}

void TtempInOut::ImportBytes(std::string_view stored) {
  // The old package goes first: if readPackage throws, content_ stays empty and the getters answer
  // empty text or 0 instead of the previous file's data.
  content_.reset();
  content_ = reports::readPackage(stored, reports::kTempIoCount);
}

std::string TtempInOut::TemplateKind() const {
  return content_ ? content_->header.readString(kAttrSection, "模板类别") : "";
}
std::string TtempInOut::TemplateType() const {
  return content_ ? content_->header.readString(kAttrSection, "模板类型") : "";
}
std::string TtempInOut::TemplateNumber() const {
  return content_ ? content_->header.readString(kAttrSection, "模板代码") : "";
}
std::string TtempInOut::TemplateName() const {
  return content_ ? content_->header.readString(kAttrSection, "模板名称") : "";
}
int TtempInOut::DataSetCount() const { return content_ ? content_->fileCount() : 0; }

// Category and type must both match exactly. 测评报告 is the category of two kinds, which differ only
// in their type.
bool TtempInOut::IsKind(const PackageKind& kind) const {
  return content_ && TemplateKind() == kind.category && TemplateType() == kind.type;
}

// Takes dataset k, counted from 1, and gives back its table, key column and key value, or nothing
// when a statement has another shape or names something not allowed. It reads content_ without a
// test, so a package must be loaded.
std::optional<TtempInOut::Checked> TtempInOut::checkStatements(int k, const std::vector<PackageTable>& allowed) const {
  static const std::regex selectRe(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s+where\s+1\s*=\s*2\s*;?\s*$)",
                                   std::regex::icase);
  static const std::regex deleteRe(
      R"(^\s*delete\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s+where\s+([A-Za-z_][A-Za-z0-9_]*)\s*=\s*'((?:[^']|'')*)'\s*;?\s*$)",
      std::regex::icase);
  const std::string section = reports::cdsSection(k);
  const std::string select = content_->header.readString(section, "SQL");
  const std::string del = content_->header.readString(section, "DELSQL");
  std::smatch s, d;
  // regex_match demands that the whole statement fits, so text after the closing quote, such as a
  // second statement, fails. The matches point into `select` and `del`, which therefore have to
  // stay alive and unchanged until the parts are copied out.
  if (!std::regex_match(select, s, selectRe) || !std::regex_match(del, d, deleteRe)) return std::nullopt;
  const PackageTable* t = findAllowed(allowed, s[1].str());
  // The deletion is compared with the table found for the select, not looked up separately, so a
  // dataset cannot fill one allowed table and empty another.
  if (!t || !sameName(d[1].str(), t->table) || !sameName(d[2].str(), t->keyColumn)) return std::nullopt;
  std::string value = d[3].str();
  // Turns doubled quotes into single ones: A''B becomes A'B. The search goes on behind the quote
  // that was kept, so four quotes in a row become two and not one.
  for (size_t at = value.find("''"); at != std::string::npos; at = value.find("''", at + 1)) value.erase(at, 1);
  return Checked{t->table, t->keyColumn, value};
}

// Before an import IsKind is false, so the answer is the kind's refusal text. Datasets are tried
// in order and the first bad one is named.
std::string TtempInOut::CheckFor(const PackageKind& kind, const std::vector<PackageTable>& allowed) const {
  if (!IsKind(kind)) return kind.refusal;
  for (int k = 1; k <= DataSetCount(); ++k)
    if (!checkStatements(k, allowed))
      return "模板文件的第" + std::to_string(k) + "个数据集的语句不是本模板的语句，模板不能导入";
  return "";
}

bool TtempInOut::ApplyAll(const PackageKind& kind, const std::vector<PackageTable>& allowed) {
  if (!content_) throw PackageError(reports::kPackageFormatError);
  const std::string refusal = CheckFor(kind, allowed);
  if (!refusal.empty()) throw PackageError(refusal);

  // Every dataset is read and matched to its table before the first is applied.
  struct Plan {
    Checked st;
    dataset::DataPacket rows;
  };
  std::vector<Plan> plans;
  // CheckFor has just passed every dataset against the same list, so the optional holds a value.
  // Rows that cannot be decoded raise their error here, before the database changes.
  for (int k = 1; k <= DataSetCount(); ++k) plans.push_back({*checkStatements(k, allowed), packetOf(content_->files[k - 1])});

  bool allApplied = true;
  for (auto& p : plans) {
    // The condition 1=2 fetches the table's columns without rows, so the rows appended below are
    // the only changes in the delta.
    const std::string selectSql = "select * from " + p.st.table + " where 1=2";
    const std::string deleteSql = PackageDeleteSql({p.st.table, p.st.key}, p.st.value);
    try {
      dataset::ClientDataSet target;
      target.setData(app::GetDataBySQL(selectSql, -1));
      if (!target.active()) {
        allApplied = false;
        continue;
      }
      // The file's columns beyond the table's have nowhere to go: refuse that dataset.
      if (p.rows.fields.size() > static_cast<size_t>(target.fieldCount())) {
        allApplied = false;
        continue;
      }
      // Values go in by position, not by field name. A file with fewer columns than the table
      // leaves the table's last columns unset.
      for (const auto& row : p.rows.rows) {
        target.append();
        for (size_t f = 0; f < row.size(); ++f) target.field(static_cast<int>(f)).setValue(row[f]);
        target.post();
      }
      // A dataset without rows has no delta to send, but its deletion still runs, so importing it
      // clears the old rows with that key.
      if (target.changeCount() == 0) {
        app::SQLCmd(deleteSql);
      } else {
        // Deletion and new rows travel in one call, which is what lets a failed insert leave the
        // old rows in place.
        com::VariantList cmds{com::Variant(deleteSql), com::Variant(selectSql)};
        app::UpdateWithCmdDelta(com::Variant::counted(std::move(cmds)), target.delta());
      }
    } catch (const std::exception&) {
      // The failure is only noted and the loop goes on, so datasets applied before or after this
      // one stay applied.
      allApplied = false;
    }
  }
  return allApplied;
}

void TtempInOut::RemoveWorkFiles() { content_.reset(); }

// Columns beyond the shorter of the two layouts are not copied. The new row is posted here, so the
// caller need not do it.
void TtempInOut::CopyCurrentRow(dataset::ClientDataSet& source, dataset::ClientDataSet& target) {
  const int n = std::min(source.fieldCount(), target.fieldCount());
  target.append();
  for (int f = 0; f < n; ++f) target.field(f).setValue(source.field(f).value());
  target.post();
}

// An empty optional means nothing was attempted, false that at least one dataset failed. A file
// that cannot be read raises PackageError out of Import, and no message is shown here for it.
std::optional<bool> ImportTemplatePackage(const std::string& chosen, const PackageKind& kind,
                                          const std::vector<PackageTable>& tables, const std::string& dialogTitle,
                                          const std::string& filter) {
  const std::string file =
      chosen.empty() ? reports::linkDialogs().openFile(dialogTitle, app::GetAppDir(), filter) : chosen;
  if (file.empty()) return std::nullopt;
  TtempInOut io;
  io.Import(file);
  // ApplyAll would raise the same refusal as an exception; asking first lets it be shown as a
  // message.
  const std::string refusal = io.CheckFor(kind, tables);
  if (!refusal.empty()) {
    io.RemoveWorkFiles();
    app::ShowInfoMsg(refusal);
    return std::nullopt;
  }
  const bool ok = io.ApplyAll(kind, tables);
  io.RemoveWorkFiles();
  if (!ok) app::ShowInfoMsg("模板导入有错误，请重新再导入");
  return ok;
}

}  // namespace fis::analysis
