// The format record applied to grids, the selection operations and the display formats of
// data cells.
#include <gtest/gtest.h>

#include "../../../core/tests/FakeData.h"
#include "CellFormats.h"
#include "DisplayTemplates.h"
#include "DisplayTestUtil.h"

namespace fis::reports {
namespace {

using testing::ShownGrid;

// Checks how a format record becomes changes in a grid: tests fill the one record behind
// CellFormatRecord(), call an apply function on a view and read the result back from the sheet
// model. Other tests act on the view's current selection, so select() has to come before the call
// it is meant for. The last two tests do without a view and use a bare model or plain file names.
// SetUp restores the record's defaults, because values set by one test would otherwise reach the
// next.
class CellFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::testing::ensureQtApp();
    ResetCellFormat();
  }
  void TearDown() override {
    // The chooser and the asker are set outside the fixture, and the test lambdas capture locals
    // by reference, so they must not outlive the test.
    setColorChooser({});
    setTextAsker({});
  }
  ShownGrid g;
};

TEST_F(CellFormatTest, RecordDefaults) {
  const TCellFormat& r = CellFormatRecord();
  EXPECT_EQ(r.numberFormat, QStringLiteral("0.00"));
  EXPECT_EQ(r.hAlign, 0);
  EXPECT_EQ(r.vAlign, 1);
  EXPECT_FALSE(r.merge);
  EXPECT_FALSE(r.startColor.isValid());
  EXPECT_TRUE(r.endColor.isValid());
  EXPECT_TRUE(r.fontColor.isValid());
  EXPECT_EQ(r.column, 1);
  EXPECT_EQ(r.columnWidth, 64);
  EXPECT_EQ(r.firstRow, 1);
  EXPECT_EQ(r.lastRow, 0);
  EXPECT_EQ(r.rowHeight, 21);
  // The record is handed out by reference, so this write changes the shared one; the reset then
  // has to bring back 21.
  CellFormatRecord().rowHeight = 40;
  ResetCellFormat();
  EXPECT_EQ(CellFormatRecord().rowHeight, 21);
}

TEST_F(CellFormatTest, RowFormatSetsEveryHeightButHidesTheFirstRowOnly) {
  TCellFormat& r = CellFormatRecord();
  // Rows 3 to 5 all get the height 33, while the hidden flag reaches only row 3; row 6 lies just
  // past the range and must keep 21.
  r.firstRow = 3, r.lastRow = 5, r.rowHeight = 33, r.rowHidden = true;
  ApplyRowFormat(*g.view);
  for (int row : {3, 4, 5}) EXPECT_EQ(g.model->rowHeight(row), 33) << row;
  EXPECT_EQ(g.model->rowHeight(6), 21);
  EXPECT_TRUE(g.model->isRowHidden(3));
  EXPECT_FALSE(g.model->isRowHidden(4));
  EXPECT_FALSE(g.model->isRowHidden(5));
  UndoGrid(*g.view);  // one step
  EXPECT_EQ(g.model->rowHeight(4), 21);
  EXPECT_FALSE(g.model->isRowHidden(3));
  // Clearing the flag before the redo shows that redo replays the recorded change and does not
  // read the record again.
  r.rowHidden = false;
  RedoGrid(*g.view);
  EXPECT_TRUE(g.model->isRowHidden(3));
}

TEST_F(CellFormatTest, ColumnFormat) {
  TCellFormat& r = CellFormatRecord();
  // Column 2 is the target of both settings; column 1 is checked as the neighbour that must stay
  // visible.
  r.column = 2, r.columnWidth = 150, r.columnHidden = true;
  ApplyColumnFormat(*g.view);
  EXPECT_EQ(g.model->columnWidth(2), 150);
  EXPECT_TRUE(g.model->isColumnHidden(2));
  EXPECT_FALSE(g.model->isColumnHidden(1));
}

TEST_F(CellFormatTest, CellFormatOnNumbersTextsAndFormulas) {
  // Semicolons split a format into sections for positive, negative and zero values. With
  // "#,##0.00;-0.00", 1234.5 takes the first and becomes "1,234.50", while -1234.5 takes the
  // second, which has no grouping, and becomes "-1234.50". The third section of the zero case is a
  // single space, so the cell shows a space and not an empty text. Percent multiplies by 100:
  // 0.256 gives "25.60%".
  struct Case {
    const char* name;
    QString text, numberFormat, expected;
  } cases[] = {
      {"number with grouping", QStringLiteral("1234.5"), QStringLiteral("#,##0.00;-0.00"), QStringLiteral("1,234.50")},
      {"negative", QStringLiteral("-1234.5"), QStringLiteral("#,##0.00;-0.00"), QStringLiteral("-1234.50")},
      {"text unchanged", QStringLiteral("abc"), QStringLiteral("#,##0.00;-0.00"), QStringLiteral("abc")},
      {"formula unchanged", QStringLiteral("=A1*2"), QStringLiteral("0.00"), QStringLiteral("=A1*2")},
      {"percent", QStringLiteral("0.256"), QStringLiteral("0.00%"), QStringLiteral("25.60%")},
      {"yuan", QStringLiteral("12"), QStringLiteral("￥0.00"), QStringLiteral("￥12.00")},
      {"zero blank", QStringLiteral("0"), QStringLiteral("###,##0.00;-###,##0.00; "), QStringLiteral(" ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid for each case keeps the text and format of the case before out of the result.
    ShownGrid grid;
    grid.model->setText(2, 2, c.text);
    TCellFormat& r = CellFormatRecord();
    r.numberFormat = c.numberFormat;
    r.fontColor = QColor(10, 20, 30), r.startColor = QColor(200, 200, 0), r.endColor = QColor(255, 255, 255);
    // The record has its own alignment codes: here 1 stands for right and 2 for bottom, as the
    // expectations below show.
    r.hAlign = 1, r.vAlign = 2;
    grid.select(2, 2, 2, 2);
    ApplyCellFormat(*grid.view);
    const sheet::Cell& cell = grid.model->cell(2, 2);
    EXPECT_EQ(cell.text, c.expected);
    EXPECT_EQ(cell.format.fontColor, QColor(10, 20, 30));
    EXPECT_EQ(cell.format.background, QColor(200, 200, 0));
    EXPECT_EQ(cell.format.backgroundEnd, QColor(255, 255, 255));
    EXPECT_EQ(cell.format.hAlign, sheet::HAlign::Right);
    EXPECT_EQ(cell.format.vAlign, sheet::VAlign::Bottom);
    EXPECT_FALSE(cell.format.bold);  // the rest of the format stays
  }
}

TEST_F(CellFormatTest, MergeOnMergesTheSelectionOffSplitsIt) {
  // This merge covers columns 1 and 2 of row 5, so it reaches out of the later selection, which
  // starts at column 2; splitting must still remove it.
  g.model->mergeCells(5, 1, 1, 2);
  TCellFormat& r = CellFormatRecord();
  r.merge = true;
  g.select(2, 2, 3, 4);
  ApplyCellFormat(*g.view);
  ASSERT_NE(g.model->spanAt(3, 4), nullptr);
  // A span is its top row, left column, row count and column count: the selection from (2, 2) to
  // (3, 4) gives 2 rows and 3 columns. Asking at the far corner finds the same span.
  EXPECT_EQ(*g.model->spanAt(3, 4), (sheet::Span{2, 2, 2, 3}));
  r.merge = false;
  g.select(2, 2, 5, 4);
  ApplyCellFormat(*g.view);
  EXPECT_EQ(g.model->spanAt(3, 3), nullptr);
  EXPECT_EQ(g.model->spanAt(5, 2), nullptr);
  // A single undo brings back the merge that the last apply split.
  UndoGrid(*g.view);
  EXPECT_NE(g.model->spanAt(3, 3), nullptr);
}

TEST_F(CellFormatTest, FormatCommandOfEachDialogResult) {
  struct Case {
    int kind;
    bool rowChanged, columnChanged, cellChanged;
  } cases[] = {{1, false, false, true}, {2, true, false, true}, {3, false, true, true}, {-1, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ShownGrid grid;
    grid.model->setText(1, 1, QStringLiteral("5"));
    ResetCellFormat();
    TCellFormat& r = CellFormatRecord();
    // 50 and 99 differ from the defaults 21 and 64, so finding them in the model proves that the
    // row or column part ran.
    r.firstRow = r.lastRow = 2, r.rowHeight = 50, r.column = 3, r.columnWidth = 99;
    grid.select(1, 1, 1, 1);
    ApplyFormatCommand(c.kind, *grid.view);
    EXPECT_EQ(grid.model->rowHeight(2) == 50, c.rowChanged);
    EXPECT_EQ(grid.model->columnWidth(3) == 99, c.columnChanged);
    // The number format is left at the default "0.00", which turns "5" into "5.00" whenever the
    // cell part runs.
    EXPECT_EQ(grid.model->cellText(1, 1) == QStringLiteral("5.00"), c.cellChanged);
  }
}

TEST_F(CellFormatTest, SelectionOperations) {
  g.model->setText(2, 2, QStringLiteral("x"));
  g.model->setText(3, 3, QStringLiteral("y"));
  g.select(2, 2, 3, 3);
  EXPECT_EQ(SelectionBound(1, *g.view), 2);
  EXPECT_EQ(SelectionBound(2, *g.view), 2);
  EXPECT_EQ(SelectionBound(3, *g.view), 3);
  EXPECT_EQ(SelectionBound(4, *g.view), 3);
  // A bound number outside 1 to 4 yields 0, which is no valid row or column here since cells count
  // from 1.
  EXPECT_EQ(SelectionBound(5, *g.view), 0);

  SetSelectionBold(*g.view, true);
  SetSelectionItalic(*g.view, true);
  SetSelectionUnderline(*g.view, true);
  SetSelectionItalic(*g.view, false);  // keeps bold and underline
  const sheet::CellFormat& f = g.model->cell(3, 2).format;
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.italic);
  EXPECT_TRUE(f.underline);
  // The styles are bit flags, so one call can switch off several together.
  SetSelectionFontStyle(*g.view, kFontBold | kFontUnderline, false);
  EXPECT_FALSE(g.model->cell(2, 3).format.bold);
  EXPECT_FALSE(g.model->cell(2, 3).format.underline);

  AlignSelectionCenter(*g.view);
  EXPECT_EQ(g.model->cell(2, 2).format.hAlign, sheet::HAlign::Center);
  AlignSelectionRight(*g.view);
  EXPECT_EQ(g.model->cell(3, 3).format.hAlign, sheet::HAlign::Right);
  AlignSelectionLeft(*g.view);
  EXPECT_EQ(g.model->cell(3, 3).format.hAlign, sheet::HAlign::Left);
  SetSelectionFontSize(*g.view, 14);
  SetSelectionFontName(*g.view, QStringLiteral("Arial"));
  EXPECT_EQ(g.model->cell(2, 2).format.fontSize, 14);
  EXPECT_EQ(g.model->cell(3, 3).format.fontName, QStringLiteral("Arial"));

  QColor answer = QColor(1, 2, 3);
  // The lambda reads answer by reference, so assigning it later changes what the next choice
  // returns without setting a new chooser.
  setColorChooser([&](const QColor&, const QString&) { return answer; });
  ChooseSelectionFontColor(*g.view);
  ChooseSelectionBackColor(*g.view);
  EXPECT_EQ(g.model->cell(3, 3).format.fontColor, QColor(1, 2, 3));
  EXPECT_EQ(g.model->cell(2, 3).format.background, QColor(1, 2, 3));
  answer = QColor();  // cancelled: nothing changes
  ChooseSelectionFontColor(*g.view);
  EXPECT_EQ(g.model->cell(3, 3).format.fontColor, QColor(1, 2, 3));

  QString caption, prompt;
  bool ok = true;
  // The asker fills in the text even when it returns false, so the later cancelled call shows that
  // the return value alone decides whether the comment is stored.
  setTextAsker([&](const QString& c, const QString& p, QString& text) {
    caption = c, prompt = p, text = QStringLiteral("期末数核对");
    return ok;
  });
  AddCellComment(*g.view);
  EXPECT_EQ(caption, QStringLiteral("岚桐软件"));
  EXPECT_EQ(prompt, QStringLiteral("注释"));
  EXPECT_EQ(g.model->cell(2, 2).comment, QStringLiteral("期末数核对"));  // the top-left cell only
  EXPECT_EQ(g.model->cell(3, 3).comment, QString());
  g.model->setComment(3, 3, QStringLiteral("other"));
  ok = false;
  g.select(3, 3, 3, 3);
  AddCellComment(*g.view);
  EXPECT_EQ(g.model->cell(3, 3).comment, QStringLiteral("other"));
  // The larger selection takes in both commented cells, so one call has to clear them all.
  g.select(1, 1, 5, 5);
  RemoveCellComments(*g.view);
  EXPECT_EQ(g.model->cell(2, 2).comment, QString());
  EXPECT_EQ(g.model->cell(3, 3).comment, QString());

  ClearSelection(*g.view);
  EXPECT_EQ(g.model->cellText(2, 2), QString());
  UndoGrid(*g.view);
  EXPECT_EQ(g.model->cellText(2, 2), QStringLiteral("x"));
}

TEST_F(CellFormatTest, ClipboardCutAndPaste) {
  g.model->setText(1, 1, QStringLiteral("7"));
  g.select(1, 1, 1, 1);
  CopySelection(*g.view);
  g.select(4, 4, 4, 4);
  PasteSelection(*g.view);
  EXPECT_EQ(g.model->cellText(4, 4), QStringLiteral("7"));
  // Cutting works on the current selection, which pasting had left at the target cell, so the
  // source is selected again.
  g.select(1, 1, 1, 1);
  CutSelection(*g.view);
  EXPECT_EQ(g.model->cellText(1, 1), QString());
}

TEST_F(CellFormatTest, PrepareSheetGrid) {
  // Switched on first, so that finding it off afterwards can only come from the call.
  g.model->setAutoRecalculate(true);
  PrepareSheetGrid(*g.view);
  EXPECT_FALSE(g.model->autoRecalculate());
  EXPECT_TRUE(g.model->showFormulas());
  EXPECT_TRUE(g.view->showGrid());
  EXPECT_EQ(g.view->selectionMode(), QAbstractItemView::ContiguousSelection);
}

TEST(DataCells, BlankZeroAndZeroFill) {
  // Blanking empties a plain zero but leaves blanks as they are, while zero filling turns empty
  // and blank cells into "0.00". Both regroup other numbers, as "1000" to "1,000.00", and both
  // leave words and formulas alone.
  struct Case {
    QString text, blanked, zeroFilled;
  } cases[] = {
      {QStringLiteral("0"), QString(), QStringLiteral("0.00")},
      {QStringLiteral("1000"), QStringLiteral("1,000.00"), QStringLiteral("1,000.00")},
      {QStringLiteral("-1234.5"), QStringLiteral("-1,234.50"), QStringLiteral("-1,234.50")},
      {QString(), QString(), QStringLiteral("0.00")},
      {QStringLiteral("  "), QStringLiteral("  "), QStringLiteral("0.00")},
      {QStringLiteral("1,000.00"), QStringLiteral("1,000.00"), QStringLiteral("1,000.00")},
      {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("abc")},
      {QStringLiteral("=C5*2"), QStringLiteral("=C5*2"), QStringLiteral("=C5*2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    sheet::SheetModel m(10, 5);
    m.setText(5, 3, c.text);
    m.setText(5, 1, QStringLiteral("0"));  // outside the area
    // In these rectangles x is the column and y the row, and both corners belong to the area:
    // columns 3 to 4, rows 5 to 8.
    BlankZeroCells({QRect(QPoint(3, 5), QPoint(4, 8))}, m);
    EXPECT_EQ(m.cellText(5, 3), c.blanked);
    EXPECT_EQ(m.cellText(5, 1), QStringLiteral("0"));
    // Blanking has rewritten the cell, so the text is set again before filling.
    m.setText(5, 3, c.text);
    ZeroFillCells({QRect(QPoint(3, 5), QPoint(4, 8))}, m);
    EXPECT_EQ(m.cellText(5, 3), c.zeroFilled);
    EXPECT_EQ(m.cellText(8, 4), QStringLiteral("0.00"));  // every cell of the area
  }
}

TEST(ExportNames, CutAtTheFirstDotOfTheName) {
  // Only dots after the last slash count, so the folder "a.b" stays whole. "plan.final.xls" is cut
  // to "plan" and then gets the wanted extension, giving "plan.xlsx".
  struct Case {
    const char* chosen;
    const char* ext;
    const char* written;
  } cases[] = {
      {"/tmp/out/plan.final.xls", "xlsx", "/tmp/out/plan.xlsx"},
      {"/tmp/a.b/plan", "xlsx", "/tmp/a.b/plan.xlsx"},
      {"/tmp/a.b/plan.xlsx", "xls", "/tmp/a.b/plan.xls"},
      {"/tmp/报表.2006.xlsx", "xlsx", "/tmp/报表.xlsx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportFileName(QString::fromUtf8(c.chosen), QString::fromUtf8(c.ext)), QString::fromUtf8(c.written));
}

}  // namespace
}  // namespace fis::reports
