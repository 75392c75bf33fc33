#include "AnalysisFixture.h"

#include <QProcess>
#include <algorithm>
#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::analysis::testing {

namespace {
constexpr const char* kPassword = "analysis-Pass.1";
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }
std::string& demo() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string AnalysisDbTest::demoFolder() { return demo(); }

void AnalysisDbTest::SetUpTestSuite() {
  if (!demo().empty()) return;
  try {
    demo() = app::testing::demoTemplate(kPassword);
  } catch (const std::exception&) {
  }
}

void AnalysisDbTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  ASSERT_FALSE(demo().empty()) << "fiscana-demo failed";
  app::session().factory = nullptr;
  folder_ = app::testing::freshFolder(std::string("analysis_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  setenv("FISCANA_REGISTRY", (demo() + "/../classes.reg").c_str(), 1);
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(demo(), "", &why)) << why;
  exec("delete from zq_FinanceDataEntry where finterid in (select Finterid from zq_FinanceData where Fnumber in "
       "('ANALYSIS','CASHFLOW','DUPON','TESTIND'))");
  // The demo's four indicators of 0101, as seeded.
  exec("delete from zq_indexLib where FvocationNumber<>'0101' or Fxh>4");
  exec("update zq_indexLib set Fid=Fxh, FName=(case Fxh when 1 then '资产负债率' when 2 then '总资产净利率' when 3 then "
       "'净资产收益率' else '总资产周转率' end)");
  exec("delete from zq_FinanceData where Fnumber in ('ANALYSIS','CASHFLOW','DUPON','TESTIND')");
}

void AnalysisDbTest::TearDown() {
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

std::vector<std::string> AnalysisDbTest::rows(const std::string& sql) { return app::testing::queryRows(sql); }

std::string AnalysisDbTest::scalar(const std::string& sql) { return app::testing::queryScalar(sql); }

void AnalysisDbTest::exec(const std::string& sql) { app::SQLCmd(sql); }

bool AnalysisDbTest::wasShown(const std::string& text) const {
  const auto t = shown();
  return std::find(t.begin(), t.end(), text) != t.end();
}

}  // namespace fis::analysis::testing
