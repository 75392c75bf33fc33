/*
 * Shows the cell table in a read-only Qt grid. The model answers text, colour and font from the
 * table it holds, and the view hides Qt's own headers because the labels are cells themselves. New
 * data enters through the view's setTable, which also renews the merged cells and the column
 * widths; setting the model's table directly would leave those stale.
 */
#include "PivotView.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>

namespace fis::app::pivot {

void PivotTableModel::setTable(PivotTable t) {
  // The table changes inside the reset, so that attached views drop their old indexes along with
  // the old row and column counts.
  beginResetModel();
  table_ = std::move(t);
  endResetModel();
}

void PivotTableModel::setTags(const std::set<std::string>* tags, int level) {
  // Only the pointer is kept, so the set must outlive its use here. After changing the set's
  // contents, call this again to get a repaint.
  tags_ = tags;
  tagLevel_ = level;
  // An empty table has no valid corner indexes to report.
  if (table_.rows > 0 && table_.columns > 0) emit dataChanged(index(0, 0), index(table_.rows - 1, table_.columns - 1));
}

bool PivotTableModel::isTagged(int row, int column) const {
  if (!tags_ || tags_->empty() || row < 0 || column < 0 || row >= table_.rows || column >= table_.columns) return false;
  const TableCell& c = table_.at(row, column);
  return c.kind == CellKind::RowLabel && c.level == tagLevel_ && !c.total && tags_->count(c.text);
}

QVariant PivotTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TableCell& c = table_.at(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(c.text);
    case Qt::BackgroundRole:
      if (c.kind == CellKind::Data) return QBrush(Qt::white);
      return QBrush(QColor::fromRgb(isTagged(index.row(), index.column()) ? kPivotTagged : kPivotLabel));
    case Qt::TextAlignmentRole:
      return c.kind == CellKind::Data ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
      if (c.kind != CellKind::Data || c.total) {
        QFont f;
        f.setBold(c.kind == CellKind::ColumnLabel || c.total);
        return f;
      }
      return {};
    default: return {};
  }
}

PivotView::PivotView(QWidget* parent) : QTableView(parent), model_(new PivotTableModel(this)) {
  setModel(model_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setWordWrap(true);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setStyleSheet(QString("QTableView { background: #%1; gridline-color: #A6CAF0; }").arg(kPivotBackground, 6, 16, QChar('0')));
  verticalHeader()->setDefaultSectionSize(22);
}

void PivotView::setTable(PivotTable t) {
  // Spans belong to the view and would otherwise carry over to a new table of another shape.
  clearSpans();
  model_->setTable(std::move(t));
  const PivotTable& tb = model_->table();
  for (int r = 0; r < tb.rows; ++r)
    for (int c = 0; c < tb.columns; ++c) {
      const TableCell& cell = tb.at(r, c);
      // Only the first cell of a block sets the span; covered cells lie inside it and must not
      // start one of their own.
      if (!cell.covered && (cell.rowSpan > 1 || cell.columnSpan > 1)) setSpan(r, c, cell.rowSpan, cell.columnSpan);
    }
  resizeColumnsToContents();
  // Widths are held between 60 and 220: a content width of 300 becomes 220, and 20 becomes 60.
  for (int c = 0; c < tb.columns; ++c) setColumnWidth(c, std::min(std::max(columnWidth(c), 60), 220));
}

}  // namespace fis::app::pivot
