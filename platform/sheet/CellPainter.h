// Draws one cell (or merged block) of a sheet: background or gradient, text in the cell's
// font, colour and alignment, thin borders and the comment mark. The view and the printer
// share it.
#pragma once

#include <QPainter>
#include <QRectF>

#include "SheetModel.h"

namespace fis::sheet {

struct CellPaintOptions {
  qreal scale = 1;          // device units per sheet pixel
  bool commentMark = true;  // a red corner for cells with a comment
  bool drawText = true;
  const QFont* baseFont = nullptr;  // in place of the sheet's font (printing with a table font)
};

void paintCell(QPainter& p, const QRectF& rect, const SheetModel& model, int row, int column,
               const CellPaintOptions& options = {});

}  // namespace fis::sheet
