// The grid frame (type codes 100-299): each table of its region in a grid built from the
// column descriptors: titles, widths, colours by role, pick lists, check boxes, edit buttons
// that open a referenced form, the text editor or the picture editor; a footer of sums, frozen
// columns, sorting by a title click, find. On list forms whose bottom frame is a chart it keeps
// the chart's selection of rows.
#pragma once

#include <QTableView>

#include "FrameBase.h"
#include "GridModel.h"

namespace fis::app {

class GridFooter;

// One table's grid.
class TGridView : public QTableView {
  Q_OBJECT
 public:
  TGridView(TFormTable& table, bool readOnly, QWidget* parent);
  GridModel* gridModel() const { return model_; }
  TFormTable& table() const { return table_; }
  // Freezes the columns 0..n-1 (0 unfreezes).
  void freezeColumns(int n);
  int frozenColumns() const { return model_->frozenCount(); }
  // Sorts the dataset on the column (again: the other direction).
  void sortByColumn(int column);
  // Moves to the next row (from the current one, wrapping) holding the text in a visible column.
  bool findText(const QString& text);
  // The footer's text of a column (the sum of a numeric column, else empty).
  QString footerText(int column) const;
  // Row multi-selection (true) or cell editing.
  void setRowSelectMode(bool on);
  bool rowSelectMode() const { return rowSelect_; }
  // Follows the dataset: rows, current row.
  void reload();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void updateGeometries() override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void placeFooter();
  void computeSums();
  std::vector<QString> sums_;  // footer texts, computed when the data changes
  void syncFrozen();
  TFormTable& table_;
  GridModel* model_ = nullptr;
  GridFooter* footer_ = nullptr;
  QTableView* frozen_ = nullptr;
  bool rowSelect_ = false;
  bool following_ = false;
  int sortColumn_ = -1;
  bool sortDescending_ = false;
  friend class GridFooter;
};

class TFrameGridEH : public TFrameBase {
  Q_OBJECT
 public:
  explicit TFrameGridEH(TFrmBase* form);
  QWidget* CreateDataControl(int index) override;
  void DeleteSelected() override;
  void ReleaseControls() override;
  void RefreshView() override;

  TGridView* grid(int index) const;
  // A click (or double click) on a grid row of the chart selection.
  void ToggleChartRow(int index, int row);
  // The ellipsis button of a column of grid `index`, on the grid's current row.
  void EditButtonClick(int index, int column);
  bool chartSelection() const { return chartSelection_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool chartSelection_ = false;
};

extern const char* const kSelectionLimit;  // "选择超过了100行"

}  // namespace fis::app
