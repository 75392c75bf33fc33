// The cube against tables worked out by hand: the seven-row fixture of two regions and two
// months, every function on the grand total, every sub-function on the 2 x 2 table, composite
// dimensions, totals first, last and none, swapping, expanding, page filters, calculated
// summaries and the chart data.
#include <gtest/gtest.h>

#include <cmath>

#include "PivotEngine.h"
#include "PivotTable.h"

namespace fis::app::pivot {
namespace {

// One bill of the fixture. The text members are borrowed pointers, so whatever they point at must
// stay alive and in place until rowsOf has read the record.
struct Rec {
  const char* region;
  const char* month;
  double amount, base;
  const char* kind;
};

// 北/01: 10, 5 (15); 北/02: 20, 25 (45); 南/01: 30, 15 (45); 南/02: 40 (40). Totals 北 60, 南 85,
// 01 60, 02 85, all 145.
const Rec kSeven[] = {{"北", "01", 10, 100, "x"}, {"北", "02", 20, 100, "y"}, {"南", "01", 30, 200, "x"},
                      {"南", "02", 40, 200, "y"}, {"北", "01", 5, 50, "y"},   {"南", "01", 15, 150, "x"},
                      {"北", "02", 25, 250, "x"}};

// Turns records into the column-wise rows the engine reads. The references returned by add are
// still used after further add calls, so the column container has to keep its elements in place
// while it grows.
std::shared_ptr<PivotRows> rowsOf(const std::vector<Rec>& recs) {
  auto rows = std::make_shared<PivotRows>();
  // The row count is set by hand and must equal the length of the texts, nulls and, for numeric
  // columns, numbers of each column.
  rows->rowCount = recs.size();
  PivotColumn& region = rows->add("FRegion", false);
  PivotColumn& month = rows->add("FMonth", false);
  PivotColumn& kind = rows->add("FKind", false);
  PivotColumn& amount = rows->add("FAmount", true);
  PivotColumn& base = rows->add("FBase", true);
  for (const Rec& r : recs) {
    region.texts.push_back(r.region);
    month.texts.push_back(r.month);
    kind.texts.push_back(r.kind);
    // A numeric column carries both forms of a value: 10 is stored as the text 10.000000 and as
    // the number 10.
    amount.texts.push_back(std::to_string(r.amount));
    amount.numbers.push_back(r.amount);
    base.texts.push_back(std::to_string(r.base));
    base.numbers.push_back(r.base);
  }
  // Zero marks a value as present. This covers just the columns added so far; a test that adds
  // another column afterwards has to fill its nulls itself.
  for (PivotColumn& c : rows->columns) c.nulls.assign(recs.size(), 0);
  return rows;
}

// Builds a one-field dimension and leaves the sort order at the struct's default. Tests that need
// a composite dimension replace fields afterwards.
PivotDimension dim(const char* name, const char* field, PivotArea area, TotalPlace totals = TotalPlace::Last) {
  PivotDimension d;
  d.name = name;
  d.fields = {field};
  d.area = area;
  d.totals = totals;
  return d;
}

// A measure showing the sum with its plain value, which makes one data column per column line
// until a test switches on more.
PivotSummary measure(const char* name, const char* field) {
  PivotSummary s;
  s.name = name;
  s.field = field;
  s.showFunction(fnSum);
  return s;
}

class PivotEngineTest : public ::testing::Test {
 protected:
  // Prepares the rows and configuration but does not build, so each test can adjust the
  // configuration first. Dimension 0 is the region and dimension 1 the month; the tests address
  // them by these indexes.
  void SetUp() override {
    e.setRows(rowsOf({std::begin(kSeven), std::end(kSeven)}));
    e.config().dimensions = {dim("地区", "FRegion", PivotArea::Rows), dim("月份", "FMonth", PivotArea::Columns)};
    e.config().summaries = {measure("金额", "FAmount")};
  }
  // Row labels in order (the path joined by "/", a total marked "*").
  std::vector<std::string> lines(const std::vector<PivotLine>& ls) {
    // The grand total has an empty path and comes out as a bare "*", while the subtotal of 北 comes
    // out as "北*".
    std::vector<std::string> out;
    for (const PivotLine& l : ls) {
      std::string s;
      for (const auto& p : l.path) s += (s.empty() ? "" : "/") + p;
      out.push_back(l.total ? s + "*" : s);
    }
    return out;
  }
  // The column index counts data columns, not column lines: it is the column line times the number
  // of items plus the item's index. An empty optional means the cell has no value.
  std::optional<double> at(int row, int col) { return e.value(row, col); }
  PivotEngine e;
};

using Lines = std::vector<std::string>;

TEST_F(PivotEngineTest, RowsColumnsAndASumWithTotalsLast) {
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北", "南", "*"}));
  EXPECT_EQ(lines(e.columnLines()), (Lines{"01", "02", "*"}));
  ASSERT_EQ(e.items().size(), 1u);
  EXPECT_EQ(e.items()[0].caption, "金额_Sum_Value");
  // Index 2 is the total in both directions. An empty cell would read as -1 below, which is none
  // of these figures.
  const double want[3][3] = {{15, 45, 60}, {45, 40, 85}, {60, 85, 145}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(at(r, c).value_or(-1), want[r][c]) << r << "," << c;
}

TEST_F(PivotEngineTest, SwapPutsRowsIntoColumnsAndBack) {
  e.build();
  // swap takes effect at once; no build is needed before reading the lines and values again.
  e.swap();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"01", "02", "*"}));
  EXPECT_EQ(lines(e.columnLines()), (Lines{"北", "南", "*"}));
  // 北/02 and 南/01 are both 45 in the fixture, so it is the line labels checked above that prove
  // the orientation.
  EXPECT_DOUBLE_EQ(at(0, 1).value_or(-1), 45);  // 01 / 南
  EXPECT_DOUBLE_EQ(at(1, 0).value_or(-1), 45);  // 02 / 北
  EXPECT_DOUBLE_EQ(at(1, 1).value_or(-1), 40);
  e.swap();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北", "南", "*"}));
}

TEST_F(PivotEngineTest, TotalsFirstLastAndNone) {
  struct Case {
    TotalPlace place;
    Lines rows;
  } cases[] = {{TotalPlace::First, {"*", "北", "南"}}, {TotalPlace::Last, {"北", "南", "*"}}, {TotalPlace::None, {"北", "南"}}};
  // One engine serves all the cases, so the percent switched on in a case must be switched off
  // again before the next one counts its columns.
  for (const Case& c : cases) {
    e.config().dimensions[0].totals = c.place;
    e.build();
    EXPECT_EQ(lines(e.rowLines()), c.rows);
    // Percent of the column still has the grand total when it is not shown.
    e.config().summaries[0].visible[fnSum][sfColPercent] = true;
    e.build();
    // With the total first, row 0 is the total and 北 moves down to row 1.
    const int north = c.place == TotalPlace::First ? 1 : 0;
    // Two items are shown now, so column 1 is still month 01 but its second item, the percent: 15
    // / 60 * 100 = 25.
    EXPECT_NEAR(at(north, 1).value_or(-1), 25, 1e-9);  // 北/01 of 01's 60
    e.config().summaries[0].visible[fnSum][sfColPercent] = false;
  }
}

TEST_F(PivotEngineTest, SortOrders) {
  e.config().dimensions[0].sort = SortOrder::Database;
  e.config().dimensions[1].sort = SortOrder::ByNameDesc;
  // Database order is the order of first appearance. 南 leads here, which sets it apart from the
  // order by name, where 北 leads.
  e.setRows(rowsOf({kSeven[2], kSeven[0], kSeven[1]}));  // 南 first in the rows
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"南", "北", "*"}));
  EXPECT_EQ(lines(e.columnLines()), (Lines{"02", "01", "*"}));
  e.config().dimensions[0].sort = SortOrder::ByName;
  // A changed sort order shows only after another build.
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北", "南", "*"}));  // UTF-8 order: 北 E5 8C 97, 南 E5 8D 97
}

TEST_F(PivotEngineTest, EveryFunctionOnTheGrandTotal) {
  // The seven amounts 10 20 30 40 5 15 25: mean 145/7, sum of squares about it 6100/7; skewness
  // and kurtosis as LibreOffice Calc's SKEW and KURT give them for the same cells.
  struct Case {
    // The cases stand in the order of the function constants, because the loop below pairs case i
    // with item i.
    int function;
    std::optional<double> want;
  } cases[] = {{fnSum, 145},
               {fnCount, 7},
               {fnAverage, 145.0 / 7},
               {fnMin, 5},
               {fnMax, 40},
               {fnVariance, 6100.0 / 42},
               {fnStdDev, std::sqrt(6100.0 / 42)},
               {fnAvgDev, 460.0 / 49},
               {fnSkewness, 0.3672769361362874},
               {fnKurtosis, -0.5034130610051051},
               {fnMedian, 20}};
  PivotSummary& s = e.config().summaries[0];
  // The fixture's measure already shows the sum; clearing first leaves exactly the functions of
  // the table.
  s.hideAll();
  for (const Case& c : cases) s.showFunction(c.function);
  e.build();
  ASSERT_EQ(e.items().size(), 11u);
  const int grandRow = 2, grandLine = 2;
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(e.items()[i].function, cases[i].function);
    // The fallback 1e99 lies far from every expected figure, so an empty cell fails the
    // comparison.
    EXPECT_NEAR(at(grandRow, grandLine * 11 + static_cast<int>(i)).value_or(1e99), *cases[i].want, 1e-9) << i;
  }
  // 南/02 holds one amount: no variance, deviation, skewness or kurtosis; its median is itself.
  const int south = 1, feb = 1;
  // A function constant serves as the offset within the line, which holds only while all eleven
  // functions are shown. The sample variance divides by n - 1, which is 0 for a single amount.
  EXPECT_FALSE(at(south, feb * 11 + fnVariance).has_value());
  EXPECT_FALSE(at(south, feb * 11 + fnStdDev).has_value());
  EXPECT_FALSE(at(south, feb * 11 + fnSkewness).has_value());
  EXPECT_FALSE(at(south, feb * 11 + fnKurtosis).has_value());
  // The average deviation divides by n, so one amount gives 0 rather than an empty cell: it equals
  // its own mean.
  EXPECT_DOUBLE_EQ(at(south, feb * 11 + fnAvgDev).value_or(-1), 0);
  EXPECT_DOUBLE_EQ(at(south, feb * 11 + fnMedian).value_or(-1), 40);
  // 北/01 holds 10 and 5: the median of an even count is the mean of the middle two.
  EXPECT_DOUBLE_EQ(at(0, 0 * 11 + fnMedian).value_or(-1), 7.5);
}

TEST_F(PivotEngineTest, EverySubFunctionOnTheTwoByTwoTable) {
  // Sums: 北 15 45 (60), 南 45 40 (85), columns 60 85, all 145.
  struct Case {
    // An empty optional in the cells below means the engine must give no value there, as for a
    // difference on the first line, which has no predecessor. Ranks start at 1 for the largest: 15
    // in 北/01 is second to 45 both along its row and down its column.
    int sub;
    std::optional<double> cells[2][2];
  } cases[] = {
      {sfValue, {{15, 45}, {45, 40}}},
      {sfRowRank, {{2, 1}, {1, 2}}},
      {sfColRank, {{2, 1}, {1, 2}}},
      {sfRowPercent, {{25, 75}, {45.0 / 85 * 100, 40.0 / 85 * 100}}},
      {sfColPercent, {{25, 45.0 / 85 * 100}, {75, 40.0 / 85 * 100}}},
      {sfPrevRowDiff, {{std::nullopt, std::nullopt}, {30, -5}}},
      {sfPrevColDiff, {{std::nullopt, 30}, {std::nullopt, -5}}},
      {sfRowRunning, {{15, 60}, {45, 85}}},
      {sfColRunning, {{15, 45}, {60, 85}}},
  };
  PivotSummary& s = e.config().summaries[0];
  // All nine sub-functions are switched on together, so the constant of a sub-function is also its
  // offset within a column line.
  for (const Case& c : cases) s.visible[fnSum][c.sub] = true;
  e.build();
  ASSERT_EQ(e.items().size(), 9u);
  for (const Case& c : cases)
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 2; ++col) {
        // For example 南/02 has column index 1, so its values are in data columns 9 to 17; its
        // difference to the previous row is 40 - 45 = -5.
        const std::optional<double> got = at(r, col * 9 + c.sub);
        // Presence is compared before the value, so the expected optional is read only where it
        // holds a number.
        ASSERT_EQ(got.has_value(), c.cells[r][col].has_value()) << c.sub << " " << r << "," << col;
        if (got) {
          EXPECT_NEAR(*got, *c.cells[r][col], 1e-9) << c.sub << " " << r << "," << col;
        }
      }
  // On the totals: the value and the percents; no ranks, differences or running sums.
  EXPECT_DOUBLE_EQ(at(2, 2 * 9 + sfValue).value_or(-1), 145);
  // A total line is its own base here: month 01 gives 60 / 60, and 北 below gives 60 / 60 along its
  // row.
  EXPECT_DOUBLE_EQ(at(2, 0 * 9 + sfColPercent).value_or(-1), 100);
  EXPECT_DOUBLE_EQ(at(0, 2 * 9 + sfRowPercent).value_or(-1), 100);
  EXPECT_FALSE(at(2, 0 * 9 + sfColRank).has_value());
  EXPECT_FALSE(at(2, 1 * 9 + sfPrevRowDiff).has_value());
  EXPECT_FALSE(at(0, 2 * 9 + sfRowRunning).has_value());
}

TEST_F(PivotEngineTest, CompositeDimensionsAreKeyedByEveryField) {
  // Three records only, so the column added by hand needs exactly three texts and three null
  // marks.
  auto rows = rowsOf({kSeven[0], kSeven[1], kSeven[2]});
  PivotColumn& name = rows->add("FName", false);
  name.texts = {"甲", "甲", "甲"};  // 北 甲 twice, 南 甲 once: two members
  name.nulls.assign(3, 0);
  e.setRows(rows);
  e.config().dimensions[0].fields = {"FRegion", "FName"};
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北 甲", "南 甲", "*"}));
  // Column 2 is the total over the months: 10 + 20 for the two 北 甲 rows.
  EXPECT_DOUBLE_EQ(at(0, 2).value_or(-1), 30);
}

TEST_F(PivotEngineTest, ExpandAndCollapseByMemberAndByDimension) {
  // Inserted at index 1, the kind nests beneath the region, and the month moves on to index 2.
  e.config().dimensions.insert(e.config().dimensions.begin() + 1, dim("类别", "FKind", PivotArea::Rows));
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北", "南", "*"}));  // collapsed: the region sums
  EXPECT_TRUE(e.rowLines()[0].expandable);
  EXPECT_DOUBLE_EQ(at(0, 2).value_or(-1), 60);
  // Expanding changes the lines without another build. Only 北 opens; 南 keeps its single line.
  e.expandMember(PivotArea::Rows, {"北"}, true);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北/x", "北/y", "北*", "南", "*"}));
  EXPECT_DOUBLE_EQ(at(0, 2).value_or(-1), 35);  // 北 x: 10 + 25
  EXPECT_DOUBLE_EQ(at(1, 2).value_or(-1), 25);  // 北 y: 20 + 5
  EXPECT_DOUBLE_EQ(at(2, 2).value_or(-1), 60);
  e.expandDimension(0, true);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北/x", "北/y", "北*", "南/x", "南/y", "南*", "*"}));
  // The totals setting of the inner dimension places the subtotals around its members, while the
  // outer dimension still places the grand total. Being a configuration change it needs a build,
  // which keeps the expansion.
  e.config().dimensions[1].totals = TotalPlace::First;
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北*", "北/x", "北/y", "南*", "南/x", "南/y", "*"}));
  // Collapsing one member overrides the expanded dimension for 南 alone.
  e.expandMember(PivotArea::Rows, {"南"}, false);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北*", "北/x", "北/y", "南", "*"}));
  e.expandAll(false);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北", "南", "*"}));

  // A composite dimension outermost: its member keys are made of two fields, yet a member's
  // override belongs to the first depth. Expanding the next dimension keeps it; collapsing the
  // composite dimension drops it.
  auto rows = rowsOf({std::begin(kSeven), std::end(kSeven)});
  // The same name for all rows leaves two composite members, so only the form of the keys changes,
  // not the grouping.
  PivotColumn& name = rows->add("FName", false);
  name.texts.assign(rows->rowCount, "甲");
  name.nulls.assign(rows->rowCount, 0);
  e.setRows(rows);
  e.config().dimensions[0].fields = {"FRegion", "FName"};
  e.config().dimensions[2].area = PivotArea::Rows;  // 月份 beneath 类别
  e.config().dimensions[1].totals = TotalPlace::Last;
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北 甲", "南 甲", "*"}));
  // The keys come from the line itself, so the test does not depend on how the engine forms the
  // key of a composite member.
  e.expandMember(PivotArea::Rows, e.rowLines()[0].keys, true);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北 甲/x", "北 甲/y", "北 甲*", "南 甲", "*"}));
  // The kinds open only under 北 甲, as 南 甲 is still collapsed and shows nothing beneath it.
  e.expandDimension(1, true);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北 甲/x/01", "北 甲/x/02", "北 甲/x*", "北 甲/y/01", "北 甲/y/02", "北 甲/y*",
                                        "北 甲*", "南 甲", "*"}));
  e.expandDimension(0, false);
  EXPECT_EQ(lines(e.rowLines()), (Lines{"北 甲", "南 甲", "*"}));
}

TEST_F(PivotEngineTest, PageFiltersLetTheirMembersThrough) {
  e.config().dimensions.push_back(dim("类别", "FKind", PivotArea::Page));
  // The page dimension is at index 2, after region and month. Its filter names the members to
  // keep.
  e.config().dimensions.back().pageFilter = {"y"};
  e.build();
  EXPECT_DOUBLE_EQ(at(2, 2).value_or(-1), 65);  // the y bills: 20, 40, 5
  // Of the two amounts in 北/01 only the 5 is of kind y.
  EXPECT_DOUBLE_EQ(at(0, 0).value_or(-1), 5);
  // The filter narrows the sums but not the member list: x and y are both still offered.
  EXPECT_EQ(e.members(2).size(), 2u);
}

TEST_F(PivotEngineTest, CalculatedSummariesUseTheSumsOfTheCell) {
  PivotSummary calc;
  calc.name = "税负率";
  // The formula is worked out on the sums of each cell, not row by row: 北/01 has amounts of 15 and
  // bases of 150, giving 10.
  calc.formula = "FAmount/FBase*100";
  calc.showFunction(fnSum);
  std::vector<Rec> recs(std::begin(kSeven), std::end(kSeven));
  // 西 sorts after 南, so it takes row 2 and the grand total moves to row 3. It adds 7 to the
  // amounts and nothing to the bases: 152 and 1050.
  recs.push_back({"西", "01", 7, 0, "x"});  // no base: the cell stays empty
  e.setRows(rowsOf(recs));
  e.config().summaries.push_back(calc);
  e.build();
  ASSERT_EQ(e.items().size(), 2u);
  EXPECT_EQ(e.items()[1].caption, "税负率_Sum_Value");
  EXPECT_NEAR(at(0, 0 * 2 + 1).value_or(-1), 15.0 / 150 * 100, 1e-9);  // 北/01
  EXPECT_NEAR(at(3, 2 * 2 + 1).value_or(-1), 152.0 / 1050 * 100, 1e-9);
  EXPECT_FALSE(at(2, 0 * 2 + 1).has_value());  // 西/01: 7 / 0
  // The plain sum beside the calculated item keeps its value; only the division by zero leaves a
  // cell empty.
  EXPECT_DOUBLE_EQ(at(2, 0 * 2 + 0).value_or(-1), 7);
  // Every division of the formula counts, the integer division and one in brackets too.
  for (const char* f : {"FAmount%FBase", "(FAmount+1)/(FBase-FBase*1)*2", "FAmount/2/FBase^2"}) {
    e.config().summaries[1].formula = f;
    e.build();
    EXPECT_FALSE(at(2, 1).has_value()) << f;
    // The bracketed formula divides by 150 - 150 in 北/01 as well, so it must be empty there too,
    // while the other two formulas have a value.
    EXPECT_TRUE(at(0, 1).has_value() == (std::string(f).find("FBase-FBase") == std::string::npos)) << f;
  }
  // A formula that does not parse is an error of the cube.
  e.config().summaries[1].formula = "FAmount/(";
  // Setting the formula raises nothing; both the syntax error and the unknown column come out of
  // build.
  EXPECT_THROW(e.build(), PivotError);
  e.config().summaries[1].formula = "FNoSuchColumn*2";
  EXPECT_THROW(e.build(), PivotError);
}

TEST_F(PivotEngineTest, AnEmptyTableGivesTheTotalsWithoutValues) {
  e.setRows(rowsOf({}));
  e.build();
  EXPECT_EQ(lines(e.rowLines()), (Lines{"*"}));
  EXPECT_EQ(lines(e.columnLines()), (Lines{"*"}));
  EXPECT_FALSE(at(0, 0).has_value());
  const PivotTable t = MakePivotTable(e);
  // Three rows: the month header, the summary header and the total line, whose label is then at
  // row 2.
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.at(2, 0).text, "合计");
  // Chart rows come from members, not from totals, so without members there are none.
  EXPECT_TRUE(MakeChartData(e, "金额_Sum_Value", {}, -1).rows.empty());
  // No summary shown: lines without data columns.
  e.config().summaries[0].hideAll();
  e.build();
  EXPECT_EQ(e.dataColumnCount(), 0);
  // The one column left holds the row labels.
  EXPECT_EQ(MakePivotTable(e).columns, 1);
}

TEST_F(PivotEngineTest, MissingColumnsAreErrorsNamingThem) {
  e.config().summaries[0].field = "FGone";
  try {
    e.build();
    // Reached only if build does not throw.
    FAIL();
  } catch (const PivotError& x) {
    EXPECT_NE(std::string(x.what()).find("FGone"), std::string::npos);
  }
  // A build that fails leaves the engine inactive.
  EXPECT_FALSE(e.active());
}

TEST_F(PivotEngineTest, TheTableStacksColumnLabelsAndMergesThem) {
  e.config().dimensions.push_back(dim("类别", "FKind", PivotArea::Columns));
  // Expansion may be set before the build, which then applies it to the months at index 1.
  e.expandDimension(1, true);
  e.build();
  // Columns: 01/x 01/y 01* 02/x 02/y 02* *.
  EXPECT_EQ(lines(e.columnLines()), (Lines{"01/x", "01/y", "01*", "02/x", "02/y", "02*", "*"}));
  const PivotTable t = MakePivotTable(e);
  // One header row for each of the two column dimensions and one for the summary captions.
  EXPECT_EQ(t.headerRows, 3);
  EXPECT_EQ(t.labelColumns, 1);
  EXPECT_EQ(t.rows, 3 + 3);
  EXPECT_EQ(t.columns, 1 + 7);
  EXPECT_EQ(t.at(0, 1).text, "01");
  // The label 01 spans its members x and y and its subtotal. The cells beneath the span are marked
  // covered and must not be written by themselves.
  EXPECT_EQ(t.at(0, 1).columnSpan, 3);
  EXPECT_TRUE(t.at(0, 2).covered);
  EXPECT_EQ(t.at(1, 3).text, "合计");
  EXPECT_TRUE(t.at(1, 3).total);
  EXPECT_EQ(t.at(0, 7).text, "合计");
  // With a single item shown, the caption is the plain summary name, not the long name used for
  // measures.
  EXPECT_EQ(t.at(2, 1).text, "金额");
  EXPECT_EQ(t.at(2, 0).text, "地区");
  EXPECT_EQ(t.at(3, 0).text, "北");
  EXPECT_EQ(t.at(5, 0).text, "合计");
  EXPECT_EQ(t.at(3, 1).kind, CellKind::Data);
  // The text is rounded for display to two decimals; the number itself stays in value.
  EXPECT_EQ(t.at(3, 1).text, "10.00");  // 北 01 x
  EXPECT_DOUBLE_EQ(t.at(5, 7).value.value_or(-1), 145);
}

TEST_F(PivotEngineTest, ChartDataOfTaggedRowsOrAtMostThirty) {
  std::vector<Rec> recs;
  std::vector<std::string> names;
  // All the names are made before any record points at one. Growing this vector moves its strings
  // and would leave earlier c_str pointers dangling, so the two loops must not be merged. Starting
  // at 100 keeps the order by name equal to the numeric order.
  for (int i = 0; i < 40; ++i) names.push_back("R" + std::to_string(100 + i));
  for (int i = 0; i < 40; ++i) {
    recs.push_back({names[i].c_str(), "01", static_cast<double>(i), 1, "x"});
    recs.push_back({names[i].c_str(), "02", static_cast<double>(2 * i), 1, "x"});
  }
  e.setRows(rowsOf(recs));
  e.build();
  const std::string m = MeasureList(e.config()).at(0);
  EXPECT_EQ(m, "金额_Sum_Value");
  PivotChartData all = MakeChartData(e, m, {}, -1);
  // Without tagged rows the chart stops at thirty of the forty members, and the total appears
  // neither as a row nor as a column.
  EXPECT_EQ(all.rows.size(), 30u);
  EXPECT_EQ(all.columns, (std::vector<std::string>{"01", "02"}));
  EXPECT_EQ(all.captionText(), "FRECNO=01=02=");
  EXPECT_EQ(all.rows[3].name, "R103");
  EXPECT_EQ(all.rows[3].values, (std::vector<double>{3, 6}));
  // R137 lies beyond the first thirty rows, so a tagged row is found wherever it stands. Its
  // values are 37 and 2 * 37.
  PivotChartData two = MakeChartData(e, m, {"R105", "R137"}, 0);
  ASSERT_EQ(two.rows.size(), 2u);
  EXPECT_EQ(two.rows[1].name, "R137");
  EXPECT_EQ(two.rows[1].values, (std::vector<double>{37, 74}));
  // An unknown measure gives empty chart data instead of an exception.
  EXPECT_TRUE(MakeChartData(e, "no such measure", {}, -1).columns.empty());
}

}  // namespace
}  // namespace fis::app::pivot
