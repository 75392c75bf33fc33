// Display templates of the demo account set laid out, formatted, stored, exported and printed.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../../store/tests/StoreFixture.h"
#include "DisplayTemplates.h"
#include "DisplayTestUtil.h"
#include "ReportStore.h"
#include "SheetPrinter.h"
#include "Workbook.h"

namespace fis::reports {
namespace {

using testing::StoreTest;

// What one seeded template must look like once loaded. The balance sheet has two groups side by
// side, so its last item stands in column 5; the income statement is a single list with its items
// in column 1.
struct Layout {
  const char* report;
  int type;
  const char* title;
  int columns;  // the title spans them
  const char* firstItem;  // the first item line, row 5
  int lastRow, lastColumn;  // where the last item's name stands
  const char* lastItem;
  const char* heading;  // the heading of column C, row 3
};

TEST_F(StoreTest, SeededTemplatesLayOutTheStatements) {
  const Layout cases[] = {
      {"BALANCE", 1, "资产负债表", 8, "货币资金", 20, 5, "负债和所有者权益总计", "年初数"},
      {"BALANCE", 3, "Balance Sheet", 8, "Cash", 20, 5, "Total liabilities and owners' equity", "Opening balance"},
      {"PROFIT", 1, "利润表", 4, "主营业务成本", 19, 1, "净利润", "本期数"},
      {"profit", 3, "Income Statement", 4, "Cost of main operations", 19, 1, "Net profit", "This period"},
  };
  // The last case gives the report code in lower case and must still find the template.
  for (const Layout& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + std::to_string(c.type));
    // Starts with fewer rows than any of the templates, so the row count checked below shows that
    // loading resizes the grid: 5 rows become 20 or 19.
    auto g = grid(5, 2);
    ASSERT_TRUE(LoadDisplayTemplate(c.report, c.type, *g));
    EXPECT_EQ(g->cellText(1, 1), QString::fromUtf8(c.title));
    EXPECT_TRUE(g->cell(1, 1).format.bold);
    EXPECT_GT(g->cell(1, 1).format.fontSize, 12);
    EXPECT_EQ(g->cell(1, 1).format.hAlign, sheet::HAlign::Center);
    // Asks at the far end of the title row. For the balance sheet, column 8 must belong to the
    // span that starts at A1.
    ASSERT_NE(g->spanAt(1, c.columns), nullptr);
    EXPECT_EQ(*g->spanAt(1, c.columns), (sheet::Span{1, 1, 1, c.columns}));
    EXPECT_EQ(g->cellText(3, 3), QString::fromUtf8(c.heading));
    EXPECT_EQ(g->cellText(5, 1), QString::fromUtf8(c.firstItem));
    EXPECT_EQ(g->cellText(c.lastRow, c.lastColumn), QString::fromUtf8(c.lastItem));
    // The first item row and the last row are both checked, so the amount format has to reach the
    // whole way down.
    EXPECT_EQ(g->cell(5, 3).format.numberFormat, QStringLiteral("###,##0.00;-###,##0.00; "));
    EXPECT_EQ(g->cell(c.lastRow, 4).format.numberFormat, QStringLiteral("###,##0.00;-###,##0.00; "));
    EXPECT_EQ(g->cell(c.lastRow, 4).format.hAlign, sheet::HAlign::Right);
    EXPECT_GT(g->columnWidth(1), g->columnWidth(2));
    EXPECT_EQ(g->rowCount(), c.lastRow);

    // The plain load brings the same texts without the formats and merges.
    auto plain = grid(5, 2);
    ASSERT_TRUE(LoadDisplayTemplatePlain(c.report, c.type, *plain));
    EXPECT_EQ(plain->cellText(5, 1), QString::fromUtf8(c.firstItem));
    EXPECT_FALSE(plain->cell(1, 1).format.bold);
    EXPECT_TRUE(plain->spans().empty());
  }
  EXPECT_TRUE(messages->shown.empty());
}

// Covers a known report without the type, an unknown report, and a code with an apostrophe, which
// must be quoted in the SQL to end in this message and not in a database error.
TEST_F(StoreTest, AMissingTemplateNamesReportAndTypeAndLeavesTheGrid) {
  struct Case {
    const char* report;
    int type;
  } cases[] = {{"BALANCE", 2}, {"NOSUCH", 1}, {"O'Brien", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    // The messages pile up over the loop, and each case must show exactly one.
    messages->shown.clear();
    auto g = grid(3, 3);
    g->setText(2, 2, QStringLiteral("kept"));
    EXPECT_FALSE(LoadDisplayTemplate(c.report, c.type, *g));
    ASSERT_EQ(messages->shown.size(), 1u);
    const std::string& text = messages->shown[0].text;
    EXPECT_NE(text.find(c.report), std::string::npos) << text;
    // The type is named along with the report, as in 类型2 for the first case.
    EXPECT_NE(text.find("类型" + std::to_string(c.type)), std::string::npos) << text;
    // The old text and the three rows are still there, so a failed load does not clear or resize
    // the grid.
    EXPECT_EQ(g->cellText(2, 2), QStringLiteral("kept"));
    EXPECT_EQ(g->rowCount(), 3);
  }
}

TEST_F(StoreTest, ABrokenTemplateIsAClearErrorToo) {
  // The row exists but is given only a code, type and name, so the lookup succeeds and the load
  // fails on the missing content.
  exec("insert into zq_TableDispTemp (Fnumber, FtypeId, Fname) values ('BROKEN', 1, '中文  Chinese')");
  auto g = grid(3, 3);
  EXPECT_FALSE(LoadDisplayTemplate("BROKEN", 1, *g));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].text.find("BROKEN"), std::string::npos);
}

// Follows figures from entry through zero filling and blanking into the database: formatting
// changes the text shown, while the number saved stays as entered.
TEST_F(StoreTest, DataAreaFormatsAndTheStoreKeepsTheFigures) {
  auto g = grid();
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *g));
  const std::vector<QRect> areas = DataAreaRects("BALANCE");
  ASSERT_EQ(areas.size(), 4u);  // 年初数 and 期末数 of both groups
  // QPoint takes the column first, so this is column C from row 4 to row 20, both ends included.
  EXPECT_EQ(areas[0], QRect(QPoint(3, 4), QPoint(3, 20)));
  g->setText(5, 3, QStringLiteral("1234.5"));
  g->setText(5, 4, QStringLiteral("1000"));
  // Row 6 gets an explicit zero and row 7 stays empty, to compare the two below.
  g->setText(6, 3, QStringLiteral("0"));
  // Gives empty and zero cells alike the text 0.00, so C6 and C7 look the same afterwards.
  ZeroFillDataCells("BALANCE", *g);
  EXPECT_EQ(g->cellText(7, 3), QStringLiteral("0.00"));
  EXPECT_EQ(g->cellText(6, 3), QStringLiteral("0.00"));
  // The reverse step: zeros become empty text and the other figures get grouping and two decimals,
  // 1234.5 showing as 1,234.50.
  BlankZeroDataCells("BALANCE", *g);
  EXPECT_EQ(g->cellText(5, 3), QStringLiteral("1,234.50"));
  EXPECT_EQ(g->cellText(5, 4), QStringLiteral("1,000.00"));
  EXPECT_EQ(g->cellText(6, 3), QString());
  EXPECT_EQ(g->cellText(7, 3), QString());
  EXPECT_EQ(g->cellText(5, 2), QStringLiteral("1"));  // the line number outside the areas
  // Saved after blanking on purpose, when the grid shows 1,234.50 in C5 and nothing in C6.
  ASSERT_TRUE(SaveReportData(2006, 1, "BALANCE", "001", *g));
  const int id = GetReportDataId(2006, 1, "BALANCE", "001");
  ASSERT_GT(id, 0);
  // Reads one stored figure by its cell name, such as C5 for row 5 and column 3.
  auto value = [&](const char* pos) {
    return scalar("select Fvalue from ZQ_FINANCEDATAENTRY where FinterId=" + std::to_string(id) + " and Fposition='" +
                  pos + "'");
  };
  // Stored without grouping or padding, and the blanked C6 is still stored as 0.
  EXPECT_EQ(value("C5"), "1234.5");
  EXPECT_EQ(value("D5"), "1000");
  EXPECT_EQ(value("C6"), "0");
}

TEST_F(StoreTest, ExportDisplayTemplateWritesTheStoredBytes) {
  QTemporaryDir dir(QString::fromStdString(folder) + QStringLiteral("/export-XXXXXX"));
  // The lambda holds dir by reference, so the chooser is cleared again in this test while dir
  // still exists.
  setSaveNameChooser([&](const QString&) { return dir.filePath(QStringLiteral("balance.final.xls")); });
  ASSERT_TRUE(ExportDisplayTemplate("BALANCE", 3));
  setSaveNameChooser({});
  QFile f(dir.filePath(QStringLiteral("balance.xlsx")));  // the extension the bytes call for
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compared byte for byte: the stored template is copied out, not loaded and written anew.
  EXPECT_EQ(f.readAll(), DisplayTemplateBytes("BALANCE", 3));
  EXPECT_FALSE(ExportDisplayTemplate("BALANCE", 4));  // none of that type
}

// Prints a filled balance sheet and reads the PDF back with outside tools, for its text and then
// for its page size.
TEST_F(StoreTest, BalancePrintedLandscapeWithTitleAndPageNumbers) {
  auto g = grid();
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *g));
  // Each row starts with a cell name, the figure entered there and the text it should show; the
  // zero in D12 should show nothing.
  const char* figures[][3] = {{"C5", "1234.5", "1,234.50"}, {"D5", "1000", "1,000.00"}, {"C12", "98765.4", "98,765.40"},
                              {"D12", "0", ""}};
  for (const auto& f : figures) {
    int r = 0, c = 0;
    // Fills r and c from the name, so C12 gives row 12 and column 3.
    sheet::SheetModel::parseCellName(QString::fromUtf8(f[0]), r, c);
    g->setText(r, c, QString::fromUtf8(f[1]));
  }
  // Has to come before the picture and the print, as both show the cell texts: 98765.4 is expected
  // as 98,765.40.
  BlankZeroDataCells("BALANCE", *g);
  sheet::SheetView view(g.get());
  view.resize(640, 520);
  testing::shoot(view, QStringLiteral("display-balance.png"));

  sheet::PrintSettings s;
  s.orientation = QPageLayout::Landscape;
  s.title = QStringLiteral("资产负债表 2006年1月");
  // %1 is the page and %2 the page count. The text expected below, 第1页 共1页, also means that the
  // whole sheet fits one page.
  s.pageNumberFormat = QStringLiteral("第%1页 共%2页");
  const QString pdf = QString::fromStdString(folder) + QStringLiteral("/balance.pdf");
  ASSERT_TRUE(sheet::SheetPrinter(*g, s).printToPdf(pdf));
  QProcess p;
  // The -layout option keeps the text of a row together on its line.
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* want : {"资产负债表 2006年1月", "货币资金", "负债和所有者权益总计", "期末数", "1,234.50", "1,000.00",
                           "98,765.40", "第1页 共1页"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(60000));
  // Takes the rest of the line after the label. A value such as 842 x 595 pts splits into 842, x,
  // 595 and pts, so entries 0 and 2 are width and height.
  const QString pageSize = QString::fromUtf8(info.readAllStandardOutput()).section(QStringLiteral("Page size:"), 1).section(u'\n', 0, 0);
  const QStringList dims = pageSize.simplified().split(u' ');
  ASSERT_GE(dims.size(), 3) << pageSize.toStdString();
  EXPECT_GT(dims[0].toDouble(), dims[2].toDouble()) << pageSize.toStdString();  // landscape
}

}  // namespace
}  // namespace fis::reports
