// The cube's set-up from the field metadata: the roles, FFormat's sort and total settings and
// summary captions, the function masks read from the right, FLinked, the error for a measure
// column the table lacks, and the texts by language.
#include <gtest/gtest.h>

#include "PivotSetup.h"
#include "PivotTable.h"

namespace fis::app::pivot {
namespace {

// A visible field of the metadata. As the tests show, role -1 makes a page dimension, 0 rows, 1
// columns, 2 a further part of the dimension before it, 3 a measure and 4 a calculated summary
// whose formula is in the field id. Other roles are passed over.
TFormField field(const char* id, const char* name, int role, const char* format = "", const char* formulas = "") {
  TFormField f;
  f.FFieldID = id;
  f.FFieldName = name;
  f.FVisible = 1;
  f.FCalcType = role;
  f.FFormat = format;
  f.Formulas = formulas;
  return f;
}

// 002 comes first on purpose, so that database order and order by name give different results.
std::shared_ptr<PivotRows> rows() {
  auto r = std::make_shared<PivotRows>();
  const std::vector<std::vector<std::string>> data = {
      {"002", "乙", "2025-02", "增值税", "30", "300"}, {"001", "甲", "2025-01", "增值税", "10", "100"},
      {"001", "甲", "2025-02", "个税", "20", "100"},   {"002", "乙", "2025-01", "个税", "40", "0"}};
  const char* names[] = {"FcompNumber", "FName", "FPeriod", "FTaxType", "FAmount", "FTaxBase"};
  r->rowCount = data.size();
  for (int c = 0; c < 6; ++c) {
    // The last two columns are numeric and get numbers beside their texts; the first four hold
    // texts only.
    PivotColumn& col = r->add(names[c], c >= 4);
    for (const auto& row : data) {
      col.texts.push_back(row[c]);
      if (c >= 4) col.numbers.push_back(std::stod(row[c]));
    }
    col.nulls.assign(data.size(), 0);
  }
  return r;
}

// The rows are needed for the set-up too, which checks the measure columns against them. The
// engine comes back configured but not built, so a test can still change the configuration.
PivotEngine engineOf(const std::vector<TFormField>& fields, std::vector<int>* expanded = nullptr) {
  auto r = rows();
  PivotEngine e;
  e.setRows(r);
  e.config() = PivotConfigFromFields(fields, *r, expanded);
  return e;
}

std::vector<std::string> rowCaptions(const PivotEngine& e) {
  std::vector<std::string> out;
  // The total is tested first because the grand total has no path to read. Only the outermost
  // label is taken, so nested lines would repeat it.
  for (const PivotLine& l : e.rowLines()) out.push_back(l.total ? "*" : l.path.at(0));
  return out;
}

TEST(PivotSetupTest, RolesZeroOneAndThreeThenSwap) {
  // Role 7 adds neither a dimension nor a summary, and its column, which the rows lack, raises no
  // error.
  PivotEngine e = engineOf({field("FcompNumber", "公司", 0), field("FPeriod", "所属期", 1), field("FAmount", "税额", 3),
                            field("FNote", "备注", 7)});
  ASSERT_EQ(e.config().dimensions.size(), 2u);
  EXPECT_EQ(e.config().dimensions[0].name, "公司");
  EXPECT_EQ(e.config().dimensions[0].area, PivotArea::Rows);
  EXPECT_EQ(e.config().dimensions[1].area, PivotArea::Columns);
  ASSERT_EQ(e.config().summaries.size(), 1u);
  EXPECT_EQ(e.config().summaries[0].field, "FAmount");
  e.build();
  EXPECT_EQ(rowCaptions(e), (std::vector<std::string>{"001", "002", "*"}));
  // The grand total of the four amounts: 30 + 10 + 20 + 40.
  EXPECT_DOUBLE_EQ(e.value(2, 2).value_or(-1), 100);
  e.swap();
  EXPECT_EQ(rowCaptions(e), (std::vector<std::string>{"2025-01", "2025-02", "*"}));
  EXPECT_EQ(e.columnLines().at(0).path.at(0), "001");
}

TEST(PivotSetupTest, FormatsSetSortAndTotals) {
  struct Case {
    // The last digit places the totals: 1 first, 2 last, 3 none. The digit before it sets the
    // sort: 1 database order, 2 by name, 3 by name descending. So "31" gives the total, then 002,
    // then 001.
    const char* format;
    SortOrder sort;
    TotalPlace totals;
    std::vector<std::string> rows;
  } cases[] = {
      {"23", SortOrder::ByName, TotalPlace::None, {"001", "002"}},
      {"3", SortOrder::ByName, TotalPlace::None, {"001", "002"}},  // only the totals go
      {"31", SortOrder::ByNameDesc, TotalPlace::First, {"*", "002", "001"}},
      {"12", SortOrder::Database, TotalPlace::Last, {"002", "001", "*"}},
      {"", SortOrder::ByName, TotalPlace::Last, {"001", "002", "*"}},
  };
  for (const Case& c : cases) {
    PivotEngine e = engineOf({field("FcompNumber", "公司", 0, c.format), field("FAmount", "税额", 3)});
    EXPECT_EQ(e.config().dimensions[0].sort, c.sort) << c.format;
    EXPECT_EQ(e.config().dimensions[0].totals, c.totals) << c.format;
    e.build();
    EXPECT_EQ(rowCaptions(e), c.rows) << c.format;
  }
}

TEST(PivotSetupTest, CompositeAndPageDimensions) {
  // Role 2 starts no dimension of its own but joins the company code before it, so five fields
  // make three dimensions and one summary.
  PivotEngine e = engineOf({field("FcompNumber", "公司代码", 0), field("FName", "公司名称", 2), field("FPeriod", "所属期", 1),
                            field("FTaxType", "税种", -1), field("FAmount", "税额", 3)});
  ASSERT_EQ(e.config().dimensions.size(), 3u);
  EXPECT_EQ(e.config().dimensions[0].fields, (std::vector<std::string>{"FcompNumber", "FName"}));
  EXPECT_EQ(e.config().dimensions[0].partNames, (std::vector<std::string>{"公司代码", "公司名称"}));
  EXPECT_EQ(e.config().dimensions[2].area, PivotArea::Page);
  e.build();
  EXPECT_EQ(rowCaptions(e), (std::vector<std::string>{"001 甲", "002 乙", "*"}));
  e.config().dimensions[2].pageFilter = {"增值税"};
  e.build();
  // Only the two rows of 增值税 pass the filter: 30 + 10.
  EXPECT_DOUBLE_EQ(e.value(2, 2).value_or(-1), 40);
}

TEST(PivotSetupTest, SummaryMasksAndCaptions) {
  struct Case {
    // The nine rightmost digits choose the sub-functions and the eleven to their left the
    // functions, both counted from the right. "00000000011000000001" splits into 00000000011, sum
    // and count, and 000000001, the value alone.
    const char* formulas;
    const char* format;
    std::vector<std::string> measures;
  } cases[] = {
      // An empty mask: the sum with its value only.
      {"", "", {"税负率_合计_数值"}},
      // Sum with the value and the row rank, captions piece 8 - k.
      {"00000000001000000011", "h;g;f;e;d;c;b;名次;值", {"税负率_合计_值", "税负率_合计_名次"}},
      // The count beside the sum (position 1 of the function mask), the same sub-functions.
      {"00000000011000000001", "", {"税负率_合计_数值", "税负率_计数_数值"}},
      // No sum: the summary stays hidden.
      {"00000000010000000001", "", {}},
  };
  for (const Case& c : cases) {
    PivotConfig cfg = PivotConfigFromFields(
        {field("FcompNumber", "公司", 0), field("FAmount/FTaxBase*100", "税负率", 4, c.format, c.formulas)}, *rows());
    // Localising after the set-up fills in the standard names but keeps captions given by FFormat:
    // the second case still reads 值, while the first gets 数值.
    LocaliseConfig(cfg, 2052);
    EXPECT_EQ(MeasureList(cfg), c.measures) << c.formulas;
  }
  // The measures of role 3 keep the sum with its value.
  PivotConfig cfg = PivotConfigFromFields({field("FAmount", "税额", 3, "a;b", "11111111111111111111")}, *rows());
  LocaliseConfig(cfg, 2052);
  EXPECT_EQ(MeasureList(cfg), (std::vector<std::string>{"税额_合计_数值"}));
}

TEST(PivotSetupTest, LinkedDimensionsOpenExpanded) {
  // Receives the indexes of the dimensions to open. The set-up only reports them.
  std::vector<int> expanded;
  TFormField comp = field("FcompNumber", "公司", 0);
  comp.FLinked = 1;
  TFormField tax = field("FTaxType", "税种", 0);
  PivotEngine e = engineOf({comp, tax, field("FAmount", "税额", 3)}, &expanded);
  EXPECT_EQ(expanded, (std::vector<int>{0}));
  // The caller has to apply the expansion to the engine; setting the configuration alone does not
  // open anything.
  for (int d : expanded) e.expandDimension(d, true);
  e.build();
  EXPECT_EQ(e.rowLines().size(), 4u + 2 + 1);  // two companies of two taxes, their totals, the total
}

TEST(PivotSetupTest, AVisibleMeasureTheTableLacksIsAnErrorNamingIt) {
  try {
    // The error comes from the set-up itself, before any engine or build is involved.
    PivotConfigFromFields({field("FcompNumber", "公司", 0), field("FGone", "已删", 3)}, *rows());
    FAIL();
  } catch (const PivotError& e) {
    EXPECT_NE(std::string(e.what()).find("FGone"), std::string::npos);
  }
  TFormField hidden = field("FGone", "已删", 3);
  // An invisible field is skipped before its column is looked up, so the same missing column does
  // no harm.
  hidden.FVisible = 0;
  EXPECT_NO_THROW(PivotConfigFromFields({hidden}, *rows()));
}

TEST(PivotSetupTest, TextsByLanguage) {
  struct Case {
    // 1041 has no texts of its own here and falls back to the English ones of 1033.
    int lang;
    const char* swap;
    const char* chart;
    const char* sub1;
    const char* total;
  } cases[] = {{1033, "Swap rows and columns", "Draw Chart", "Row rank", "Total"},
               {2052, "行列互换", "绘制图形", "行序", "合计"},
               {1041, "Swap rows and columns", "Draw Chart", "Row rank", "Total"}};
  for (const Case& c : cases) {
    EXPECT_EQ(PivotText(PivotTextId::HintSwap, c.lang), c.swap);
    EXPECT_EQ(PivotText(PivotTextId::HintChart, c.lang), c.chart);
    PivotConfig cfg;
    // Starts from a fresh configuration, so the names checked below are those that LocaliseConfig
    // sets.
    LocaliseConfig(cfg, c.lang);
    EXPECT_EQ(cfg.subFunctionNames[1], c.sub1);
    EXPECT_EQ(cfg.totalCaption, c.total);
    // The function names read the same in every language.
    EXPECT_EQ(cfg.functionNames[0], "合计");
    // The names are indexed by the function constants: 7 is the average deviation and 10 the
    // median.
    EXPECT_EQ(cfg.functionNames[7], "均差");
    EXPECT_EQ(cfg.functionNames[10], "中位数");
  }
}

}  // namespace
}  // namespace fis::app::pivot
