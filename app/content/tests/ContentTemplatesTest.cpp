// The standard tax assessment NSPG-001 and evaluation GXXS-001 run by the real script host on a
// demo account set carrying the content: 001 at 2006-12 against 2006-01 by month.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdio>
#include <set>

#include "ContentDemoFixture.h"
#include "AnalysisGrid.h"
#include "ContentSource.h"
#include "FTestTax.h"
#include "FtestGrade.h"
#include "IndustryTree.h"
#include "OpenSwitch.h"
#include "ScriptThread.h"
#include "TemplateCheckList.h"

namespace fis::content {
namespace {

using analysis::TFTestTax;
using analysis::TFtestGrade;

using ContentTemplatesTest = testing::ContentDemoTest;

// Drives the window as a user would: industry, template, period and base period first, then
// Calculate. The selections are asserted because the results mean nothing if the industry or the
// template was not found.
TEST_F(ContentTemplatesTest, TaxAssessmentFindsSuspiciousPointsAgainstTheBasePeriod) {
  auto w = std::make_unique<TFTestTax>();
  // The unique_ptr owns the window. If closing it also deleted it, the pointer would free it a
  // second time.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  ASSERT_TRUE(w->templateList()->checkNumber("NSPG-001"));
  w->setPeriodKind(2);
  w->yearEdit()->setValue(2006);
  w->monthEdit()->setValue(12);
  w->baseYearEdit()->setValue(2006);
  w->baseMonthEdit()->setValue(1);
  ASSERT_TRUE(w->Calculate()) << ::testing::PrintToString(shown());
  // The text after the check is built only on failure, so shown()[0] is not read while the list is
  // empty.
  EXPECT_TRUE(shown().empty()) << shown()[0];
  ASSERT_EQ(w->pages()->count(), 2);
  EXPECT_EQ(w->pages()->tabText(0).toStdString(), "预警指标");
  analysis::AnalysisGrid* one = w->grid(1);
  analysis::AnalysisGrid* two = w->grid(2);
  EXPECT_EQ(one->titles(), (std::vector<std::string>{"序号", "指标", "本期", "基期", "预警值", "说明"}));
  ASSERT_EQ(one->rowCount(), 6);
  EXPECT_GT(two->rowCount(), 0);
  std::vector<std::string> names;
  // Rows and columns count from zero, and column 1 holds the indicator's name. The order matters
  // for the cell (4, 4) checked below: it is the warning band of 税负率.
  for (int r = 0; r < one->rowCount(); ++r) names.push_back(one->cellText(r, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"主营业务收入变动率", "主营业务成本变动率", "收入成本变动弹性系数",
                                             "主营业务利润率", "税负率", "期间费用变动率"}));
  // The bands come from the standard values of Tax-2005-cwzb.
  EXPECT_EQ(one->cellText(4, 4), "2.00 ～ 8.00");
  // stoi throws unless the text begins with a number, so a label put before the count would fail
  // the test here.
  const int hits = std::stoi(w->countText());
  EXPECT_GE(hits, 1);
  char rate[32];
  // The expected text is padded to six characters before the percent sign: 3 hits in 6 rows give "
  // 50.00%" with a leading space, and the window's text must carry the same space.
  std::snprintf(rate, sizeof rate, "%6.2f%%", hits * 100.0 / one->rowCount());
  EXPECT_EQ(w->rateText(), rate);
}

TEST_F(ContentTemplatesTest, EvaluationAnswersAScoreAndAGrade) {
  auto w = std::make_unique<TFtestGrade>();
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // The template, the mode and the period come in through the window's open arguments, not through
  // its controls as in the test above.
  w->applyOpenArgs(app::OpenArgs::parse("template=GXXS-001;mode=月;period=2006-12"));
  ASSERT_TRUE(w->Evaluate()) << ::testing::PrintToString(shown());
  dataset::ClientDataSet& rows = w->indicators();
  ASSERT_EQ(rows.recordCount(), 7);
  double weighted = 0;
  for (rows.first(); !rows.eof(); rows.next()) {
    const double score = rows.fieldByName("Fscore").asFloat();
    EXPECT_GE(score, 0);
    EXPECT_LE(score, 100);
    const double v = rows.fieldByName("Fvalue").asFloat(), good = rows.fieldByName("Fgood").asFloat(),
                 bad = rows.fieldByName("Fbad").asFloat();
    // The score is 60 at the bad value and 100 at the good one, linear between and beyond, then
    // held within 0 and 100. With good 10 and bad 5, a value of 6 gives 68 and a value of -5 gives
    // -20, held at 0. Where lower is better, both differences change sign: good 2, bad 8 and value
    // 5 give 80.
    EXPECT_NEAR(score, std::clamp(60 + 40 * (v - bad) / (good - bad), 0.0, 100.0), 1e-6);
    weighted += rows.fieldByName("Fresult").asFloat();
  }
  const double score = std::stod(w->scoreText());
  EXPECT_GE(score, 0);
  EXPECT_LE(score, 100);
  const std::string c = w->conclusionText();
  const std::set<std::string> grades{"优", "良", "中", "低", "差"};
  // The grade is the text before the full-width colon. With no colon the whole conclusion is
  // looked up, which passes only if it is a bare grade.
  EXPECT_TRUE(grades.count(c.substr(0, c.find("：")))) << c;
  EXPECT_GT(weighted, 0);
}

// The industries nest by code: 20 sections, the 95 divisions and 0101 制造业 as leaves under them;
// the provinces keep the ids of the schema's seed and take their GB/T 2260 codes.
TEST_F(ContentTemplatesTest, IndustriesAndRegionsOfTheStandards) {
  analysis::IndustryTree tree;
  tree.load();
  // The selection is asserted because the next lines read current(), which would otherwise
  // describe some other node.
  ASSERT_TRUE(tree.selectCode("0101"));
  EXPECT_TRUE(tree.current().leaf);
  EXPECT_EQ(tree.current().industryText(), "0101 制造业");
  ASSERT_TRUE(tree.selectCode("0113"));
  EXPECT_EQ(tree.current().text, "0113 农副食品加工业");
  ASSERT_TRUE(tree.selectCode("01"));
  EXPECT_FALSE(tree.current().leaf);
  EXPECT_EQ(scalar("select count(*) from vx_vocation where Fdetail=0 and FNumber<>'0000'"), "20");
  // The 96 leaves are the 95 divisions and 0101. The row 0000 is left out of both counts.
  EXPECT_EQ(scalar("select count(*) from vx_vocation where Fdetail=1 and FNumber<>'0000'"), "96");
  // Counts leaves whose first two characters name no section, so none may be found: 0113 needs a
  // section 01.
  EXPECT_EQ(scalar("select count(*) from vx_vocation v where Fdetail=1 and FNumber<>'0000' and not exists (select 1 "
                   "from vx_vocation s where s.Fdetail=0 and s.FNumber=substring(v.FNumber from 1 for 2))"),
            "0");
  EXPECT_EQ(scalar("select count(*) from vx_regionalism where fdetail=0"), "34");
  EXPECT_EQ(rows("select fnumber from vx_regionalism where Fname in ('北京市', '广东省') order by fnumber"),
            (std::vector<std::string>{"110000", "440000"}));
  // Counts lower regions without a proper parent. The parent must exist, be of the upper level and
  // share the first two digits, so a code beginning with 44 belongs under 440000.
  EXPECT_EQ(scalar("select count(*) from vx_regionalism a where fdetail=1 and not exists (select 1 from "
                   "vx_regionalism p where p.fid=a.fparantid and p.fdetail=0 and substring(p.fnumber from 1 for 2)="
                   "substring(a.fnumber from 1 for 2))"),
            "0");
}

}  // namespace
}  // namespace fis::content
