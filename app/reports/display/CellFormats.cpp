/*
 * Carries out the formatting and editing commands of a sheet grid. The selection is taken as one
 * rectangle, and changes go through the edit calls of the grid's sheet, whose undo stack UndoGrid
 * and RedoGrid drive. Simple commands change one format property at once. The format dialogs
 * instead fill a single program-wide record first, and the apply routines then copy that record
 * onto cells, rows or a column, so the record must be filled before ApplyFormatCommand runs.
 * Colour and text questions go to a replaceable function when one is set, otherwise to a Qt
 * dialog.
 */
#include "CellFormats.h"

#include <QApplication>
#include <QColorDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>

#include "NumberFormat.h"

namespace fis::reports {

using sheet::CellFormat;
using sheet::SheetModel;
using sheet::SheetView;

namespace {

// Starts empty and is returned by reference, so setColorChooser assigns the very object that
// chooseColor tests and calls.
ColorChooser& colorChooser() {
  static ColorChooser c;
  return c;
}
TextAsker& textAsker() {
  static TextAsker a;
  return a;
}

// Leaves startColor invalid, which means no background. The palette is read only when an
// application object exists; without one, black on white is used.
TCellFormat defaults() {
  TCellFormat f;
  if (qApp) {
    f.fontColor = QApplication::palette("QMenu").color(QPalette::Active, QPalette::WindowText);
    f.endColor = QApplication::palette().color(QPalette::Active, QPalette::Window);
  } else {
    f.fontColor = QColor(Qt::black);
    f.endColor = QColor(Qt::white);
  }
  return f;
}

// The lambda touches only the fields it names, so the other properties of a cell keep their
// values. The caption is the name handed over with the edit.
void formatSelection(SheetView& grid, const QString& caption, const std::function<void(CellFormat&)>& change) {
  grid.sheet()->editFormat(grid.selectionArea(), change, caption);
}

}  // namespace

// Built on the first call and shared from then on. If that call comes before the QApplication
// exists, the black and white fallback stays in the record until ResetCellFormat runs.
TCellFormat& CellFormatRecord() {
  static TCellFormat record = defaults();
  return record;
}

void ResetCellFormat() { CellFormatRecord() = defaults(); }

void setColorChooser(ColorChooser chooser) { colorChooser() = std::move(chooser); }
void setTextAsker(TextAsker asker) { textAsker() = std::move(asker); }

QColor chooseColor(const QColor& initial, const QString& title) {
  if (colorChooser()) return colorChooser()(initial, title);
  return QColorDialog::getColor(initial, QApplication::activeWindow(), title);
}

void PrepareSheetGrid(SheetView& grid) {
  grid.setShowGrid(true);
  // The commands work on a single QRect, so the selection has to stay one contiguous block.
  grid.setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid.setSelectionBehavior(QAbstractItemView::SelectItems);
  grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  grid.setFocusPolicy(Qt::StrongFocus);
  for (QHeaderView* h : {grid.horizontalHeader(), grid.verticalHeader()}) {
    h->setVisible(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
  }
  grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid.horizontalScrollBar()->setTracking(true);
  grid.verticalScrollBar()->setTracking(true);
  grid.sheet()->setAutoRecalculate(false);
  grid.sheet()->setShowFormulas(true);
  grid.setMouseTracking(true);  // cell hints: the comment shows as the tool tip
}

// QRect holds columns as x and rows as y, so left and right are columns, top and bottom are rows.
// Both ends are inclusive: columns 2 to 4 give 2 and 4.
int SelectionBound(int which, const SheetView& grid) {
  const QRect a = grid.selectionArea();
  switch (which) {
    case 1: return a.left();
    case 2: return a.top();
    case 3: return a.right();
    case 4: return a.bottom();
    default: return 0;
  }
}

void AlignSelectionLeft(SheetView& grid) {
  formatSelection(grid, QStringLiteral("靠左"), [](CellFormat& f) { f.hAlign = sheet::HAlign::Left; });
}
void AlignSelectionRight(SheetView& grid) {
  formatSelection(grid, QStringLiteral("靠右"), [](CellFormat& f) { f.hAlign = sheet::HAlign::Right; });
}
void AlignSelectionCenter(SheetView& grid) {
  formatSelection(grid, QStringLiteral("居中"), [](CellFormat& f) { f.hAlign = sheet::HAlign::Center; });
}

// The flags are bits and can be combined. With flag 5 (bold 1 + underline 4) and on = false, bold
// and underline are cleared while italic stays as it was in each cell.
void SetSelectionFontStyle(SheetView& grid, int flag, bool on) {
  formatSelection(grid, QStringLiteral("字体"), [flag, on](CellFormat& f) {
    if (flag & kFontBold) f.bold = on;
    if (flag & kFontItalic) f.italic = on;
    if (flag & kFontUnderline) f.underline = on;
  });
}
void SetSelectionBold(SheetView& grid, bool on) { SetSelectionFontStyle(grid, kFontBold, on); }
void SetSelectionItalic(SheetView& grid, bool on) { SetSelectionFontStyle(grid, kFontItalic, on); }
void SetSelectionUnderline(SheetView& grid, bool on) { SetSelectionFontStyle(grid, kFontUnderline, on); }

void ChooseSelectionFontColor(SheetView& grid) {
  const QRect a = grid.selectionArea();
  // The top left cell supplies the colour the dialog starts with, even when the selected cells
  // differ.
  const QColor c = chooseColor(grid.sheet()->cell(a.top(), a.left()).format.fontColor, QStringLiteral("字体颜色"));
  // An invalid colour means the dialog was cancelled; returning here leaves the sheet without an
  // edit.
  if (!c.isValid()) return;
  formatSelection(grid, QStringLiteral("字体颜色"), [c](CellFormat& f) { f.fontColor = c; });
}

void ChooseSelectionBackColor(SheetView& grid) {
  const QRect a = grid.selectionArea();
  const QColor c = chooseColor(grid.sheet()->cell(a.top(), a.left()).format.background, QStringLiteral("背景颜色"));
  if (!c.isValid()) return;
  formatSelection(grid, QStringLiteral("背景颜色"), [c](CellFormat& f) {
    f.background = c;
    // The end colour of a gradient is dropped, so the chosen colour stands alone as a plain
    // background.
    f.backgroundEnd = QColor();
  });
}

void CutSelection(SheetView& grid) { grid.cutSelection(); }
void CopySelection(SheetView& grid) { grid.copySelection(); }
void PasteSelection(SheetView& grid) { grid.pasteSelection(); }
void ClearSelection(SheetView& grid) { grid.sheet()->editClear(grid.selectionArea()); }
void UndoGrid(SheetView& grid) { grid.sheet()->undoStack()->undo(); }
void RedoGrid(SheetView& grid) { grid.sheet()->undoStack()->redo(); }

// Works on the top left cell only, unlike RemoveCellComments, which takes the whole selection.
void AddCellComment(SheetView& grid) {
  const QRect a = grid.selectionArea();
  const QString caption = QStringLiteral("岚桐软件"), prompt = QStringLiteral("注释");
  QString text = grid.sheet()->cell(a.top(), a.left()).comment;
  bool ok = false;
  if (textAsker()) {
    // The text goes in as the present comment and comes back by reference as the answer. An empty
    // answer that was confirmed is still passed to editComment.
    ok = textAsker()(caption, prompt, text);
  } else {
    text = QInputDialog::getText(&grid, caption, prompt, QLineEdit::Normal, text, &ok);
  }
  if (ok) grid.sheet()->editComment(a.top(), a.left(), text);
}

void RemoveCellComments(SheetView& grid) { grid.sheet()->editRemoveComments(grid.selectionArea()); }

void SetSelectionFontSize(SheetView& grid, int size) {
  formatSelection(grid, QStringLiteral("字号"), [size](CellFormat& f) { f.fontSize = size; });
}
void SetSelectionFontName(SheetView& grid, const QString& name) {
  formatSelection(grid, QStringLiteral("字体"), [name](CellFormat& f) { f.fontName = name; });
}

// Writes the record onto the selection inside one editStep, covering formats, number texts and
// merging together. Font name, size and style are not in the record and so survive.
void ApplyCellFormat(SheetView& grid) {
  SheetModel& m = *grid.sheet();
  const QRect a = grid.selectionArea();
  // A copy, so the values stay fixed for the whole step.
  const TCellFormat rec = CellFormatRecord();
  const std::string numberFormat = rec.numberFormat.toStdString();
  m.editStep(QStringLiteral("单元属性"), a, [&] {
    for (int r = a.top(); r <= a.bottom(); ++r) {
      for (int c = a.left(); c <= a.right(); ++c) {
        CellFormat f = m.cell(r, c).format;
        f.fontColor = rec.fontColor;
        f.background = rec.startColor;
        // Without a start colour there is no background, so the end colour, which has a default,
        // must not be set alone.
        f.backgroundEnd = rec.startColor.isValid() ? rec.endColor : QColor();
        // The record's integers are cast without a range check, so they must match the values of
        // the sheet's enumerations.
        f.hAlign = static_cast<sheet::HAlign>(rec.hAlign);
        f.vAlign = static_cast<sheet::VAlign>(rec.vAlign);
        m.setFormat(r, c, f);
        const QByteArray text = m.cellText(r, c).toUtf8();
        double v = 0;
        // Formulas are left alone, since writing text would replace them. A number is stored again
        // as formatted text: under 0.00, 3.14159 becomes 3.14. Text that does not read as a number
        // is kept.
        if (!m.cell(r, c).isFormula() && fis::text::readNumber(std::string_view(text.constData(), text.size()), v))
          m.setText(r, c, QString::fromStdString(fis::text::formatNumber(numberFormat, v)));
      }
    }
    if (rec.merge) {
      m.mergeCells(a.top(), a.left(), a.height(), a.width());
    } else {
      // Without merge, spans found in the selection are split again, so applying the record also
      // undoes earlier merges there.
      for (int r = a.top(); r <= a.bottom(); ++r)
        for (int c = a.left(); c <= a.right(); ++c)
          if (m.spanAt(r, c)) m.splitCell(r, c);
    }
  });
}

void ApplyRowFormat(SheetView& grid) {
  SheetModel& m = *grid.sheet();
  const TCellFormat rec = CellFormatRecord();
  // The area given to editStep is x, y, width, height. Rows 3 to 5 give a height of 3; the default
  // range 1 to 0 gives 0, raised to 1 so the rectangle is never empty.
  const QRect rows(1, rec.firstRow, std::max(1, m.columnCount()), std::max(1, rec.lastRow - rec.firstRow + 1));
  m.editStep(QStringLiteral("行属性"), rows, [&] {
    for (int r = rec.firstRow; r <= rec.lastRow; ++r) m.setRowHeight(r, rec.rowHeight);
    m.setRowHidden(rec.firstRow, rec.rowHidden);
  });
}

void ApplyColumnFormat(SheetView& grid) {
  SheetModel& m = *grid.sheet();
  const TCellFormat rec = CellFormatRecord();
  // One column wide and as tall as the sheet, with at least one row.
  m.editStep(QStringLiteral("列设置"), QRect(rec.column, 1, 1, std::max(1, m.rowCount())), [&] {
    m.setColumnWidth(rec.column, rec.columnWidth);
    m.setColumnHidden(rec.column, rec.columnHidden);
  });
}

// The cell format goes first for each accepted kind. Kinds 2 and 3 then make a second editStep
// call of their own; other values change nothing.
void ApplyFormatCommand(int kind, SheetView& grid) {
  if (kind < 1 || kind > 3) return;
  ApplyCellFormat(grid);
  if (kind == 2) ApplyRowFormat(grid);
  if (kind == 3) ApplyColumnFormat(grid);
}

}  // namespace fis::reports
