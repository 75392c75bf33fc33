// The cell sums of the totals: which texts add what, which formulas stay.
#include <gtest/gtest.h>

#include "ReportSum.h"

namespace fis::reports {
namespace {

// Each case puts one text into each of two company grids and compares the summed text. "12 345" is
// no number because of the inner space, so with "1e3" the total is 1000. The long figure needs 14
// significant digits to survive the formatting.
TEST(ReportSum, CompanyTextsAddTheirNumbersOrNothing) {
  struct Case {
    const char* a;
    const char* b;
    const char* total;
  } cases[] = {
      {"100", "250.5", "350.5"},        {"abc", "250.5", "250.5"},  {"1,234.50", "1", "1235.5"},
      {" 7 ", "", "7"},                  {"", "", "0"},              {"-1,000", "250", "-750"},
      {"=C5+C6", "3", "3"},              {"0.1", "0.2", "0.3"},      {"1e3", "12 345", "1000"},
      {"123456789012.25", "1", "123456789013.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    sheet::SheetModel a(3, 3), b(3, 3), total(3, 3);
    a.setText(2, 2, c.a);
    b.setText(2, 2, c.b);
    // The old text must be replaced even when nothing adds up: two empty cells give "0".
    total.setText(2, 2, "old");
    SumCompanyGrids({QRect(2, 2, 1, 1)}, {&a, &b}, total);
    EXPECT_EQ(total.cellText(2, 2).toStdString(), c.total);
  }
}

// Each text is tested twice, by the predicate alone and through a sum that either leaves it
// untouched, leading space included, or replaces it with the company's 5.
TEST(ReportSum, OnlySubtotalFormulasOfTheTemplateStay) {
  struct Case {
    const char* templateText;
    bool kept;
  } cases[] = {
      {"=C5+C6", true},
      {" =SUM(C5:C7)", true},
      {"=ACCT(\"1001,01,0,0,1,12,001\")", false},
      {"=Acct (\"1001\")", false},
      {"=C5+gett(\"BALANCE,货币资金,QM,001,2006,12\")", false},
      {"=ACCTX(1)", true},  // another name, not the ledger call
      {"120", false},
      {"", false},
      {"ACCT(1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText);
    EXPECT_EQ(KeepsOwnFormula(c.templateText), c.kept);
    sheet::SheetModel a(3, 3), total(3, 3);
    a.setText(1, 1, "5");
    total.setText(1, 1, c.templateText);
    SumCompanyGrids({QRect(1, 1, 1, 1)}, {&a}, total);
    EXPECT_EQ(total.cellText(1, 1), c.kept ? QString(c.templateText) : QString("5"));
  }
}

TEST(ReportSum, EveryCellOfEveryAreaIsSummedAndNothingOutside) {
  sheet::SheetModel a(6, 5), b(6, 5), total(6, 5);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 5; ++c) {
      // The value encodes its position, so a figure from the wrong cell shows: row 3, column 2
      // holds 32 and must total 1032.
      a.setText(r, c, QString::number(r * 10 + c));
      b.setText(r, c, QString::number(1000));
      total.setText(r, c, "t");
    }
  // two areas of different groups; a row outside the grid is skipped
  SumCompanyGrids({QRect(2, 2, 1, 3), QRect(4, 5, 2, 3)}, {&a, &b}, total);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 5; ++c) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      // QRect takes column before row, so the second area covers columns 4 to 5 and rows 5 to 7,
      // of which the grid has only 5 and 6.
      const bool inside = (c == 2 && r >= 2 && r <= 4) || (c >= 4 && c <= 5 && r >= 5);
      EXPECT_EQ(total.cellText(r, c), inside ? QString::number(1000 + r * 10 + c) : QString("t"));
    }
}

}  // namespace
}  // namespace fis::reports
