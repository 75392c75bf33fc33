// The grid toolkit of the statement windows: preparing a sheet grid, the selection's bounds,
// the cell-format record the format dialogs edit and the operations on the selected cells.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>

#include "SheetView.h"

namespace fis::reports {

// The cell-format record: one for the program, edited by the format dialogs, read by the
// apply routines.
struct TCellFormat {
  QColor fontColor;     // the screen's menu-font colour
  QColor startColor;    // background; invalid: none
  QColor endColor;      // gradient end: the window colour
  QString numberFormat = QStringLiteral("0.00");
  int hAlign = 0;       // 0 left, 1 right, 2 centre
  int vAlign = 1;       // 0 top, 1 centre, 2 bottom
  bool merge = false;
  int column = 1;
  int columnWidth = 64;
  bool columnHidden = false;
  int firstRow = 1, lastRow = 0;
  int rowHeight = 21;
  bool rowHidden = false;
};
TCellFormat& CellFormatRecord();
void ResetCellFormat();

// Font-style flags.
constexpr int kFontBold = 1, kFontItalic = 2, kFontUnderline = 4;

void PrepareSheetGrid(sheet::SheetView& grid);
// 1 left column, 2 top row, 3 right column, 4 bottom row of the selection; 0 for another value.
int SelectionBound(int which, const sheet::SheetView& grid);

void AlignSelectionLeft(sheet::SheetView& grid);
void AlignSelectionRight(sheet::SheetView& grid);
void AlignSelectionCenter(sheet::SheetView& grid);
void SetSelectionFontStyle(sheet::SheetView& grid, int flag, bool on);  // keeps the other flags
void SetSelectionBold(sheet::SheetView& grid, bool on);
void SetSelectionItalic(sheet::SheetView& grid, bool on);
void SetSelectionUnderline(sheet::SheetView& grid, bool on);
void ChooseSelectionFontColor(sheet::SheetView& grid);
void ChooseSelectionBackColor(sheet::SheetView& grid);
void CutSelection(sheet::SheetView& grid);
void CopySelection(sheet::SheetView& grid);
void PasteSelection(sheet::SheetView& grid);
void ClearSelection(sheet::SheetView& grid);
void UndoGrid(sheet::SheetView& grid);
void RedoGrid(sheet::SheetView& grid);
void AddCellComment(sheet::SheetView& grid);
void RemoveCellComments(sheet::SheetView& grid);
void SetSelectionFontSize(sheet::SheetView& grid, int size);
void SetSelectionFontName(sheet::SheetView& grid, const QString& name);

// The record applied: to every selected cell, to the rows first..last, to the column.
void ApplyCellFormat(sheet::SheetView& grid);
void ApplyRowFormat(sheet::SheetView& grid);
void ApplyColumnFormat(sheet::SheetView& grid);
// What the designer's GridCommand does with a format dialog's result: 1 the cell format,
// 2 the cell and the row format, 3 the cell and the column format.
void ApplyFormatCommand(int kind, sheet::SheetView& grid);

// The colour dialog and the input box, replaceable (tests answer without windows). A chooser
// answers an invalid colour, an asker false, when cancelled.
using ColorChooser = std::function<QColor(const QColor& initial, const QString& title)>;
using TextAsker = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
void setColorChooser(ColorChooser chooser);  // empty: QColorDialog
void setTextAsker(TextAsker asker);          // empty: QInputDialog
QColor chooseColor(const QColor& initial, const QString& title);

}  // namespace fis::reports
