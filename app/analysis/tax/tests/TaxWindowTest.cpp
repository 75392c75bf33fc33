// The tax-assessment window on the demo account set (embedded Firebird, data-access server and
// script host): the demo template NS-001 on 001 at 2006-12 against 2006-01, the page filter, the
// refusals, the failing script, the deletion, packages, dateType.ini and the Word report.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../indicators/tests/AnalysisFixture.h"
#include "AnalysisGrid.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FTestTax.h"
#include "FdispStandard.h"
#include "IndustryTree.h"
#include "ScriptThread.h"
#include "SilentAbort.h"
#include "SheetModel.h"
#include "TaxAssess.h"
#include "TemplateCheckList.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "com/MessageService.h"
#include "FileDialogs.h"
#include "text/Gbk.h"
#include "text/Strings.h"

namespace fis::analysis {
namespace {

// The standard content's assessment, listed beside the demo's NS-001.
const std::string kStandardAssessment = "NSPG-001|纳税评估";

using com::Variant;
using testing::AnalysisDbTest;

// Counts the calls of the session's data-access object by method.
class Counting : public com::Dispatch {
 public:
  // inner_ keeps hold of the real object once this wrapper has taken its place in the session.
  explicit Counting(com::DispatchPtr inner) : inner_(std::move(inner)) {}
  Variant invoke(std::string_view method, com::VariantList& args) override {
    // The name is recorded before the call is passed on, so a call that throws is counted as well.
    calls.emplace_back(method);
    return inner_->invoke(method, args);
  }
  bool hasMethod(std::string_view n) const override { return inner_->hasMethod(n); }
  std::string className() const override { return inner_->className(); }
  int count(const std::string& m) const { return static_cast<int>(std::count(calls.begin(), calls.end(), m)); }
  std::vector<std::string> calls;

 private:
  com::DispatchPtr inner_;
};

// Gives each test a window state that does not depend on the tests before it, and helpers to open
// a window, make the usual choices and read back what is displayed.
class TaxWindowTest : public AnalysisDbTest {
 protected:
  void SetUp() override {
    AnalysisDbTest::SetUp();
    // A window writes this file when it is destroyed and the next one reads it, so without the
    // removal the choices of one test would become the starting values of another.
    std::filesystem::remove(demoFolder() + "/dateType.ini");
    // Templates made by these tests have numbers that begin with NS-T. Several tests compare the
    // complete template list, so one left over would fail them; the demo's NS-001 does not match
    // the pattern.
    for (const char* t : {"vx_testTemp", "vx_testItem", "vx_testRules", "vx_testResult", "vx_testDispStruc"})
      exec(std::string("delete from ") + t + " where FtempNumber like 'NS-T%'");
  }
  void TearDown() override {
    // A report thread can outlive its window, as ClosingDuringTheReport shows, so it has to end
    // before the base class takes the fixture down.
    waitFor([] { return TScriptThread::running().empty(); });
    AnalysisDbTest::TearDown();
  }
  // Runs the event loop in slices of at most 10 ms until the condition holds or the time is up.
  // The condition is evaluated once more for the result, so a change in the last slice still
  // counts.
  static bool waitFor(const std::function<bool()>& cond, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      // processEvents does not by itself carry out deleteLater calls made at this loop level, so
      // they are delivered explicitly.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cond();
  }
  static std::unique_ptr<TFTestTax> open() {
    auto w = std::make_unique<TFTestTax>();
    // The unique_ptr owns the window; if closing deleted it too, it would be destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // 0101, NS-001, 2006-12 against 2006-01 by month.
  static void choose(TFTestTax& w, const std::string& templ = "NS-001") {
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but goes
    // on with an incomplete choice.
    ASSERT_TRUE(w.industryTree()->selectCode("0101"));
    ASSERT_TRUE(w.templateList()->checkNumber(templ));
    w.setPeriodKind(2);
    w.yearEdit()->setValue(2006);
    w.monthEdit()->setValue(12);
    w.baseYearEdit()->setValue(2006);
    w.baseMonthEdit()->setValue(1);
  }
  // Reads the rows the grid shows at the moment, so the result depends on the current page.
  // Columns count from 0; with the NS-001 layout, column 1 is 评估项目.
  static std::vector<std::string> column(AnalysisGrid* g, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < g->rowCount(); ++r) out.push_back(g->cellText(r, c));
    return out;
  }
  static std::vector<std::string> items(const TemplateCheckList* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
    return out;
  }
  // A template of its own: pages and titles, a calculation script, the display rows of NS-001.
  static void addTemplate(const std::string& number, int pages, const std::string& titles, const std::string& script) {
    exec("insert into vx_testTemp (FVocationType, FtypeName, FtempNumber, FTempName, Fpagecount, FpageTitle, "
         "Fscripter_c) values ('0000', '纳税评估', " +
         app::QuotedSql(number) + ", '测试模板', " + std::to_string(pages) + ", " + app::QuotedSql(titles) + ", " +
         app::QuotedSql(script) + ")");
    // The copied rows give the new template the same eight columns as NS-001, so its grids can be
    // read with the same column numbers.
    exec("insert into vx_testDispStruc select FtempType, " + app::QuotedSql(number) +
         ", fxh, FFieldName, FdispName, Fwidth, Fhidedup from vx_testDispStruc where FTempNumber='NS-001'");
  }
};

TEST_F(TaxWindowTest, OpenFillsTheTreeTheListAndTheBoxes) {
  auto w = open();
  IndustryTree* t = w->industryTree();
  ASSERT_EQ(t->topLevelItemCount(), 1);
  QTreeWidgetItem* root = t->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "行业分类");
  // 全行业, then the sections of GB/T 4754-2002 with their divisions.
  ASSERT_EQ(root->childCount(), 21);
  EXPECT_EQ(root->child(0)->text(0).toStdString(), "0000 全行业");
  EXPECT_EQ(root->child(1)->text(0).toStdString(), "01 制造业");
  ASSERT_GE(root->child(1)->childCount(), 1);
  EXPECT_EQ(root->child(1)->child(0)->text(0).toStdString(), "0101 制造业");
  EXPECT_EQ(items(w->templateList()), (std::vector<std::string>{"NS-001|企业纳税评估", kStandardAssessment}));
  EXPECT_EQ(w->industryText(), "0000 全行业");
  EXPECT_EQ(w->sizeText(), "大型企业");
  EXPECT_EQ(StdSize, "大型企业");
  EXPECT_EQ(w->provinceBox()->itemText(0).toStdString(), "北京市");
  // Three entries at least means 全国 and two or more areas of the province itself.
  ASSERT_GE(w->areaBox()->count(), 3);
  EXPECT_EQ(w->areaBox()->itemText(0).toStdString(), "全国");
  EXPECT_EQ(w->areaBox()->itemText(1).toStdString(), "东城区");
  EXPECT_EQ(StdArea, "全国");
  // Choosing a province refills the area box at once, with 全国 again in front of that province's
  // own areas.
  w->provinceBox()->setCurrentText("广东省");
  EXPECT_EQ(w->areaBox()->itemText(0).toStdString(), "全国");
  EXPECT_EQ(w->areaBox()->itemText(1).toStdString(), "广州市");
  w->areaBox()->setCurrentIndex(1);
  EXPECT_EQ(StdArea, "广州市");

  // A leaf chooses its industry; any other node all industries.
  ASSERT_TRUE(t->selectCode("0101"));
  EXPECT_EQ(w->industryText(), "0101 制造业");
  EXPECT_EQ(StdIndustry, "0101");
  EXPECT_EQ(w->industryStatusText(), "行业类型选定为：0101 制造业");
  ASSERT_TRUE(t->selectCode("01"));
  EXPECT_EQ(w->industryText(), "0000 全行业");
  EXPECT_EQ(w->industryStatusText(), "未选定具体行业");
  // The code is emptied; the 0101 chosen just before must not stay in the shared variable when a
  // section is selected.
  EXPECT_EQ(StdIndustry, "");
}

// Rows stored children first still nest under their parents: the industries are read by code.
TEST_F(TaxWindowTest, IndustriesStoredOutOfOrderNestByCode) {
  // A section of codes the standard list leaves free, after all of it.
  exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('9902', '零售业', 1)");
  exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('9901', '批发业', 1)");
  exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('99', '商业', 0)");
  auto w = open();
  // The tree has been read by now, so the rows can go before the first assertion. A failing
  // assertion therefore cannot leave them behind for other tests.
  exec("delete from vx_vocation where FNumber like '99%'");
  QTreeWidgetItem* root = w->industryTree()->topLevelItem(0);
  // The 21 entries of the standard tree plus the new section, which sorts last and so has index
  // 21.
  ASSERT_EQ(root->childCount(), 22);
  QTreeWidgetItem* trade = root->child(21);
  EXPECT_EQ(trade->text(0).toStdString(), "99 商业");
  ASSERT_EQ(trade->childCount(), 2);
  EXPECT_EQ(trade->child(0)->text(0).toStdString(), "9901 批发业");
  EXPECT_EQ(trade->child(1)->text(0).toStdString(), "9902 零售业");
}

TEST_F(TaxWindowTest, AssessmentOfTheDemoCompany) {
  auto w = open();
  choose(*w);
  ASSERT_EQ(w->pages()->count(), 2);
  EXPECT_EQ(w->pages()->tabText(0).toStdString(), "指标评估");
  EXPECT_EQ(w->pages()->tabText(1).toStdString(), "疑点明细");
  EXPECT_EQ(w->pages()->widget(1)->objectName().toStdString(), "Tab2");
  EXPECT_EQ(w->grid(2)->objectName().toStdString(), "grid2");
  EXPECT_EQ(w->grid(1)->titles(), (std::vector<std::string>{"序号", "评估项目", "本期值", "基期值", "变动率|(%)",
                                                            "预警区间|下限", "预警区间|上限", "说明"}));
  EXPECT_EQ(w->countText(), "");

  ASSERT_TRUE(w->Calculate());
  // The streamed part is evaluated only when the check fails, so shown()[0] is not read from an
  // empty list.
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_EQ(w->countText(), "2");
  // Two suspicious points over the three rows of page 1: 2 × 100 / 3 = 66.67.
  EXPECT_EQ(w->rateText(), " 66.67%");
  EXPECT_EQ(w->statusText(), "");
  EXPECT_TRUE(w->calculateButton()->isEnabled());
  EXPECT_TRUE(w->resultsShown());
  AnalysisGrid* g1 = w->grid(1);
  EXPECT_EQ(column(g1, 1), (std::vector<std::string>{"主营业务收入", "净利润", "资产总计"}));
  EXPECT_EQ(column(g1, 2), (std::vector<std::string>{"68,000.00", "5,250.00", "1,000,000.00"}));
  EXPECT_EQ(column(g1, 3), (std::vector<std::string>{"60,000.00", "3,750.00", "1,002,000.00"}));
  // The change against the base period in percent: (68,000 − 60,000) / 60,000 = 13.33, (5,250 −
  // 3,750) / 3,750 = 40.00 and (1,000,000 − 1,002,000) / 1,002,000 = −0.20.
  EXPECT_EQ(column(g1, 4), (std::vector<std::string>{"13.33", "40.00", "-0.20"}));
  // rowColor is a callable that may be unset, and calling an empty one would throw; the ASSERT
  // stops the test before that.
  ASSERT_TRUE(g1->rowColor);
  EXPECT_EQ(g1->rowColor(0), g1->palette().color(QPalette::Base));

  w->pages()->setCurrentIndex(1);
  AnalysisGrid* g2 = w->grid(2);
  EXPECT_EQ(column(g2, 1), (std::vector<std::string>{"收入利润弹性系数", "销售净利率(%)"}));
  EXPECT_EQ(column(g2, 2), (std::vector<std::string>{"3.00", "7.50"}));
  EXPECT_EQ(column(g2, 5), (std::vector<std::string>{"0.80", "8.00"}));
  EXPECT_EQ(column(g2, 6), (std::vector<std::string>{"1.20", "30.00"}));
  // Both values lie outside their warning range: 3.00 is above the upper limit 1.20, and 7.50 is
  // below the lower limit 8.00.
  EXPECT_EQ(g2->rowColor(0), QColor(255, 0, 0));
  EXPECT_EQ(g2->rowColor(1), QColor(255, 0, 0));
  // The whole row is drawn so, over the column colours.
  for (int c = 0; c < g2->model()->columnCount(); ++c)
    EXPECT_EQ(g2->model()->index(0, c).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0)) << c;
  // Changing the page changes which rows are visible, but the count still covers the whole result.
  EXPECT_EQ(w->countText(), "2");

  // The vector of the run: the period, the base period and the chosen texts.
  const Variant p = w->RunParams();
  const auto& it = p.arr().items;
  EXPECT_EQ(it[1].toStringOr(""), "001");
  EXPECT_EQ(it[2].toInt32(), 2006);
  EXPECT_EQ(it[4].toInt32(), 12);
  // By month is button 2 in the radio group but mode 0 for the script; items 5 and 9 carry the
  // mode for the period and the base period.
  EXPECT_EQ(it[5].toInt32(), 0);
  EXPECT_EQ(it[6].toInt32(), 2006);
  EXPECT_EQ(it[8].toInt32(), 1);
  EXPECT_EQ(it[9].toInt32(), 0);
  // Item 12 is the report folder, which stays empty because RunParams got none.
  EXPECT_TRUE(it[12].isEmpty());
  EXPECT_EQ(it[13].toStringOr(""), "0101 制造业");
  EXPECT_EQ(it[14].toStringOr(""), "大型企业");
  EXPECT_EQ(it[15].toStringOr(""), "NS-001|企业纳税评估");

  // Checking the template again builds the pages again and clears the results.
  ASSERT_TRUE(w->templateList()->checkNumber("NS-001"));
  EXPECT_FALSE(w->resultsShown());
  EXPECT_EQ(w->countText(), "");
}

// Pages 1..7 show their own rows, an eighth every row; missing titles give empty captions.
TEST_F(TaxWindowTest, PageFilterAndCaptions) {
  // In the script `1 - i mod 2` means 1 minus the remainder: odd rows get fresult 0 and even rows
  // 1. The row 'empty' belongs to page 3 and has a null fresult.
  addTemplate("NS-T8", 8, "一|二", R"(var res: TClientDataSet; i: Integer;
begin
  res := TClientDataSet.Create(nil);
  res.FieldDefs.Add('FtypeName', ftInteger);
  res.FieldDefs.Add('fresult', ftInteger);
  res.FieldDefs.Add('FitemName', ftString, 20);
  res.CreateDataSet;
  for i := 1 to 8 do res.AppendRecord([i, 1 - i mod 2, 'row' + IntToStr(i)]);
  res.AppendRecord([3, Null, 'empty']);
  Params := res.Data;
end.)");
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("NS-T8"));
  ASSERT_EQ(w->pages()->count(), 8);
  EXPECT_EQ(w->pages()->tabText(1).toStdString(), "二");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(w->pages()->tabText(i).toStdString(), "") << i;
  ASSERT_TRUE(w->Calculate());
  // Rows 2, 4, 6 and 8 are the suspicious ones; the null fresult does not count as a hit.
  EXPECT_EQ(w->countText(), "4");
  EXPECT_EQ(w->rateText(), "400.00%");  // one row on page 1
  const std::vector<std::vector<std::string>> want{{"row1"}, {"row2"}, {"row3", "empty"}, {"row4"},
                                                   {"row5"}, {"row6"}, {"row7"}};
  for (int i = 0; i < 7; ++i) {
    w->pages()->setCurrentIndex(i);
    EXPECT_EQ(column(w->grid(i + 1), 1), want[i]) << "page " << i + 1;
  }
  w->pages()->setCurrentIndex(7);
  // The unfiltered page has the eight numbered rows and 'empty'.
  EXPECT_EQ(column(w->grid(8), 1).size(), 9u);
  // A row without fresult keeps its colour.
  w->pages()->setCurrentIndex(2);
  // Row 1 of page 3 is 'empty'. An invalid colour is how the callback says that it sets none.
  EXPECT_FALSE(w->grid(3)->rowColor(1).isValid());
}

TEST_F(TaxWindowTest, OneTemplateCheckedAtATime) {
  addTemplate("NS-T4", 3, "一|二|三", "begin end.");
  auto w = open();
  TemplateCheckList* l = w->templateList();
  ASSERT_EQ(l->count(), 3);  // NS-001, the standard NSPG-001 and NS-T4
  ASSERT_EQ(l->item(0)->text().toStdString(), "NS-001|企业纳税评估");
  // The position of NS-T4 among the other templates is not assumed. If it is not found, t4 ends at
  // count() and the next assertion stops the test before item(t4) is used.
  int t4 = 1;
  while (t4 < l->count() && l->item(t4)->text().toStdString() != "NS-T4|测试模板") ++t4;
  ASSERT_LT(t4, l->count());
  std::vector<std::string> checked;
  // The window has its own handler here, which builds the pages. The replacement records the item
  // and then calls that handler; without the call the page counts below would not change.
  auto chained = l->onChecked;
  l->onChecked = [&](const std::string& item) {
    checked.push_back(item);
    chained(item);
  };
  l->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(w->pages()->count(), 2);
  EXPECT_EQ(StdTemplate, "NS-001");
  l->item(t4)->setCheckState(Qt::Checked);
  EXPECT_EQ(l->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(l->checkedText(), "NS-T4|测试模板");
  EXPECT_EQ(StdTemplate, "NS-T4");
  EXPECT_EQ(w->pages()->count(), 3);
  EXPECT_EQ(checked, (std::vector<std::string>{"NS-001|企业纳税评估", "NS-T4|测试模板"}));
  l->item(t4)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(l->checkedNumber(), "");
  // Unchecking does not run the handler, whether done here or by the list itself when NS-T4
  // replaced NS-001.
  EXPECT_EQ(checked.size(), 2u);
  // A number without its template row builds no pages.
  exec("delete from vx_testTemp where FtempNumber='NS-T4'");
  l->item(t4)->setCheckState(Qt::Checked);
  // These three pages are the ones built earlier: when the template row is missing, the old pages
  // stay in place.
  EXPECT_EQ(w->pages()->count(), 3);
}

TEST_F(TaxWindowTest, NothingChosen) {
  auto w = open();
  // One answer for each of the five refusals that follow.
  messages->answers = {com::kIdOk, com::kIdOk, com::kIdOk, com::kIdOk, com::kIdOk};
  EXPECT_FALSE(w->Calculate());
  EXPECT_FALSE(w->OpenStandards(false));
  ASSERT_TRUE(w->industryTree()->selectCode("0101"));
  EXPECT_FALSE(w->OpenStandards(false));
  EXPECT_FALSE(w->Report(folder()));
  EXPECT_FALSE(w->DeleteTemplate());
  std::vector<std::string> texts;
  for (const auto& r : messages->shown) texts.push_back(r.text);
  // In call order, this also fixes what is tested first: OpenStandards asks for the industry
  // before the template, while Calculate names the template although no industry was selected
  // either.
  EXPECT_EQ(texts, (std::vector<std::string>{"未选择模板", "未选择行业", "未选择模板", "未选择模板", "未选择模板"}));
  EXPECT_EQ(w->statusText(), "");
}

TEST_F(TaxWindowTest, AFailingScriptKeepsTheEarlierResults) {
  addTemplate("NS-T1", 2, "甲|乙", R"(var res: TClientDataSet;
begin
  res := TClientDataSet.Create(nil);
  res.FieldDefs.Add('FtypeName', ftInteger);
  res.FieldDefs.Add('fresult', ftInteger);
  res.FieldDefs.Add('FitemName', ftString, 20);
  res.CreateDataSet;
  res.AppendRecord([1, 0, 'a']);
  res.AppendRecord([2, 1, 'b']);
  Params := res.Data;
end.)");
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("NS-T1"));
  ASSERT_TRUE(w->Calculate());
  // One hit, row 'b', over the single row of page 1.
  EXPECT_EQ(w->rateText(), "100.00%");
  // The template stays checked while its script changes in the database. The next Calculate has to
  // use the new text, so the script is read for each run and not kept from the check.
  exec("update vx_testTemp set Fscripter_c = " +
       app::QuotedSql("begin raise Exception.Create('计算失败'); end.") + " where FtempNumber = 'NS-T1'");
  bool done = false;
  // `done` is assigned only if Calculate returns, so an exception leaves it false.
  app::guarded([&] { done = w->Calculate(); });  // the failure ends the operation
  EXPECT_FALSE(done);
  ASSERT_FALSE(shown().empty());
  EXPECT_NE(shown().back().find("计算失败"), std::string::npos) << shown().back();
  EXPECT_TRUE(w->calculateButton()->isEnabled());
  EXPECT_EQ(w->statusText(), "");
  EXPECT_EQ(column(w->grid(1), 1), (std::vector<std::string>{"a"}));
  // The result holds two rows, but the filter of page 1 is in force, so only 'a' is counted.
  EXPECT_EQ(w->result().recordCount(), 1);

  // An answer without fresult is refused with the dataset's message; the results stay.
  exec("update vx_testTemp set Fscripter_c = " +
       app::QuotedSql("var r: TClientDataSet; begin r := TClientDataSet.Create(nil); r.FieldDefs.Add('FtypeName', "
                      "ftInteger); r.CreateDataSet; r.AppendRecord([1]); Params := r.Data; end.") +
       " where FtempNumber = 'NS-T1'");
  // Called without app::guarded this time, so the exception itself reaches the test.
  EXPECT_THROW(w->Calculate(), std::exception);
  EXPECT_TRUE(w->calculateButton()->isEnabled());
  EXPECT_EQ(column(w->grid(1), 1), (std::vector<std::string>{"a"}));
}

TEST_F(TaxWindowTest, DeletionRemovesTheFourTablesInOneBatch) {
  addTemplate("NS-T2", 1, "甲", "begin end.");
  exec("insert into vx_testItem (FtempNumber, Fxh, FitemName) values ('NS-T2', 1, 'x')");
  exec("insert into vx_testRules (FtempNumber, Fxh, FitemName) values ('NS-T2', 1, 'x')");
  exec("insert into vx_testResult (FtempNumber, Fxh, Fresult) values ('NS-T2', 1, 'x')");
  auto w = open();
  ASSERT_TRUE(w->templateList()->checkNumber("NS-T2"));
  const auto count = [](const char* t) {
    return scalar(std::string("select count(*) from ") + t + " where FtempNumber='NS-T2'");
  };
  // Answering No must leave the rows alone; the count after it proves that nothing was deleted
  // before the question.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->DeleteTemplate());
  EXPECT_EQ(shown(), (std::vector<std::string>{"确认要删除NS-T2模板码?"}));
  EXPECT_EQ(count("vx_testTemp"), "1");

  // The counter is put in only now, so opening the window and the refused deletion are not in its
  // figures.
  auto counting = std::make_shared<Counting>(app::session().DataObj);
  app::session().DataObj = counting;
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->DeleteTemplate());
  EXPECT_EQ(counting->count("ExecMultiSQL"), 1);
  EXPECT_EQ(counting->count("SQLCmd"), 0);
  // vx_testDispStruc is left out because DeleteTestTemplateSql does not name it; the copied
  // display rows of NS-T2 go with the next SetUp.
  for (const char* t : {"vx_testTemp", "vx_testItem", "vx_testRules", "vx_testResult"}) EXPECT_EQ(count(t), "0") << t;
  EXPECT_EQ(items(w->templateList()), (std::vector<std::string>{"NS-001|企业纳税评估", kStandardAssessment}));
}

TEST_F(TaxWindowTest, PackagesOfTheirKindOnly) {
  // NS-001's rows under the number NS-T3, as a package of a kind.
  std::vector<PackageDataSet> sets;
  for (const PackageTable& t : taxAssessmentTables()) {
    dataset::ClientDataSet ds;
    app::OpenDataSetBySQL(ds, "select * from " + t.table + " where " + t.keyColumn + "='NS-001'");
    for (ds.first(); !ds.eof(); ds.next()) {
      ds.edit();
      ds.fieldByName(t.keyColumn).setAsString("NS-T3");
      ds.post();
    }
    // Merging makes the renumbered rows the plain content of the dataset, so the package does not
    // carry them as pending edits of NS-001 rows.
    ds.mergeChangeLog();
    // Each set has three parts: the rows, a query whose condition 1=2 matches nothing and so
    // yields just the columns, and a statement that removes rows already stored under the number.
    sets.push_back({ds.data(), "select * from " + t.table + " where 1=2",
                    "DELETE FROM " + text::upperAscii(t.table) + " WHERE " + text::upperAscii(t.keyColumn) + "='NS-T3'"});
  }
  // The two packages hold the same rows and differ only in type and name, so it cannot be the rows
  // that make the first one refused.
  auto exportAs = [&](const char* type) {
    TtempInOut io;
    io.SetWorkFolder(folder());
    TtempInOut::Attributes a;
    a.category = "测评报告";
    a.type = type;
    a.number = "NS-T3";
    a.name = std::string("测试") + type;
    return io.Export(a, sets, "2026-12-19");
  };
  auto w = open();
  messages->answers = {com::kIdOk};
  EXPECT_FALSE(w->ImportTemplates(exportAs("功效系数评价法")));
  EXPECT_EQ(shown(), (std::vector<std::string>{kTaxAssessmentKind.refusal}));
  EXPECT_EQ(scalar("select count(*) from vx_testTemp where FtempNumber='NS-T3'"), "0");

  // Messages add up over a test, so the refusal is cleared before the next comparison.
  messages->shown.clear();
  messages->answers = {com::kIdOk};
  ASSERT_TRUE(w->ImportTemplates(exportAs("纳税评估")));
  EXPECT_EQ(shown(), (std::vector<std::string>{"模板导入完成"}));
  // NS-T3 is listed as 企业纳税评估 and not under the package name 测试纳税评估: the text comes from the
  // imported row, where only the number was changed.
  EXPECT_EQ(items(w->templateList()),
            (std::vector<std::string>{"NS-001|企业纳税评估", kStandardAssessment, "NS-T3|企业纳税评估"}));
  EXPECT_EQ(scalar("select count(*) from vx_testItem where FtempNumber='NS-T3'"), "5");
  EXPECT_EQ(scalar("select count(*) from vx_testDispStruc where FTempNumber='NS-T3'"), "8");
}

TEST_F(TaxWindowTest, DateTypeIniInTheSettingsFolder) {
  const std::string path = demoFolder() + "/dateType.ini";
  {
    auto w = open();
    EXPECT_TRUE(std::filesystem::exists(path));  // made empty when missing
    EXPECT_EQ(w->baseYearEdit()->value(), 2006);
    w->baseYearEdit()->setValue(2005);
    w->baseQuarterEdit()->setValue(2);
    w->baseMonthEdit()->setValue(5);
    // The province has to come before the area, since changing it refills the area box and would
    // discard 深圳市.
    w->provinceBox()->setCurrentText("广东省");
    w->areaBox()->setCurrentText("深圳市");
    w->natureBox()->setCurrentText("外资企业");
    w->sizeBox()->setCurrentText("小型企业");
  }  // closing writes it
  // The settings belong in the demo account set's folder; nothing may be written beside the
  // program.
  EXPECT_FALSE(std::filesystem::exists(app::GetAppDir() + "dateType.ini"));
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_NE(s.str().find(text::utf8ToGbk("地区=深圳市")), std::string::npos);
  auto w = open();
  EXPECT_EQ(w->baseYearEdit()->value(), 2005);
  EXPECT_EQ(w->baseQuarterEdit()->value(), 2);
  EXPECT_EQ(w->baseMonthEdit()->value(), 5);
  EXPECT_EQ(w->provinceBox()->currentText().toStdString(), "广东省");
  EXPECT_EQ(w->areaBox()->currentText().toStdString(), "深圳市");
  EXPECT_EQ(w->natureBox()->currentText().toStdString(), "外资企业");
  EXPECT_EQ(w->sizeText(), "小型企业");
  EXPECT_EQ(StdSize, "小型企业");
  EXPECT_EQ(StdArea, "深圳市");
}

TEST_F(TaxWindowTest, WarningStandardsOfTheChoice) {
  auto w = open();
  choose(*w, "NSPG-001");  // the standard 预警指标值 of 0101, 大型企业, 全国
  // Passing false opens the window without blocking, so the test can go on and look into it.
  ASSERT_TRUE(w->OpenStandards(false));
  auto* d = w->findChild<TFdispStandard*>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(StdCaller, 2);
  ASSERT_EQ(d->pages()->count(), 1);
  EXPECT_EQ(d->pages()->tabText(0).toStdString(), "预警指标值");
  EXPECT_EQ(d->grid(1)->cell(6, 1).text.toStdString(), "收入成本变动弹性系数");
  EXPECT_EQ(d->grid(1)->cell(6, 3).text.toStdString(), "0.8");
  EXPECT_EQ(d->grid(1)->cell(6, 4).text.toStdString(), "1.2");
  d->close();
}

TEST_F(TaxWindowTest, WordReportInTheBackground) {
  auto w = open();
  choose(*w);
  messages->answers = {com::kIdOk};
  // The folder ends in a slash here and has none in ClosingDuringTheReport; both forms must lead
  // to the same report file.
  ASSERT_TRUE(w->Report(folder() + "/"));
  // No events are processed between Report and waitFor, so an end of the script that is handled
  // through the event loop cannot reset the busy state before these checks.
  EXPECT_FALSE(w->reportButton()->isEnabled());
  EXPECT_EQ(w->statusText(), "正在计算，请稍候...");
  EXPECT_TRUE(w->property("fisBusy").toBool());
  ASSERT_TRUE(waitFor([&] { return w->reportButton()->isEnabled(); }));
  EXPECT_EQ(shown(), (std::vector<std::string>{"报告完成"}));
  EXPECT_EQ(w->statusText(), "");
  EXPECT_FALSE(w->property("fisBusy").toBool());
  // The Word stand-in keeps "NS-001.doc" as a .docx of that name.
  EXPECT_TRUE(std::filesystem::exists(folder() + "/NS-001.docx"));
}

// A window closed while its report runs: the report is still written, and no handler of the
// closed window runs (no "报告完成").
TEST_F(TaxWindowTest, ClosingDuringTheReport) {
  auto w = open();
  choose(*w);
  ASSERT_TRUE(w->Report(folder()));
  w.reset();
  // With the window gone there is no button to watch, so the wait is for the list of running
  // script threads to become empty.
  ASSERT_TRUE(waitFor([] { return TScriptThread::running().empty(); }));
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(std::filesystem::exists(folder() + "/NS-001.docx"));
}

TEST_F(TaxWindowTest, OpenArgPresets) {
  auto w = open();
  // With mode 季 the month of a period is turned into its quarter: 2006-12 gives quarter 4 and the
  // base 2006-01 gives quarter 1.
  w->applyOpenArgs(app::OpenArgs::parse("industry=0101;size=中型企业;template=NS-001;mode=季;period=2006-12;base=2006-01"));
  EXPECT_EQ(w->industryText(), "0101 制造业");
  EXPECT_EQ(w->sizeText(), "中型企业");
  EXPECT_EQ(w->templateList()->checkedNumber(), "NS-001");
  EXPECT_EQ(w->periodKind(), 1);
  EXPECT_TRUE(w->quarterEdit()->isEnabled());
  EXPECT_FALSE(w->monthEdit()->isEnabled());
  EXPECT_EQ(w->quarterEdit()->value(), 4);
  EXPECT_EQ(w->baseQuarterEdit()->value(), 1);
  EXPECT_EQ(w->RunParams().arr().items[5].toInt32(), 1);
  w->applyOpenArgs(app::OpenArgs::parse("mode=年"));
  // 年 is button 0 in the radio group but mode 2 for the script; 季 is 1 in both.
  EXPECT_EQ(w->RunParams().arr().items[5].toInt32(), 2);
  EXPECT_FALSE(w->quarterEdit()->isEnabled());
  EXPECT_FALSE(w->monthEdit()->isEnabled());
  w->applyOpenArgs(app::OpenArgs::parse("page=2"));
  // The page argument counts from 1, the tab index from 0.
  EXPECT_EQ(w->pages()->currentIndex(), 1);
  // NS-001 is still checked and has two pages, so page 3 does not exist. 01 is a section and not a
  // single industry, and the period 2006 has no month.
  for (const char* bad : {"page=3", "page=x", "industry=01", "industry=9999", "template=NONE", "size=巨型企业", "mode=周", "period=2006",
                          "colour=red"})
    EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse(bad)), app::OpenArgError) << bad;
}

}  // namespace
}  // namespace fis::analysis
