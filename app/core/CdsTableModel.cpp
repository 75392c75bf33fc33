/*
 * Shows a client dataset to Qt views by reading through one cursor and writing through another.
 * Reads position reader_, a clone of ds_, while edits, inserts and deletions move ds_ itself and
 * post there. reclone() renews the clone and notes the version, filter and index it was made from;
 * refresh() compares those notes with ds_ and resets the model when they differ. Rows count from 0
 * and record numbers from 1, so each access adds one. Exceptions from a write are shown as a
 * message and answered with false.
 */
#include "CdsTableModel.h"

#include <QDateTime>

#include "DatabaseError.h"
#include "MessageService.h"

namespace fis::app {

using dataset::ClientDataSet;
using dataset::DataSetState;

CdsTableModel::CdsTableModel(ClientDataSet& ds, QObject* parent) : QAbstractTableModel(parent), ds_(ds) { reclone(); }

// Const because the clone and the noted state are mutable. A closed dataset leaves the notes as
// they were; refresh() still sees a later reopening, since the active states then differ.
void CdsTableModel::reclone() const {
  if (!ds_.active()) {
    reader_.close();
    return;
  }
  reader_.cloneCursor(ds_, true, true);
  seenVersion_ = ds_.dataVersion();
  seenFilter_ = ds_.filter();
  seenFiltered_ = ds_.filtered();
  seenIndex_ = ds_.indexName();
  seenIndexFields_ = ds_.indexFieldNames();
}

void CdsTableModel::refresh(bool force) {
  const bool changed = force || ds_.active() != reader_.active() || ds_.dataVersion() != seenVersion_ ||
                       ds_.filter() != seenFilter_ || ds_.filtered() != seenFiltered_ || ds_.indexName() != seenIndex_ ||
                       ds_.indexFieldNames() != seenIndexFields_;
  if (!changed) return;
  // The clone may only be replaced between the begin and end calls, as attached views drop their
  // indexes and row counts there.
  beginResetModel();
  reclone();
  endResetModel();
}

int CdsTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !reader_.active()) return 0;
  return reader_.recordCount();
}

int CdsTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !reader_.active()) return 0;
  return reader_.fieldCount();
}

// Empty and Null become an invalid QVariant, which a view shows as a blank cell. Currency goes
// through double, and bytes are replaced by a fixed marker, so the result is for display and not
// for writing back.
QVariant CdsTableModel::toQVariant(const com::Variant& v) {
  using com::VarKind;
  switch (v.kind()) {
    case VarKind::Empty:
    case VarKind::Null: return {};
    case VarKind::Bool: return v.toBool();
    case VarKind::Int32: return v.toInt32();
    case VarKind::Int64: return static_cast<qlonglong>(v.toInt64());
    case VarKind::Double:
    case VarKind::Currency: return v.toDouble();
    case VarKind::Date: {
      int y, m, d, h, n, s, ms;
      com::decodeDate(v.toDate().days, y, m, d);
      com::decodeTime(v.toDate().days, h, n, s, ms);
      return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
    }
    case VarKind::String: return QString::fromStdString(v.str());
    case VarKind::Bytes: return QStringLiteral("(BLOB)");
    default: return QString::fromStdString(v.debugString());
  }
}

QVariant CdsTableModel::data(const QModelIndex& index, int role) const {
  // The row and column are checked against the present clone, since an index may outlive the
  // record it was made for.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != UpdateStatusRole && role != RawValueRole) return {};
  // Row 0 is record 1. This moves the clone's cursor, so every read has to position it again
  // first.
  reader_.setRecNo(index.row() + 1);
  if (role == UpdateStatusRole) return static_cast<int>(reader_.updateStatus());
  const com::Variant v = reader_.field(index.column()).value();
  if (role == RawValueRole) return QString::fromStdString(v.debugString());
  return toQVariant(v);
}

// Writes one cell as a complete edit and post on ds_, whose cursor stays on the edited record.
// Empty text clears a field that is not a string, so an emptied number becomes null, while a
// string field stores the empty text.
bool CdsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
  try {
    ds_.setRecNo(index.row() + 1);
    ds_.edit();
    dataset::Field& f = ds_.field(index.column());
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() && f.dataType() != dataset::FieldType::String))
      f.clear();
    else
      f.setAsString(value.toString().toStdString());
    ds_.post();
  } catch (const std::exception& e) {
    // A failed assignment or post can leave the record in edit state; cancelling drops the
    // half-made change before the message appears.
    if (ds_.state() == DataSetState::Edit || ds_.state() == DataSetState::Insert) ds_.cancel();
    ShowErrorMsg(e.what());
    return false;
  }
  // Noting the new version keeps the next refresh() from resetting the whole model for this one
  // edit. The full row is reported because the record's update status may have changed along with
  // the cell.
  seenVersion_ = ds_.dataVersion();
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

QVariant CdsTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return section + 1;
  // A caption that is missing or empty falls back to the field's name, so a caption list may be
  // shorter than the field list.
  if (section < captions_.size() && !captions_[section].isEmpty()) return captions_[section];
  if (!reader_.active() || section >= reader_.fieldCount()) return {};
  return QString::fromStdString(reader_.field(section).fieldName());
}

Qt::ItemFlags CdsTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (readOnly_ || ds_.readOnly() || !reader_.active()) return f;
  const auto& def = reader_.field(index.column()).def();
  if (!def.readOnly && !def.isAutoIncrement() && !isBlobType(def.type)) f |= Qt::ItemIsEditable;
  return f;
}

// Inserts and posts one record at a time. A row below the record count inserts before that record,
// any other row appends. The whole model is reset, so no position has to be promised to the views
// for the new records.
bool CdsTableModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || readOnly_ || ds_.readOnly() || count <= 0 || !ds_.active()) return false;
  try {
    beginResetModel();
    for (int i = 0; i < count; ++i) {
      if (row < ds_.recordCount()) {
        ds_.setRecNo(row + 1);
        ds_.insert();
      } else {
        ds_.append();
      }
      ds_.post();
    }
    reclone();
    endResetModel();
  } catch (const std::exception& e) {
    if (ds_.state() != DataSetState::Browse && ds_.active()) ds_.cancel();
    reclone();
    endResetModel();
    ShowErrorMsg(e.what());
    return false;
  }
  return true;
}

bool CdsTableModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || readOnly_ || ds_.readOnly() || count <= 0 || row < 0 || row + count > rowCount()) return false;
  try {
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
      // The number stays the same because the following records move up: removing 3 rows from row
      // 2 deletes record 3 three times.
      ds_.setRecNo(row + 1);
      ds_.deleteRecord();
    }
    reclone();
    endRemoveRows();
  } catch (const std::exception& e) {
    reclone();
    endRemoveRows();
    ShowErrorMsg(e.what());
    return false;
  }
  return true;
}

}  // namespace fis::app
