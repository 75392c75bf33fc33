// The view of a sheet: a table with A.. and 1.. headers, merged blocks, the sheet's sizes and
// hidden rows and columns, cells drawn with their formats and comment marks; the editor shows
// a cell's text as entered (the formula); Enter moves to the cell below.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

#include "SheetModel.h"

namespace fis::sheet {

class SheetDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SheetView : public QTableView {
  Q_OBJECT
 public:
  explicit SheetView(SheetModel* model, QWidget* parent = nullptr);
  SheetModel* sheet() const { return sheet_; }
  // The bounding rectangle of the selection in grid coordinates (x column, y row); the current
  // cell when nothing is selected.
  QRect selectionArea() const;
  void selectArea(const QRect& area);
  // The editor open on the current cell written into the sheet and closed, the current cell
  // kept; false when none is open.
  bool commitOpenEditor();

 public slots:
  void copySelection();
  void cutSelection();
  void pasteSelection();
  void clearSelection();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void syncSpans();
  void syncSizes();
  void moveDown();

  SheetModel* sheet_;
  bool syncing_ = false;
};

}  // namespace fis::sheet
