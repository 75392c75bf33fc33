// The demo's evaluation scripts run by the real script host on the demo account set: GX-001's
// three steps over the stored statements of 001 at 2006-12, its Word report through the
// "Word.Application" stand-in, and the judge report of A-Test-001.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../indicators/tests/AnalysisFixture.h"
#include "DataClient.h"
#include "FtestGrade.h"
#include "OpenSwitch.h"
#include "TemplateCheckList.h"
#include "TestJudge.h"
#include "com/ServerObjects.h"

namespace fis::analysis {
namespace {

namespace fs = std::filesystem;

class EvaluationScriptsTest : public testing::AnalysisDbTest {
 protected:
  void SetUp() override {
    AnalysisDbTest::SetUp();
    // The Word stand-in, registered where the fixture keeps its classes.
    com::registerServerLibrary(std::string(std::getenv("FISCANA_BIN")) + "/Word.so");
  }
  std::unique_ptr<TFtestGrade> openAt2006_12() {
    auto w = std::make_unique<TFtestGrade>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->applyOpenArgs(app::OpenArgs::parse("template=GX-001;mode=月;period=2006-12"));
    return w;
  }
  // The document a script saved as "<folder>\<name>.doc" (the stand-in may keep it as .docx).
  static bool documentWritten(const std::string& folder, const std::string& name) {
    return fs::exists(folder + "/" + name + ".doc") || fs::exists(folder + "/" + name + ".docx");
  }
};

TEST_F(EvaluationScriptsTest, ThreeStepsScoreTheStoredStatements) {
  auto w = openAt2006_12();
  ASSERT_TRUE(w->Evaluate()) << ::testing::PrintToString(shown());
  dataset::ClientDataSet& rows = w->indicators();
  ASSERT_EQ(rows.recordCount(), 4);
  const struct {
    const char* name;
    int type;
    double value, points;
  } expected[] = {{"资产负债率", 1, 40, 27.6}, {"总资产净利率", 2, 6, 21}, {"净资产收益率", 2, 10, 20}, {"总资产周转率", 3, 0.8, 16.8}};
  rows.first();
  for (const auto& e : expected) {
    EXPECT_EQ(rows.fieldByName("FindexName").asString(), e.name);
    EXPECT_EQ(rows.fieldByName("FtypeName").asInteger(), e.type) << e.name;
    EXPECT_NEAR(rows.fieldByName("Fvalue").asFloat(), e.value, 1e-6) << e.name;
    EXPECT_NEAR(rows.fieldByName("Fresult").asFloat(), e.points, 1e-6) << e.name;
    rows.next();
  }
  EXPECT_EQ(w->scoreText(), "85.32");
  EXPECT_EQ(w->conclusionText().rfind("良好：", 0), 0u) << w->conclusionText();

  // Lower qualitative grades lower the total: (60 + 80 + 85) / 3 = 75, 85.40 x 0.8 + 15.
  w->qualitativeGrid().editText(3, 2, "60");
  ASSERT_TRUE(w->Evaluate());
  EXPECT_EQ(w->scoreText(), "83.32");
}

TEST_F(EvaluationScriptsTest, TheWordScriptWritesItsDocument) {
  auto w = openAt2006_12();
  const std::string out = folder() + "/report";
  fs::create_directories(out);
  ASSERT_TRUE(w->Report(out));
  ASSERT_TRUE(app::waitWhileBusy(w.get(), 60000));
  EXPECT_TRUE(wasShown("报告完成"));
  EXPECT_EQ(shown().size(), 1u) << ::testing::PrintToString(shown());
  EXPECT_TRUE(documentWritten(out, "GX-001"));
}

TEST_F(EvaluationScriptsTest, TheJudgeScriptWritesItsDocument) {
  TFtestJudge w(JudgeContext{"001", 2006, 12, 4, 0});
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  const std::string out = folder() + "/judge";
  fs::create_directories(out);
  ASSERT_TRUE(w.Report(out));
  ASSERT_TRUE(app::waitWhileBusy(&w, 60000));
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  EXPECT_TRUE(documentWritten(out, "A-Test-001"));
}

}  // namespace
}  // namespace fis::analysis
