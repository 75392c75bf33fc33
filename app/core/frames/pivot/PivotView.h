// The grid of the cube: one table view over the cube's table of labelled cells, the column
// labels stacked above, the row labels at the left (merged over the lines they hold), labels on
// money green and tagged row labels on light blue.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <set>
#include <string>

#include "PivotTable.h"

namespace fis::app::pivot {

class PivotTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setTable(PivotTable t);
  const PivotTable& table() const { return table_; }
  void setTags(const std::set<std::string>* tags, int level);
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : table_.rows; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : table_.columns; }
  QVariant data(const QModelIndex& index, int role) const override;
  bool isTagged(int row, int column) const;

 private:
  PivotTable table_;
  const std::set<std::string>* tags_ = nullptr;
  int tagLevel_ = -1;
};

class PivotView : public QTableView {
 public:
  explicit PivotView(QWidget* parent = nullptr);
  void setTable(PivotTable t);
  const PivotTable& table() const { return model_->table(); }
  PivotTableModel* pivotModel() const { return model_; }

 private:
  PivotTableModel* model_;
};

// Colours of the grid (Qt RGB).
constexpr unsigned kPivotBackground = 0xD5DEF2;  // $F2DED5
constexpr unsigned kPivotLabel = 0xC0DCC0;       // money green
constexpr unsigned kPivotTagged = 0xA6CAF0;      // $F0CAA6

}  // namespace fis::app::pivot
