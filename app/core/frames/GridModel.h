// The grid frame's model of one table: the dataset's rows, the columns of the visible
// descriptors in descriptor order, colours by role, check boxes "1"/"0", value-list captions,
// and the row being entered (or edited) shown from the dataset's own cursor before it is posted.
#pragma once

#include <QColor>
#include <vector>

#include "CdsTableModel.h"
#include "FormDefs.h"

namespace fis::app {

class GridModel : public CdsTableModel {
 public:
  GridModel(TFormTable& table, bool readOnly, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Re-reads the columns (after the dataset opened with its fields).
  void rebuildColumns();
  // Reads the dataset again (rows, order, the row being entered).
  void reload();
  TFormField* descriptor(int column) const;
  int fieldIndex(int column) const;  // -1 when the dataset has no such field
  int columnOfField(const std::string& fieldId) const;
  std::string titleOf(int column) const;
  // The sum of a numeric column over the rows of the view; false for other columns.
  bool columnSum(int column, double& sum) const;
  void setFrozenCount(int n) { frozen_ = n; }
  int frozenCount() const { return frozen_; }
  TFormTable& table() const { return table_; }

 private:
  bool pendingRow(int row) const;  // the row lives in the dataset's edit buffer
  com::Variant valueAt(int row, int field) const;
  TFormTable& table_;
  std::vector<int> descriptors_;  // column -> descriptor index
  std::vector<int> fields_;       // column -> dataset field index or -1
  std::vector<std::vector<std::string>> captions_, values_;  // value lists of kind 2
  int frozen_ = 0;
  bool readOnly_;
  mutable dataset::ClientDataSet reader_;  // a clone: reading never moves the dataset's cursor
};

}  // namespace fis::app
