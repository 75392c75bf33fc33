/*
 * Shows a SheetModel in a Qt table and turns what the user does there into calls on the model. The
 * model holds the blocks, sizes and hidden flags: its signals run the sync methods, which copy
 * that state into the table, while header drags go back as edits. Table rows and columns count
 * from 0 and the sheet's grid from 1, so each crossing adds or subtracts one. Clipboard and
 * clearing commands act on the rectangle selectionArea reports, and Enter, with or without an open
 * editor, ends in moveDown.
 */
#include "SheetView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "CellPainter.h"
#include "SheetClipboard.h"

namespace fis::sheet {

void SheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const SheetModel*>(index.model());
  if (!model) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  paintCell(*painter, option.rect, *model, index.row() + 1, index.column() + 1);
  if (option.state & QStyle::State_Selected) {
    QColor sel = option.palette.highlight().color();
    // The selection colour goes over the finished cell, so it has to be translucent: an opaque
    // fill would hide the text.
    sel.setAlpha(70);
    painter->fillRect(option.rect, sel);
  }
  if (option.state & QStyle::State_HasFocus) {
    painter->save();
    painter->setPen(QPen(option.palette.highlight().color(), 2));
    // A two pixel pen straddles its line, so the rectangle is drawn one pixel in to keep the frame
    // inside the cell.
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
  }
}

SheetView::SheetView(SheetModel* model, QWidget* parent) : QTableView(parent), sheet_(model) {
  setModel(model);
  setItemDelegate(new SheetDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setWordWrap(true);
  connect(model, &SheetModel::spansChanged, this, &SheetView::syncSpans);
  connect(model, &SheetModel::sizesChanged, this, &SheetView::syncSizes);
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    syncSpans();
    syncSizes();
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // Qt reports a section being hidden as a resize to 0; letting that through would overwrite the
    // stored width. The syncing_ test keeps sizes that came from the model from returning to it as
    // user edits.
    if (!syncing_ && size > 0) sheet_->editColumnWidth(section + 1, size);
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (!syncing_ && size > 0) sheet_->editRowHeight(section + 1, size);
  });
  syncSpans();
  syncSizes();
}

void SheetView::syncSpans() {
  // The table's old spans go first, since setSpan only adds or changes blocks and a split one
  // would otherwise stay merged on screen.
  clearSpans();
  for (const Span& s : sheet_->spans()) setSpan(s.row - 1, s.column - 1, s.rowSpan, s.columnSpan);
  viewport()->update();
}

void SheetView::syncSizes() {
  // Raised for the whole copy because each size set below can fire sectionResized.
  syncing_ = true;
  horizontalHeader()->setDefaultSectionSize(sheet_->defaultColumnWidth());
  verticalHeader()->setDefaultSectionSize(sheet_->defaultRowHeight());
  for (int c = 1; c <= sheet_->columnCount(); ++c) {
    setColumnWidth(c - 1, sheet_->columnWidth(c));
    setColumnHidden(c - 1, sheet_->isColumnHidden(c));
  }
  for (int r = 1; r <= sheet_->rowCount(); ++r) {
    setRowHeight(r - 1, sheet_->rowHeight(r));
    setRowHidden(r - 1, sheet_->isRowHidden(r));
  }
  syncing_ = false;
}

QRect SheetView::selectionArea() const {
  QRect area;
  for (const QModelIndex& i : selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList()) {
    QRect one(i.column() + 1, i.row() + 1, 1, 1);
    // The first cell is taken as it is, since a null rectangle is no cell to unite with.
    area = area.isNull() ? one : area.united(one);
  }
  if (area.isNull() && currentIndex().isValid())
    area = QRect(currentIndex().column() + 1, currentIndex().row() + 1, 1, 1);
  return area;
}

void SheetView::selectArea(const QRect& area) {
  if (area.isEmpty()) return;
  QItemSelection sel(model()->index(area.top() - 1, area.left() - 1),
                     model()->index(area.bottom() - 1, area.right() - 1));
  setCurrentIndex(model()->index(area.top() - 1, area.left() - 1));
  // Comes after setCurrentIndex, which itself changes the selection; in the other order the block
  // would shrink to its first cell.
  selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void SheetView::copySelection() {
  QRect a = selectionArea();
  if (!a.isEmpty()) QApplication::clipboard()->setMimeData(copyCells(*sheet_, a));
}

void SheetView::cutSelection() {
  // Copying works on a read-only sheet too; clearSelection then refuses, so a cut there acts as a
  // copy.
  copySelection();
  clearSelection();
}

void SheetView::pasteSelection() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  QRect a = selectionArea();
  if (!data || a.isEmpty() || sheet_->isReadOnly()) return;
  // When nothing was pasted the returned rectangle is empty and selectArea leaves the selection
  // alone.
  selectArea(pasteCells(*sheet_, a.top(), a.left(), *data));
}

void SheetView::clearSelection() {
  QRect a = selectionArea();
  if (!a.isEmpty() && !sheet_->isReadOnly()) sheet_->editClear(a);
}

void SheetView::moveDown() {
  QModelIndex cur = currentIndex();
  if (!cur.isValid()) return;
  int row = cur.row();
  // Starts from the last row of a merged block, so Enter leaves the block. With a block at grid
  // row 2 of 3 rows, row becomes 2 - 1 + 3 - 1 = 3, and the loop goes on to table row 4, grid row
  // 5.
  if (const Span* s = sheet_->spanAt(row + 1, cur.column() + 1)) row = s->row - 1 + s->rowSpan - 1;
  do {
    ++row;
  } while (row < model()->rowCount() && isRowHidden(row));
  // With no visible row below, the current cell stays where it is.
  if (row < model()->rowCount()) setCurrentIndex(model()->index(row, cur.column()));
}

void SheetView::keyPressEvent(QKeyEvent* e) {
  // While an editor is open the keys fall through to the table, so Delete or Copy can't act on the
  // whole selection in the middle of an edit.
  if (state() != EditingState) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      moveDown();
      return;
    }
    if (e->key() == Qt::Key_Delete) {
      clearSelection();
      return;
    }
    if (e->matches(QKeySequence::Copy)) return copySelection();
    if (e->matches(QKeySequence::Cut)) return cutSelection();
    if (e->matches(QKeySequence::Paste)) return pasteSelection();
    if (e->matches(QKeySequence::Undo)) return sheet_->undoStack()->undo();
    if (e->matches(QKeySequence::Redo)) return sheet_->undoStack()->redo();
  }
  QTableView::keyPressEvent(e);
}

bool SheetView::commitOpenEditor() {
  if (state() != EditingState) return false;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return false;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void SheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Qt's delegate sends SubmitModelCache when Enter ends an edit. The base class gets NoHint in
  // its place, and the move is made here once the editor is closed, so that it skips merged blocks
  // and hidden rows.
  QTableView::closeEditor(editor,
                          hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
  if (hint == QAbstractItemDelegate::SubmitModelCache) moveDown();
}

}  // namespace fis::sheet
