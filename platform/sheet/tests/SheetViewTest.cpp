/*
 * Checks SheetView against its SheetModel: layout, keyboard, clipboard and the painting of cells.
 * View indexes count from zero while model cells count from one, so view row 3 is model row 4. The
 * view tests send key presses or header resizes and look for the result in the model, or change
 * the model and look at the view. The painting test leaves the view out and draws cells straight
 * into an image with paintCell.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "CellPainter.h"
#include "SheetView.h"

using namespace fis::sheet;

namespace {

class UpperEngine : public FormulaEngine {
 public:
  // The result differs from the formula in case, so a test can tell whether a cell shows its value
  // or its source.
  CellValue calculate(const QString& f, int, int, const CellSource&) override { return CellValue::ofText(f.toUpper()); }
};

}  // namespace

TEST(SheetView, FollowsTheModelsLayout) {
  SheetModel m(10, 30);
  m.mergeCells(2, 2, 2, 3);
  m.setColumnWidth(3, 150);
  m.setRowHeight(4, 40);
  m.setRowHidden(5, true);
  m.setColumnHidden(6, true);
  // The layout is set before the view exists, so the view must read it on construction; the split
  // further down tests that it follows later changes.
  SheetView v(&m);
  EXPECT_EQ(v.rowSpan(1, 1), 2);
  EXPECT_EQ(v.columnSpan(1, 1), 3);
  EXPECT_EQ(v.columnWidth(2), 150);
  EXPECT_EQ(v.rowHeight(3), 40);
  EXPECT_TRUE(v.isRowHidden(4));
  EXPECT_TRUE(v.isColumnHidden(5));
  // Index 26 is the 27th column, the first after Z.
  EXPECT_EQ(m.headerData(26, Qt::Horizontal, Qt::DisplayRole).toString(), "AA");
  m.splitCell(2, 2);
  EXPECT_EQ(v.rowSpan(1, 1), 1);
  // From here the stack counts only the header resizes.
  m.undoStack()->clear();
  v.horizontalHeader()->resizeSection(0, 80);  // a user's resize is an undo step of the model
  v.horizontalHeader()->resizeSection(0, 90);  // dragging on is the same step
  v.horizontalHeader()->resizeSection(0, 99);
  EXPECT_EQ(m.columnWidth(1), 99);
  EXPECT_EQ(m.undoStack()->count(), 1);
  v.horizontalHeader()->resizeSection(1, 70);  // another column, another step
  EXPECT_EQ(m.undoStack()->count(), 2);
  m.undoStack()->undo();
  m.undoStack()->undo();
  // Two undos are enough: the first takes back column 2, the second all three resizes of column 1,
  // down to the default width of 64.
  EXPECT_EQ(v.columnWidth(0), 64);
}

TEST(SheetView, EnterMovesDownAndTheEditorShowsTheFormula) {
  SheetModel m(5, 3);
  UpperEngine e;
  m.setFormulaEngine(&e);
  m.setText(1, 1, "=abc");
  m.recalculate();
  // Going down column 1 from row 1, the stops left are row 2, as the top of the block, and row 5.
  m.mergeCells(2, 1, 2, 1);
  m.setRowHidden(4, true);
  SheetView v(&m);
  v.resize(400, 300);
  v.show();
  // The window must be on screen before keys are sent, or the editor may not open or take focus.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
  v.setCurrentIndex(m.index(0, 0));
  EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), "ABC");
  QTest::keyClick(&v, Qt::Key_F2);
  auto* editor = v.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The cell shows "ABC", but editing must start from the formula, or committing would replace it
  // with its result.
  EXPECT_EQ(editor->text(), "=abc");
  editor->setText("=xyz");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits and closes the editor queued
  EXPECT_EQ(m.cellText(1, 1), "=xyz");
  EXPECT_EQ(m.displayText(1, 1), "XYZ");  // an edit recalculates
  EXPECT_EQ(v.currentIndex().row(), 1);
  QTest::keyClick(&v, Qt::Key_Return);  // past the merged block (rows 2 and 3) and hidden row 4
  EXPECT_EQ(v.currentIndex().row(), 4);
}

TEST(SheetView, KeysForClipboardClearAndUndo) {
  SheetModel m(5, 3);
  m.setText(1, 1, "one");
  m.setText(2, 1, "two");
  SheetView v(&m);
  v.show();
  // The area is column, row, width, height in model cells: column 1, rows 1 and 2.
  v.selectArea(QRect(1, 1, 1, 2));
  EXPECT_EQ(v.selectionArea(), QRect(1, 1, 1, 2));
  QTest::keySequence(&v, QKeySequence::Copy);
  // A newline ends each copied row, the last one included.
  EXPECT_EQ(QApplication::clipboard()->text(), "one\ntwo\n");
  v.selectArea(QRect(3, 1, 1, 1));
  QTest::keySequence(&v, QKeySequence::Paste);
  // One selected cell is the top left corner of the paste, so the second line lands in row 2 of
  // column 3.
  EXPECT_EQ(m.cellText(2, 3), "two");
  v.selectArea(QRect(1, 1, 1, 2));
  QTest::keyClick(&v, Qt::Key_Delete);
  EXPECT_EQ(m.cellText(1, 1), "");
  QTest::keySequence(&v, QKeySequence::Undo);
  EXPECT_EQ(m.cellText(1, 1), "one");
  QTest::keySequence(&v, QKeySequence::Redo);
  EXPECT_EQ(m.cellText(2, 1), "");
  m.setReadOnly(true);
  v.selectArea(QRect(3, 1, 1, 2));
  QTest::keyClick(&v, Qt::Key_Delete);
  // Delete leaves the pasted text in place, since the model is read-only.
  EXPECT_EQ(m.cellText(1, 3), "one");
}

TEST(SheetView, CellsArePaintedWithTheirFormats) {
  SheetModel m(3, 3);
  struct Case {
    const char* what;
    CellFormat format;
    QString comment, text;
    QPoint at;  // a pixel of the 100 x 40 cell
    QColor expect;
  };
  CellFormat plain, gradient, borders, red;
  plain.background = QColor(0, 0, 255);
  gradient.background = QColor(255, 0, 0);
  gradient.backgroundEnd = QColor(0, 255, 0);
  // The first two flags are the left and top edges, and the third is the right one, as the cases
  // below show.
  borders.borders = {true, true, false, false};
  red.fontColor = QColor(255, 0, 0);
  red.fontSize = 20;
  red.bold = true;
  red.hAlign = HAlign::Center;
  const Case cases[] = {
      {"plain background", plain, {}, {}, {50, 20}, QColor(0, 0, 255)},
      {"gradient top", gradient, {}, {}, {50, 0}, QColor(255, 0, 0)},
      {"gradient bottom", gradient, {}, {}, {50, 39}, QColor(0, 255, 0)},
      {"no fill", CellFormat{}, {}, {}, {50, 20}, QColor(Qt::white)},
      {"comment mark", CellFormat{}, "note", {}, {98, 1}, QColor(220, 0, 0)},
      {"no comment, no mark", CellFormat{}, {}, {}, {98, 1}, QColor(Qt::white)},
      {"left border", borders, {}, {}, {0, 20}, QColor(Qt::black)},
      {"top border", borders, {}, {}, {50, 0}, QColor(Qt::black)},
      {"no right border", borders, {}, {}, {99, 20}, QColor(Qt::white)},
  };
  for (const Case& c : cases) {
    Cell cell;
    cell.format = c.format;
    cell.comment = c.comment;
    cell.text = c.text;
    // The whole cell is replaced, so no format or comment carries over from the case before.
    m.setCell(1, 1, cell);
    QImage img(100, 40, QImage::Format_RGB32);
    // White shows through where nothing is painted, which is what the cases without fill, mark or
    // border expect.
    img.fill(Qt::white);
    QPainter p(&img);
    paintCell(p, QRectF(0, 0, 100, 40), m, 1, 1);
    // The painter is ended before the image is read.
    p.end();
    QColor got = img.pixelColor(c.at);
    // The colour distance is summed over the three channels. The slack of 40 allows for a gradient
    // whose outermost rows are near its end colours but not equal to them.
    EXPECT_LE(std::abs(got.red() - c.expect.red()) + std::abs(got.green() - c.expect.green()) +
                  std::abs(got.blue() - c.expect.blue()),
              40)
        << c.what << " got " << got.name().toStdString();
  }
  // the text in its colour, centred
  Cell cell;
  cell.format = red;
  cell.text = "WWW";
  m.setCell(1, 1, cell);
  QImage img(100, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  paintCell(p, QRectF(0, 0, 100, 40), m, 1, 1);
  p.end();
  // Both start outside the image, so the first matching pixel sets them, and right stays at -1 if
  // there is none.
  int left = 100, right = -1;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 40; ++y) {
      QColor px = img.pixelColor(x, y);
      // Loose limits accept the strong red of the letters and leave out their pale, smoothed
      // edges.
      if (px.red() > 200 && px.green() < 80 && px.blue() < 80) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_GE(right, 0) << "no text in the font colour";
  EXPECT_NEAR((left + right) / 2.0, 50, 4);
  // An empty variant means no tooltip at all.
  EXPECT_EQ(m.data(m.index(0, 0), Qt::ToolTipRole), QVariant());
  m.setComment(1, 1, "why");
  EXPECT_EQ(m.data(m.index(0, 0), Qt::ToolTipRole).toString(), "why");
}

int main(int argc, char** argv) {
  // Widgets can't be created without a QApplication.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
