// The report edit window on a demo account set: reading in a language variant, preset
// formulas recalculated from the ledger, checks, saves, data formats and the file export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>

#include "../../input/tests/ReportsFixture.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "FReportEdit.h"
#include "FormulaContext.h"
#include "OpenArgs.h"
#include "ReportStore.h"
#include "text/Strings.h"

namespace fis::reports {
namespace {

using testing::ReportsTest;

// The arguments are applied before the window is handed back, so with "run" among them a test
// starts on a statement that has already been read.
std::unique_ptr<TFreportEdit> window(const std::string& args, int mode = 0) {
  auto w = std::make_unique<TFreportEdit>(mode);
  w->applyOpenArgs(app::OpenArgs::parse(args));
  return w;
}

TEST_F(ReportsTest, ReadingTheDecemberBalanceSheetShowsItsFiguresAndPassesTheRules) {
  auto w = window("report=BALANCE;company=001;period=2006-12;run");
  struct Case {
    int row, column;
    // Rows and columns count from 1: {5, 4} is cell D5 and {20, 8} is H20.
    const char* shown;
  } cases[] = {{5, 1, "货币资金"}, {5, 4, "120,000.00"}, {19, 4, "1,000,000.00"}, {19, 3, "1,003,000.00"}, {20, 8, "1,000,000.00"}};
  for (const Case& c : cases) EXPECT_EQ(w->workingGrid().displayText(c.row, c.column).toStdString(), c.shown);
  EXPECT_TRUE(shownTexts().empty());
  // Ticked only after the reading test, which expects no message at all; the check then has to
  // give both messages in this order.
  w->verifyBox()->setChecked(true);
  EXPECT_TRUE(w->CheckReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"检查通过", "稽查通过"}));
  EXPECT_EQ(w->languageCombo()->count(), 2);
  EXPECT_EQ(w->languageCombo()->itemText(0), "1|中文  Chinese");
}

TEST_F(ReportsTest, AMonthWithoutDataSaysSoAndLeavesTheGrid) {
  auto w = window("report=BALANCE;company=001;period=2006-12;run");
  // Kept as text, to show below that a failed read leaves the old statement in the grid.
  const QString before = w->workingGrid().cellText(5, 3);
  w->selectors().year->setValue(2008);
  // Emptied after the year change, so that only what ReadReport says is compared.
  messages->shown.clear();
  EXPECT_FALSE(w->ReadReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"报表不存在"}));
  EXPECT_EQ(w->workingGrid().cellText(5, 3), before);
}

TEST_F(ReportsTest, TheEnglishVariantShowsTheSameFiguresButCannotBeSaved) {
  auto w = window("report=BALANCE;company=001;period=2006-12;type=3;run");
  EXPECT_EQ(w->currentType(), 3);
  EXPECT_EQ(w->workingGrid().cellText(5, 1), "Cash");
  EXPECT_EQ(w->workingGrid().displayText(5, 4), "120,000.00");
  // Taken before the refused save; the equal list afterwards proves that nothing was written,
  // which the message alone would not.
  const auto stored = storedCells(2006, 12, "BALANCE", "001");
  messages->shown.clear();
  EXPECT_FALSE(w->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kHeaderRefusal}));
  EXPECT_EQ(storedCells(2006, 12, "BALANCE", "001"), stored);
  // A type that is not offered for the report and a file argument both have to end in
  // OpenArgError, not in being ignored.
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("type=2")), app::OpenArgError);
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("file=/tmp/x.xlsx")), app::OpenArgError);
}

TEST_F(ReportsTest, PresetFormulasRecalculatedEqualTheLedgerFormulasOfTheChosenCompany) {
  // Sets the stored June figures of 002 to zero, so that a figure seen after recalculating can
  // only come from a formula. The empty D5 below confirms the starting point.
  exec("update zq_FinanceDataEntry set Fvalue='0' where FinterId=(select Finterid from zq_FinanceData where "
       "Fyear=2006 and Fperiod=6 and Fnumber='BALANCE' and FcompNumber='002')");
  auto w = window("report=BALANCE;company=002;period=2006-06;run");
  EXPECT_EQ(w->workingGrid().displayText(5, 4), "");
  w->formulaBox()->setChecked(true);  // reads again with the preset formulas over the figures
  // Deliberately the wrong company: Recalculate has to put the window's own company, 002, in its
  // place, or the ledger of 001 would be read. The value is checked again after the run.
  FormulaCompany = "001";
  messages->shown.clear();
  w->Recalculate();
  EXPECT_TRUE(w->isEnabled());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, "计算完毕!");
  EXPECT_EQ(messages->shown[0].timeoutMs, 3000);
  EXPECT_EQ(FormulaCompany, "002");

  // Each row arrives as position, blank, formula. The presets are stored under company '0', not
  // under the company being calculated.
  const auto presets = rows("select fposition, fformular from ZQ_TABLEFORMULARTEMP where FcompNumber='0' and "
                            "fnumber='BALANCE' order by fxh");
  ASSERT_EQ(presets.size(), 68u);
  int ledgerLines = 0;
  for (const std::string& p : presets) {
    // Skips the blank and the one character that stands before the function name: in "D5
    // =Acct(...)" the blank is at 2 and the formula starts at 4. For "C4 " the size is 3, less
    // than 4, so the formula stays empty and substr is not called past the end.
    const size_t blank = p.find(' ');  // "C4 " for a cell without a formula
    const std::string position = p.substr(0, blank), formula = blank + 2 <= p.size() ? p.substr(blank + 2) : "";
    if (formula.rfind("Acct(", 0) != 0) continue;
    SCOPED_TRACE(position + " " + formula);
    int column = 0, row = 0;
    // Holds for one-letter columns: 'D' - 'A' + 1 gives 4, and the rest of the position is the row
    // number.
    column = position[0] - 'A' + 1;
    row = std::stoi(position.substr(1));
    // The expected figure comes from a separate program that is given company, year and month
    // outright, so a wrong company or period left in this process cannot make both sides agree.
    const std::string expected = run(bin("fiscana-formula"), {"--config", QString::fromStdString(demo), "--company",
                                                             "002", "--year", "2006", "--month", "6",
                                                             QString::fromStdString(formula)});
    const sheet::Cell& cell = w->workingGrid().cell(row, column);
    // Checked before the number is compared, because a cell that holds text or nothing has no
    // figure to compare. The tolerance below is half a cent.
    ASSERT_EQ(cell.value.kind, sheet::CellValue::Kind::Number);
    EXPECT_NEAR(cell.value.number, std::stod(expected), 0.005);
    ++ledgerLines;
  }
  // Formulas that do not begin with Acct( are skipped above, so without this count the loop could
  // pass having compared nothing.
  EXPECT_GE(ledgerLines, 16);
  // The totals settle too: 002's June figures of the demo.
  EXPECT_EQ(w->workingGrid().displayText(19, 4), "485,000.00");  // 资产总计
  // Both sides of the balance sheet have to come to the same total.
  EXPECT_EQ(w->workingGrid().displayText(20, 8), "485,000.00");  // 负债和所有者权益总计
  w->verifyBox()->setChecked(true);
  messages->shown.clear();
  // The answer to the question SaveReport asks. The stored text read back is the plain number
  // 485000, without the separators and decimals the grid shows.
  messages->answers = {com::kIdYes};
  EXPECT_TRUE(w->SaveReport());
  EXPECT_EQ(scalar("select e.Fvalue from zq_FinanceDataEntry e join zq_FinanceData h on h.Finterid=e.FinterId where "
                   "h.Fyear=2006 and h.Fperiod=6 and h.Fnumber='BALANCE' and h.FcompNumber='002' and e.Fposition='D19'"),
            "485000");
}

TEST_F(ReportsTest, AFailingRecalculationLeavesTheWindowEnabled) {
  // Company 003 gets a company row and one stored figure but no ledger of its own, so the
  // statement can be read while its preset formulas cannot be calculated.
  exec("insert into zq_Company (Fnumber, FName) values ('003', '无账套公司')");
  auto g = grid(20, 4);
  g->setText(5, 3, "10");
  ASSERT_TRUE(SaveReportData(2006, 6, "BALANCE", "003", *g));
  auto w = window("report=BALANCE;company=003;period=2006-06;run");
  EXPECT_EQ(w->workingGrid().displayText(5, 3), "10.00");
  w->formulaBox()->setChecked(true);
  messages->shown.clear();
  // The exception has to reach the caller, and the window must still accept input afterwards.
  EXPECT_ANY_THROW(w->Recalculate());
  EXPECT_TRUE(w->isEnabled());
}

// C5 is typed before FormatData and C6 after it, with a thousands separator. Both must be stored
// as 1234.5, so neither the display format nor the typed comma may get into the stored text.
TEST_F(ReportsTest, AFigureTypedInSurvivesDataFormatAndSave) {
  auto w = window("report=BALANCE;company=001;period=2006-12;run");
  w->workingGrid().setText(5, 3, "1234.5");
  w->FormatData();
  EXPECT_EQ(w->workingGrid().displayText(5, 3), "1,234.50");
  w->workingGrid().setText(6, 3, "1,234.50");
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->SaveReport());
  const auto cells = storedCells(2006, 12, "BALANCE", "001");
  EXPECT_NE(std::find(cells.begin(), cells.end(), "C5 1234.5"), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "C6 1234.5"), cells.end());
}

TEST_F(ReportsTest, TheExportedFileHoldsTheGridsFigures) {
  auto w = window("report=PROFIT;company=001;period=2006-12;run");
  // The name has two dots on purpose: the workbook is read back as profit.xlsx, so the export is
  // expected to drop the ".final" part.
  const std::string file = folder + "/profit.final.xlsx";
  ASSERT_TRUE(w->ExportReport(QString::fromStdString(file)));
  const std::string out = run(python(), {"-c",
                                         "import openpyxl,sys\n"
                                         "wb=openpyxl.load_workbook(sys.argv[1])\nws=wb.active\nprint(ws.title)\n"
                                         "for r in ws.iter_rows(min_row=5,max_row=13,values_only=True):\n"
                                         "  print('|'.join('' if v is None else str(v) for v in r))",
                                         QString::fromStdString(folder + "/profit.xlsx")});
  std::vector<std::string> lines = text::split(out, "\n");
  // One line for the sheet title and nine for rows 5 to 13. Row r is therefore at lines[r - 4]:
  // row 5 at index 1, row 13 at index 9.
  ASSERT_EQ(lines.size(), 10u) << out;
  EXPECT_EQ(lines[0], "利润表");
  for (int r = 5; r <= 13; ++r) {
    SCOPED_TRACE(r);
    const std::vector<std::string> cols = text::split(lines[r - 4], "|");
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[0], w->workingGrid().cellText(r, 1).toStdString());
    for (int c = 3; c <= 4; ++c) {
      QString t = w->workingGrid().cellText(r, c);
      t.remove(u',');
      const double grid = t.trimmed().isEmpty() ? 0 : t.toDouble();
      const double file = cols[c - 1].empty() ? 0 : std::stod(cols[c - 1]);
      EXPECT_DOUBLE_EQ(file, grid);
    }
  }
}

TEST_F(ReportsTest, ModesCaptionsAndTheApprovalButton) {
  struct Case {
    int mode;
    const char* caption;
    bool approval;
  } cases[] = {{0, "数据报表编辑", false}, {1, "预算表编辑", false}, {100, "预算表审核", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TFreportEdit w(c.mode);
    EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
    // The window is never shown here, so isVisible would be false in every mode; isVisibleTo tells
    // whether the button would appear along with its window.
    EXPECT_EQ(w.approveButton()->isVisibleTo(&w), c.approval);
    // The data reports of the account set (the demo holds more than the two statements), none of
    // the budget kind.
    QComboBox* reports = w.selectors().report;
    if (c.mode == 0) {
      EXPECT_GE(reports->count(), 2);
      EXPECT_GE(reports->findText("BALANCE|资产负债表"), 0);
      EXPECT_GE(reports->findText("PROFIT|利润表"), 0);
    } else {
      EXPECT_EQ(reports->count(), 0);
    }
  }
  // A budget window has no report to choose in this account set, and reading and saving must each
  // refuse with a message of their own.
  TFreportEdit w(1);
  messages->shown.clear();
  EXPECT_FALSE(w.ReadReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"报表不存在"}));
  messages->shown.clear();
  EXPECT_FALSE(w.SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"未选择报表"}));
}

}  // namespace
}  // namespace fis::reports
