// The source readers without an account set: fields, escapes, file and line of a malformed
// line, GETT lines named by their items.
#include <gtest/gtest.h>

#include "ContentSource.h"
#include "RowsSource.h"

namespace fis::content {
namespace {

TEST(ContentSources, TsvLinesKeepTheirNumbersAndEscapes) {
  // The comment and the empty line are skipped but still counted, so the first kept line is number
  // 3. Its two tabs in a row give an empty field, a backslash with t becomes a tab, a doubled
  // backslash becomes one, and the carriage return is dropped.
  const TsvFile f = TsvFile::parse("x.tsv", "# comment\n\nrow\ta\\tb\t\tc\\\\d\r\nvalues\t1\\n2\n");
  ASSERT_EQ(f.lines.size(), 2u);
  EXPECT_EQ(f.lines[0].number, 3);
  EXPECT_EQ(f.lines[0].fields, (std::vector<std::string>{"row", "a\tb", "", "c\\d"}));
  EXPECT_EQ(f.lines[1].number, 4);
  EXPECT_EQ(f.lines[1].at(1), "1\n2");
  // Reading past the last field gives an empty string and no error.
  EXPECT_EQ(f.lines[1].at(7), "");
}

TEST(ContentSources, MalformedTextNamesFileAndLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {{"a\tb\nrow\tbad\\q\n", 2}, {"row\tends\\\n", 1}, {"a\n\n\nb\t\xff\xfe\n", 4}};
  for (const auto& c : cases) {
    try {
      TsvFile::parse("dir/s.tsv", c.text);
      ADD_FAILURE() << c.text;
    } catch (const SourceError& e) {
      EXPECT_EQ(e.file, "dir/s.tsv");
      EXPECT_EQ(e.line, c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find("dir/s.tsv:" + std::to_string(c.line) + ":"), std::string::npos);
    }
  }
}

// A rows file that cannot be applied stops at its file and line before anything is written.
TEST(ContentSources, MalformedRowsNameTheirLine) {
  const struct {
    const char* text;
    int line;
    const char* why;
  } cases[] = {
      {"table\tzq_X\ncolumns\tFa\tFb\nreplace\tFa\nvalues\t1\n", 4, "1 values for 2 columns"},
      {"table\tzq_X\nvalues\t1\n", 2, "values before the columns line"},
      {"table\tzq_X\ncolumns\tFa\nreplace\tFc\nvalues\t1\n", 1, "the replace column Fc is not among the columns"},
      {"table\tzq_X\ncolumns\tFa\nreplace\tFa\n", 1, "no values line"},
      {"columns\tFa\nreplace\tFa\nvalues\t1\n", 1, "no table line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseRowsSource(TsvFile::parse("rows.tsv", c.text));
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.line, c.line);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

// A small index of one report with two items. The first number of each item is the id that
// replaces its name, 2 and 22 in the test below.
StatementIndex demoIndex() {
  StatementIndex index;
  auto& b = index.reports["BALANCE"];
  b.items = {{"货币资金", {2, 1}}, {"短期借款", {22, 2}}};
  b.columns = {{1, {"QC", "QM"}}, {2, {"QC", "QM"}}};
  return index;
}

TEST(ContentSources, GettNamesResolveToKeyItemIds) {
  const TsvFile f = TsvFile::parse("f.tsv", "x\n");
  const StatementIndex index = demoIndex();
  // Both calls in one formula are resolved, whatever the case of the function name. The spaces
  // around the second name disappear with the braces, while the rest of the text stays as written.
  EXPECT_EQ(ResolveFormula("=GETT(\"BALANCE,{货币资金},QM,XCOMPANY,0,0\")/gett(\"BALANCE, {短期借款} ,QC,XCOMPANY,0,-1\")",
                           index, f, f.lines[0]),
            "=GETT(\"BALANCE,2,QM,XCOMPANY,0,0\")/gett(\"BALANCE,22,QC,XCOMPANY,0,-1\")");
  // An id that the index knows passes through unchanged.
  EXPECT_EQ(ResolveFormula("=GETT(\"BALANCE,22,QM,XCOMPANY,0,0\")", index, f, f.lines[0]),
            "=GETT(\"BALANCE,22,QM,XCOMPANY,0,0\")");
  // In turn: a report not in the index, an unknown item name, a column the report lacks, an
  // unknown id 7, too few arguments, and a missing closing quote.
  for (const char* bad : {"=GETT(\"PROFIT,{净利润},LJ,XCOMPANY,0,0\")", "=GETT(\"BALANCE,{存货},QM,XCOMPANY,0,0\")",
                          "=GETT(\"BALANCE,{货币资金},LJ,XCOMPANY,0,0\")", "=GETT(\"BALANCE,7,QM,XCOMPANY,0,0\")",
                          "=GETT(\"BALANCE,{货币资金},QM\")", "=GETT(\"BALANCE,{货币资金},QM,XCOMPANY,0,0)"})
    EXPECT_THROW(ResolveFormula(bad, index, f, f.lines[0]), SourceError) << bad;
}

}  // namespace
}  // namespace fis::content
