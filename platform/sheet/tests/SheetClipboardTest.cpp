/*
 * Checks copying and pasting between sheets and other programs, then finding and replacing. Copied
 * data is pasted back through each form it can take: the sheet's own data, HTML and tab-separated
 * text. Rectangles are QRects with the column as x and the row as y, while pasteCells and the cell
 * methods take the row first. Several tests also count undo steps, because a paste or a replace
 * over many cells has to be undone at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include "SheetClipboard.h"
#include "SheetFind.h"

using namespace fis::sheet;

namespace {

// The data folder is found through the FISCANA_SOURCE environment variable, which must name the
// source root. A file that can't be opened fails the calling test but doesn't stop it.
QString fixture(const char* name) {
  QFile f(QString::fromUtf8(qgetenv("FISCANA_SOURCE")) + "/platform/sheet/tests/data/" + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(SheetClipboard, CopyAndPasteIntoASecondSheetKeepTextsSpansAndFormats) {
  SheetModel a(10, 10), b(10, 10);
  a.setText(2, 2, "=B3+1");
  a.setText(3, 2, "tab\there");
  a.setText(2, 3, "wide");
  a.mergeCells(2, 3, 1, 2);
  a.setText(4, 2, "tall");
  a.mergeCells(4, 2, 2, 1);
  CellFormat f;
  f.bold = true;
  f.background = Qt::cyan;
  a.setFormat(3, 2, f);
  a.setComment(2, 2, "why");
  std::unique_ptr<QMimeData> data(copyCells(a, QRect(2, 2, 3, 4)));
  // Three columns and four rows from B2. Cells covered by a block come out empty, so every line
  // keeps its two tabs, and the text that contains a tab is quoted so it can't be taken for two
  // cells.
  EXPECT_EQ(data->text(), "=B3+1\twide\t\n\"tab\there\"\t\t\ntall\t\t\n\t\t\n");
  QRect pasted = pasteCells(b, 5, 6, *data);
  EXPECT_EQ(pasted, QRect(6, 5, 3, 4));
  EXPECT_EQ(b.cellText(5, 6), "=B3+1");
  EXPECT_EQ(b.cellText(6, 6), "tab\there");
  EXPECT_EQ(b.cell(6, 6).format, f);
  EXPECT_EQ(b.cell(5, 6).comment, "why");
  ASSERT_EQ(b.spans().size(), 2u);
  // Blocks move with the paste: the copy's corner (2, 2) lands on (5, 6), so the block at (2, 3)
  // arrives at (5, 7).
  EXPECT_EQ(b.spans()[0], (Span{5, 7, 1, 2}));
  EXPECT_EQ(b.spans()[1], (Span{7, 6, 2, 1}));
  // A single undo has to take back texts, formats, comment and blocks together.
  b.undoStack()->undo();
  EXPECT_TRUE(b.usedCells().empty());
  EXPECT_TRUE(b.spans().empty());
}

TEST(SheetClipboard, OtherProgramsGetHtmlWithSpansAndPastingItBackKeepsThem) {
  SheetModel a(5, 5), b(5, 5);
  a.setText(1, 1, "a<b & c");
  a.setText(2, 1, "two\nlines");
  a.mergeCells(1, 1, 1, 3);
  std::unique_ptr<QMimeData> data(copyCells(a, QRect(1, 1, 3, 2)));
  EXPECT_TRUE(data->html().contains("colspan=\"3\""));
  EXPECT_TRUE(data->html().contains("a&lt;b &amp; c"));
  QMimeData htmlOnly;
  // Only the HTML is passed on, so the spans and line breaks can't come from the sheet's own data.
  htmlOnly.setHtml(data->html());
  pasteCells(b, 2, 2, htmlOnly);
  EXPECT_EQ(b.cellText(2, 2), "a<b & c");
  EXPECT_EQ(b.cellText(3, 2), "two\nlines");
  ASSERT_EQ(b.spans().size(), 1u);
  EXPECT_EQ(b.spans()[0], (Span{2, 2, 1, 3}));  // cut at the sheet's edge
}

TEST(SheetClipboard, WhatLibreOfficeCopies) {
  SheetModel m(10, 10);
  QMimeData data;
  data.setHtml(fixture("libreoffice-copy.html"));
  data.setText("Name\tAmount\tNote\n");  // the HTML wins: it has the spans
  // The rectangle has four rows though the plain text holds one line, which shows that the HTML
  // was read.
  EXPECT_EQ(pasteCells(m, 1, 1, data), QRect(1, 1, 3, 4));
  EXPECT_EQ(m.cellText(1, 2), "Amount");
  EXPECT_EQ(m.cellText(2, 2), "1234.5");
  EXPECT_EQ(m.cellText(2, 3), "a & b <c>");
  EXPECT_EQ(m.cellText(3, 1), "Merged block");
  EXPECT_EQ(m.cellText(3, 3), "二行\nsecond line");
  EXPECT_EQ(m.cellText(4, 3), "0");
  EXPECT_EQ(m.cellText(4, 1), "");
  ASSERT_EQ(m.spans().size(), 1u);
  EXPECT_EQ(m.spans()[0], (Span{3, 1, 2, 2}));
  QMimeData empties;
  // A cell holding only a line break reads as empty but still takes up its column, so "y" lands in
  // the third.
  empties.setHtml("<table><tr><td>x</td><td><br></td><td>y</td></tr></table>");
  pasteCells(m, 6, 1, empties);
  EXPECT_EQ(m.cellText(6, 2), "");
  EXPECT_EQ(m.cellText(6, 3), "y");
}

TEST(SheetClipboard, TabSeparatedTextRoundTrips) {
  struct Case {
    const char* text;
    std::vector<QStringList> cells;
  } cases[] = {
      {"a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
      {"a\tb\r\nc\r\n", {{"a", "b"}, {"c"}}},
      {"\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
      {"\"two\nlines\"\tz", {{"two\nlines", "z"}}},
      {"a\t\t\n\nb\n", {{"a", "", ""}, {""}, {"b"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textToCells(c.text), c.cells) << c.text;
    // Writing the cells out and reading them again must give the same cells, whatever line ends or
    // quoting the first text used.
    EXPECT_EQ(textToCells(cellsToText(c.cells)), c.cells) << c.text;
  }
}

TEST(SheetClipboard, PastingOutsideTheSheetDropsTheRest) {
  SheetModel m(3, 3);
  QMimeData data;
  data.setText("1\t2\t3\n4\t5\t6\n");
  // Starting at row 3, column 2 of a 3 by 3 sheet, only "1" and "2" fit; the returned rectangle
  // covers just those two cells.
  EXPECT_EQ(pasteCells(m, 3, 2, data), QRect(2, 3, 2, 1));
  EXPECT_EQ(m.cellText(3, 3), "2");
  EXPECT_EQ(m.usedCells().size(), 2u);
  EXPECT_EQ(pasteCells(m, 4, 1, data), QRect());
  QMimeData broken;
  // The length is given because the data begins with zero bytes, which would end a plain C string
  // at once. Damaged sheet data must paste nothing and return a null rectangle.
  broken.setData(kSheetMime, QByteArray("\x00\x00\x00\x01garbage", 11));
  EXPECT_EQ(pasteCells(m, 1, 1, broken), QRect());
}

TEST(SheetFind, NextByRowsOrColumnsForwardOrBack) {
  SheetModel m(5, 5);
  m.setText(1, 3, "Total");
  m.setText(2, 1, "total assets");
  m.setText(3, 2, "TOTAL");
  m.setText(4, 4, "sub");
  struct Case {
    FindOptions o;
    std::vector<std::pair<int, int>> hits;
  };
  FindOptions rows, columns, back, whole, cased, first, scoped;
  columns.byColumns = true;
  back.backward = true;
  whole.wholeCell = true;
  cased.caseSensitive = true;
  first.fromFirstCharacter = true;
  scoped.scope = QRect(1, 2, 5, 2);  // rows 2 and 3
  const Case cases[] = {
      {rows, {{1, 3}, {2, 1}, {3, 2}}},
      {columns, {{2, 1}, {3, 2}, {1, 3}}},
      {back, {{3, 2}, {2, 1}, {1, 3}}},
      {whole, {{1, 3}, {3, 2}}},
      {cased, {{1, 3}}},
      {first, {{1, 3}, {2, 1}, {3, 2}}},
      {scoped, {{2, 1}, {3, 2}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> got;
    // Position (0, 0) lies before the first cell and serves as the start in both directions; going
    // back, the first hit is the last match. Each call continues from the hit before it, and the
    // loop ends only because the search doesn't wrap round.
    int r = 0, col = 0;
    while (findNext(m, "Total", c.o, r, col)) got.emplace_back(r, col);
    EXPECT_EQ(got, c.hits);
  }
  int r = 0, c = 0;
  EXPECT_FALSE(findNext(m, "", rows, r, c));
  EXPECT_FALSE(findNext(m, "none", rows, r, c));
}

TEST(SheetFind, ReplaceAllIsOneUndoStep) {
  SheetModel m(4, 4);
  m.setText(1, 1, "=ACCT(\"1001\")");
  m.setText(2, 2, "acct 1001");
  m.setText(3, 3, "other");
  CellFormat locked;
  locked.readOnly = true;
  m.setText(4, 4, "1001 locked");
  m.setFormat(4, 4, locked);
  FindOptions o;
  // The formula and the plain text are changed; the read-only cell also matches but is neither
  // changed nor counted.
  EXPECT_EQ(replaceAll(m, "1001", "2002", o), 2);
  EXPECT_EQ(m.cellText(1, 1), "=ACCT(\"2002\")");
  EXPECT_EQ(m.cellText(2, 2), "acct 2002");
  EXPECT_EQ(m.cellText(4, 4), "1001 locked");
  // The texts and formats set up above left no undo steps, so the one step is the replacement.
  EXPECT_EQ(m.undoStack()->count(), 1);
  m.undoStack()->undo();
  EXPECT_EQ(m.cellText(1, 1), "=ACCT(\"1001\")");
  EXPECT_EQ(m.cellText(2, 2), "acct 1001");
  FindOptions whole;
  whole.wholeCell = true;
  EXPECT_EQ(replaceAll(m, "OTHER", "x", whole), 1);
  EXPECT_EQ(m.cellText(3, 3), "x");
  EXPECT_TRUE(replaceInCell(m, 2, 2, "ACCT", "Acct", o));
  EXPECT_EQ(m.cellText(2, 2), "Acct 1001");
  EXPECT_FALSE(replaceInCell(m, 4, 4, "1001", "x", o));
  EXPECT_EQ(replaceAll(m, "zzz", "x", o), 0);
  // The undone step was dropped when the whole-cell replacement was pushed, and replaceInCell
  // added the second. The refused and the matchless replacements added none.
  EXPECT_EQ(m.undoStack()->count(), 2);
}

int main(int argc, char** argv) {
  // Qt's widget and clipboard classes need the application object, so it is built before the tests
  // run and outlives them.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
