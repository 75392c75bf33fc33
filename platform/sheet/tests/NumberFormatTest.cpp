/*
 * Checks how numbers become text under grid patterns and printf formats, and how text is read back
 * as a number. The first test runs a table of formats against four fixed values; the others take
 * the edges: formats printf must not get, values that round to zero, the percent sign and
 * malformed input.
 */
#include <gtest/gtest.h>

#include "FloatFormat.h"
#include "NumberFormat.h"

using fis::text::formatNumber;
using fis::text::readNumber;

namespace {

struct FormatCase {
  const char* format;
  const char* positive;  // 1234.5
  const char* negative;  // -1234.5
  const char* zero;      // 0
  const char* small;     // 0.1234
};

}  // namespace

TEST(NumberFormat, GridPatternsAndPrintfFormats) {
  // Sections are split by semicolons: positive, negative, zero. A negative section is used as
  // written, so "-0.00" drops the grouping the positive one has. A third section holding one space
  // prints that space for 0, while an empty third section falls back to the first and gives
  // "0.00". Halves differ too: the pattern "0" turns 1234.5 into 1235, "%d" into 1234.
  const FormatCase cases[] = {
      {"0", "1235", "-1235", "0", "0"},
      {"0.00", "1234.50", "-1234.50", "0.00", "0.12"},
      {"#,##0.00;-0.00", "1,234.50", "-1234.50", "0.00", "0.12"},
      {"###,##0.00;-###,##0.00; ", "1,234.50", "-1,234.50", " ", "0.12"},
      {"###,##0.00;-###,##0.00;", "1,234.50", "-1,234.50", "0.00", "0.12"},
      {"￥0.00", "￥1234.50", "-￥1234.50", "￥0.00", "￥0.12"},
      {"￥#,##0.00;-￥0.00", "￥1,234.50", "-￥1234.50", "￥0.00", "￥0.12"},
      {"0.00%", "123450.00%", "-123450.00%", "0.00%", "12.34%"},
      {"#,##0.00%;-0.00%", "123,450.00%", "-123450.00%", "0.00%", "12.34%"},
      {"%.2f", "1234.50", "-1234.50", "0.00", "0.12"},
      {"%g", "1234.5", "-1234.5", "0", "0.1234"},
      {"%d", "1234", "-1234", "0", "0"},  // the nearest whole number, halves to even
      {"%8.1f", "  1234.5", " -1234.5", "     0.0", "     0.1"},
      {"Sum %.1f%%", "Sum 1234.5%", "Sum -1234.5%", "Sum 0.0%", "Sum 0.1%"},
      {"", "1234.5", "-1234.5", "0", "0.1234"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.format, 1234.5), c.positive) << c.format;
    EXPECT_EQ(formatNumber(c.format, -1234.5), c.negative) << c.format;
    EXPECT_EQ(formatNumber(c.format, 0), c.zero) << c.format;
    EXPECT_EQ(formatNumber(c.format, 0.1234), c.small) << c.format;
  }
}

TEST(NumberFormat, FormatsPrintfMustNotReach) {
  // a text or pointer conversion, or two conversions, is no printf format: the pattern rules
  // take it, and printf never sees it
  const char* formats[] = {"%s", "%n", "%p", "%.2f %.2f", "%x", "%999999f", "%.2", "%"};
  for (const char* f : formats) {
    EXPECT_FALSE(fis::text::isPrintfFormat(f)) << f;
    // A rejected format still has to give some text without throwing; what the text is isn't fixed
    // here.
    EXPECT_NO_THROW(formatNumber(f, 1.5)) << f;
  }
  EXPECT_TRUE(fis::text::isPrintfFormat("%.2f"));
  // Doubled percent signs are literals and don't count as conversions, so one real conversion
  // remains.
  EXPECT_TRUE(fis::text::isPrintfFormat("%%%g%%"));
}

TEST(NumberFormat, RoundingToZeroTakesTheZeroSection) {
  // The section is chosen after rounding: -0.001 becomes 0.00 at two decimals and prints as zero,
  // with no minus sign, while 0.005 rounds up to 0.01 and stays positive.
  EXPECT_EQ(formatNumber("###,##0.00;-###,##0.00; ", -0.001), " ");
  EXPECT_EQ(formatNumber("###,##0.00;-###,##0.00; ", 0.004), " ");
  EXPECT_EQ(formatNumber("###,##0.00;-###,##0.00; ", 0.005), "0.01");
  // The nearest double to 2.675 lies slightly below it, so rounding the exact binary value would
  // give 2.67.
  EXPECT_EQ(formatNumber("0.00", 2.675), "2.68");  // from fifteen digits, as a person expects
}

TEST(NumberFormat, PercentIsALiteralForTheScriptRules) {
  // By default the percent sign is only appended; the third argument makes it multiply by 100, as
  // formatNumber does in the table above.
  EXPECT_EQ(fis::text::formatFloat("0.00%", 0.5), "0.50%");
  EXPECT_EQ(fis::text::formatFloat("0.00%", 0.5, true), "50.00%");
}

TEST(NumberFormat, ReadNumberDropsThousandsSeparators) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1,234.50", true, 1234.5},
      {" -2e3 ", true, -2000},
      {"+.5", true, 0.5},
      {"12", true, 12},
      {"1,2,3", true, 123},
      {"", false, 0},
      {"abc", false, 0},
      {"1.2.3", false, 0},
      {"1e", false, 0},
      {"12abc", false, 0},
      {",", false, 0},
      {"-", false, 0},
      {"5.", true, 5},
  };
  for (const auto& c : cases) {
    // A value no case expects, so the last check shows that a failed read leaves the caller's
    // variable untouched.
    double v = -99;
    EXPECT_EQ(readNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -99) << c.text;
    }
  }
}
