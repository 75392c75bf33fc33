// The arithmetic, periods, positions and query text of the period analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

#include "AnalysisData.h"

namespace fis::analysis {
namespace {

using Opt = std::optional<double>;

// Fills FV1, FV2 and so on by position in one appended row. An empty optional is not assigned, so
// its field stays Null, and the cases can tell a missing value from a stored 0.
void setRow(ClientDataSet& ds, const std::vector<Opt>& values) {
  ds.append();
  ds.fieldByName("Fcheck").setAsInteger(0);
  ds.fieldByName("Fname").setAsString("x");
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k]) ds.fieldByName("FV" + std::to_string(k + 1)).setAsFloat(*values[k]);
  ds.post();
}

// A source dataset as the stored-value query returns it: fname, fvalue (text).
void makeSource(ClientDataSet& src, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Both columns are text, so a case can feed separators, padding or non-numbers. The rows below
  // are written by field index, so the order name, then value must stay.
  src.fieldDefs() = {{.name = "fname", .type = dataset::FieldType::String, .size = 80},
                     {.name = "fvalue", .type = dataset::FieldType::String, .size = 40}};
  src.createDataSet();
  for (const auto& [n, v] : rows) {
    src.append();
    src.field(0).setAsString(n);
    src.field(1).setAsString(v);
    src.post();
  }
}

// Null becomes an empty optional and not 0, so a field that was never written cannot pass for a
// computed zero.
Opt fieldOf(ClientDataSet& ds, const std::string& f) {
  return ds.fieldByName(f).isNull() ? Opt{} : Opt{ds.fieldByName(f).asFloat()};
}

// Both sides must agree on being Null before the values are compared. ASSERT leaves only this
// helper, so the calling test goes on, and the dereference below is reached only when both
// optionals hold a value.
void expectNear(Opt want, Opt got, const std::string& what) {
  ASSERT_EQ(want.has_value(), got.has_value()) << what;
  if (want) EXPECT_NEAR(*want, *got, 1e-9) << what;
}

// Each ratio is (previous - current) / previous over the stored values: 100, 120, 90 gives (100 -
// 120) / 100 = -0.2 and (120 - 90) / 120 = 0.25. MarkBasePeriod then turns the first field into 1,
// except where it is 0. A Null neighbour leaves the value as it was, so the 50 after a Null stays
// 50.
TEST(AnalysisPeriodRing, RatiosUseTheValuesBeforeTheComputation) {
  struct Case {
    const char* name;
    std::vector<Opt> in;
    std::vector<Opt> out;  // after MarkBasePeriod
  };
  const std::vector<Case> cases = {
      // in place from the left, FV3 would be (-0.2 - 90) / -0.2 = 451
      {"100 120 90", {100, 120, 90}, {1, -0.2, 0.25}},
      {"previous below 1e-6", {0.0000005, 3}, {1, 0}},
      {"previous 0", {0, 50}, {0, 0}},
      {"current 0 stays", {100, 0}, {1, 0}},
      {"Null skipped", {100, Opt{}, 50}, {1, Opt{}, 50}},
      {"negative previous", {-50, -100}, {1, -1}},
  };
  for (const Case& c : cases) {
    ClientDataSet ds;
    // The number of period fields follows the length of the case's input, so each FV field the row
    // needs exists and there is none beyond it.
    BuildPeriodDataSet(3, static_cast<int>(c.in.size()), ds);
    setRow(ds, c.in);
    ComputeRingRatios(ds);
    MarkBasePeriod(ds);
    ds.first();
    for (size_t k = 0; k < c.out.size(); ++k)
      expectNear(c.out[k], fieldOf(ds, "FV" + std::to_string(k + 1)), std::string(c.name) + " FV" + std::to_string(k + 1));
  }
}

// Mode 1 puts A minus the comparison value in E and E as a percentage of A in X: 90000 - 120000 =
// -30000, which is -33.33... percent of 90000. X needs a divisor and a matched name, so it stays
// Null when either is absent.
TEST(AnalysisPeriodContrast, DifferencesAndPercentages) {
  struct Case {
    const char* item;
    double a;
    Opt e, x;
  };
  // The comparison's names come padded, as from fixed-length text columns.
  const std::vector<Case> cases = {
      {"货币资金", 90000, -30000, -30000 * 100.0 / 90000},
      {"应收账款", 5, 5, Opt{}},     // missing from the comparison: E = A, X untouched
      {"存货", 0, -10, Opt{}},        // A = 0: X untouched
      {"Cash", 100, 40, 40.0},        // names compare without regard to case
  };
  ClientDataSet target;
  DefineContrastLayout(target, {"001"});
  for (const Case& c : cases) {
    target.append();
    target.fieldByName("Fname").setAsString(c.item);
    target.fieldByName("A001").setAsFloat(c.a);
    target.post();
  }
  ClientDataSet cmp;
  // The source mixes padded names, a thousands separator, blanks round a number and another letter
  // case. 应收账款 is left out on purpose to give the case without a match.
  makeSource(cmp, {{"货币资金    ", "120,000.00"}, {"存货  ", "10"}, {"CASH", " 60 "}});
  ComputeContrastDiffs(1, target, cmp, "001");
  for (const Case& c : cases) {
    // Rows are found by name, so the check does not depend on where the computation left the
    // cursor. ASSERT stops the test before fields of some other row are read.
    ASSERT_TRUE(target.locate("Fname", com::Variant(std::string(c.item))));
    expectNear(c.e, fieldOf(target, "E001"), std::string(c.item) + " E");
    expectNear(c.x, fieldOf(target, "X001"), std::string(c.item) + " X");
    EXPECT_TRUE(target.fieldByName("F001").isNull()) << c.item;
  }
  // Mode 2 runs on the same target, whose A001 is still filled. It writes the same difference,
  // 90000 - 120000, but to F001, which mode 1 had left Null.
  ComputeContrastDiffs(2, target, cmp, "001");
  ASSERT_TRUE(target.locate("Fname", com::Variant(std::string("货币资金"))));
  expectNear(-30000, fieldOf(target, "F001"), "mode 2 F");
}

// Both companies carry the same name, so only the company number can tell their rows apart. A fill
// that matched on the name would also write rows 3 and 4.
TEST(AnalysisPeriodFill, ValuesGoToTheRowsOfTheQueriedCompany) {
  ClientDataSet ds;
  BuildPeriodDataSet(3, 2, ds);
  // two companies of the same name
  AppendPeriodRows(ds, {{"001", "甲公司"}, {"003", "甲公司"}}, {"货币资金", "存货"});
  ClientDataSet src;
  makeSource(src, {{"货币资金 ", "1,500.5"}, {"存货", "abc"}});
  FillPeriodValues("FV1", ds, src, "001");
  struct Want {
    int recNo;
    Opt fv1;
  };
  // Rows 1 and 2 belong to 001, rows 3 and 4 to 003, with the items in the given order within each
  // company. The text "abc" is no number and is stored as 0, while the rows of the other company
  // stay Null.
  for (const Want& w : {Want{1, 1500.5}, Want{2, 0}, Want{3, Opt{}}, Want{4, Opt{}}}) {
    ds.setRecNo(w.recNo);
    expectNear(w.fv1, fieldOf(ds, "FV1"), "row " + std::to_string(w.recNo));
  }
}

// A source row's year and month choose its field, counted from the start month: with 2006-11 as
// the start, 2006-11 goes to FV1 and 2007-01, two months later, to FV3. FV2 stays Null because the
// source has no row for 2006-12.
TEST(AnalysisPeriodFill, ARunOfMonthsGoesToItsPeriodFields) {
  ClientDataSet ds;
  BuildPeriodDataSet(3, 3, ds);
  AppendPeriodRows(ds, {{"001", "甲公司"}, {"003", "甲公司"}}, {"货币资金"});
  ClientDataSet src;
  src.fieldDefs() = {{.name = "fname", .type = dataset::FieldType::String, .size = 80},
                     {.name = "fvalue", .type = dataset::FieldType::String, .size = 40},
                     {.name = "fyear", .type = dataset::FieldType::Integer},
                     {.name = "fperiod", .type = dataset::FieldType::Integer}};
  src.createDataSet();
  // The last two rows lie just outside the run of three months: 2007-02 would be a fourth period
  // and 2006-10 comes before the first. Neither may land in a field.
  for (auto [y, m, v] : {std::tuple{2006, 11, "100"}, std::tuple{2007, 1, "90"}, std::tuple{2007, 2, "5"}, std::tuple{2006, 10, "7"}})
    src.appendRecord({com::Variant(std::string("货币资金")), com::Variant(std::string(v)), com::Variant(y), com::Variant(m)});
  FillPeriodRangeValues(ds, src, "003", 2006, 11, 3);
  // With one item per company, row 1 is 001 and row 2 is 003. Only 003 was queried, so row 1 must
  // stay Null in all three fields.
  ds.setRecNo(1);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(ds.fieldByName("FV" + std::to_string(k)).isNull()) << "001 FV" << k;
  ds.setRecNo(2);
  expectNear(100, fieldOf(ds, "FV1"), "003 2006-11");
  expectNear(Opt{}, fieldOf(ds, "FV2"), "003 2006-12");
  expectNear(90, fieldOf(ds, "FV3"), "003 2007-01");
}

TEST(AnalysisPeriodFill, ItemAndContrastValues) {
  ClientDataSet ds;
  DefineContrastLayout(ds, {""});
  AppendItemRows(ds, {"货币资金", "存货"});
  ClientDataSet src;
  // The source has one item the grid lacks and lacks one the grid has. The first is ignored
  // without adding a row, the second leaves its field Null.
  makeSource(src, {{"货币资金", "90000"}, {"不在其中", "5"}});
  FillItemValues("A", ds, src);
  ds.first();
  expectNear(90000, fieldOf(ds, "A"), "A of 货币资金");
  ds.next();
  expectNear(Opt{}, fieldOf(ds, "A"), "A of 存货");

  ClientDataSet c;
  DefineContrastLayout(c, {"002"});
  AppendItemRows(c, {"货币资金"});
  FillContrastValues(2, c, src, "002");  // only mode 1 fills
  c.first();
  EXPECT_TRUE(c.fieldByName("A002").isNull());
  FillContrastValues(1, c, src, "002");
  c.first();
  expectNear(90000, fieldOf(c, "A002"), "A002");
}

// The share v2 and the running share v3 are each rounded to two decimals, but v3 is summed from
// unrounded shares. Three equal values give 33.33, 66.67 and 100; adding the rounded shares would
// give 66.66 and 99.99.
TEST(AnalysisPeriodStructure, SharesFromTheUnroundedRunningSum) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    // An empty name means the name is not checked, as rows of equal value have no order the test
    // relies on. Fxh is the rank by falling share.
    std::vector<std::tuple<std::string, Opt, Opt, std::optional<int>>> want;  // in view order: name, v2, v3, Fxh
  };
  const std::vector<Case> cases = {
      {"50 30 20 in another order",
       {{"存货", "20"}, {"货币资金", "50"}, {"应收账款", "30"}},
       {{"货币资金", 50, 50, 1}, {"应收账款", 30, 80, 2}, {"存货", 20, 100, 3}}},
      {"thirds", {{"a", "1"}, {"b", "1"}, {"c", "1"}}, {{"", 33.33, 33.33, 1}, {"", 33.33, 66.67, 2}, {"", 33.33, 100, 3}}},
      {"total 0", {{"a", "0"}, {"b", "0"}}, {{"", Opt{}, Opt{}, std::nullopt}, {"", Opt{}, Opt{}, std::nullopt}}},
  };
  for (const Case& c : cases) {
    ClientDataSet ds;
    BuildStructureDataSet(ds);
    std::vector<std::string> items;
    for (const auto& v : c.values) items.push_back(v.first);
    AppendItemRows(ds, items);
    ClientDataSet src;
    makeSource(src, c.values);
    // The result of the fill is the total the shares are measured against, so the values have to
    // be in place first. With a total of 0 nothing is divided, and v2, v3 and Fxh stay Null.
    ComputeStructureShares(ds, FillStructureValues(ds, src));
    ds.first();
    for (const auto& [name, v2, v3, xh] : c.want) {
      // Ends the test if there are fewer rows than expected, before fields are read past the last
      // one.
      ASSERT_FALSE(ds.eof()) << c.name;
      if (!name.empty()) EXPECT_EQ(ds.fieldByName("Fname").asString(), name) << c.name;
      expectNear(v2, fieldOf(ds, "v2"), std::string(c.name) + " v2");
      expectNear(v3, fieldOf(ds, "v3"), std::string(c.name) + " v3");
      EXPECT_EQ(xh.has_value(), !ds.fieldByName("Fxh").isNull()) << c.name;
      if (xh) EXPECT_EQ(*xh, ds.fieldByName("Fxh").asInteger()) << c.name;
      ds.next();
    }
  }
}

TEST(AnalysisPeriodPeriods, ListsLabelsAndPreviousPeriods) {
  // The list crosses the year end after month 12, and months carry no leading zero.
  EXPECT_EQ(ListPeriods(2006, 11, 4), (std::vector<std::string>{"2006|11", "2006|12", "2007|1", "2007|2"}));
  EXPECT_EQ(BuildPeriodLabels(2006, 11, 4), (std::vector<std::string>{"2006年|四季度|11月", "2006年|四季度|12月",
                                                                      "2007年|一季度|1月", "2007年|一季度|2月"}));
  // April and September are the first month of one quarter and the last of another, the two places
  // where a quarter boundary could slip by one.
  EXPECT_EQ(BuildPeriodLabels(2006, 4, 1)[0], "2006年|二季度|4月");
  EXPECT_EQ(BuildPeriodLabels(2006, 9, 1)[0], "2006年|三季度|9月");
  struct Case {
    int y, m, what, want;
  };
  // The third number picks the part of the previous month: 1 gives the month, 2 the year. For
  // 2007-01 these are 12 and 2006. With 0, 2007-03 gives the year 2007.
  for (const Case& c : {Case{2007, 1, 1, 12}, Case{2007, 1, 2, 2006}, Case{2007, 3, 1, 2}, Case{2007, 3, 0, 2007}})
    EXPECT_EQ(PrevPeriodPart(c.y, c.m, c.what), c.want) << c.y << "-" << c.m << " " << c.what;
  // Both ends count, so 2006-11 to 2007-02 is 4. Reversed, the distance is -3 months, and the same
  // rule gives -3 + 1 = -2.
  EXPECT_EQ(PeriodCount(2006, 11, 2007, 2), 4);
  EXPECT_EQ(PeriodCount(2007, 2, 2006, 11), -2);
}

TEST(AnalysisPeriodPositions, EachNameAsAWholeInTheChosenGroup) {
  // 货币资金 stands in both groups with different positions, whereas 短期借款 is in group 2 only. The
  // cases need both situations.
  const std::vector<KeyItem> keys = {
      {"资产", 1, "A3"}, {"流动资产合计", 1, "A8"}, {"货币资金", 1, "A5"}, {"货币资金", 2, "E5"}, {"短期借款", 2, "E6"}};
  struct Case {
    std::vector<std::string> items;
    int group;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"资产", "流动资产合计"}, 1, "'A3','A8'"},  // a substring of another name stays apart
      {{"货币资金"}, 2, "'E5'"},                   // the chosen group's key item
      {{"货币资金"}, 1, "'A5'"},
      {{"短期借款"}, 1, "'E6'"},                   // none in the chosen group: any group
      {{"不在其中"}, 1, "'不在其中'"},
      {{"O'Neil"}, 1, "'O''Neil'"},
  };
  // A name with no key item at all is passed through as its own quoted text. Quotes inside it are
  // doubled, because the result is placed as it is in the position list of the query.
  for (const Case& c : cases) EXPECT_EQ(ItemNamesToPositions(c.items, keys, c.group), c.want) << c.want;
}

TEST(AnalysisPeriodQuery, BothDialectsAndQuotedTexts) {
  StoredValueQuery q{"BALANCE", "QM", "001", 2007, 1, "'A5','A6'", false};
  const std::string tail =
      " join zq_KeyItemTable as d on a.fnumber=d.fnumber and c.Fgroup=d.Fgroup and b.frow=d.frow where a.fyear=2007 "
      "and a.fperiod=1 and fcolNumber='QM' and a.fnumber='BALANCE' and a.fcompNumber='001' and d.fposition in "
      "('A5','A6')";
  const std::string head =
      "Select d.fposition,d.fname ,b.fvalue from zq_FinanceData as a join zq_FinanceDataEntry as b on "
      "a.finterid=b.finterid join zq_ColCode as c on a.fnumber=c.fnumber and ";
  // The dialects differ only in how the first letter of a position is taken, left() or substr(),
  // so head and tail are shared by both checks.
  EXPECT_EQ(StoredValueSql(q, false), head + "left(c.fposition,1)=left(b.fposition,1)" + tail);
  EXPECT_EQ(StoredValueSql(q, true), head + "substr(c.fposition,1,1)=substr(b.fposition,1,1)" + tail);
  // An end year turns the single month into a range over year * 100 + month, here 200611 to
  // 200702. The select list then gains fyear and fperiod, so each value can be put in its period.
  q.yearTo = 2007;
  q.monthTo = 2;
  q.year = 2006;
  q.month = 11;
  EXPECT_EQ(StoredValueSql(q, true),
            "Select d.fposition,d.fname ,b.fvalue,a.fyear,a.fperiod from zq_FinanceData as a join zq_FinanceDataEntry "
            "as b on a.finterid=b.finterid join zq_ColCode as c on a.fnumber=c.fnumber and "
            "substr(c.fposition,1,1)=substr(b.fposition,1,1) join zq_KeyItemTable as d on a.fnumber=d.fnumber and "
            "c.Fgroup=d.Fgroup and b.frow=d.frow where (a.fyear*100+a.fperiod) between 200611 and 200702 and "
            "fcolNumber='QM' and a.fnumber='BALANCE' and a.fcompNumber='001' and d.fposition in ('A5','A6')");
  // An end year of 0 brings back the single-month form, so the next checks see only the effect of
  // the company name.
  q.yearTo = 0;
  q.withCompanyName = true;
  // A company text with quotes must stay one literal, with each quote doubled, as the last check
  // shows.
  q.company = "0' or '1'='1";
  const std::string s = StoredValueSql(q, true);
  // rfind with position 0 can match only at the start, so this tests how the query begins.
  EXPECT_EQ(s.rfind("Select d.fposition,e.fName as fname2,d.fname ,b.fvalue from", 0), 0u);
  EXPECT_NE(s.find("b.frow=d.frow join zq_company as e on a.fcompNumber = e.fnumber where"), std::string::npos);
  EXPECT_NE(s.find("a.fcompNumber='0'' or ''1''=''1'"), std::string::npos);
}

// A title is split at "|" into levels, and the deepest one sets the number of levels. A title with
// fewer parts stretches its last part down: 选择 covers 3 levels, 本期数 the remaining 2. Only
// neighbouring equal titles merge, so the two 本期数 columns stay apart.
TEST(AnalysisPeriodTitles, StackedLevelsMergeEqualUpperTitles) {
  const StackedTitles st = StackTitles({"选择", "项目名称", "甲|本期数", "甲|比上期", "乙|本期数", "2006年|四季度|11月",
                                        "2006年|四季度|12月", "2007年|一季度|1月"});
  EXPECT_EQ(st.levels, 3);
  std::vector<std::string> got;
  // Each cell is written as text@level:column+columnSpan x levelSpan, so "四季度@1:5+2x1" is on level
  // 1, starts at column 5 and covers two columns. The expected list runs level by level, and from
  // left to right within each.
  for (const TitleCell& c : st.cells)
    got.push_back(c.text + "@" + std::to_string(c.level) + ":" + std::to_string(c.column) + "+" +
                  std::to_string(c.columnSpan) + "x" + std::to_string(c.levelSpan));
  EXPECT_EQ(got, (std::vector<std::string>{"选择@0:0+1x3", "项目名称@0:1+1x3", "甲@0:2+2x1", "乙@0:4+1x1",
                                           "2006年@0:5+2x1", "2007年@0:7+1x1", "本期数@1:2+1x2", "比上期@1:3+1x2",
                                           "本期数@1:4+1x2", "四季度@1:5+2x1", "一季度@1:7+1x1", "11月@2:5+1x1",
                                           "12月@2:6+1x1", "1月@2:7+1x1"}));
}

}  // namespace
}  // namespace fis::analysis
