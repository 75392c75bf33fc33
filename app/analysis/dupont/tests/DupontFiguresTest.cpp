/*
 * Checks the functions behind the window that need neither a database nor a display: the field
 * list, the pairing, the label texts and the picture names. Most cases sit in tables, and the
 * failure message carries the case's name or input, so a new case is one more row.
 */
#include "DupontFigures.h"
#include "FduponAnalysis.h"

#include <gtest/gtest.h>

namespace fis::analysis {
namespace {

TEST(DupontFigures, FieldsOfThePrintRow) {
  const auto& f = DupontFieldNames();
  // 19 single letters a to s, then 6 + 6 + 5 + 4 + 3 + 2 = 26 numbered parts.
  ASSERT_EQ(f.size(), 45u);
  EXPECT_EQ(f.front(), "a");
  EXPECT_EQ(f[18], "s");
  EXPECT_EQ(f[19], "n1");
  EXPECT_EQ(f.back(), "s2");
}

TEST(DupontFigures, PairsCellsByEntryIdAndRelationsByOrder) {
  const struct {
    const char* name;
    std::vector<DupontCell> cells;
    std::vector<DupontRelation> relations;
    std::map<std::string, double> want;
  } cases[] = {
      {"in order", {{1, 10}, {2, 6}, {3, 60}}, {{1, "a"}, {2, "b"}, {3, "c"}}, {{"a", 10}, {"b", 6}, {"c", 60}, {"f", 1}}},
      {"relation rows inserted in reverse", {{1, 10}, {2, 6}, {3, 60}}, {{3, "c"}, {2, "b"}, {1, "a"}},
       {{"a", 10}, {"b", 6}, {"c", 60}, {"f", 1}}},
      {"cells returned out of order", {{3, 60}, {1, 10}, {2, 6}}, {{1, "a"}, {2, "b"}, {3, "c"}},
       {{"a", 10}, {"b", 6}, {"c", 60}, {"f", 1}}},
      {"cells beyond the last relation row are not shown", {{1, 10}, {2, 6}, {3, 60}, {4, 99}}, {{1, "a"}, {2, "b"}},
       {{"a", 10}, {"b", 6}, {"f", 1}}},
      {"names trimmed and any case; unknown dropped; f always 1", {{1, 10}, {2, 6}, {3, 0.5}}, {{1, " A "}, {2, "zz"}, {3, "f"}},
       {{"a", 10}, {"f", 1}}},
  };
  // Whole maps are compared, so a surplus field fails as well as a missing one. In the last case
  // the cell 0.5 is paired with f and must give way to 1.
  for (const auto& c : cases) EXPECT_EQ(PairDupontFigures(c.cells, c.relations), c.want) << c.name;
}

TEST(DupontFigures, LabelTexts) {
  const struct {
    const char* field;
    double value;
    const char* text;
  } cases[] = {
      {"h", 1234.5, "1,234.50"}, {"h", -1234.5, "-1,234.50"}, {"h", 0, " "},       {"i", 800000, "800,000.00"},
      {"a", 10, "10.00%"},       {"g", 40, "40.00%"},         {"e", 0.8, "0.80"},   {"f", 1, "100.00%"},
      {"F", 1, "100.00%"},       {"n3", 12.345, "12.35"},
  };
  // f holds a ratio and a holds a percentage already, so 1 becomes "100.00%" while 10 becomes
  // "10.00%".
  for (const auto& c : cases) EXPECT_EQ(DupontLabelText(c.field, c.value), c.text) << c.field << " " << c.value;
}

TEST(DupontFigures, PictureFileNames) {
  const struct {
    const char* chosen;
    const char* file;
  } cases[] = {
      {"/w/杜邦分析(2006年12月)", "/w/杜邦分析(2006年12月).bmp"},
      {"/w/a.bmp", "/w/a.bmp"},
      {"/w/a.b.c", "/w/a.bmp"},
      {"/w/my.reports/pic", "/w/my.reports/pic.bmp"},
      {"/w/my.reports/pic.x", "/w/my.reports/pic.bmp"},
      {"pic", "pic.bmp"},
  };
  // Only text is worked on, so the folders need not exist.
  for (const auto& c : cases) EXPECT_EQ(DupontPictureFile(c.chosen), c.file) << c.chosen;
  EXPECT_EQ(DupontPictureProposal(2006, 12), "杜邦分析(2006年12月)");
}

}  // namespace
}  // namespace fis::analysis
