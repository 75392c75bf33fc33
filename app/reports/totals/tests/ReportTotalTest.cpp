// The totals window on demo account sets: the demo's balance sheets of 001 and 002 added and
// stored under 000, a small report of two areas with ledger formulas and subtotals in its
// template, the refusals, and the workbook export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <map>

#include "../../input/tests/ReportsFixture.h"
#include "FReportTotal.h"
#include "OpenArgs.h"
#include "ReportFormulas.h"
#include "ReportStore.h"
#include "text/Strings.h"

namespace fis::reports {
namespace {

using testing::ReportsTest;

// Opens the window as a caller with open arguments would. If the text contains "run", the totals
// are already calculated on return.
std::unique_ptr<TFReportTotal> window(const std::string& args) {
  auto w = std::make_unique<TFReportTotal>();
  w->applyOpenArgs(app::OpenArgs::parse(args));
  return w;
}

// "<position> <value>" rows as a map of numbers.
std::map<std::string, double> numbers(const std::vector<std::string>& cells) {
  // Splits at the first space. std::stod throws on a value that is no number, so a stored text
  // fails the test instead of counting as 0.
  std::map<std::string, double> out;
  for (const std::string& c : cells) out[c.substr(0, c.find(' '))] = std::stod(c.substr(c.find(' ') + 1));
  return out;
}

// The grid of the company page with this caption.
sheet::SheetModel& gridOf(TFReportTotal& w, const QString& caption) {
  // Starts at 1 because tab 0 is the total, which has no entry among the company grids.
  for (int i = 1; i < w.pages()->count(); ++i)
    if (w.pages()->tabText(i) == caption) return w.companyGrid(i - 1);
  throw std::runtime_error("no page " + caption.toStdString());
}

// Adds a report small enough to check by hand. Its template has both kinds of formula, the ledger
// call that a sum replaces and the subtotal that stays.
class TotalsTest : public ReportsTest {
 protected:
  // TST: area 1 B2:B4 (group 1) with the subtotal B4 "=B2+B3", area 2 D2:D3 (group 2) with a
  // ledger formula in D2; title A1:D1.
  void makeSmallReport() {
    exec("insert into zq_TableManage values (90, 'TST', '测试表', 2, 0, '数据报表')");
    exec("insert into zq_DataArea values ('TST', 1, 1, 'B2', 'B4')");
    exec("insert into zq_DataArea values ('TST', 2, 2, 'D2', 'D3')");
    exec("insert into zq_TitleArea values ('TST', 1, 'A1', 'D1')");
    auto t = grid(6, 5);
    t->setText(1, 1, "测试表");
    t->setText(2, 1, "甲");
    t->setText(2, 4, "=ACCT(\"1001,01,0,0,1,12,001\")");
    t->setText(4, 2, "=B2+B3");
    // Saved under the same number 1 that the window passes to LoadDisplayTemplate.
    SaveDisplayTemplate("TST", *t, 1);
    // This company gets no statement, so its page can show only the template.
    exec("insert into zq_Company (Fnumber, FName) values ('003', '无数据公司')");
    storeSmall("001", {{"B2", "100"}, {"B3", "250.5"}, {"D2", "7"}, {"D3", "1000"}});
    storeSmall("002", {{"B2", "20"}, {"B3", "5"}, {"D2", "0.25"}, {"D3", "-1"}});
    // a text the store holds where a figure belongs
    exec("update zq_FinanceDataEntry set Fvalue='abc' where Fposition='B3' and FinterId=(select Finterid from "
         "zq_FinanceData where Fnumber='TST' and FcompNumber='002')");
  }
  // Stores one company's figures through the same SaveReportData the window uses.
  void storeSmall(const std::string& company, const std::map<std::string, std::string>& cells) {
    auto g = grid(6, 5);
    // Positions have a single column letter: "D3" becomes row 3 and column 'D' - 'A' + 1 = 4.
    for (const auto& [pos, v] : cells) g->setText(std::stoi(pos.substr(1)), pos[0] - 'A' + 1, QString::fromStdString(v));
    ASSERT_TRUE(SaveReportData(2006, 12, "TST", company, *g));
  }
};

// Follows one statement all the way: sum on screen, header check, save under 000, reading back,
// and a second save that is declined.
TEST_F(TotalsTest, TheDemoBalanceSheetsAddUpAndTheConsolidatedStatementBalancesAndReloads) {
  auto w = window("report=BALANCE;companies=001,002;period=2006-12;target=BALANCE;run");
  ASSERT_EQ(w->companyGridCount(), 2);
  ASSERT_EQ(w->pages()->count(), 3);
  EXPECT_EQ(w->pages()->tabText(0), "汇总报表");
  EXPECT_EQ(w->pages()->tabText(1), "演示公司甲");
  EXPECT_EQ(w->pages()->tabText(2), "演示公司乙");
  EXPECT_EQ(w->pages()->widget(1)->objectName(), "Tab1");
  EXPECT_NE(w->pages()->widget(2)->findChild<QWidget*>("Gd2"), nullptr);

  // The expected values come from the stored rows of both companies, not from the window's own
  // grids.
  const auto a = numbers(storedCells(2006, 12, "BALANCE", "001"));
  const auto b = numbers(storedCells(2006, 12, "BALANCE", "002"));
  ASSERT_EQ(a.size(), 68u);
  EXPECT_DOUBLE_EQ(a.at("D5") + b.at("D5"), 170000);  // 货币资金, 期末数
  // b.at throws when 002 lacks a position that 001 has, so the loop also shows that both
  // statements fill the same cells.
  for (const auto& [pos, v] : a) {
    SCOPED_TRACE(pos);
    int row = 0, column = 0;
    ASSERT_TRUE(sheet::SheetModel::parseCellName(QString::fromStdString(pos), row, column));
    // The calculated number is compared, because a subtotal cell of the total holds a formula as
    // its text.
    EXPECT_NEAR(StoredCellNumber(w->totalGrid().cell(row, column)), v + b.at(pos), 1e-6);
  }
  EXPECT_TRUE(w->CheckTotal());
  // CheckTotal has just shown its own message, which must not mix with those of the save.
  messages->shown.clear();
  ASSERT_TRUE(w->SaveTotal());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"保存成功"}));
  const auto total = numbers(storedCells(2006, 12, "BALANCE", "000"));
  // As many cells as each company has: none lost and none added by the consolidation.
  ASSERT_EQ(total.size(), 68u);
  for (const auto& [pos, v] : total) EXPECT_NEAR(v, a.at(pos) + b.at(pos), 1e-6) << pos;
  EXPECT_DOUBLE_EQ(total.at("D5"), 170000);
  EXPECT_DOUBLE_EQ(total.at("D19"), total.at("H20"));  // assets = liabilities and equity
  EXPECT_DOUBLE_EQ(total.at("C19"), total.at("G20"));

  // stored and read back: the same figures
  auto back = grid(30, 8);
  // The new grid has no template, so the figures compared below can come only from the database.
  LoadReportDataToGrid(2006, 12, "BALANCE", "000", *back);
  for (const auto& [pos, v] : total) {
    int row = 0, column = 0;
    sheet::SheetModel::parseCellName(QString::fromStdString(pos), row, column);
    EXPECT_NEAR(back->cellText(row, column).toDouble(), v, 1e-6) << pos;
  }
  // saved again: the overwrite question, No keeps the statement
  messages->shown.clear();
  // With No as the prepared answer, the save returns false and the question is the only message,
  // with no success text after it.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->SaveTotal());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{ReportOverwriteQuestion(2006, 12, "BALANCE")}));
}

// Works the small report through by hand. B3 is 250.5 because the text "abc" adds 0, and D2 is 7 +
// 0.25 = 7.25 because the formula text left in the third company's cell adds 0 as well.
TEST_F(TotalsTest, LedgerCellsGetTheSumSubtotalsStayAndACompanyWithoutDataAddsNothing) {
  makeSmallReport();
  auto w = window("report=TST;companies=001,002,003;period=2006-12;target=TST;run");
  ASSERT_EQ(w->companyGridCount(), 3);
  sheet::SheetModel& t = w->totalGrid();
  struct Case {
    int row, column;
    const char* text;
  } cases[] = {
      {2, 2, "120"},     // 100 + 20 + 003's template "=ACCT..."-free empty cell
      {3, 2, "250.5"},   // 250.5 + "abc" + nothing
      {4, 2, "=B2+B3"},  // the subtotal stays
      {2, 4, "7.25"},    // the template's ACCT cell gets the sum; 003 keeps the formula text and adds 0
      {3, 4, "999"},
      {1, 1, "测试表"},  // outside the areas: the template
      {2, 1, "甲"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.cellText(c.row, c.column).toStdString(), c.text) << c.row << "," << c.column;
  // The company pages show what was loaded, unchanged by the sum: the formula of the template
  // here, the stored text "abc" below.
  EXPECT_EQ(gridOf(*w, "无数据公司").cellText(2, 4).toStdString(), "=ACCT(\"1001,01,0,0,1,12,001\")");
  EXPECT_EQ(gridOf(*w, "演示公司乙").cellText(3, 2).toStdString(), "abc");
  // The text of B4 is still the formula, but its value is calculated from the sums: 120 + 250.5 =
  // 370.5.
  EXPECT_DOUBLE_EQ(StoredCellNumber(t.cell(4, 2)), 370.5);
  ASSERT_TRUE(w->SaveTotal());
  // The store receives the subtotal's value instead of its formula, and nothing from outside the
  // two areas.
  EXPECT_EQ(storedCells(2006, 12, "TST", "000"),
            (std::vector<std::string>{"B2 120", "B3 250.5", "B4 370.5", "D2 7.25", "D3 999"}));

  // a run with fewer companies frees the previous pages
  w->applyOpenArgs(app::OpenArgs::parse("companies=003;run"));
  EXPECT_EQ(w->companyGridCount(), 1);
  EXPECT_EQ(w->pages()->count(), 2);
  EXPECT_EQ(w->pages()->tabText(1), "无数据公司");
  // The 120 of the earlier run is gone: the only company left has an empty cell, which sums to 0.
  EXPECT_EQ(w->totalGrid().cellText(2, 2).toStdString(), "0");
}

// Goes through the refusals in the order a user could meet them: no run yet, nothing checked, no
// target, a target with another header, and open arguments that do not fit.
TEST_F(TotalsTest, RefusalsBeforeARunWithoutTargetAndWithAWrongTarget) {
  auto w = window("report=BALANCE;period=2006-12");
  EXPECT_EQ(w->companyList()->count(), 2);  // neither 000 nor xCompany
  EXPECT_EQ(w->targetCombo()->currentIndex(), -1);
  for (int i = 0; i < w->targetCombo()->count(); ++i)
    EXPECT_NE(w->targetCombo()->itemText(i).toStdString().find('|'), std::string::npos);
  // Save, format and export ask first whether a run exists. The check asks only for a target,
  // hence its different message.
  struct Case {
    const char* what;
    std::function<bool(TFReportTotal&)> act;
    const char* shown;
  } before[] = {
      {"save", [](TFReportTotal& t) { return t.SaveTotal(); }, "没有已打开的报表"},
      {"format", [](TFReportTotal& t) { return t.FormatData(); }, "没有已打开的报表"},
      {"export", [](TFReportTotal& t) { return t.ExportTotal("/tmp/never.xlsx"); }, "没有已打开的报表"},
      {"check", [](TFReportTotal& t) { return t.CheckTotal(); }, "未选择汇总报表名称"},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.what);
    messages->shown.clear();
    EXPECT_FALSE(c.act(*w));
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{c.shown}));
  }
  // nothing checked: the run does nothing
  w->Total();
  EXPECT_EQ(w->pages()->count(), 1);

  // Now a run exists, so the save gets past its first condition and stops at the missing target.
  w->applyOpenArgs(app::OpenArgs::parse("companies=001;run"));
  messages->shown.clear();
  EXPECT_FALSE(w->SaveTotal());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"未选择汇总报表名称"}));
  // The totals carry the header of BALANCE, so both the check and the save refuse PROFIT, with the
  // same text.
  w->applyOpenArgs(app::OpenArgs::parse("target=PROFIT"));
  messages->shown.clear();
  EXPECT_FALSE(w->CheckTotal());
  EXPECT_FALSE(w->SaveTotal());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"表头检查不通过,可能是报表选择的不正确",
                                                    "表头检查不通过,可能是报表选择的不正确"}));
  // The refused save has written nothing under 000.
  EXPECT_TRUE(storedCells(2006, 12, "PROFIT", "000").empty());
  // A known key with an unknown company code is an error, and so is the unknown key "company" in
  // the next line.
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("companies=009")), app::OpenArgError);
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("company=001")), app::OpenArgError);
}

// Formatting changes only how figures are shown: the grid displays "170,000.00", while the
// workbook still holds the number 170000.
TEST_F(TotalsTest, DataFormatAndTheWorkbookOfThreeSheets) {
  auto w = window("report=BALANCE;companies=001,002;period=2006-12;target=BALANCE;run");
  ASSERT_TRUE(w->FormatData());
  EXPECT_EQ(w->totalGrid().displayText(5, 4).toStdString(), "170,000.00");
  EXPECT_EQ(gridOf(*w, "演示公司乙").displayText(5, 4).toStdString(), "50,000.00");
  // The name is chosen to show the change of extension; the script below opens totals.xlsx.
  const std::string file = folder + "/totals.final.xls";
  ASSERT_TRUE(w->ExportTotal(QString::fromStdString(file)));
  // An independent reader opens the workbook and prints title, D5 and A5 of each sheet, so order,
  // captions and values are tested together.
  const std::string out = run(python(), {"-c",
                                         "import openpyxl,sys\n"
                                         "wb=openpyxl.load_workbook(sys.argv[1])\n"
                                         "for ws in wb.worksheets: print(ws.title+'|'+str(ws['D5'].value)+'|'+str(ws['A5'].value))",
                                         QString::fromStdString(folder + "/totals.xlsx")});
  EXPECT_EQ(text::split(out, "\n"), (std::vector<std::string>{"汇总表2006-12|170000|货币资金",
                                                              "演示公司甲2006-12|120000|货币资金",
                                                              "演示公司乙2006-12|50000|货币资金"}))
      << out;
}

}  // namespace
}  // namespace fis::reports
