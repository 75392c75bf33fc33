// The formula context and the parameters a formula evaluation hands on.
#include <gtest/gtest.h>

#include "FormulaContext.h"
#include "ReportTemplate.h"

namespace fis::reports {
namespace {

// The start values are globals and nothing here resets them, so this test must run before one that
// changes them, such as the next one.
TEST(FormulaContext, StartsAt2006AndSetFormulaPeriodMovesYearAndMonthOnly) {
  EXPECT_EQ(FormulaCompany, "001");
  EXPECT_EQ(FormulaYear, 2006);
  EXPECT_EQ(FormulaMonth, 1);
  EXPECT_EQ(FormulaQuarter, 1);
  EXPECT_EQ(FormulaPeriodMode, pmMonth);
  EXPECT_EQ(FormulaBaseYear, 2006);
  EXPECT_EQ(FormulaBaseQuarter, 1);
  EXPECT_EQ(FormulaBaseMonth, 1);
  // Set away from its start value, so the check below shows that SetFormulaPeriod does not put it
  // back to 1.
  FormulaQuarter = 3;
  SetFormulaPeriod(2007, 9);
  EXPECT_EQ(FormulaYear, 2007);
  EXPECT_EQ(FormulaMonth, 9);
  EXPECT_EQ(FormulaQuarter, 3);
  EXPECT_EQ(FormulaBaseYear, 2006);
}

// The eight context values all differ, so two swapped items would show. The quarter comes before
// the month in the array: item 3 is 4 and item 4 is 12, and the base quarter and base month follow
// in the same order at 7 and 8.
TEST(FormulaContext, ParamsHoldTheContextInItems1To8AndABlankIn12) {
  FormulaCompany = "002";
  SetFormulaPeriod(2006, 12);
  FormulaQuarter = 4;
  FormulaPeriodMode = pmQuarter;
  FormulaBaseYear = 2005;
  FormulaBaseQuarter = 2;
  FormulaBaseMonth = 6;
  const com::Variant p = FormulaParams();
  ASSERT_TRUE(p.isArray());
  EXPECT_EQ(p.lowBound(), 0);
  EXPECT_EQ(p.highBound(), 26);
  struct Item {
    int index;
    com::Variant value;
  };
  const Item items[] = {{0, com::Variant(std::string())}, {1, com::Variant("002")}, {2, com::Variant(2006)},
                        {3, com::Variant(4)},             {4, com::Variant(12)},    {5, com::Variant(1)},
                        {6, com::Variant(2005)},          {7, com::Variant(2)},     {8, com::Variant(6)},
                        {12, com::Variant(" ")}};
  for (const Item& i : items) EXPECT_EQ(p.at(i.index).debugString(), i.value.debugString()) << i.index;
  // Samples of the remaining items: they are empty variants, unlike item 0, which holds an empty
  // string, and item 12, which holds one blank.
  for (int i : {9, 10, 11, 13, 20, 26}) EXPECT_TRUE(p.at(i).isEmpty()) << i;
}

// The names are compared exactly, so both blanks count. Ids outside 1 to 5 give an empty name.
TEST(TemplateData, DisplayTypesKeepTheirTwoBlanks) {
  struct Case {
    int id;
    const char* name;
  };
  for (const Case& c : {Case{1, "中文  Chinese"}, Case{2, "中文繁体  Big5"}, Case{3, "英文  English"},
                        Case{4, "日文  Japanes"}, Case{5, "其它  Other"}, Case{6, ""}, Case{0, ""}})
    EXPECT_EQ(tmpl::DisplayTypeName(c.id), c.name) << c.id;
  // An id without a name still gets a row, the same fallback for the caller as row 1.
  EXPECT_EQ(tmpl::DisplayRowOf(6), 1);
}

}  // namespace
}  // namespace fis::reports
