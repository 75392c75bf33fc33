// Grids exported to workbooks: the sheets of one file, the overwrite question, names.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "../../../core/tests/FakeData.h"
#include "DisplayTemplates.h"
#include "MessageService.h"
#include "Workbook.h"

namespace fis::reports {
namespace {

// Swaps the process-wide message service for a scripted one, so questions are answered and
// recorded without a dialog. Each test also gets its own folder.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::testing::ensureQtApp();
    messages = std::make_shared<app::testing::ScriptedMessages>();
    previous = com::installMessageService(messages);
  }
  void TearDown() override {
    // Both are global state. The service goes back to the one found in SetUp, and the chooser is
    // cleared because a test's lambda may capture locals that no longer exist by now.
    com::installMessageService(previous);
    setSaveNameChooser({});
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  std::shared_ptr<app::testing::ScriptedMessages> messages;
  std::shared_ptr<com::MessageService> previous;
  // QTemporaryDir replaces the XXXXXX with a unique ending and removes the folder with the
  // fixture.
  QTemporaryDir dir{qEnvironmentVariable("FISCANA_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/display-XXXXXX")};
};

// A small grid with one of each thing an export may keep or drop: a bold merged label, a number, a
// formula and a column width.
std::unique_ptr<sheet::SheetModel> grid(const QString& label, double value) {
  auto g = std::make_unique<sheet::SheetModel>(4, 3);
  g->setText(1, 1, label);
  sheet::CellFormat bold;
  bold.bold = true;
  g->setFormat(1, 1, bold);
  g->setText(2, 2, QString::number(value));
  g->setText(3, 2, QStringLiteral("=B2*2"));
  // No formula engine is attached, so the result is stored by hand beside the formula: 100 in B2
  // gives 200 in B3. An export of values can then be told from one of formulas.
  g->setValue(3, 2, sheet::CellValue::ofNumber(value * 2));
  g->mergeCells(1, 1, 1, 3);
  g->setColumnWidth(1, 100);
  return g;
}

TEST_F(ExportTest, ThreeGridsIntoOneWorkbookInOrder) {
  const QString file = path(QStringLiteral("totals.xlsx"));
  const auto a = grid(QStringLiteral("汇总表"), 100), b = grid(QStringLiteral("本公司"), 250.5),
             c = grid(QStringLiteral("分公司"), 7);
  // The last argument is the sheet's position from 1. The first call creates the file and the next
  // two add to it, so the order of the calls matters.
  ASSERT_TRUE(ExportGridToXlsFile(file, *a, QStringLiteral("汇总表2006-1"), 1));
  ASSERT_TRUE(ExportGridToXlsFile(file, *b, QStringLiteral("本公司2006-1"), 2));
  ASSERT_TRUE(ExportGridToXlsFile(file, *c, QStringLiteral("分公司2006-1"), 3));
  office::Workbook book = office::readWorkbookFile(file);
  ASSERT_EQ(book.size(), 3u);
  EXPECT_EQ(book[0].name, QStringLiteral("汇总表2006-1"));
  EXPECT_EQ(book[1].name, QStringLiteral("本公司2006-1"));
  EXPECT_EQ(book[2].name, QStringLiteral("分公司2006-1"));
  EXPECT_EQ(book[1].model->cellText(1, 1), QStringLiteral("本公司"));
  EXPECT_EQ(book[1].model->cellText(2, 2), QStringLiteral("250.5"));
  // 250.5 * 2 is 501, the number put beside the formula =B2*2.
  EXPECT_EQ(book[1].model->cellText(3, 2), QStringLiteral("501"));  // the value, not the formula
  EXPECT_EQ(book[0].model->cellText(3, 2), QStringLiteral("200"));
  EXPECT_FALSE(book[0].model->cell(1, 1).format.bold);  // without formats
  EXPECT_EQ(book[0].model->spans().size(), 1u);          // with properties
  EXPECT_EQ(book[2].model->columnWidth(1), 100);
  // Again at position 2: that sheet is replaced, the others stay.
  ASSERT_TRUE(ExportGridToXlsFile(file, *c, QStringLiteral("again"), 2));
  office::Workbook again = office::readWorkbookFile(file);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[1].name, QStringLiteral("again"));
  // Sheet 1 still holds its 100, so replacing sheet 2 did not rewrite its neighbour.
  EXPECT_EQ(again[0].model->cellText(2, 2), QStringLiteral("100"));
}

TEST_F(ExportTest, ANonWorkbookInTheWayIsLeftAlone) {
  const QString file = path(QStringLiteral("notes.xlsx"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a workbook");
  f.close();
  const auto a = grid(QStringLiteral("x"), 1);
  // The target exists but cannot be read as a workbook, so the export must fail with one message
  // before it writes a byte.
  EXPECT_FALSE(ExportGridToXlsFile(file, *a, QStringLiteral("s"), 1));
  ASSERT_EQ(messages->shown.size(), 1u);
  QFile check(file);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("not a workbook"));
}

TEST_F(ExportTest, TheQuestionNamesTheFileWritten) {
  // The name is cut at its first dot before the extension is added, so plan.final.xls becomes
  // plan.xlsx. The question must name that file and not the one chosen.
  const QString chosen = path(QStringLiteral("plan.final.xls"));
  const QString written = path(QStringLiteral("plan.xlsx"));
  // Takes the place of the save dialog and checks the filter the export would offer there.
  setSaveNameChooser([&](const QString& filter) {
    EXPECT_EQ(filter, QStringLiteral("Excel文件|*.xlsx"));
    return chosen;
  });
  const auto g = grid(QStringLiteral("资产负债表"), 1234.5);
  // The second argument is the first row exported, so row 1 with its label is left out and every
  // later row moves up by one.
  ASSERT_TRUE(ExportGridToXls(*g, 2));  // no file yet: no question
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_FALSE(QFile::exists(chosen));
  office::Workbook book = office::readWorkbookFile(written);
  EXPECT_EQ(book[0].model->cellText(1, 2), QStringLiteral("1234.5"));  // row 2 is the first
  // This was row 3 of the grid: 1234.5 * 2 is 2469.
  EXPECT_EQ(book[0].model->cellText(2, 2), QStringLiteral("2469"));

  // It exists now: No keeps it, Yes replaces it.
  const auto other = grid(QStringLiteral("利润表"), 5);
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(ExportGridToXls(*other, 1));
  // The first export asked nothing, so the single message is the overwrite question of this call.
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].text.find("plan.xlsx"), std::string::npos) << messages->shown[0].text;
  EXPECT_NE(messages->shown[0].text.find("该文件已存在，是否覆盖"), std::string::npos);
  // The old figure is still in place, so No leaves the file as it was.
  EXPECT_EQ(office::readWorkbookFile(written)[0].model->cellText(1, 2), QStringLiteral("1234.5"));
  messages->answers = {app::IDYES_};
  EXPECT_TRUE(ExportGridToXls(*other, 1));
  // This export starts at row 1, so the label is there again and shows that the new grid replaced
  // the old one.
  EXPECT_EQ(office::readWorkbookFile(written)[0].model->cellText(1, 1), QStringLiteral("利润表"));

  // An empty name means the user cancelled; the export returns false although the earlier Yes is
  // still the scripted answer.
  setSaveNameChooser([](const QString&) { return QString(); });  // cancelled
  EXPECT_FALSE(ExportGridToXls(*other, 1));
}

}  // namespace
}  // namespace fis::reports
