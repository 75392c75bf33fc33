/*
 * Checks printed sheets by writing real PDFs and reading them back with the command-line tools
 * pdftotext, pdfinfo and pdffonts. A typical test fills a SheetModel with cell tags, asks
 * SheetPrinter for its page layout on a probe printer, prints to a file, and then compares the
 * text of the pages with the rows and columns the layout promised. The layout and the printed file
 * must therefore break pages at the same places. Cells in the model are addressed row first and
 * counted from one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "SheetPrinter.h"

using namespace fis::sheet;

namespace {

// The directory may be set from outside through the environment variable; otherwise the system's
// temporary directory is used. mkpath also creates missing parents and accepts a directory that
// exists.
QString tmpDir() {
  QString d = QString::fromUtf8(qgetenv("FISCANA_TEST_TMP"));
  if (d.isEmpty()) d = QDir::tempPath();
  QDir().mkpath(d);
  return d;
}

// The text of one page of a PDF, through pdftotext.
QString pageText(const QString& pdf, int page) {
  QProcess p;
  // The same number after -f and -l limits the output to one page, and the final "-" sends it to
  // standard output. If the tool can't be started the result is empty, which fails the checks for
  // present text but not those for absent text.
  p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  // Without a "Pages:" line, for instance when pdfinfo is not installed, -1 can't equal an
  // expected page count, so the caller fails.
  return -1;
}

// Row 3, column 1 gives "r003c1". The column is not padded, so the tag of column 1 would also be
// found inside that of column 10; the tests stay below ten columns.
QString cellTag(int r, int c) { return QString("r%1c%2").arg(r, 3, 10, QChar('0')).arg(c); }

}  // namespace

TEST(SheetPrint, ThreePagesDownWithRepeatedTitleRowsAndPageNumbers) {
  SheetModel m(200, 5);
  m.setText(1, 1, "Balance sheet");
  m.mergeCells(1, 1, 1, 3);
  m.setText(2, 1, "Heading");
  m.setText(2, 2, "Begin");
  m.setText(2, 3, "End");
  const int last = 120;
  for (int r = 3; r <= last; ++r)
    for (int c = 1; c <= 3; ++c) m.setText(r, c, cellTag(r, c));
  // Row 10 is hidden in the middle of the body, so its texts must be on no page although the rows
  // around it are printed.
  m.setText(10, 4, "hidden row");
  m.setRowHidden(10, true);
  PrintSettings s;
  s.title = "Report title";
  s.timePlace = PrintPlace::FooterCenter;
  s.pageNumberFormat = "Page %1 of %2";
  s.repeatRows = 2;
  // A fixed print time lets the date and time be searched for as constant text.
  s.printedAt = QDateTime(QDate(2026, 12, 19), QTime(8, 30));
  SheetPrinter printer(m, s);
  QPrinter probe(QPrinter::HighResolution);
  probe.setOutputFormat(QPrinter::PdfFormat);
  std::vector<SheetPrinter::Page> pages = printer.layout(probe);
  ASSERT_EQ(pages.size(), 3u);
  QString pdf = tmpDir() + "/sheet-print-down.pdf";
  ASSERT_TRUE(printer.printToPdf(pdf));
  ASSERT_EQ(pdfPages(pdf), 3);
  // One-based rows index this directly, so entry 0 is unused. It ends at row 120 although the
  // model has 200 rows: the layout has to stop at the last used row.
  std::vector<bool> seen(last + 1, false);
  for (int i = 0; i < 3; ++i) {
    QString text = pageText(pdf, i + 1);
    EXPECT_TRUE(text.contains("Balance sheet")) << i;
    EXPECT_TRUE(text.contains("Heading")) << i;
    EXPECT_TRUE(text.contains("Report title")) << i;
    EXPECT_TRUE(text.contains(QString("Page %1 of 3").arg(i + 1))) << i;
    EXPECT_TRUE(text.contains("2026-12-19")) << i;
    EXPECT_TRUE(text.contains("08:30")) << i;
    EXPECT_FALSE(text.contains("hidden row"));
    // The page's row list holds body rows and not the two repeated ones, which carry no tags and
    // would fail the search below.
    for (int r : pages[static_cast<size_t>(i)].rows) {
      ASSERT_FALSE(seen[static_cast<size_t>(r)]) << "row " << r << " on two pages";
      seen[static_cast<size_t>(r)] = true;
      for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(text.contains(cellTag(r, c))) << "page " << i + 1 << " " << cellTag(r, c).toStdString();
    }
    // no row of another page
    for (int r = 3; r <= last; ++r) {
      const auto& rows = pages[static_cast<size_t>(i)].rows;
      if (std::find(rows.begin(), rows.end(), r) == rows.end()) {
        EXPECT_FALSE(text.contains(cellTag(r, 1))) << "page " << i + 1 << " " << r;
      }
    }
  }
  // Every body row was on exactly one page, except hidden row 10, which was on none.
  for (int r = 3; r <= last; ++r) EXPECT_EQ(seen[static_cast<size_t>(r)], r != 10) << r;
}

TEST(SheetPrint, PagesRunAcrossThenDownAndRepeatColumns) {
  SheetModel m(60, 8);
  for (int c = 1; c <= 8; ++c) m.setColumnWidth(c, 200);
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 8; ++c) m.setText(r, c, cellTag(r, c));
  PrintSettings s;
  s.repeatColumns = 1;
  s.datePlace = PrintPlace::None;
  SheetPrinter printer(m, s);
  QPrinter probe(QPrinter::HighResolution);
  std::vector<SheetPrinter::Page> pages = printer.layout(probe);
  // 180 mm of width holds 3 columns of 200 pixels: the repeated one and two more
  ASSERT_EQ(pages.size(), 8u);
  // Column 1 repeats, so columns 2 to 8 are shared out two to a page: {2,3}, {4,5}, {6,7}, {8}.
  // Four pages across and eight in total make two bands of rows, and index 4 opens the second
  // band.
  EXPECT_EQ(pages[0].columns, (std::vector<int>{2, 3}));
  EXPECT_EQ(pages[1].columns, (std::vector<int>{4, 5}));
  EXPECT_EQ(pages[3].columns, (std::vector<int>{8}));
  EXPECT_EQ(pages[4].columns, (std::vector<int>{2, 3}));
  EXPECT_EQ(pages[1].rows, pages[0].rows);
  EXPECT_GT(pages[4].rows.front(), pages[0].rows.back());
  QString pdf = tmpDir() + "/sheet-print-across.pdf";
  ASSERT_TRUE(printer.printToPdf(pdf));
  QString second = pageText(pdf, 2), fifth = pageText(pdf, 5);
  EXPECT_TRUE(second.contains(cellTag(1, 1)));  // the repeated column
  EXPECT_TRUE(second.contains(cellTag(1, 4)));
  EXPECT_FALSE(second.contains(cellTag(1, 2)));
  EXPECT_TRUE(fifth.contains(cellTag(pages[4].rows.front(), 1)));
  EXPECT_TRUE(fifth.contains(cellTag(pages[4].rows.front(), 3)));
  // No page number format was set here, so this also checks the default one.
  EXPECT_TRUE(second.contains("2/8"));

  s.fitToWidth = true;
  SheetPrinter fitted(m, s);
  std::vector<SheetPrinter::Page> one = fitted.layout(probe);
  ASSERT_FALSE(one.empty());
  // The repeated column is not listed in a page's columns, so seven entries mean that all eight
  // columns fit.
  EXPECT_EQ(one[0].columns.size(), 7u);
  s.fitToHeight = true;
  EXPECT_EQ(SheetPrinter(m, s).layout(probe).size(), 1u);
  s.orientation = QPageLayout::Landscape;
  // Both fits go off again; scaled to the page, the columns would all fit and the wider paper
  // would make no difference.
  s.fitToWidth = s.fitToHeight = false;
  EXPECT_EQ(SheetPrinter(m, s).layout(probe)[0].columns.size(), 4u);  // 267 mm across: five columns
}

TEST(SheetPrint, TheTableFontIsUsedUnderTheCellsFormats) {
  SheetModel m(3, 2);
  m.setText(1, 1, "plain");
  m.setText(1, 2, "bold");
  CellFormat bold;
  bold.bold = true;
  m.setFormat(1, 2, bold);
  PrintSettings s;
  // The bold cell's format names no font, so it should take this family and add only its weight.
  // The family must be installed, or Qt substitutes another and the names below don't match.
  s.cellFont = QFont("DejaVu Serif", 14);
  QString pdf = tmpDir() + "/sheet-print-font.pdf";
  ASSERT_TRUE(SheetPrinter(m, s).printToPdf(pdf));
  QProcess p;
  p.start("pdffonts", {pdf});
  p.waitForFinished(30000);
  QString fonts = QString::fromUtf8(p.readAllStandardOutput());
  // The whitespace after the name keeps DejaVuSerif-Bold from satisfying the check for the regular
  // face, and the word boundary admits a subset prefix ending in "+".
  EXPECT_TRUE(fonts.contains(QRegularExpression("\\bDejaVuSerif\\s"))) << fonts.toStdString();
  EXPECT_TRUE(fonts.contains("DejaVuSerif-Bold")) << fonts.toStdString();
}

TEST(SheetPrint, AMergedBlockAcrossAPageBreakIsDrawnOnBothPages) {
  SheetModel m(100, 2);
  for (int r = 1; r <= 100; ++r) m.setText(r, 2, cellTag(r, 2));
  PrintSettings s;
  SheetPrinter probeLayout(m, s);
  QPrinter probe(QPrinter::HighResolution);
  // A first layout finds where the page breaks, so the test doesn't depend on how many rows a page
  // holds.
  auto pages = probeLayout.layout(probe);
  ASSERT_GE(pages.size(), 2u);
  int lastOfFirst = pages[0].rows.back();
  m.setText(lastOfFirst - 1, 1, "block text");
  // Four rows from one above the last row of page 1: two lie on each side of the break. The text
  // belongs to the first row, so page 2 shows it only if the block is drawn there again.
  m.mergeCells(lastOfFirst - 1, 1, 4, 1);
  QString pdf = tmpDir() + "/sheet-print-span.pdf";
  ASSERT_TRUE(SheetPrinter(m, s).printToPdf(pdf));
  EXPECT_TRUE(pageText(pdf, 1).contains("block text"));
  EXPECT_TRUE(pageText(pdf, 2).contains("block text"));
}

int main(int argc, char** argv) {
  // Fonts and QPrinter need a living application object, so it is made before a test runs.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
