/*
 * Paints a cell in layers, first the background, then text, borders and the comment mark, so that
 * a later layer stays visible over the earlier ones. The painter's state is saved before and
 * restored after, and the caller's pen, brush, font and clip come back unchanged.
 */
#include "CellPainter.h"

#include <QLinearGradient>

namespace fis::sheet {

void paintCell(QPainter& p, const QRectF& rect, const SheetModel& model, int row, int column,
               const CellPaintOptions& o) {
  const Cell& cell = model.cell(row, column);
  const CellFormat& f = cell.format;
  p.save();
  // Intersecting narrows a clip the caller has already set instead of replacing it.
  p.setClipRect(rect, Qt::IntersectClip);
  if (f.background.isValid()) {
    if (f.backgroundEnd.isValid()) {
      QLinearGradient g(rect.topLeft(), rect.bottomLeft());
      g.setColorAt(0, f.background);
      g.setColorAt(1, f.backgroundEnd);
      p.fillRect(rect, g);
    } else {
      p.fillRect(rect, f.background);
    }
  }
  if (o.drawText) {
    QString text = model.displayText(row, column);
    if (!text.isEmpty()) {
      p.setFont(o.baseFont ? model.fontOf(row, column, *o.baseFont) : model.fontOf(row, column));
      p.setPen(f.fontColor.isValid() ? f.fontColor : QColor(Qt::black));
      qreal pad = 2 * o.scale;
      QRectF inner = rect.adjusted(pad, 0, -pad, 0);
      int flags = static_cast<int>(model.alignmentOf(row, column));
      flags |= f.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
      p.drawText(inner, flags, text);
    }
  }
  QPen pen(Qt::black);
  pen.setWidthF(std::max<qreal>(1, o.scale));
  // Up to scale 1 the line is 1 device pixel wide whatever the painter's transform; above that its
  // width is the scale and follows the transform.
  pen.setCosmetic(o.scale <= 1);
  p.setPen(pen);
  const Borders& b = f.borders;
  if (b.left) p.drawLine(rect.topLeft(), rect.bottomLeft());
  if (b.top) p.drawLine(rect.topLeft(), rect.topRight());
  if (b.right) p.drawLine(rect.topRight(), rect.bottomRight());
  if (b.bottom) p.drawLine(rect.bottomLeft(), rect.bottomRight());
  if (o.commentMark && !cell.comment.isEmpty()) {
    qreal s = 6 * o.scale;
    QPointF tr = rect.topRight();
    QPolygonF mark{{tr.x() - s, tr.y()}, tr, {tr.x(), tr.y() + s}};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawPolygon(mark);
  }
  p.restore();
}

}  // namespace fis::sheet
