// A Qt table model over a client dataset: one row per record of the dataset's view (its
// filter and index), one column per field. Edits go through the dataset, so they enter its
// change log; the model follows changes made elsewhere when refresh() is called (views call
// it on their own data changes through the dataset's version counter).
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "ClientDataSet.h"

namespace fis::app {

class CdsTableModel : public QAbstractTableModel {
 public:
  static constexpr int UpdateStatusRole = Qt::UserRole + 1;  // the record's change state
  static constexpr int RawValueRole = Qt::UserRole + 2;      // the field value unconverted

  explicit CdsTableModel(dataset::ClientDataSet& ds, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
  bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

  void setCaptions(const QStringList& captions) { captions_ = captions; }
  void setReadOnly(bool on) { readOnly_ = on; }
  // Re-reads the dataset when it changed since the last look (or always with force).
  void refresh(bool force = false);
  dataset::ClientDataSet& dataSet() const { return ds_; }

  static QVariant toQVariant(const com::Variant& v);

 private:
  void reclone() const;
  dataset::ClientDataSet& ds_;
  mutable dataset::ClientDataSet reader_;  // a clone: reading never moves the dataset's cursor
  mutable uint64_t seenVersion_ = 0;
  mutable std::string seenFilter_, seenIndex_, seenIndexFields_;
  mutable bool seenFiltered_ = false;
  QStringList captions_;
  bool readOnly_ = false;
};

}  // namespace fis::app
