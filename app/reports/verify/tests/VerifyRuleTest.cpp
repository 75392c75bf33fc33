// Verification rules on a grid, without an account set.
#include <gtest/gtest.h>

#include "GridFormula.h"
#include "SheetModel.h"
#include "VerifyReport.h"

namespace fis::reports {
namespace {

// One rule with the two cells it may use; left and other are typed into the grid as a user would
// enter them.
struct Case {
  const char* name;
  QString left;   // C20
  QString other;  // C31
  QString rule;
  bool holds;
  const char* reasonHas;  // part of the reason when it fails
};

// Covers both outcomes of each comparison and every early refusal. For example, SUM over C31 three
// times gives 3 * 50 = 150 and matches C20, while 1/C31 with C31 = 0 ends in an engine error whose
// code must appear in the reason.
TEST(VerifyRule, SidesAsNumbersOrTexts) {
  const Case cases[] = {
      {"equal numbers", "100", "100", "C20=C31", true, ""},
      {"number and decimal text", "100", "100.00", "C20=C31", true, ""},
      {"thousands separators", "1,234.50", "1234.5", "C20 = C31", true, ""},
      {"within half a cent", "100.004", "100", "C20=C31", true, ""},
      {"a cent apart", "100", "100.01", "C20=C31", false, "100.01"},
      {"empty reads 0", "", "0", "C20=C31", true, ""},
      {"expression on the right", "150", "50", "C20=C31+100", true, ""},
      {"sum on the right", "150", "50", "C20=SUM(C31,C31,C31)", true, ""},
      {"texts trimmed", " 甲 ", "甲", "C20=C31", true, ""},
      {"texts differ", "甲", "乙", "C20=C31", false, "乙"},
      {"no equals sign", "1", "1", "C20", false, "="},
      {"no cell on the left", "1", "1", "C20+1=C31", false, "C20+1"},
      {"empty left", "1", "1", "=C31", false, "="},
      {"failing right", "1", "0", "C20=1/C31", false, "错误2"},
      {"unknown function", "1", "1", "C20=FOO(1)", false, "错误13"},
      {"empty right", "1", "1", "C20=", false, "右边"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid per case keeps values from leaking over; 40 rows by 5 columns hold both C20 and
    // C31.
    sheet::SheetModel g(40, 5);
    g.setText(20, 3, c.left);
    g.setText(31, 3, c.other);
    const VerifyOutcome o = CheckVerifyRule(c.rule, g);
    EXPECT_EQ(o.holds, c.holds) << o.reason.toStdString();
    if (!c.holds) EXPECT_TRUE(o.reason.contains(QString::fromUtf8(c.reasonHas))) << o.reason.toStdString();
  }
}

// Both formulas come to 100 (40 + 60 and 40 * 2.5), so the rules hold only if values and not
// formula texts are compared; C1 is 40 and must fail.
TEST(VerifyRule, AFormulaCellGivesItsCalculatedValue) {
  TGridFormula engine;
  sheet::SheetModel g(40, 5);
  g.setFormulaEngine(&engine);
  g.setText(1, 3, "40");
  g.setText(2, 3, "60");
  g.setText(20, 3, "=C1+C2");
  g.setText(31, 3, "=C1*2.5");
  // Fills the values of the formula cells, which CheckVerifyRule reads but does not refresh.
  g.recalculate(1);
  EXPECT_TRUE(CheckVerifyRule("C20=C31", g).holds);
  EXPECT_TRUE(CheckVerifyRule("C20=100", g).holds);
  EXPECT_FALSE(CheckVerifyRule("C20=C1", g).holds);
  // Detaches the local engine from the grid before both go out of scope.
  g.setFormulaEngine(nullptr);
}

}  // namespace
}  // namespace fis::reports
