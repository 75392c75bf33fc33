/*
 * Prepares the database that the analysis tests run on. The demo account set is made once and its
 * folder kept in a function-local static, which later suites in the same program reuse. Before
 * each test, SetUp opens the demo, clears stored derived reports and rewrites four indicators with
 * known formulas and bounds, so tests can compare exact results. TearDown closes the session and
 * takes back the environment variable. The SQL helpers need the session that SetUp opens.
 */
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
std::string& demo() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string AnalysisDbTest::demoFolder() { return demo(); }

void AnalysisDbTest::SetUpTestSuite() {
  if (!demo().empty()) return;
  try {
    // If this throws, the folder stays empty. The exception is swallowed here and the assertion in
    // SetUp then fails each test with a readable message.
    demo() = app::testing::demoTemplate(kPassword);
  } catch (const std::exception&) {
  }
}

void AnalysisDbTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  ASSERT_FALSE(demo().empty()) << "fiscana-demo failed";
  app::session().factory = nullptr;
  // The folder carries the running test's name, which keeps the files of different tests in a
  // suite apart.
  folder_ = app::testing::freshFolder(std::string("analysis_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  setenv("FISCANA_REGISTRY", (demo() + "/../classes.reg").c_str(), 1);
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(demo(), "", &why)) << why;
  // Entries go before their headers: the subquery finds them through zq_FinanceData, so deleting
  // the headers first would leave the entries behind.
  exec("delete from zq_FinanceDataEntry where finterid in (select Finterid from zq_FinanceData where Fnumber in "
       "('ANALYSIS','CASHFLOW','DUPON','TESTIND'))");
  // Four indicators of 0101 with the demo's standards, over the stored statements (the standard
  // library's rows 1-4 made into them): 资产负债率, 总资产净利率, 净资产收益率, 总资产周转率.
  exec("delete from zq_indexLib where FvocationNumber<>'0101' or Fxh>4");
  struct Indicator {
    int xh;
    const char *kind, *name, *formula, *standard, *redYellow, *yellowGreen, *max;
  };
  // The first indicator has its red bound above its green one, 70 against 60, so lower is better;
  // the other three run the opposite way.
  const Indicator four[] = {
      {1, "偿债能力", "资产负债率", "GETT(\"BALANCE,29,QM,XCOMPANY,0,0\")/GETT(\"BALANCE,16,QM,XCOMPANY,0,0\")*100", "50", "70",
       "60", "100"},
      {2, "盈利能力", "总资产净利率", "GETT(\"PROFIT,16,LJ,XCOMPANY,0,0\")/GETT(\"BALANCE,16,QM,XCOMPANY,0,0\")*100", "5", "3",
       "5", "20"},
      {3, "盈利能力", "净资产收益率", "GETT(\"PROFIT,16,LJ,XCOMPANY,0,0\")/GETT(\"BALANCE,33,QM,XCOMPANY,0,0\")*100", "12",
       "8", "12", "30"},
      {4, "营运能力", "总资产周转率", "GETT(\"PROFIT,1,LJ,XCOMPANY,0,0\")/GETT(\"BALANCE,16,QM,XCOMPANY,0,0\")", "1.2", "1",
       "1.5", "3"},
  };
  // An SQL expression rather than plain text: doubled quotes stand for single ones, and
  // ascii_char(10) followed by ascii_char(13) builds the LF CR line break that
  // DefaultIndicatorScript also uses.
  const std::string script =
      "'jv:=cds.FieldByName(''Fformular'').asstring;' || ascii_char(10) || ascii_char(13) || 'xx:= "
      "StrToFloat(getvalue(jv));' || ascii_char(10) || ascii_char(13) || 'cds.edit;' || ascii_char(10) || "
      "ascii_char(13) || 'cds.FieldByName(''Fvalue'').asfloat:= xx;'";
  // These are updates, so rows 1 to 4 must already exist. Setting FValue to 0 lets a test
  // recognise an indicator that was not computed.
  for (const Indicator& i : four)
    exec(std::string("update zq_indexLib set Fid=Fxh, FkindName='") + i.kind + "', FName='" + i.name + "', Fformular='" +
         i.formula + "', Fscripter=" + script + ", FValue=0, Fstandard=" + i.standard + ", fRedYellow=" + i.redYellow +
         ", fYellowGreen=" + i.yellowGreen + ", FMax=" + i.max + ", FMin=0, fResult=0, fdegreen=0 where "
         "FvocationNumber='0101' and Fxh=" + std::to_string(i.xh));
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
