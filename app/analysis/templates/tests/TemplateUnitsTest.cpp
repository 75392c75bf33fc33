// The page table, the statements the editor sends, and Word template bytes told apart and
// written to a file of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TemplatePages.h"
#include "TempInOut.h"
#include "WordBytes.h"
#include "WordTemplateFile.h"
#include "text/Strings.h"

namespace fis::analysis {
namespace {

namespace fs = std::filesystem;

// Empties the folder before handing it out, so files of an earlier run cannot influence a test.
// Names must differ between tests, since a second call with the same name deletes the first one's
// files.
std::string scratchFolder(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  const fs::path p = fs::path(base ? base : "/tmp") / ("templateeditor_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// Page numbers double as indexes into the page list, so the order of the pages is fixed here along
// with their tables, their row limit and the range 1 to 5 that has a message for a bad reference.
TEST(TemplatePagesTest, FourteenPagesInOrderWithTheirTables) {
  const auto& pages = TemplatePages();
  ASSERT_EQ(pages.size(), static_cast<size_t>(kTemplatePageCount));
  const char* tables[] = {"vx_MainStruct", "vx_IndexData", "vx_tableData", "vx_chartData", "vx_factBeWrite",
                          "vx_compareJudge", "vx_compareStandard", "vx_JudgeResult", "vx_knowledge", "vx_scripter",
                          "vx_WordTemplate", "vx_thinkOver", "vx_testWord", "vx_testScript"};
  for (int p = 0; p < kTemplatePageCount; ++p) {
    EXPECT_EQ(pages[static_cast<size_t>(p)].index, p);
    EXPECT_STREQ(pages[static_cast<size_t>(p)].table, tables[p]);
    const bool single = p == 8 || p == 9 || p == 10 || p == 12 || p == 13;
    EXPECT_EQ(pages[static_cast<size_t>(p)].rows == PageRows::Single, single) << p;
    EXPECT_EQ(std::string(pages[static_cast<size_t>(p)].badReference).empty(), p < 1 || p > 5) << p;
  }
}

TEST(TemplatePagesTest, DeletionBatchNamesTheTemplateAndFourteenTables) {
  const std::string sql = DeleteTemplateSql("CW-'1");
  const auto lines = text::split(sql, "\r\n");
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "Delete From vx_template where FtempNumber='CW-''1';");
  EXPECT_EQ(lines[14], "Delete From vx_testScript where FtempNumber='CW-''1';");
}

TEST(TemplatePagesTest, ExportStatementsPassThePackageCheck) {
  const auto tables = ExportTables("CW-001");
  ASSERT_EQ(tables.size(), 15u);
  const auto& allowed = analysisReportTables();
  for (size_t i = 0; i < tables.size(); ++i) {
    // The condition 1=2 matches no row, so the statement describes the table's columns without
    // fetching data. Table names are compared without regard to case.
    EXPECT_TRUE(text::sameText(tables[i].selectSql, "select * from " + allowed[i].table + " where 1=2")) << i;
    EXPECT_EQ(tables[i].deleteSql, "DELETE FROM " + text::upperAscii(allowed[i].table) + " WHERE FTEMPNUMBER='CW-001'");
    // Entry 0 is the template row with page -1, which is no index for TemplatePageAt.
    if (i > 0) EXPECT_TRUE(text::sameText(TemplatePageAt(tables[i].page).table, allowed[i].table)) << i;
  }
  EXPECT_EQ(tables[0].page, -1);
  // Package order differs from page order: vx_thinkover comes last in the package although it is
  // page 11 in the editor.
  EXPECT_EQ(tables[14].selectSql, "select * from vx_thinkover where 1=2");
}

// The workbook is a readable zip whose content type is not in the list. The broken one passes the
// four-byte signature check, but libzip cannot open it, so no types are found. Both give an empty
// extension.
TEST(WordTemplateFileTest, ExtensionByTheBytes) {
  const std::string scratch = scratchFolder("kinds") + "/z.zip";
  const struct {
    const char* name;
    std::string bytes;
    const char* extension;
  } cases[] = {
      {"binary Word", testing::oleBytes(), ".doc"},
      {"Word document zip", testing::wordZip(testing::kDocxType, scratch), ".docx"},
      {"Word template zip", testing::wordZip(testing::kDotxType, scratch), ".dotx"},
      {"workbook zip", testing::wordZip(testing::kXlsxType, scratch), ""},
      {"zip header and nothing", std::string("PK\x03\x04", 4) + "broken", ""},
      {"text", "{\\rtf1 not a Word file}", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WordExtensionOf(c.bytes), c.extension) << c.name;
}

TEST(WordTemplateFileTest, WritesAFileOfItsOwnAndRefusesOtherBytes) {
  const std::string folder = scratchFolder("write");
  const std::string docx = testing::wordZip(testing::kDocxType, folder + "/z.zip");
  // The slash in the stem becomes an underscore. Left as it was, it would name a subfolder CW and
  // the file would miss the folder asked for.
  const std::string path = WriteWordFile(docx, folder, "CW/001-Word模板");
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
  EXPECT_EQ(fs::path(path).filename().string(), "CW_001-Word模板.docx");
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), docx);
  EXPECT_EQ(fs::path(WriteWordFile(testing::oleBytes(), folder, "T")).filename().string(), "T.doc");
  EXPECT_THROW(WriteWordFile("plain text", folder, "X"), std::runtime_error);
  // Compares stems, so a file X with whatever extension would be noticed after the refusal.
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().stem().string(), "X");
}

}  // namespace
}  // namespace fis::analysis
