/*
 * Writes the template packages of the current account set below a given folder. ExportPackages
 * walks the fixed package list, asks the database whether the template is there, reads its rows
 * from each table of the package and hands them to TtempInOut, which writes the package. The list
 * and the account set decide together what comes out, and the returned log has one line for each
 * package, written or left out.
 */
#include "ContentPackages.h"

#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "TaxAssess.h"
#include "TempInOut.h"
#include "TextRoutines.h"

namespace fis::content {

namespace {

struct ContentPackage {
  const analysis::PackageKind* kind;
  const char* number;
  const char* name;
  const std::vector<analysis::PackageTable>& (*tables)();
  const char* headerTable;  // the table whose row shows the template is in the set
};

// One line per package.
const std::vector<ContentPackage>& Packages() {
  static const std::vector<ContentPackage> packages = {
      {&analysis::kAnalysisReportKind, "CW-001", "财务状况分析", analysis::analysisReportTables, "vx_template"},
      {&analysis::kTaxAssessmentKind, "NSPG-001", "纳税评估", analysis::taxAssessmentTables, "vx_testTemp"},
      {&analysis::kEvaluationKind, "GXXS-001", "企业绩效评价（功效系数法）", analysis::taxAssessmentTables, "vx_testTemp"},
  };
  return packages;
}

// False both when the query opens no data set and when it finds no row.
bool holds(const std::string& table, const std::string& key, const std::string& number) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from " + table + " where " + key + "=" + app::QuotedSql(number), -1));
  return ds.active() && !ds.isEmpty();
}

}  // namespace

std::vector<std::string> ExportPackages(const std::string& dir) {
  std::vector<std::string> log;
  for (const ContentPackage& p : Packages()) {
    const auto& tables = p.tables();
    // The key column of the first table is also used on the header table, so the two must share
    // that column name.
    if (tables.empty() || !holds(p.headerTable, tables.front().keyColumn, p.number)) {
      log.push_back(std::string("no template ") + p.number + " in the account set: no package");
      continue;
    }
    // Per table: the template's rows, a query whose 1=2 matches no row and so yields only the
    // columns, and the statement that deletes this template's rows.
    std::vector<analysis::PackageDataSet> datasets;
    for (const analysis::PackageTable& t : tables)
      datasets.push_back({app::GetDataBySQL("select * from " + t.table + " where " + t.keyColumn + "=" +
                                                app::QuotedSql(p.number),
                                            -1),
                          "select * from " + t.table + " where 1=2",
                          "DELETE FROM " + t.table + " WHERE " + t.keyColumn + "=" + app::QuotedSql(p.number)});
    analysis::TtempInOut io;
    const std::filesystem::path folder = std::filesystem::path(dir) / p.kind->category / p.kind->type;
    std::filesystem::create_directories(folder);
    io.SetWorkFolder(folder.string());
    analysis::TtempInOut::Attributes a;
    a.category = p.kind->category, a.type = p.kind->type, a.number = p.number, a.name = p.name;
    log.push_back("package " + io.Export(a, datasets, "2006-12-31"));
  }
  return log;
}

}  // namespace fis::content
