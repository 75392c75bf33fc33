// 综合评测 and 测评报告 on the demo account set with the script host replaced by a recording
// fake: the vectors the window sends, the template row it reads, the list it keeps, the
// qualitative grid it takes from GX-DXPJ's display template, and the judge report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "../../indicators/tests/AnalysisFixture.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "LedgerLinks.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "FdispStandard.h"
#include "FtestGrade.h"
#include "IndustryTree.h"
#include "OpenSwitch.h"
#include "RecordingHost.h"
#include "TempInOut.h"
#include "TemplateCheckList.h"
#include "TestJudge.h"
#include "com/ServerObjects.h"

namespace fis::analysis {
namespace {

// The standard content's evaluation, listed beside the demo's GX-001.
const std::string kStandardEvaluation = "GXXS-001|企业绩效评价（功效系数法）";

using com::Variant;
using testing::IndicatorPacket;
using testing::RecordingHost;

// Loads the packet into a dataset of its own and joins each row's fields with commas, so that
// packets can be compared as plain texts in row order.
std::vector<std::string> packetRows(const Variant& packet) {
  dataset::ClientDataSet ds;
  ds.setData(packet);
  std::vector<std::string> out;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::string r;
    for (int i = 0; i < ds.fieldCount(); ++i) r += (i ? "," : "") + ds.field(i).asString();
    out.push_back(r);
  }
  return out;
}

// Keeps the order of the list, so comparisons with it check the sorting as well as the content.
std::vector<std::string> listItems(const TemplateCheckList* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
  return out;
}

class EvaluationWindowTest : public testing::AnalysisDbTest {
 protected:
  // After the base set-up, the session's script object is dropped and its factory replaced. Both
  // the window's own runs and the background ones then reach the same recording host, while other
  // program ids still create real server objects.
  void SetUp() override {
    AnalysisDbTest::SetUp();
    host = std::make_shared<RecordingHost>();
    // The session's script host and the one every background run makes: the recording fake.
    app::session().ScriptObj.reset();
    app::session().factory = [h = host](const std::string& progId) -> com::DispatchPtr {
      if (progId == app::progid::kScriptHost) return h;
      return com::CreateServerObject(progId);
    };
    // Rows with the GZ- prefix belong to these tests. They are removed first, so that a run that
    // broke off earlier cannot add entries to the template lists compared below.
    exec("delete from vx_testTemp where FtempNumber starting with 'GZ-'");
    for (const char* t : {"vx_testItem", "vx_testRules", "vx_testResult"})
      exec(std::string("delete from ") + t + " where FtempNumber starting with 'GZ-'");
    // These two are shared by all windows of the process, so a choice made in an earlier test
    // would otherwise carry over into the next one.
    StdIndustry.clear();
    StdTemplate.clear();
  }
  // The rows are deleted before the base class ends its set-up, since the statement still needs
  // the fixture's data connection.
  void TearDown() override {
    exec("delete from vx_testTemp where FtempNumber starting with 'GZ-'");
    AnalysisDbTest::TearDown();
  }
  // Adds a template row whose calculation and Word scripts are the given texts, so a test can tell
  // from the recorded script which row was read. The qualitative area is rows 3 to 5 and two
  // columns of GX-DXPJ.
  static void addTemplate(const std::string& number, const std::string& industry, const std::string& calc,
                          const std::string& word) {
    exec("insert into vx_testTemp (FVocationType, FtypeName, FtempNumber, FTempName, Fscripter_c, Fscripter_W, "
         "FQualitativeName, FstartRow, FendRow, FcolCount) values ('" + industry + "', '功效系数评价法', '" + number +
         "', '行业模板', '" + calc + "', '" + word + "', 'GX-DXPJ', 3, 5, 2)");
  }
  std::unique_ptr<TFtestGrade> open() {
    auto w = std::make_unique<TFtestGrade>();
    // The unique_ptr owns the window, so closing it must not delete it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // One evaluation takes three answers in this order: the indicator rows, the intermediate result
  // and the text "score|conclusion".
  void queueSteps(const Variant& rows, const Variant& second, const Variant& third) {
    host->answer(rows);
    host->answer(second);
    host->answer(third);
  }
  std::shared_ptr<RecordingHost> host;
};

// Row 6 of the grid shows the average of the three grades. With 90, 80 and 85 it is 85.00, and
// after the first is changed to 60 it is 225 / 3 = 75.00. The same edit has to show up in the
// packet sent to step 3.
TEST_F(EvaluationWindowTest, ThreeStepsFillThePanelsFromTheQualitativeGrid) {
  auto w = open();
  EXPECT_EQ(listItems(w->templateList()), (std::vector<std::string>{"GX-001|企业绩效综合评价", kStandardEvaluation}));
  // Checking the template does more than mark it: it also sets StdTemplate and brings the
  // qualitative page to the front, as the next lines check.
  ASSERT_TRUE(w->templateList()->checkNumber("GX-001"));
  EXPECT_EQ(StdTemplate, "GX-001");
  EXPECT_EQ(w->pages()->tabText(w->pages()->currentIndex()).toStdString(), "定性评测数据");
  sheet::SheetModel& g = w->qualitativeGrid();
  EXPECT_EQ(g.displayText(3, 1).toStdString(), "经营管理水平");
  EXPECT_EQ(g.displayText(5, 2).toStdString(), "85");
  EXPECT_EQ(g.displayText(6, 2).toStdString(), "85.00");
  // An edit recalculates the grid and reaches step 3.
  g.editText(3, 2, "60");
  EXPECT_EQ(g.displayText(6, 2).toStdString(), "75.00");

  w->yearEdit()->setValue(2006);
  w->monthEdit()->setValue(12);
  w->quarterEdit()->setValue(4);
  w->sizeBox()->setCurrentText("大型企业");
  queueSteps(IndicatorPacket({"1", "2"}), Variant("85.40"), Variant("83.32|良好：尚可"));
  std::vector<std::string> during;
  // The hook is called during each run, so it sees the window while Evaluate is still working.
  // Three equal entries prove that the button stays disabled and the message stays up through all
  // the steps.
  host->onRun = [&] {
    during.push_back((w->evaluateButton()->isEnabled() ? "enabled " : "disabled ") +
                     w->statusBar()->currentMessage().toStdString());
  };
  ASSERT_TRUE(w->Evaluate());
  EXPECT_EQ(during, std::vector<std::string>(3, "disabled 正在计算，请稍候..."));
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "");
  EXPECT_EQ(w->scoreText(), "83.32");
  EXPECT_EQ(w->conclusionText(), "良好：尚可");
  EXPECT_NE(w->noteText().find("功效系数法"), std::string::npos);
  EXPECT_EQ(w->pages()->tabText(w->pages()->currentIndex()).toStdString(), "评测结论");
  EXPECT_TRUE(w->evaluateButton()->isEnabled());
  ASSERT_EQ(host->runs().size(), 3u);
  EXPECT_NE(host->runs()[0].script.find("TDBCore"), std::string::npos);
  EXPECT_EQ(host->item(0, 5).toInt32(), 0);  // 按月
  EXPECT_EQ(host->item(0, 13), Variant("0000 全行业"));
  EXPECT_EQ(host->item(0, 14), Variant("大型企业"));
  EXPECT_EQ(host->item(0, 15), Variant("GX-001|企业绩效综合评价"));
  // The second answer was already a text and is passed on unchanged, closing zero included.
  EXPECT_EQ(host->item(2, 10), Variant("85.40"));
  EXPECT_EQ(packetRows(host->item(2, 20)),
            (std::vector<std::string>{"经营管理水平,60", "市场竞争能力,80", "发展前景,85"}));
  EXPECT_EQ(host->item(2, 25).toInt32(), 1);
  EXPECT_EQ(w->indicators().recordCount(), 2);
}

// The two failures come out differently. A script error leaves Evaluate as an exception, so its
// outcome is read from guarded, while an answer that is no packet makes Evaluate itself return
// false. The button must be enabled again in both cases, or the window could not be used for
// another try.
TEST_F(EvaluationWindowTest, AFailingStepEndsTheRunAndEnablesEvaluate) {
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("GX-001"));
  host->answer(IndicatorPacket({"1"}));
  host->fail("第二步出错");
  EXPECT_FALSE(app::guarded([&] { w->Evaluate(); }));
  EXPECT_EQ(host->runs().size(), 2u);
  EXPECT_TRUE(w->evaluateButton()->isEnabled());
  EXPECT_EQ(w->scoreText(), "");
  EXPECT_EQ(w->conclusionText(), "");
  EXPECT_TRUE(wasShown("第二步出错"));

  // Step 1 answering a text: the dataset's own message, and no step 2.
  std::string expected;
  try {
    dataset::ClientDataSet probe;
    probe.setData(Variant("no packet"));
  } catch (const std::exception& e) {
    expected = e.what();
  }
  host->answer(Variant("no packet"));
  EXPECT_FALSE(w->Evaluate());
  // Two runs came from the first part and one from this attempt, so step 2 was not reached.
  EXPECT_EQ(host->runs().size(), 3u);
  EXPECT_TRUE(wasShown(expected));
  EXPECT_TRUE(w->evaluateButton()->isEnabled());
}

// All three commands check for a template before they do anything else. Each shows the same
// message, hence three equal entries, and no script is started.
TEST_F(EvaluationWindowTest, NoCheckedTemplate) {
  auto w = open();
  EXPECT_FALSE(w->Evaluate());
  EXPECT_FALSE(w->Report(folder()));
  EXPECT_FALSE(w->DeleteTemplate());
  EXPECT_EQ(shown(), std::vector<std::string>(3, "未选择模板"));
  EXPECT_TRUE(host->runs().empty());
}

TEST_F(EvaluationWindowTest, IndicatorRowsAreColouredByTheirType) {
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("GX-001"));
  // Rows keep the order of the packet, so row n has the nth type given here. The last two, "4" and
  // an empty type, have no colour.
  queueSteps(IndicatorPacket({"1", "2", "3", "4", ""}), Variant("1"), Variant("1|x"));
  ASSERT_TRUE(w->Evaluate());
  EXPECT_EQ(w->indicatorRowColor(0), QColor(255, 255, 255));
  EXPECT_EQ(w->indicatorRowColor(1), QColor(0xEF, 0xED, 0xF1));
  EXPECT_EQ(w->indicatorRowColor(2), QColor(0xFA, 0xF7, 0xAF));
  EXPECT_FALSE(w->indicatorRowColor(3).isValid());
  EXPECT_FALSE(w->indicatorRowColor(4).isValid());
}

// Choosing an industry updates the text and StdIndustry but leaves the list as it is. Only the
// reload after a deletion applies the choice: the list then holds just GZ-0101, and the templates
// of industry 0000 are gone from it.
TEST_F(EvaluationWindowTest, TheIndustryChangesTheListOnlyWhenItIsReloaded) {
  addTemplate("GZ-0000", "0000", "x", "x");
  addTemplate("GZ-0101", "0101", "x", "x");
  // Gives the template a row in each dependent table, so the counts after the deletion prove that
  // those rows went with it.
  for (const char* t : {"vx_testItem", "vx_testRules", "vx_testResult"})
    exec(std::string("insert into ") + t + " (FtempNumber, Fxh) values ('GZ-0000', 1)");
  auto w = open();
  const std::vector<std::string> all{"GX-001|企业绩效综合评价", kStandardEvaluation, "GZ-0000|行业模板"};
  EXPECT_EQ(listItems(w->templateList()), all);
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  EXPECT_EQ(w->industryText(), "0101 制造业");
  EXPECT_EQ(StdIndustry, "0101");
  EXPECT_EQ(listItems(w->templateList()), all);
  // A deletion reloads it with the industry chosen now; No deletes nothing.
  ASSERT_TRUE(w->templateList()->checkNumber("GZ-0000"));
  // Queues the reply to the confirmation question. With No, the template and the list must stay as
  // they were.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->DeleteTemplate());
  EXPECT_EQ(listItems(w->templateList()), all);
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->DeleteTemplate());
  EXPECT_TRUE(wasShown("确认要删除GZ-0000模板码?"));
  EXPECT_EQ(listItems(w->templateList()), std::vector<std::string>{"GZ-0101|行业模板"});
  EXPECT_EQ(w->listIndustryCode(), "0101");
  for (const char* t : {"vx_testTemp", "vx_testItem", "vx_testRules", "vx_testResult"})
    EXPECT_EQ(scalar(std::string("select count(*) from ") + t + " where FtempNumber='GZ-0000'"), "0") << t;
  // A node that is no leaf stands for all industries.
  ASSERT_TRUE(w->industryTree()->selectCode("01"));
  EXPECT_EQ(w->industryText(), "0000 全行业");
}

// Exports the copied template twice, under a foreign type and under the right one. The first
// import must be refused without writing a row, and the second must store the rows and reload the
// list for industry 0101.
TEST_F(EvaluationWindowTest, PackagesOfTheirKindReloadTheListForTheChosenIndustry) {
  // GX-001's rows as GZ-IMP of industry 0101.
  std::vector<PackageDataSet> sets;
  for (const auto& [table, key] : std::vector<std::pair<std::string, std::string>>{
           {"vx_testTemp", "FtempNumber"}, {"vx_testItem", "FtempNumber"}, {"vx_testRules", "FtempNumber"},
           {"vx_testResult", "FtempNumber"}}) {
    dataset::ClientDataSet ds;
    app::OpenDataSetBySQL(ds, "select * from " + table + " where " + key + "='GX-001'");
    for (ds.first(); !ds.eof(); ds.next()) {
      ds.edit();
      ds.fieldByName(key).setAsString("GZ-IMP");
      // Only the template row itself is moved to the industry; the rows of the other tables are
      // tied to it by the number alone.
      if (table == "vx_testTemp") ds.fieldByName("FVocationType").setAsString("0101");
      ds.post();
    }
    // Merges the edits into the data, so the exported packet holds the renamed rows as plain rows
    // without a change log.
    ds.mergeChangeLog();
    // The condition 1=2 matches no row, so this query gives only the table's columns. The third
    // text deletes rows that already have the imported number.
    sets.push_back({ds.data(), "select * from " + table + " where 1=2",
                    "DELETE FROM " + table + " WHERE " + key + "='GZ-IMP'"});
  }
  auto exportAs = [&](const char* type) {
    TtempInOut io;
    io.SetWorkFolder(folder());
    TtempInOut::Attributes a;
    a.category = "测评报告";
    a.type = type;
    a.number = "GZ-IMP";
    a.name = std::string("导入") + type;
    return io.Export(a, sets, "2026-12-19");
  };
  auto w = open();
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  EXPECT_FALSE(w->ImportTemplates(exportAs("纳税评估")));
  EXPECT_EQ(shown(), std::vector<std::string>{kEvaluationKind.refusal});
  EXPECT_EQ(scalar("select count(*) from vx_testTemp where FtempNumber='GZ-IMP'"), "0");
  EXPECT_EQ(listItems(w->templateList()), (std::vector<std::string>{"GX-001|企业绩效综合评价", kStandardEvaluation}));

  // Clears the refusal, so the next comparison sees only the message of the second import.
  messages->shown.clear();
  ASSERT_TRUE(w->ImportTemplates(exportAs("功效系数评价法")));
  EXPECT_EQ(shown(), std::vector<std::string>{"模板导入完成"});
  EXPECT_EQ(listItems(w->templateList()), std::vector<std::string>{"GZ-IMP|企业绩效综合评价"});
  EXPECT_EQ(scalar("select count(*) from vx_testRules where FtempNumber='GZ-IMP'"), "4");
  // The imported template runs from the row of its industry.
  ASSERT_TRUE(w->templateList()->checkNumber("GZ-IMP"));
  queueSteps(IndicatorPacket({"1"}), Variant("1"), Variant("1|x"));
  ASSERT_TRUE(w->Evaluate());
  EXPECT_NE(host->runs().at(0).script.find("TDBCore"), std::string::npos);
}

// The selection alone would not bring the new template into the list, so the list is loaded
// explicitly. All three steps must then run the calculation script of that row, and the report its
// Word script.
TEST_F(EvaluationWindowTest, ATemplateOfAnIndustryRunsItsOwnScripts) {
  addTemplate("GZ-0101", "0101", "CALC-0101", "WORD-0101");
  auto w = open();
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  w->LoadTemplateList();
  ASSERT_TRUE(w->templateList()->checkNumber("GZ-0101"));
  queueSteps(IndicatorPacket({"1"}), Variant("1"), Variant("70|合格"));
  ASSERT_TRUE(w->Evaluate());
  ASSERT_EQ(host->runs().size(), 3u);
  for (const auto& r : host->runs()) EXPECT_EQ(r.script, "CALC-0101");
  EXPECT_EQ(host->item(0, 13), Variant("0101 制造业"));

  ASSERT_TRUE(w->Report(folder()));
  // Report returns as soon as the run has started, so the button is still disabled here. The
  // fourth run is checked only after the wait.
  EXPECT_FALSE(w->reportButton()->isEnabled());
  ASSERT_TRUE(app::waitWhileBusy(w.get(), 30000));
  ASSERT_EQ(host->runs().size(), 4u);
  EXPECT_EQ(host->runs()[3].script, "WORD-0101");
}

// Mode button 1 and quarter 3 must arrive in items 5 and 3. The folder is given with a closing
// slash and must be sent without it. The grid was not edited here, so the first grade is still 90.
TEST_F(EvaluationWindowTest, TheWordRunSendsItsVectorAndEndsWithTheMessage) {
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("GX-001"));
  w->modeButton(1)->setChecked(true);
  w->quarterEdit()->setValue(3);
  ASSERT_TRUE(w->Report(folder() + "/"));
  ASSERT_TRUE(app::waitWhileBusy(w.get(), 30000));
  ASSERT_EQ(host->runs().size(), 1u);
  EXPECT_NE(host->runs()[0].script.find("Word.Application"), std::string::npos);
  EXPECT_EQ(host->item(0, 5).toInt32(), 1);
  EXPECT_EQ(host->item(0, 3).toInt32(), 3);
  EXPECT_EQ(host->item(0, 11), Variant("演示公司甲"));
  EXPECT_EQ(host->item(0, 12), Variant(folder()));
  EXPECT_EQ(host->item(0, 24).toInt32(), 1);
  EXPECT_EQ(host->item(0, 25).toInt32(), 1);
  EXPECT_EQ(packetRows(host->item(0, 20)),
            (std::vector<std::string>{"经营管理水平,90", "市场竞争能力,80", "发展前景,85"}));
  EXPECT_TRUE(host->item(0, 10).isEmpty());
  EXPECT_TRUE(wasShown("报告完成"));
  EXPECT_TRUE(w->evaluateButton()->isEnabled());
  EXPECT_TRUE(w->reportButton()->isEnabled());
  EXPECT_EQ(w->pages()->tabText(w->pages()->currentIndex()).toStdString(), "评测结论");

  // A cancelled folder choice starts nothing.
  reports::linkDialogs().chooseFolder = [](const std::string&, const std::string&) { return std::string(); };
  EXPECT_FALSE(w->Report());
  // The replaced dialog is shared by the whole process, so it is put back before other tests can
  // ask for a folder.
  reports::resetLinkDialogs();
  EXPECT_EQ(host->runs().size(), 1u);
}

// The checks run in a fixed order, first the industry and then the template, so each missing
// choice gives its own message. Once both are set, the standards window opens as a child of this
// one.
TEST_F(EvaluationWindowTest, StandardsOpenInShowModeForAllOfTheCountry) {
  auto w = open();
  EXPECT_FALSE(w->OpenStandards(false));
  EXPECT_TRUE(wasShown("未选择行业"));
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  EXPECT_FALSE(w->OpenStandards(false));
  EXPECT_TRUE(wasShown("未选择模板"));
  ASSERT_TRUE(w->templateList()->checkNumber("GX-001"));
  w->sizeBox()->setCurrentText("中型企业");
  // Starts from another value, so that the 1 found afterwards must have been set by OpenStandards.
  StdCaller = 2;
  ASSERT_TRUE(w->OpenStandards(false));
  EXPECT_EQ(StdCaller, 1);
  EXPECT_EQ(StdArea, "全国");
  EXPECT_EQ(StdSize, "中型企业");
  EXPECT_EQ(StdTemplate, "GX-001");
  EXPECT_EQ(w->findChildren<TFdispStandard*>().size(), 1u);
}

TEST_F(EvaluationWindowTest, OpenArgsSetTheControls) {
  auto w = open();
  w->applyOpenArgs(app::OpenArgs::parse("industry=0101;size=小型企业;mode=季;period=2007-02;page=指标体系"));
  EXPECT_EQ(w->industryText(), "0101 制造业");
  EXPECT_EQ(w->sizeBox()->currentText().toStdString(), "小型企业");
  EXPECT_TRUE(w->modeButton(1)->isChecked());
  EXPECT_EQ(w->yearEdit()->value(), 2007);
  EXPECT_EQ(w->monthEdit()->value(), 2);
  // The arguments give only the month; the quarter follows from it, so month 2 falls in quarter 1.
  EXPECT_EQ(w->quarterEdit()->value(), 1);
  EXPECT_EQ(w->pages()->tabText(w->pages()->currentIndex()).toStdString(), "指标体系");
  // An unknown key and a value that is not on offer are both refused with an exception, whichever
  // control they were meant for.
  for (const char* bad : {"colour=red", "template=NONE", "mode=周", "page=其他", "industry=9999", "size=巨型"})
    EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse(bad)), app::OpenArgError) << bad;
}

// Both contexts show the same weights and scales, because the queries name the template and not
// the company. Only the vector differs: the first sends its own company and period, the second the
// placeholders.
TEST_F(EvaluationWindowTest, JudgeReportFromACreditWindowAndOnItsOwn) {
  const JudgeContext credit{"002", 2007, 2, 1, 3};
  for (const JudgeContext& ctx : {credit, JudgeContext{}}) {
    TFtestJudge w(ctx);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w.weights().recordCount(), 3);
    EXPECT_EQ(w.scales().recordCount(), 9);
    w.scales().first();
    EXPECT_EQ(w.scales().fieldByName("Fresult").asString(), "好");
    // The host keeps its runs across both turns of the loop, so each turn counts from where the
    // last one ended.
    const size_t before = host->runs().size();
    ASSERT_TRUE(w.Report(folder()));
    ASSERT_TRUE(app::waitWhileBusy(&w, 30000));
    ASSERT_EQ(host->runs().size(), before + 1);
    // Kept in a local, so the reference to its last run stays valid for the checks below.
    const auto runs = host->runs();
    const auto& run = runs.back();
    EXPECT_EQ(run.script, app::ReadTemplateScript(2, "A-Test-001"));
    EXPECT_NE(run.script.find("vx_thinkOver"), std::string::npos);
    const Variant v = run.params;
    ASSERT_EQ(v.highBound(), 8);
    EXPECT_EQ(v.at(1), Variant(ctx.empty() ? "sCompNumber" : "002"));
    EXPECT_EQ(v.at(2).toInt32(), ctx.empty() ? 2006 : 2007);
    EXPECT_EQ(v.at(3).toInt32(), ctx.empty() ? 1 : 2);
    EXPECT_EQ(v.at(5).toInt32(), ctx.empty() ? 0 : 3);
    EXPECT_EQ(v.at(6), Variant(folder()));
    EXPECT_EQ(v.at(7), Variant("A-Test-001"));
    EXPECT_TRUE(w.reportButton()->isEnabled());
  }
  // A cancelled folder choice writes into the work folder.
  reports::linkDialogs().chooseFolder = [](const std::string&, const std::string&) { return std::string(); };
  TFtestJudge w;
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  // The replaced dialog returns an empty folder, as a cancel does. Unlike the evaluation window's
  // report, this one still starts.
  ASSERT_TRUE(w.Report());
  ASSERT_TRUE(app::waitWhileBusy(&w, 30000));
  reports::resetLinkDialogs();
  EXPECT_EQ(host->runs().back().params.at(6), Variant(app::WorkFolder()));
}

}  // namespace
}  // namespace fis::analysis
