// The rules of the tax assessment without a window: the rate of suspicious points, the page
// filter, the page captions, the template deletion and dateType.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OpenArgs.h"
#include "TaxAssess.h"
#include "WindowArgs.h"
#include "text/Gbk.h"

namespace fis::analysis {
namespace {

TEST(TaxAssess, SuspiciousRate) {
  struct Case {
    int pageOne, hits;
    const char* text;
  } cases[] = {
      {3, 2, " 66.67%"},   // six characters wide, one leading blank
      {0, 2, "200.00%"},   // no row on page 1 divides by 1
      {5, 0, "  0.00%"},
      {0, 0, "  0.00%"},
      {4, 4, "100.00%"},
      {1, 12, "1200.00%"},  // wider than six keeps every digit
  };
  // The message carries both inputs, because the expected text alone does not identify a row: "
  // 0.00%" occurs twice.
  for (const Case& c : cases) EXPECT_EQ(SuspiciousRateText(c.pageOne, c.hits), c.text) << c.pageOne << " " << c.hits;
}

TEST(TaxAssess, PageFilter) {
  // The 7 is written out here instead of using kFilteredPages, so a change of that constant shows
  // up as a failure.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PageFilter(i), "FtypeName=" + std::to_string(i + 1));
  EXPECT_EQ(PageFilter(7), "");  // an eighth page shows every row
  EXPECT_EQ(PageFilter(12), "");
}

// The "a||c" case fixes that an empty title keeps its place, so the captions after it do not move
// to an earlier page.
TEST(TaxAssess, PageCaptions) {
  struct Case {
    std::string titles;
    int count;
    std::vector<std::string> want;
  } cases[] = {
      {"指标评估|疑点明细", 2, {"指标评估", "疑点明细"}},
      {"指标评估", 3, {"指标评估", "", ""}},  // fewer titles than pages
      {"", 2, {"", ""}},
      {"a|b|c", 2, {"a", "b"}},
      {"a||c", 3, {"a", "", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageCaptions(c.titles, c.count), c.want) << c.titles;
}

TEST(TaxAssess, DeletionIsOneBatchOverTheFourTables) {
  // The whole text is compared: the quote in the number is doubled, statements are parted by CR
  // LF, and none follows the last one. vx_testDispStruc is not among the tables.
  EXPECT_EQ(DeleteTestTemplateSql("N'S"),
            "DELETE FROM VX_TESTTEMP WHERE FTEMPNUMBER='N''S';\r\n"
            "DELETE FROM VX_TESTITEM WHERE FTEMPNUMBER='N''S';\r\n"
            "DELETE FROM VX_TESTRULES WHERE FTEMPNUMBER='N''S';\r\n"
            "DELETE FROM VX_TESTRESULT WHERE FTEMPNUMBER='N''S';");
}

// The script modes run opposite to the window's radio group: 年 is mode 2 here, while 按年 is button
// 0 there.
TEST(WindowArgs, ModeWordsGiveTheScriptPeriodMode) {
  const struct {
    const char* word;
    int mode;  // -1: refused
  } cases[] = {{"年", 2}, {"按年", 2}, {"季", 1}, {"按季", 1}, {"月", 0}, {"按月", 0}, {"", -1}, {"按", -1}, {"year", -1},
               {"年度", -1}};
  for (const auto& c : cases) {
    // Only whole words match, so 年度 is refused although it begins with 年, and so is a bare 按.
    if (c.mode < 0) {
      EXPECT_THROW(PeriodModeOfWord(c.word), app::OpenArgError) << c.word;
    } else {
      EXPECT_EQ(PeriodModeOfWord(c.word), c.mode) << c.word;
    }
  }
}

// Reads in binary mode, so that the encoding checks see exactly the bytes on disk.
std::string bytesOf(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(TaxAssess, DateTypeRoundTripInGbk) {
  const std::string folder = ::testing::TempDir() + "/taxassess_ini";
  // A file left by an earlier run would defeat the first load below, which has to find none.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/dateType.ini";

  // A missing file is made empty and gives the defaults.
  const DateTypeSettings d = DateTypeSettings::load(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(d.baseYear, 2006);
  EXPECT_EQ(d.baseQuarter, 1);
  EXPECT_EQ(d.baseMonth, 1);
  EXPECT_EQ(d.province, " ");
  EXPECT_EQ(d.size, " ");

  // Each field gets a value unlike its default, so one that save or load forgot would come back as
  // the default and fail below.
  DateTypeSettings s;
  s.baseYear = 2005;
  s.baseQuarter = 3;
  s.baseMonth = 8;
  s.province = "广东省";
  s.area = "广州市";
  s.nature = "合资企业";
  s.size = "中型企业";
  s.save(path);
  const std::string bytes = bytesOf(path);
  EXPECT_NE(bytes.find(text::utf8ToGbk("[基期]")), std::string::npos);
  EXPECT_NE(bytes.find(text::utf8ToGbk("基期年=2005")), std::string::npos);
  EXPECT_NE(bytes.find(text::utf8ToGbk("省=广东省")), std::string::npos);
  EXPECT_EQ(bytes.find("基期"), std::string::npos);  // no UTF-8 in the file

  const DateTypeSettings back = DateTypeSettings::load(path);
  EXPECT_EQ(back.baseYear, 2005);
  EXPECT_EQ(back.baseQuarter, 3);
  EXPECT_EQ(back.baseMonth, 8);
  EXPECT_EQ(back.province, "广东省");
  EXPECT_EQ(back.area, "广州市");
  EXPECT_EQ(back.nature, "合资企业");
  EXPECT_EQ(back.size, "中型企业");
}

TEST(TaxAssess, PackagesFillOnlyTheTemplateTables) {
  std::vector<std::string> names;
  for (const PackageTable& t : taxAssessmentTables()) names.push_back(t.table);
  // The comparison includes the order. vx_testDispStruc comes with a package although the template
  // deletion does not cover it.
  EXPECT_EQ(names, (std::vector<std::string>{"vx_testTemp", "vx_testItem", "vx_testRules", "vx_testResult",
                                             "vx_testDispStruc"}));
}

}  // namespace
}  // namespace fis::analysis
