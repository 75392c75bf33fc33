// The indicator window against the demo account set: the demo's indicators of 0101 computed over
// the stored statements of 001, script errors, saving formulas and the indicator report, and the
// guard of every command.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QListWidget>
#include <QStatusBar>
#include <cmath>
#include <functional>

#include "AnalysisFixture.h"
#include "FCWZBindex.h"
#include "FormulaWizards.h"
#include "ModalValue.h"
#include "IndicatorRun.h"
#include "DisplayTemplates.h"
#include "ReportStore.h"
#include "com/MessageService.h"

namespace fis::analysis {
namespace {

using testing::AnalysisDbTest;

// Opens windows on company 001, for December 2006 unless a test asks for another period, and reads
// back which industries are ticked. The database state comes from the base fixture, so each test
// starts from the same four indicators.
class IndicatorWindowTest : public AnalysisDbTest {
 protected:
  std::unique_ptr<TFCWZBindex> open(int year = 2006, int month = 12) {
    auto w = std::make_unique<TFCWZBindex>();
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(w->SelectCompany("001"));
    w->SetPeriod(year, month);
    return w;
  }
  // Joins the texts of all ticked items, each followed by a semicolon, so comparing with a single
  // entry also proves that no other industry is ticked.
  static std::string ticked(const TFCWZBindex& w) {
    std::string out;
    for (int i = 0; i < w.industryList()->count(); ++i)
      if (w.industryList()->item(i)->checkState() == Qt::Checked) out += w.industryList()->item(i)->text().toStdString() + ";";
    return out;
  }
};

// Follows one computation from the dataset through the report grid and its drawn marks to the HTML
// page and the workbook, so a value lost at any stage shows up. The run needs a company, a period
// and a ticked industry first.
TEST_F(IndicatorWindowTest, ComputesTheIndicatorsOverStoredStatements) {
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  ASSERT_TRUE(w->Compute()) << ::testing::PrintToString(shown());
  // The expected grades use the fixture's bounds: 40 is below 60 where lower is better, so green;
  // 10 lies between 8 and 12, so yellow; 0.8 is under 1, so red. The deviation of 10 from 12 is -2
  // * 100 / 12, about -16.67.
  const struct {
    const char* name;
    double value;
    int grade;
    double deviation;
  } want[] = {
      {"资产负债率", 40, kGradeGreen, -20},
      {"总资产净利率", 6, kGradeGreen, 20},
      {"净资产收益率", 10, kGradeYellow, (10 - 12) * 100.0 / 12},
      {"总资产周转率", 0.8, kGradeRed, (0.8 - 1.2) * 100 / 1.2},
  };
  auto& cds = w->indicators();
  ASSERT_EQ(cds.recordCount(), 4);
  for (int i = 0; i < 4; ++i) {
    cds.setRecNo(i + 1);
    EXPECT_EQ(cds.fieldByName("FName").asString(), want[i].name);
    EXPECT_NEAR(cds.fieldByName("FValue").asFloat(), want[i].value, 1e-9) << want[i].name;
    EXPECT_EQ(cds.fieldByName("fResult").asInteger(), want[i].grade) << want[i].name;
    EXPECT_NEAR(cds.fieldByName("fdegreen").asFloat(), want[i].deviation, 1e-9) << want[i].name;
    // The report grid: one row per indicator from row 4, the light and bar of the row's grade.
    const int row = kFirstIndicatorRow + i;
    EXPECT_EQ(w->reportGrid().cell(row, 2).text.toStdString(), want[i].name);
    // Asserted before the at() below, which would throw for a row without a mark.
    ASSERT_TRUE(w->delegate().marks.count(row));
    EXPECT_EQ(w->delegate().marks.at(row).grade, want[i].grade);
  }
  // The values in the report grid as the window shows them.
  EXPECT_EQ(w->reportGrid().cell(kFirstIndicatorRow, 4).text, "40");
  EXPECT_EQ(w->reportGrid().cell(kFirstIndicatorRow + 3, 4).text, "0.8");
  // The dataset holds about -33.33, while the grid shows it without decimals.
  EXPECT_EQ(w->reportGrid().cell(kFirstIndicatorRow + 3, 7).text, "-33");
  // Prints and the HTML export carry the grade as a word.
  EXPECT_EQ(w->reportGrid().cell(kFirstIndicatorRow + 2, kLightColumn).text, "黄");
  const std::string html = folder() + "/indicators.htm";
  ASSERT_TRUE(w->ExportHtml(html));
  QFile f(QString::fromStdString(html));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(f.readAll());
  for (const char* text : {"财务指标分析", "总资产周转率", "0.8", "红", "绿", "-33"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
  // 文件导出: a workbook under the chosen base name.
  reports::setSaveNameChooser([&](const QString&) { return QString::fromStdString(folder() + "/指标.2006.xls"); });
  ASSERT_TRUE(w->ExportReport());
  // The chooser uses this fixture's folder through its capture, so it is removed before the test
  // object goes away.
  reports::setSaveNameChooser({});
  QFile book(QString::fromStdString(folder() + "/指标.xlsx"));
  ASSERT_TRUE(book.open(QIODevice::ReadOnly));
  // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
  EXPECT_EQ(book.read(2), "PK");
}

TEST_F(IndicatorWindowTest, AScriptErrorEndsTheRunWithItsLine) {
  const struct {
    const char* name;
    std::string script;
    int line;
  } cases[] = {
      {"unknown field", "xx := 1;\n\rcds.edit;\n\rcds.FieldByName('Nope').asfloat := xx;", 3},
      {"no number", "cds.edit;\n\rcds.FieldByName('Fvalue').asfloat := StrToFloat('abc');", 2},
      {"formula getvalue cannot evaluate", "xx := StrToFloat(getvalue('GETT(\"BALANCE,8,QM,001,0\"'));", 1},
      {"syntax", "xx := ;", 1},
  };
  for (const auto& c : cases) {
    auto w = open();
    ASSERT_TRUE(w->TickIndustry("0101"));
    auto& cds = w->indicators();
    cds.setRecNo(2);
    cds.edit();
    cds.fieldByName("Fscripter").setAsString(c.script);
    cds.post();
    // Cleared so that the count below covers the messages of Compute alone.
    messages->shown.clear();
    EXPECT_FALSE(w->Compute()) << c.name;
    // Asserted, because the checks that follow index the first message.
    ASSERT_EQ(shown().size(), 1u) << c.name;
    EXPECT_NE(shown()[0].find("总资产净利率"), std::string::npos) << c.name << ": " << shown()[0];
    EXPECT_NE(shown()[0].find("Line " + std::to_string(c.line)), std::string::npos) << c.name << ": " << shown()[0];
    // The run stopped at the failing indicator: the third was never computed.
    cds.setRecNo(3);
    // The fixture stored 0 in FValue, so 0 here means that the third script did not run.
    EXPECT_EQ(cds.fieldByName("FValue").asFloat(), 0) << c.name;
  }
}

// Saves an edited list, then compares both the stored rows and a second window with what the first
// window holds. The new indicator has to come last and get the next number.
TEST_F(IndicatorWindowTest, SavingFormulasRenumbersAndReloadsEqual) {
  // Turns Fid 1 to 4 into 17, 27, 37 and 47, so the 1 to 5 expected after saving can come only
  // from renumbering.
  exec("update zq_indexLib set Fid=Fid*10+7 where FvocationNumber='0101'");
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  auto& cds = w->indicators();
  cds.setRecNo(2);
  w->IndicatorClicked();  // stamps the row: Fid -100
  EXPECT_EQ(cds.fieldByName("Fid").asInteger(), -100);
  // The added row becomes the current one, which is why the name set below belongs to the fifth
  // indicator.
  w->AddIndicator();
  EXPECT_EQ(cds.fieldByName("Fscripter").asString(), DefaultIndicatorScript());
  cds.edit();
  cds.fieldByName("FName").setAsString("流动比率");
  cds.post();
  ASSERT_TRUE(w->SaveFormulas());
  EXPECT_TRUE(wasShown("保存成功"));
  EXPECT_EQ(rows("select Fid, FName, Fxh, FtimeType from zq_indexLib where FvocationNumber='0101' order by Fxh"),
            (std::vector<std::string>{"1 资产负债率 1 1", "2 总资产净利率 2 1", "3 净资产收益率 3 1",
                                      "4 总资产周转率 4 1", "5 流动比率 5 1"}));
  // Loaded again, the list is what the window held.
  TFCWZBindex again;
  ASSERT_TRUE(again.TickIndustry("0101"));
  ASSERT_EQ(again.indicators().recordCount(), 5);
  // Both datasets are moved to the same record before comparing. Fscripter is among the fields, so
  // the LF CR breaks in the scripts must survive the round trip unchanged.
  for (int i = 1; i <= 5; ++i) {
    cds.setRecNo(i);
    again.indicators().setRecNo(i);
    for (const char* f : {"Fid", "FName", "Fformular", "Fscripter", "Fstandard", "fRedYellow", "fYellowGreen"})
      EXPECT_EQ(again.indicators().fieldByName(f).asString(), cds.fieldByName(f).asString()) << i << " " << f;
  }
}

// Registers a report of its own, saves the computed indicators under it and reads them back into
// an empty grid. The data area D4 to E7 spans four rows and two columns, which is just the values
// and standards of the four indicators.
TEST_F(IndicatorWindowTest, TheIndicatorReportIsStoredAndReloads) {
  exec("insert into zq_TableManage values (99, 'TESTIND', '指标报表', 1, 0, '数据报表')");
  exec("insert into zq_DataArea values ('TESTIND', 1, 1, 'D4', 'E7')");
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  // Tried before any report is selected, to show that saving is refused with a message.
  EXPECT_FALSE(w->SaveIndicatorReport());
  EXPECT_TRUE(wasShown("未选择报表"));
  ASSERT_TRUE(w->Compute());
  ASSERT_TRUE(w->SelectReport("TESTIND"));
  ASSERT_TRUE(w->SaveIndicatorReport());
  EXPECT_TRUE(wasShown("保存成功"));
  // Ten rows by eight columns, enough to hold the data area that ends at E7.
  sheet::SheetModel back(10, 8);
  reports::LoadReportDataToGrid(2006, 12, "TESTIND", "001", back);
  const char* values[] = {"40", "6", "10", "0.8"};
  const char* standards[] = {"50", "5", "12", "1.2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.cell(kFirstIndicatorRow + i, 4).text.toStdString(), values[i]);
    EXPECT_EQ(back.cell(kFirstIndicatorRow + i, 5).text.toStdString(), standards[i]);
  }
  // The deletes in SetUp do not touch these two tables, so the test removes its own rows.
  exec("delete from zq_DataArea where Fnumber='TESTIND'");
  exec("delete from zq_TableManage where Fnumber='TESTIND'");
}

// All cases share one window and their order matters, because the meter keeps its state between
// them. The third case has bounds -5 and 20 around a scale of 0 to 10, so all 255 segments turn
// yellow. The last two have no usable range and must leave those segments as they are, so {0, 255,
// 0} there is carried over and not computed.
TEST_F(IndicatorWindowTest, ARowClickStampsTheRowAndRedrawsTheMeter) {
  const struct {
    const char* name;
    double fmin, fmax, ry, yg;
    MeterSegments segments;  // what the meter shows afterwards
    bool lowerIsBetter;
    const char* status;
  } cases[] = {
      {"higher is better", 0, 10, 2, 6, {51, 102, 102}, false, ""},
      {"lower is better", 0, 10, 6, 2, {102, 102, 51}, true, ""},
      {"bounds outside the scale", 0, 10, -5, 20, {0, 255, 0}, false, ""},
      {"no range keeps the segments", 5, 5, 2, 6, {0, 255, 0}, false, ""},
      {"a reversed scale is reported", 10, 0, 2, 6, {0, 255, 0}, false, "最大最小值设置不正确"},
  };
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  // The choice counts from 0 while the stored FtimeType counts from 1, so choice 1 is expected as
  // 2.
  w->SetTimeChoice(1);
  auto& cds = w->indicators();
  for (const auto& c : cases) {
    cds.setRecNo(3);
    cds.edit();
    cds.fieldByName("FMin").setAsFloat(c.fmin);
    cds.fieldByName("FMax").setAsFloat(c.fmax);
    cds.fieldByName("fRedYellow").setAsFloat(c.ry);
    cds.fieldByName("fYellowGreen").setAsFloat(c.yg);
    cds.post();
    // The click reads the bounds from the current record, so they have to be written first.
    w->IndicatorClicked();
    EXPECT_EQ(w->meter()->segments, c.segments) << c.name;
    EXPECT_EQ(w->meter()->lowerIsBetter, c.lowerIsBetter) << c.name;
    EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), c.status) << c.name;
    EXPECT_EQ(cds.fieldByName("Fid").asInteger(), -100) << c.name;
    EXPECT_EQ(cds.fieldByName("FtimeType").asInteger(), 2) << c.name;  // 季
    EXPECT_EQ(cds.fieldByName("FvocationNumber").asString(), "0101") << c.name;
  }
}

// No industry is ticked in these windows, so no indicator list is loaded. Each command must stop
// at its guard with the same single message; the two wizards must also return false, and the
// export must give that message and not an error about its unusable path.
TEST_F(IndicatorWindowTest, CommandsWithoutTheDatasetSayItIsMissing) {
  const struct {
    const char* command;
    std::function<void(TFCWZBindex&)> run;
  } cases[] = {
      {"计算", [](TFCWZBindex& w) { w.Compute(); }},
      {"增加", [](TFCWZBindex& w) { w.AddIndicator(); }},
      {"删除", [](TFCWZBindex& w) { w.DeleteIndicator(); }},
      {"保存公式表", [](TFCWZBindex& w) { w.SaveFormulas(); }},
      {"保存指标报表", [](TFCWZBindex& w) { w.SaveIndicatorReport(); }},
      {"Play", [](TFCWZBindex& w) { w.PlayScript(); }},
      {"模板导出", [](TFCWZBindex& w) { w.ExportTemplate("/nonexistent/x.cds"); }},
      {"GetT", [](TFCWZBindex& w) { EXPECT_FALSE(w.GetTWizard()); }},
      {"Acct", [](TFCWZBindex& w) { EXPECT_FALSE(w.AcctWizard()); }},
  };
  for (const auto& c : cases) {
    // A separate window for each command, so none can profit from what an earlier one opened.
    TFCWZBindex w;
    messages->shown.clear();
    c.run(w);
    // The whole list is compared, so a second message after the guard would fail the case.
    EXPECT_EQ(shown(), std::vector<std::string>{"没有已打开的模板或记录为空"}) << c.command;
  }
}

// GetT and Acct open their wizards on the current indicator's formula and write the result
// back into it; the Acct wizard works on the default ledger link of the demo.
TEST_F(IndicatorWindowTest, FormulaWizardsWriteTheIndicatorsFormula) {
  std::vector<std::string> ran;
  std::function<int(QDialog*)> onModal;
  // Replaces the modal loop, so the dialogs are answered in code and nothing waits for a user. The
  // runner calls onModal through a reference, which lets each step below assign its own answer
  // without installing a new runner.
  app::setModalRunner([&](QDialog* d) {
    ran.push_back(d->objectName().toStdString());
    return onModal(d);
  });
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  auto& cds = w->indicators();
  cds.setRecNo(2);
  const std::string gett = "GETT(\"BALANCE,16,QM,XCOMPANY,0,0\")";
  onModal = [&](QDialog* d) {
    // The wizard must start from the current row's formula, here the one the fixture gave to
    // indicator 2. The cast relies on GetTWizard showing this dialog type; the object names
    // compared at the end confirm the order.
    EXPECT_EQ(static_cast<reports::TFGetTguid*>(d)->formula, "GETT(\"PROFIT,16,LJ,XCOMPANY,0,0\")/GETT(\"BALANCE,16,QM,XCOMPANY,0,0\")*100");
    static_cast<reports::TFGetTguid*>(d)->formula = gett;
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(w->GetTWizard());
  EXPECT_EQ(w->pages()->currentIndex(), 1);
  // Switching pages must not move the cursor, or the formula would land in another indicator.
  EXPECT_EQ(cds.recNo(), 2);
  EXPECT_EQ(cds.fieldByName("Fformular").asString(), gett);
  EXPECT_EQ(w->formulaMemo()->toPlainText().toStdString(), gett);
  // Back to the first page, so the later check for page 1 proves that the Acct wizard switched by
  // itself.
  w->pages()->setCurrentIndex(0);
  onModal = [](QDialog* d) {
    auto* g = static_cast<reports::TFFormulaGuid*>(d);
    g->account()->setText("1122");
    g->company()->setText("001");
    // Confirm turns the typed account and company into the formula; returning Accepted without it
    // would skip that step.
    g->Confirm();
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(w->AcctWizard()) << ::testing::PrintToString(shown());
  EXPECT_EQ(w->pages()->currentIndex(), 1);
  // The result replaces the earlier GETT formula as a whole and is not appended to it.
  EXPECT_EQ(cds.fieldByName("Fformular").asString(), "=Acct(\"1122,01,0,0,0,0,001\")");
  EXPECT_EQ(ran, (std::vector<std::string>{"FGetTguid", "FFormulaGuid"}));
  // The runner refers to local variables of this test, so it must not outlive them.
  app::setModalRunner(nullptr);
}

// The same edit is met with each of the three answers. Cancel keeps industry 0101 and its four
// rows, No moves on and leaves the database as it was, and Yes stores the new name before moving
// on. Industry 01 then shows 0 rows, because the fixture deleted all indicators outside 0101.
TEST_F(IndicatorWindowTest, TickingAnotherIndustryAsksAboutUnsavedEdits) {
  const struct {
    const char* name;
    int answer;
    std::string ticked;
    int rows;
    std::string stored;  // the first indicator's name in the database afterwards
  } cases[] = {
      {"keep the current industry", com::kIdCancel, "0101|制造业;", 4, "资产负债率"},
      {"discard", com::kIdNo, "01|制造业;", 0, "资产负债率"},
      {"save first", com::kIdYes, "01|制造业;", 0, "负债比率"},
  };
  for (const auto& c : cases) {
    // Restores the stored name before each case, since the one that saves changes it in the
    // database.
    exec("update zq_indexLib set FName='资产负债率' where FvocationNumber='0101' and Fxh=1");
    auto w = open();
    ASSERT_TRUE(w->TickIndustry("0101"));
    auto& cds = w->indicators();
    cds.setRecNo(1);
    cds.edit();
    cds.fieldByName("FName").setAsString("负债比率");
    cds.post();
    messages->shown.clear();
    // Queues the reply before the tick that raises the question.
    messages->answers = {c.answer};
    // The return value is not checked here; the ticked item, the row count and the stored name
    // show the outcome for all three answers.
    w->TickIndustry("01");
    EXPECT_EQ(ticked(*w), c.ticked) << c.name;
    EXPECT_EQ(cds.recordCount(), c.rows) << c.name;
    // Read by SQL and not from the window, since the dataset held the new name before anything was
    // saved.
    EXPECT_EQ(scalar("select FName from zq_indexLib where FvocationNumber='0101' and Fxh=1"), c.stored) << c.name;
    ASSERT_FALSE(shown().empty()) << c.name;
    EXPECT_EQ(shown()[0], "指标有未保存的修改，是否先保存？") << c.name;
  }
  // Without edits nothing is asked.
  auto w = open();
  ASSERT_TRUE(w->TickIndustry("0101"));
  // Cleared after the first tick, so the empty list below speaks for the change of industry alone.
  messages->shown.clear();
  EXPECT_TRUE(w->TickIndustry("01"));
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace fis::analysis
