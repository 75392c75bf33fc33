/*
 * Prepares and clears the session that the report tests run in, and gives them short helpers for
 * SQL, child programs and grids. SetUp copies the demo, opens the copy and points the global
 * formula context at company 001, January 2006. The query helpers work on that open session, so
 * they are of use only between SetUp and TearDown.
 */
#include "ReportsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FormulaContext.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::reports::testing {

namespace {
constexpr const char* kPassword = "reports-Pass.1";

}  // namespace

// FISCANA_BIN must be set before the call, because a std::string cannot be built from the null
// that getenv gives for an unset name.
std::string ReportsTestBin(const std::string& name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

std::string ReportsTest::bin(const std::string& name) { return ReportsTestBin(name); }

std::string ReportsTest::python() {
  const char* p = std::getenv("PYTHON");
  // An empty PYTHON counts as unset.
  return p && *p ? p : "/usr/bin/python3";
}

void ReportsTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  demo = app::testing::copyOfDemo(kPassword);
  folder = std::filesystem::path(demo).parent_path().string();
  std::string why;
  // A failed ASSERT leaves SetUp here, so the formula context below is set only for a demo that
  // opened.
  ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
  FormulaCompany = "001";
  SetFormulaPeriod(2006, 1);
}

void ReportsTest::TearDown() {
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

std::vector<std::string> ReportsTest::rows(const std::string& sql) { return app::testing::queryRows(sql); }

std::string ReportsTest::scalar(const std::string& sql) { return app::testing::queryScalar(sql); }

void ReportsTest::exec(const std::string& sql) { app::SQLCmd(sql); }

std::vector<std::string> ReportsTest::storedCells(int year, int month, const std::string& report,
                                                  const std::string& company) {
  return rows("select e.Fposition, e.Fvalue from zq_FinanceDataEntry e join zq_FinanceData h on h.Finterid=e.FinterId"
              " where h.Fyear=" + std::to_string(year) + " and h.Fperiod=" + std::to_string(month) +
              " and h.Fnumber='" + report + "' and h.FcompNumber='" + company + "' order by e.Fposition");
}

std::string ReportsTest::run(const std::string& program, const QStringList& args, int* rc) {
  QProcess p;
  p.start(QString::fromStdString(program), args);
  p.waitForFinished(180000);
  // A crashed program gives -1 in place of its exit code.
  if (rc) *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
}

std::unique_ptr<sheet::SheetModel> ReportsTest::grid(int rows, int columns) {
  auto g = std::make_unique<sheet::SheetModel>(rows, columns);
  // The grid points at the fixture's own engine, so it must not outlive the test.
  g->setFormulaEngine(&engine);
  g->setAutoRecalculate(false);
  return g;
}

std::vector<std::string> ReportsTest::shownTexts() const { return messages->texts(); }

}  // namespace fis::reports::testing
