// The format export window on a real account set: which template the grid shows, and the
// workbook 导出 writes, read back by openpyxl.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QProcess>
#include <filesystem>

#include "DisplayTemplates.h"
#include "FoutTemp.h"
#include "../../../reports/links/tests/LinkFixture.h"
#include "MessageService.h"

namespace fis::analysis {
namespace {

using reports::testing::LinkTest;

// Adds a scripted answer for the save dialog to the account set fixture, so exports run without a
// user.
class FormatExportTest : public LinkTest {
 protected:
  void TearDown() override {
    // The chooser lives outside the fixture and its lambda holds this, so it must be gone before
    // the test object is.
    reports::setSaveNameChooser(nullptr);
    LinkTest::TearDown();
  }
  // Answers the save dialog with `path`, counting the questions.
  void answerSave(const std::string& path) {
    reports::setSaveNameChooser([this, path](const QString&) {
      ++asked;
      return QString::fromStdString(path);
    });
  }
  // Number of times a file name was requested; zero shows that an export stopped before the
  // dialog.
  int asked = 0;
};

TEST_F(FormatExportTest, ListsDataReportsAndShowsTheCheckedOne) {
  TFoutTemp w;
  std::vector<std::string> items;
  for (int i = 0; i < w.reportList()->count(); ++i) items.push_back(w.reportList()->item(i)->text().toStdString());
  EXPECT_NE(std::find(items.begin(), items.end(), "BALANCE|资产负债表"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "PROFIT|利润表"), items.end());
  ASSERT_TRUE(w.checkReport("PROFIT"));
  EXPECT_EQ(w.grid().cellText(1, 1).toStdString(), "利润表");
  // A second tick after PROFIT: it must untick the first report and replace its template, which
  // the count of 1 and the new title below confirm.
  ASSERT_TRUE(w.checkReport("BALANCE"));
  EXPECT_EQ(w.checkedReport(), "BALANCE");
  int checked = 0;
  for (int i = 0; i < w.reportList()->count(); ++i) checked += w.reportList()->item(i)->checkState() == Qt::Checked;
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(w.grid().cellText(1, 1).toStdString(), "资产负债表");
  screenshot(&w, "formatexport-window");
}

TEST_F(FormatExportTest, ReportWithoutChineseTemplateShowsAnEmptyGrid) {
  // Type 1 is the one the window loads, so PROFIT stays listed but has no template to show.
  exec("delete from zq_TableDispTemp where Fnumber='PROFIT' and FtypeId=1");
  TFoutTemp w;
  // Fills the grid first; otherwise its being empty after PROFIT would prove nothing about
  // clearing.
  ASSERT_TRUE(w.checkReport("BALANCE"));
  ASSERT_FALSE(w.grid().usedCells().empty());
  ASSERT_TRUE(w.checkReport("PROFIT"));
  EXPECT_TRUE(w.grid().usedCells().empty());
  EXPECT_TRUE(w.grid().usedRange().isEmpty());
}

TEST_F(FormatExportTest, ExportWithoutCheckedReportDoesNothing) {
  const std::string out = folder + "/none.xlsx";
  answerSave(out);
  TFoutTemp w;
  // Drops whatever building the window reported, so the check below sees only messages from
  // Export.
  messages->shown.clear();
  EXPECT_FALSE(w.Export());
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(messages->texts().empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(FormatExportTest, ExportedWorkbookHoldsTitleAndMerges) {
  TFoutTemp w;
  ASSERT_TRUE(w.checkReport("BALANCE"));
  answerSave(folder + "/balance.xls");  // written as .xlsx under the chosen base name
  ASSERT_TRUE(w.Export());
  const std::string out = folder + "/balance.xlsx";
  ASSERT_TRUE(std::filesystem::exists(out));
  QProcess py;
  // Prints one line each for the title cell, the merged ranges and cell A5, in the order the
  // checks below index them.
  py.start("/usr/bin/python3", {"-c",
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "print(ws['A1'].value)\n"
                       "print(' '.join(sorted(str(r) for r in ws.merged_cells.ranges)))\n"
                       "print(ws['A5'].value)\n",
                       QString::fromStdString(out)});
  ASSERT_TRUE(py.waitForFinished(60000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
  // The output ends in a line break, so split yields a fourth, empty entry; at least three are
  // needed for the indexing below.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0].toStdString(), "资产负债表");
  // Compares whole ranges after splitting at blanks, so a longer one such as A1:H10 would not
  // pass.
  EXPECT_TRUE(lines[1].split(' ').contains("A1:H1")) << lines[1].toStdString();  // the title over both groups
  EXPECT_EQ(lines[2].toStdString(), "货币资金");
}

TEST_F(FormatExportTest, OpenArgsCheckAndExport) {
  // Each row gives the argument text, a fragment the error must contain, and the file expected in
  // the test folder.
  struct Case {
    std::string args;
    const char* error;  // empty: applied
    const char* written;  // the file that must exist afterwards, or none
  } cases[] = {
      {"report=PROFIT", "", nullptr},
      {"report=BALANCE;export=" + folder + "/arg.xlsx", "", "arg.xlsx"},
      {"export=" + folder + "/none.xlsx", "export", nullptr},  // no report checked
      {"report=NOSUCH", "report", nullptr},
      {"report=BALANCE;sheet=2", "sheet", nullptr},
  };
  for (const Case& c : cases) {
    // A new window for each case, so no tick carries over: the export without a report follows one
    // that ticked BALANCE and would otherwise succeed.
    TFoutTemp w;
    std::string error;
    try {
      w.applyOpenArgs(app::OpenArgs::parse(c.args));
    } catch (const app::OpenArgError& e) {
      error = e.what();
    }
    // An empty fragment means that no error at all may be raised, not that any text will match.
    if (*c.error == 0)
      EXPECT_EQ(error, "") << c.args;
    else
      EXPECT_NE(error.find(c.error), std::string::npos) << c.args << ": " << error;
    if (c.written) EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.written)) << c.args;
  }
  // The refused export must not leave a file behind either.
  EXPECT_FALSE(std::filesystem::exists(folder + "/none.xlsx"));
}

}  // namespace
}  // namespace fis::analysis
