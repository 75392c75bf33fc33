// How a chart packet becomes series, titles, marks, points and a legend.
#include <gtest/gtest.h>

#include <limits>

#include "ChartModel.h"
#include "PacketFixture.h"

namespace fis::pellow {
namespace {

using testing::ChartRow;
using testing::chartPacket;

// Serves only row sets that give a chart. A nullopt result records a failure but the caller goes
// on with an empty ChartSpec, so a test that indexes series should check the size first. EXPECT is
// used because gtest's ASSERT macros return without a value and cannot stand in a function that
// returns one. `legend` is the state before the chart is built, which some legend codes leave as
// it was.
ChartSpec build(const std::vector<ChartRow>& rows, LegendState legend = {}) {
  auto spec = buildChart(PacketRows::open(chartPacket(rows)), legend);
  EXPECT_TRUE(spec.has_value());
  return spec.value_or(ChartSpec{});
}

// Keeps the order of the points and drops their labels, so a comparison shows which rows a series
// took and in what order.
std::vector<double> values(const ChartSeries& s) {
  std::vector<double> v;
  for (const auto& p : s.points) v.push_back(p.value);
  return v;
}

// Blanks around the text are ignored, but blanks inside count: " 柱图 " is a bar chart, while "柱图 +
// 折线" is no known kind. Unknown and empty texts give nullopt rather than a default kind.
TEST(PellowChartModel, KindsFromTheFirstRow) {
  struct {
    const char* text;
    std::optional<ChartKind> kind;
  } table[] = {
      {"饼图", ChartKind::Pie},      {" 柱图 ", ChartKind::Bar}, {"折线图", ChartKind::Line},
      {"柱图+折线", ChartKind::BarLine}, {"面积图", std::nullopt}, {"", std::nullopt},
      {"柱图 + 折线", std::nullopt},
  };
  for (const auto& t : table) EXPECT_EQ(chartKindFromText(t.text), t.kind) << t.text;
}

// Two rules meet here. The number of series is the number of runs of equal neighbouring numbers,
// while series n takes every row numbered n, wherever it stands. So 1,2,1 has three runs and three
// series: series 1 holds rows 1 and 3, series 2 holds row 2, and series 3 finds no row and stays
// empty.
TEST(PellowChartModel, BarSeriesFromRunsOfSeriesNumbers) {
  struct Case {
    const char* what;
    std::vector<int> seriesNo;
    std::vector<std::vector<double>> expected;  // values per series
  } table[] = {
      {"1,1,2,2: two series of two bars", {1, 1, 2, 2}, {{1, 2}, {3, 4}}},
      {"1,2,1: three runs, series 1 takes both of its rows", {1, 2, 1}, {{1, 3}, {2}, {}}},
      {"2,2: one run, but no row is series 1", {2, 2}, {{}}},
      {"3,1,2: three series in number order", {3, 1, 2}, {{2}, {3}, {1}}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    std::vector<ChartRow> rows;
    for (size_t i = 0; i < c.seriesNo.size(); ++i)
      rows.push_back({"柱图", 0, c.seriesNo[i], "S" + std::to_string(c.seriesNo[i]), "x", double(i + 1)});
    ChartSpec spec = build(rows);
    // Stops the test on a wrong count, because the loop below indexes spec.series by the expected
    // size.
    ASSERT_EQ(spec.series.size(), c.expected.size());
    for (size_t s = 0; s < c.expected.size(); ++s) {
      EXPECT_EQ(values(spec.series[s]), c.expected[s]) << "series " << s + 1;
      EXPECT_EQ(spec.series[s].shape, SeriesShape::Bar);
      // A series that no row matches still exists with the Bar shape, but its title is empty. With
      // 2,2 the single run makes series 1, yet both rows are numbered 2, so neither its points nor
      // its title are filled.
      EXPECT_EQ(spec.series[s].title, c.expected[s].empty() ? "" : "S" + std::to_string(s + 1));
    }
  }
}

// Visibility and style are read separately. Only an Fmark of 1 shows the marks, so 2 hides them
// although smsValue is still taken as the style. An unknown style such as smsXValue falls back to
// Label without hiding anything. In the first case the second row carries 0 and smsLabel, which
// must not replace what the first row set.
TEST(PellowChartModel, MarksFromTheFirstRowOfTheSeries) {
  struct Case {
    const char* what;
    std::vector<ChartRow> rows;
    Marks first;  // marks of series 1
  } table[] = {
      {"value style", {{"折线图", 0, 1, "a", "x", 1, 1, "smsValue"}, {"折线图", 0, 1, "a", "y", 2, 0, "smsLabel"}},
       {true, MarkStyle::Value}},
      {"percent style, blanks and case ignored", {{"折线图", 0, 1, "a", "x", 1, 1, " SMSpercent "}}, {true, MarkStyle::Percent}},
      {"label style, hidden", {{"折线图", 0, 1, "a", "x", 1, 0, "smsLabel"}}, {false, MarkStyle::Label}},
      {"another style keeps the default", {{"折线图", 0, 1, "a", "x", 1, 1, "smsXValue"}}, {true, MarkStyle::Label}},
      {"Fmark other than 1 hides", {{"折线图", 0, 1, "a", "x", 1, 2, "smsValue"}}, {false, MarkStyle::Value}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    ChartSpec spec = build(c.rows);
    ASSERT_FALSE(spec.series.empty());
    EXPECT_EQ(spec.series[0].marks, c.first);
    EXPECT_EQ(spec.series[0].shape, SeriesShape::Line);
  }
}

// A pie puts all its rows into one series in packet order, whatever their series numbers, and
// takes the point labels from the column that holds the title in a bar chart. The series numbers
// still matter for the marks: the first row is number 2, so the marks come from the second row.
// Reading them from the first row would give hidden marks in Label style.
TEST(PellowChartModel, PieWhoseFirstRowIsSeriesTwo) {
  ChartSpec spec = build({{"饼图", 2, 2, " 甲 ", "", 10, 0, "smsLabel"},
                          {"饼图", 4, 1, "乙", "", 30, 1, "smsPercent"},
                          {"饼图", 3, 1, "丙", "", 60, 0, "smsValue"}});
  ASSERT_EQ(spec.series.size(), 1u);
  const ChartSeries& pie = spec.series[0];
  EXPECT_EQ(pie.shape, SeriesShape::Pie);
  EXPECT_EQ(pie.marks, (Marks{true, MarkStyle::Percent}));  // first row of series 1
  EXPECT_EQ(pie.points, (std::vector<ChartPoint>{{"甲", 10}, {"乙", 30}, {"丙", 60}}));
  EXPECT_EQ(spec.explodeBiggestPercent, 10);
  EXPECT_EQ(spec.legend, (LegendState{true, LegendPlace::Bottom}));  // the first row's 2
  // The share is taken of the whole pie: 30 of 10 + 30 + 60 is 30 %.
  EXPECT_EQ(markText(pie, 1), "30 %");
}

// The series type column decides where a row goes, not the series number. Rows typed bar in any
// case form the first series and rows typed line the second. The last row, typed Area, lands in
// neither, so its 99 and its label 三月 must not appear.
TEST(PellowChartModel, BarPlusLineSplitsByTypeIgnoringCase) {
  ChartSpec spec = build({{"柱图+折线", 1, 1, "收入", "一月", 10, 1, "smsValue", "bar"},
                          {"柱图+折线", 0, 2, "利润率", "一月", 0.5, 0, "", "LINE"},
                          {"柱图+折线", 0, 1, "x", "二月", 20, 0, "", "Bar"},
                          {"柱图+折线", 0, 2, "y", "二月", 0.7, 1, "smsLabel", "Line"},
                          {"柱图+折线", 0, 3, "z", "三月", 99, 1, "", "Area"}});
  // Still two series, although the rows carry three series numbers.
  ASSERT_EQ(spec.series.size(), 2u);
  EXPECT_EQ(spec.series[0].shape, SeriesShape::Bar);
  // The title comes from the first row of that type, so the later "x" does not replace 收入.
  EXPECT_EQ(spec.series[0].title, "收入");
  EXPECT_EQ(spec.series[0].points, (std::vector<ChartPoint>{{"一月", 10}, {"二月", 20}}));
  EXPECT_EQ(spec.series[0].marks, (Marks{true, MarkStyle::Value}));
  EXPECT_FALSE(spec.series[0].rightAxis);
  EXPECT_EQ(spec.series[1].shape, SeriesShape::Line);
  EXPECT_EQ(spec.series[1].title, "利润率");
  EXPECT_EQ(values(spec.series[1]), (std::vector<double>{0.5, 0.7}));
  EXPECT_FALSE(spec.series[1].marks.visible);  // the first Line row hides them
  EXPECT_TRUE(spec.series[1].rightAxis);
  EXPECT_EQ(spec.series[1].penWidth, 2);
  // The first row's 1 puts the legend on top. The last row holds 0, which would have hidden it, so
  // this also shows that bar plus line reads the first row.
  EXPECT_EQ(spec.legend, (LegendState{true, LegendPlace::Top}));
}

// Code 0 hides the legend and leaves its place alone, 2 is Bottom, 3 is Left and 4 is Right, each
// of these also showing it. Other values such as 7 or -1 change neither part. Bar and line read
// the last row, pie and bar plus line the first: a line chart with 3 then 0 ends up hidden at the
// default Right, because the 3 is not read.
TEST(PellowChartModel, LegendFromTheRightRow) {
  struct Case {
    const char* kind;
    int first, last;
    LegendState before, after;
  } table[] = {
      {"柱图", 1, 3, {}, {true, LegendPlace::Left}},             // bar: the last row
      {"折线图", 0, 4, {false, LegendPlace::Top}, {true, LegendPlace::Right}},
      {"折线图", 3, 0, {}, {false, LegendPlace::Right}},
      {"饼图", 2, 0, {}, {true, LegendPlace::Bottom}},            // pie: the first row
      {"柱图+折线", 0, 1, {}, {false, LegendPlace::Right}},
      {"柱图", 1, 7, {true, LegendPlace::Left}, {true, LegendPlace::Left}},  // other values keep it
      {"饼图", -1, 1, {false, LegendPlace::Bottom}, {false, LegendPlace::Bottom}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.first) + "/" + std::to_string(c.last));
    // Both rows are typed Bar so that the same pair also fills the bar series of the bar-plus-line
    // kind. Only the legend codes of the two rows matter to the check.
    ChartSpec spec = build({{c.kind, c.first, 1, "a", "x", 1, 0, "", "Bar"}, {c.kind, c.last, 1, "a", "y", 2, 0, "", "Bar"}},
                           c.before);
    EXPECT_EQ(spec.legend, c.after);
  }
}

// For a bar chart the cut is made in code-page bytes and comes before the trim. The two leading
// blanks use up 2 of the 30 bytes, which leaves 28 bytes or 14 two-byte characters. Trimming first
// would keep 15 characters. The title is cut at 80 of its 100 bytes.
TEST(PellowChartModel, PointLabelsAreTrimmedAndCutToTheirFieldWidth) {
  const std::string sixteen = "一二三四五六七八九十甲乙丙丁戊己";  // 32 bytes in the code page
  const std::string longTitle(100, 'T');
  ChartSpec bar = build({{"柱图", 0, 1, longTitle, "  " + sixteen, 1}});
  EXPECT_EQ(bar.series[0].points[0].label, "一二三四五六七八九十甲乙丙丁");  // 28 of 30 bytes, less the blanks
  EXPECT_EQ(bar.series[0].title, std::string(80, 'T'));
  ChartSpec pie = build({{"饼图", 0, 1, sixteen, "", 1}});
  EXPECT_EQ(pie.series[0].points[0].label, sixteen);  // slices read the packet itself
}

// A point without a label falls back to its value, so Label style gives "2" for the second point.
// The fourth decimal of 2.0004 is rounded away together with the point. For the percentage, the
// plain signed sum is about -998,763 and would turn 1234.5 into -0.12 %, but the expected share
// carries no minus.
TEST(PellowChartModel, MarkTexts) {
  ChartSeries s;
  s.points = {{"甲", 1234.5}, {"", 2.0004}, {"丙", -1000000}};
  struct {
    MarkStyle style;
    size_t point;
    const char* text;
  } table[] = {
      {MarkStyle::Value, 0, "1,234.5"}, {MarkStyle::Value, 1, "2"},        {MarkStyle::Value, 2, "-1,000,000"},
      {MarkStyle::Label, 0, "甲"},      {MarkStyle::Label, 1, "2"},        {MarkStyle::Percent, 0, "0.12 %"},
  };
  for (const auto& t : table) {
    s.marks.style = t.style;
    EXPECT_EQ(markText(s, t.point), t.text);
  }
}

// Values far beyond the usual range and values that are not numbers at all.
TEST(PellowChartModel, MarkTextsOfExtremeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    double value;
    MarkStyle style;
    const char* text;
  } table[] = {
      {1e21, MarkStyle::Value, "1,000,000,000,000,000,000,000"},
      {-1e21, MarkStyle::Value, "-1,000,000,000,000,000,000,000"},
      {nan, MarkStyle::Value, "NAN"},
      {inf, MarkStyle::Value, "INF"},
      {-inf, MarkStyle::Label, "-INF"},
      {nan, MarkStyle::Percent, "NAN %"},
      {0.0004, MarkStyle::Value, "0"},
      {-0.0004, MarkStyle::Value, "0"},
  };
  for (const auto& t : table) {
    ChartSeries s;
    s.points = {{"", t.value}, {"", 1}};
    s.marks.style = t.style;
    EXPECT_EQ(markText(s, 0), t.text) << t.value;
  }
  ChartSeries big;
  big.points = {{"", 1e300}};
  big.marks.style = MarkStyle::Value;
  const std::string text = markText(big, 0);
  // A double holds about 17 significant digits, so the later digits of 1e300 are not all zeros and
  // the text is checked by its length and start. The 301 digits form one leading digit and 100
  // groups of three, hence 100 separators and the opening "1,000,".
  EXPECT_EQ(text.size(), 301u + 100u);  // 301 digits and 100 group separators, no fraction
  EXPECT_EQ(text.substr(0, 6), "1,000,");
  EXPECT_EQ(text.find('.'), std::string::npos);
}

// A column is required only by the kinds that use it: a bar chart is built without FxSeriesType,
// but bar plus line needs it to sort its rows. The error names the column with the spelling used
// here.
TEST(PellowChartModel, MissingColumnsAndBadValues) {
  struct Case {
    const char* kind;
    const char* omit;
    const char* message;  // empty: the packet is drawn
  } table[] = {
      {"柱图", "FChartType", "Field 'FChartType' not found"},
      {"柱图", "fResult", "Field 'fResult' not found"},
      {"柱图", "Fxh", "Field 'Fxh' not found"},          // copied into the working rows
      {"折线图", "Fcxh", "Field 'Fcxh' not found"},
      {"柱图+折线", "FxSeriesType", "Field 'FxSeriesType' not found"},
      {"饼图", "FlabelVisible", "Field 'FlabelVisible' not found"},
      {"饼图", "Fxh", ""},                                  // the pie copies nothing
      {"柱图", "FxSeriesType", ""},
      {"面积图", "fResult", ""},                            // not drawn, nothing else read
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.kind) + " without " + c.omit);
    // The one row is valid for each kind, so the omitted column is the only possible cause of an
    // error.
    PacketRows rows = PacketRows::open(chartPacket({{c.kind, 0, 1, "a", "x", 1, 0, "", "Bar"}}, {c.omit}));
    if (*c.message) {
      try {
        buildChart(rows, {});
        // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would leave
        // the test.
        ADD_FAILURE() << "no error";
      } catch (const dataset::DatabaseError& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
    } else {
      EXPECT_NO_THROW(buildChart(rows, {}));
    }
  }
  using dataset::FieldType;
  // Every column is declared as text so that a series number can hold "one". The other numbers are
  // texts too and convert without an error, which leaves row 2 as the only failure. The message
  // counts rows from 1.
  PacketRows bad = PacketRows::open(testing::packetOf(
      {{"FChartType", FieldType::String}, {"FlabelVisible", FieldType::String}, {"FseriesNo", FieldType::String},
       {"Flabel", FieldType::String}, {"FxSeriesContent", FieldType::String}, {"fResult", FieldType::String},
       {"Fmark", FieldType::String}, {"FmarkType", FieldType::String}, {"Fxh", FieldType::String}, {"Fcxh", FieldType::String}},
      {{"柱图", "0", "1", "a", "x", "1", "0", "", "1", "1"}, {"柱图", "0", "one", "a", "x", "1", "0", "", "1", "1"}}));
  try {
    buildChart(bad, {});
    FAIL() << "no error";
  } catch (const dataset::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("Field 'FseriesNo', row 2"), std::string::npos) << e.what();
  }
}

// An empty packet gives nullopt, not a ChartSpec without series. build() cannot be used here
// because it expects a chart.
TEST(PellowChartModel, NoRowsDrawNothing) {
  PacketRows rows = PacketRows::open(chartPacket({}));
  EXPECT_FALSE(buildChart(rows, {}).has_value());
}

}  // namespace
}  // namespace fis::pellow
