// Copying and pasting cells: tab-separated text and an HTML table for other programs (and
// what LibreOffice Calc copies), and the sheet's own form with formats and comments.
#pragma once

#include <QMimeData>
#include <QRect>
#include <QStringList>
#include <vector>

#include "SheetModel.h"

namespace fis::sheet {

// The sheet's own clipboard form.
inline constexpr char kSheetMime[] = "application/x-fiscana-sheet-cells";

// The cells of `area` (grid coordinates, x column, y row): texts as entered, spans, formats.
QMimeData* copyCells(const SheetModel& model, const QRect& area);
// Writes the clipboard cells with their top-left at (row, column) as one undo step (cells that
// fall outside the sheet are dropped). Answers the area written, empty when nothing was.
QRect pasteCells(SheetModel& model, int row, int column, const QMimeData& data);

// Tab-separated text: a line per row, a tab between cells, a cell holding a tab, a line break
// or a double quote in double quotes with inner quotes doubled.
QString cellsToText(const std::vector<QStringList>& rows);
std::vector<QStringList> textToCells(const QString& text);

}  // namespace fis::sheet
