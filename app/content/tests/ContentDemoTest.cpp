// The demo, which carries the standard content (fiscana-demo): the fifteen ledger
// months (2007-03 filled here as the formula fetch fills it) balance and tie out, the DuPont identities hold at 2006-12 and 2007-03, and the
// indicators grade red, yellow and green as GradeIndicator says.
#include <gtest/gtest.h>

#include <cmath>

#include "ClientDataSet.h"
#include "ContentFixture.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "DupontFigures.h"
#include "EvaluateFormula.h"
#include "FormulaContext.h"
#include "IndicatorGrade.h"
#include "IndicatorRun.h"
#include "AnalysisGrid.h"
#include "OpenArgs.h"
#include "PeriodWindows.h"
#include "UserInfo.h"
#include "ReportStore.h"
#include "StatementFill.h"
#include "VerifyReport.h"

namespace fis::content::testing {
namespace {

struct Month {
  int year, month;
};
std::vector<Month> ledgerMonths() {
  std::vector<Month> out;
  // Year and month are compared as one number, from 200601 up to and including 200703. December
  // steps to month 1 of the next year, which gives 12 + 3 = 15 months.
  for (int y = 2006, m = 1; y * 100 + m <= 200703; m == 12 ? (++y, m = 1) : ++m) out.push_back({y, m});
  return out;
}

class ContentDemoTest : public ContentSetTest {
 protected:
  std::string makeDemo() override { return standardContentDemo(); }
  // The demo as fiscana-demo makes it, with 2007-03 of 001 filled and stored.
  void fillMarch() {
    reports::LedgerFormulaEntry entry;
    for (const char* r : {"BALANCE", "PROFIT", "CASHFLOW", "ANALYSIS"}) {
      // The filled grid is stored because cell() reads the data tables and not a grid.
      auto grid = reports::FillStatementFromPresets(r, "001", 2007, 3, entry);
      ASSERT_TRUE(reports::SaveReportData(2007, 3, r, "001", *grid)) << r;
    }
  }
  // A stored cell of a line: the item's row in the column of its group.
  static double cell(const std::string& report, const Month& at, const std::string& item, const std::string& code) {
    // Joins the line to the column code within the line's own group and appends the row: a group 1
    // line of BALANCE at row 19 with code QM gives D19. Without the group condition, QM would also
    // match column H of group 2.
    const std::string position = scalar(
        "select c.Fposition || k.frow from zq_KeyItemTable k join zq_ColCode c on c.Fnumber=k.fnumber and "
        "c.Fgroup=k.Fgroup where k.fnumber='" + report + "' and k.fname='" + item + "' and c.FcolNumber='" + code + "'");
    EXPECT_NE(position, "<none>") << report << " " << item << " " << code;
    const std::string v = scalar("select e.Fvalue from zq_FinanceData h join zq_FinanceDataEntry e on "
                                 "e.Finterid=h.Finterid where h.Fnumber='" + report + "' and h.FcompNumber='001' and "
                                 "h.Fyear=" + std::to_string(at.year) + " and h.Fperiod=" + std::to_string(at.month) +
                                 " and e.fposition='" + position + "'");
    EXPECT_NE(v, "<none>") << report << " " << at.year << "-" << at.month << " " << position;
    return v == "<none>" ? NAN : std::stod(v);
  }
};

TEST_F(ContentDemoTest, EveryLedgerMonthBalancesAndTiesOut) {
  fillMarch();
  for (const Month& m : ledgerMonths()) {
    SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month));
    for (const char* code : {"QC", "QM"})
      EXPECT_NEAR(cell("BALANCE", m, "资产总计", code), cell("BALANCE", m, "负债和所有者权益总计", code), 0.005) << code;
    // Books with nothing in them would balance too, so total assets must also be above zero.
    EXPECT_GT(cell("BALANCE", m, "资产总计", "QM"), 0);
    // Loads the stored month back onto the display template and runs the content's own
    // verification rules, which work on sheet cells and not on item names.
    sheet::SheetModel grid(1, 1);
    ASSERT_TRUE(reports::LoadDisplayTemplate("BALANCE", 1, grid));
    reports::LoadReportDataToGrid(m.year, m.month, "BALANCE", "001", grid);
    EXPECT_TRUE(reports::VerifyReport("BALANCE", grid));
    // LJ accumulates over the year and QC is the balance at the start of the year, so the profit
    // to date must equal the change in 未分配利润 from QC to QM.
    EXPECT_NEAR(cell("PROFIT", m, "净利润", "LJ"),
                cell("BALANCE", m, "未分配利润", "QM") - cell("BALANCE", m, "未分配利润", "QC"), 0.005);
    EXPECT_NEAR(cell("CASHFLOW", m, "现金及现金等价物净增加额", "BQ"),
                cell("BALANCE", m, "货币资金", "QM") - cell("BALANCE", m, "货币资金", "QC"), 0.005);
    // QC stays at the year's opening in all three months of 2007, so each is compared with the
    // close of 2006-12 and not with the month before.
    if (m.year == 2007)
      for (const char* item : {"货币资金", "应收账款", "存货", "资产总计", "负债合计", "所有者权益合计", "未分配利润"})
        EXPECT_NEAR(cell("BALANCE", m, item, "QC"), cell("BALANCE", {2006, 12}, item, "QM"), 0.005) << item;
  }
  // The figures of the demo at 2006-12.
  EXPECT_DOUBLE_EQ(cell("BALANCE", {2006, 12}, "货币资金", "QM"), 120000);
  EXPECT_DOUBLE_EQ(cell("BALANCE", {2006, 12}, "资产总计", "QM"), 1000000);
  EXPECT_DOUBLE_EQ(cell("BALANCE", {2006, 12}, "负债合计", "QM"), 400000);
  EXPECT_DOUBLE_EQ(cell("PROFIT", {2006, 12}, "主营业务收入", "LJ"), 800000);
}

TEST_F(ContentDemoTest, DupontIdentitiesHoldAtTheYearEndAndInMarch) {
  // The checks below read March's PROFIT and BALANCE from the stored data, so these must be filled
  // before DUPON is compared with them.
  fillMarch();
  reports::LedgerFormulaEntry entry;
  for (const Month& m : {Month{2006, 12}, Month{2007, 3}}) {
    SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month));
    auto grid = reports::FillStatementFromPresets("DUPON", "001", m.year, m.month, entry);
    ASSERT_TRUE(reports::SaveReportData(m.year, m.month, "DUPON", "001", *grid));
    auto v = [&](const char* item) { return cell("DUPON", m, item, "BQ"); };
    // Both ratios are percentages, so their quotient is a plain fraction and needs the factor 100:
    // 6 / 60 * 100 = 10. The turnover in the next check is a plain number, and 7.5 * 0.8 = 6 is a
    // percentage already.
    EXPECT_NEAR(v("净资产收益率"), v("总资产净利率") / v("股东权益比率") * 100, 0.01);
    EXPECT_NEAR(v("总资产净利率"), v("总收入净利率") * v("总资产周转率"), 0.01);
    EXPECT_NEAR(v("股东权益比率"), 100 - v("资产负债率"), 0.01);
    EXPECT_NEAR(v("净利润"), cell("PROFIT", m, "净利润", "LJ"), 0.01);
    EXPECT_NEAR(v("总资产"), cell("BALANCE", m, "资产总计", "QM"), 0.01);
    EXPECT_EQ(analysis::DupontLabelText("f", v("1")), "100.00%");
    // December has round figures to check by hand: liabilities of 400,000 on assets of 1,000,000
    // give 40, which leaves 60 for equity, and income of 800,000 on the same assets gives a
    // turnover of 0.8.
    if (m.month == 12) {
      EXPECT_NEAR(v("净资产收益率"), 10, 0.01);
      EXPECT_NEAR(v("总资产净利率"), 6, 0.01);
      EXPECT_NEAR(v("股东权益比率"), 60, 0.01);
      EXPECT_NEAR(v("总收入净利率"), 7.5, 0.01);
      EXPECT_NEAR(v("总资产周转率"), 0.8, 0.01);
      EXPECT_NEAR(v("资产负债率"), 40, 0.01);
    }
  }
}

TEST_F(ContentDemoTest, IndicatorGradesAreGradeIndicatorsAndShowAllThreeColours) {
  fillMarch();
  EXPECT_EQ(scalar("select first 1 Fscripter from zq_indexLib where FvocationNumber='0101'"),
            analysis::DefaultIndicatorScript());
  std::set<int> colours;
  for (const Month& m : {Month{2006, 12}, Month{2007, 3}}) {
    // EvaluateFormula receives just the formula text here, so the company and period have to be
    // set before ComputeIndicators runs, and again for each month.
    reports::FormulaCompany = "001";
    reports::SetFormulaPeriod(m.year, m.month);
    dataset::ClientDataSet cds;
    app::OpenDataSetBySQL(cds, analysis::IndicatorLibrarySql("0101"));
    ASSERT_EQ(cds.recordCount(), 10);
    analysis::ComputeIndicators(cds, [](const std::string& f) { return reports::EvaluateFormula(f); });
    std::set<int> here;
    for (cds.first(); !cds.eof(); cds.next()) {
      const double value = cds.fieldByName("FValue").asFloat();
      // A formula that divides by zero could give infinity or NaN, and neither can be graded
      // sensibly.
      EXPECT_TRUE(std::isfinite(value)) << cds.fieldByName("FName").asString();
      const int grade = cds.fieldByName("fResult").asInteger();
      // The grade is worked out again from the row's own value and bounds, so the script's result
      // is held against the C++ function.
      EXPECT_EQ(grade, analysis::GradeIndicator(value, cds.fieldByName("fRedYellow").asFloat(),
                                                cds.fieldByName("fYellowGreen").asFloat()))
          << cds.fieldByName("FName").asString();
      here.insert(grade);
      colours.insert(grade);
    }
    // December must show all three grades by itself. March has no such demand and is checked row
    // by row.
    if (m.month == 12) EXPECT_EQ(here, (std::set<int>{1, 2, 3}));
  }
  EXPECT_EQ(colours, (std::set<int>{1, 2, 3}));
}

TEST_F(ContentDemoTest, SamePeriodGivesEachLineItsOwnValue) {
  // Names that contain one another: each row shows the stored value of its own line.
  app::SetFireBirdFlag("FireBird");
  analysis::TFPeriodAnalysis w(analysis::TFPeriodAnalysis::Kind::Same);
  w.applyOpenArgs(app::OpenArgs::parse(
      "report=BALANCE;column=QM;items=其他流动资产,流动资产：,流动资产合计,货币资金;company=001;period=2007-02;run"));
  // Keyed by the name shown in the row, so the order of the rows does not matter.
  std::map<std::string, std::string> shown;
  for (int r = 0; r < 4; ++r) shown[w.grid->cellText(r, 1)] = w.grid->cellText(r, 2);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.2f", cell("BALANCE", {2007, 2}, "流动资产合计", "QM"));
  std::string total = expected;
  // Inserts the thousands separators from right to left, so that the positions still to come do
  // not shift: 1234567.00 has its point at 7, takes a comma at 4 and then at 1, and becomes
  // 1,234,567.00. Stopping above 0 avoids a leading comma.
  for (int i = int(total.find('.')) - 3; i > 0; i -= 3) total.insert(size_t(i), ",");
  EXPECT_EQ(shown["流动资产合计"], total);
  EXPECT_EQ(shown["货币资金"], "95,000.00");
  // 流动资产 is contained in all three names, so a lookup by part of a name could show the total in
  // the other rows as well.
  EXPECT_NE(shown["其他流动资产"], shown["流动资产合计"]);
  EXPECT_NE(shown["流动资产："], shown["流动资产合计"]);
  // Reading a missing key adds it to the map, so a size of four shows both that the rows had
  // different names and that the lookups above met existing rows.
  EXPECT_EQ(shown.size(), 4u);
}

}  // namespace
}  // namespace fis::content::testing
