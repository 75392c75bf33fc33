// Template packages: a template's rows, table by table, in a dataset package whose header is
// "TempIO.ini". The report-template editor exports analysis-report templates; each template
// window imports the kind it owns.
//
// A package is read whole and checked before the database sees anything: its kind, its
// container, and every dataset's statements, which must read "select * from T where 1=2" and
// "DELETE FROM T WHERE K=<one text literal>" for a table T and key column K that the
// importing window allows. The statement run is rebuilt from those parts, so a crafted file
// cannot run SQL of its own. A dataset's deletion and its rows go in one transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "DataSetPackage.h"
#include "com/Variant.h"

namespace fis::analysis {

// A kind of template package and the refusal text of the window that imports it.
struct PackageKind {
  const char* category;  // 模板类别
  const char* type;      // 模板类型
  const char* refusal;
};
extern const PackageKind kAnalysisReportKind;
extern const PackageKind kTaxInterfaceKind;
extern const PackageKind kTaxAssessmentKind;
extern const PackageKind kEvaluationKind;

// A table an importing window accepts, with the column its rows are deleted by.
struct PackageTable {
  std::string table;
  std::string keyColumn;
};
// The fifteen tables of an analysis-report template, in package order, keyed by FTEMPNUMBER.
const std::vector<PackageTable>& analysisReportTables();

// "DELETE FROM <TABLE> WHERE <KEY>=<value quoted>", the names in capitals: a package dataset's
// deletion, as written on export and rebuilt on import.
std::string PackageDeleteSql(const PackageTable& table, const std::string& value);

// One dataset of a package: its rows and its two statements.
struct PackageDataSet {
  com::Variant packet;
  std::string selectSql;
  std::string deleteSql;
};

class TtempInOut {
 public:
  // 模板属性 in header order, with the defaults of a new package.
  struct Attributes {
    std::string category = "财务分析";
    std::string type = "分析报告";
    std::string number;
    std::string name;
    std::string nature = "0";
  };

  void SetWorkFolder(std::string folder) { workFolder_ = std::move(folder); }
  const std::string& WorkFolder() const { return workFolder_; }

  // "<folder>/<类别>-<类型>(模板)-<名称><date>.BAK", the name made safe for a file; `date` is
  // written as given (yyyy-MM-dd by default).
  std::string PackagePath(const Attributes& a, const std::string& date) const;

  // Writes the stored package into the work folder (through a temporary name) and answers its
  // path. `prefix`, `suffix` and `packageSuffix` go into the header as they are.
  std::string Export(const Attributes& attributes, const std::vector<PackageDataSet>& datasets,
                     const std::string& date, const std::string& prefix = "cw", const std::string& suffix = "cds",
                     const std::string& packageSuffix = "cw");

  // Reads and checks the container of a stored package; raises reports::PackageError.
  void Import(const std::string& fileName);
  // The same from bytes in memory.
  void ImportBytes(std::string_view stored);

  std::string TemplateKind() const;  // 模板类别 after Import
  std::string TemplateType() const;  // 模板类型 after Import
  std::string TemplateNumber() const;
  std::string TemplateName() const;
  int DataSetCount() const;
  bool IsKind(const PackageKind& kind) const;

  // The refusal of a package for a window: its kind's text when the kind differs, else the
  // first dataset whose statements do not name an allowed table and key (empty when it passes).
  std::string CheckFor(const PackageKind& kind, const std::vector<PackageTable>& allowed) const;

  // Loads every dataset into the database: one UpdateWithCmd per dataset with the rebuilt
  // deletion and the rows. A dataset that fails leaves its old rows; the others go on.
  // Answers false when any failed (the caller then shows "模板导入有错误，请重新再导入").
  // Raises reports::PackageError, before any change, when CheckFor refuses the package.
  bool ApplyAll(const PackageKind& kind, const std::vector<PackageTable>& allowed);

  // Forgets the package read.
  void RemoveWorkFiles();

  // Appends to `target` a copy of `source`'s current row, field by field by position.
  static void CopyCurrentRow(dataset::ClientDataSet& source, dataset::ClientDataSet& target);

 private:
  struct Checked {
    std::string table;  // as the allowed list spells it
    std::string key;
    std::string value;  // the deletion's key value, unquoted
  };
  std::optional<Checked> checkStatements(int k, const std::vector<PackageTable>& allowed) const;

  std::string workFolder_;
  std::optional<reports::PackageContent> content_;
};

// 导入模板 of a window: the package `file`, or one chosen in the open dialog (`dialogTitle`,
// `filter`, starting in the program folder) when `file` is empty, read, checked for `kind` and
// `tables` and loaded. The refusal, or "模板导入有错误，请重新再导入" after a failed dataset, is
// shown. Answers nothing when no file was chosen or the package was refused, else whether every
// dataset was loaded; the caller then reloads its list and shows "模板导入完成".
std::optional<bool> ImportTemplatePackage(const std::string& file, const PackageKind& kind,
                                          const std::vector<PackageTable>& tables, const std::string& dialogTitle,
                                          const std::string& filter);

}  // namespace fis::analysis
