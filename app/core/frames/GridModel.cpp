/*
 * Shows a dataset as a grid of its visible fields and writes edits back to it. Stored rows are
 * read through reader_, a cloned cursor, so painting and summing do not move the dataset's own
 * current record. A row in edit or insert is read from the dataset itself, where the unposted
 * values are. rebuildColumns sets up four parallel vectors, indexed by column, that the other
 * methods rely on; reload renews just the cursor. setData leaves the record pending and does not
 * post it.
 */
#include "GridModel.h"

#include <QDateTime>

#include "DmMain.h"
#include "FrameBase.h"
#include "MessageService.h"
#include "SilentAbort.h"

namespace fis::app {

using dataset::DataSetState;
using dataset::FieldType;

namespace {
bool isNumericType(FieldType t) {
  switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::LargeInt:
    case FieldType::FMTBcd:
    case FieldType::AutoInc: return true;
    default: return false;
  }
}
QColor rgb(unsigned c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
}  // namespace

GridModel::GridModel(TFormTable& table, bool readOnly, QObject* parent)
    : CdsTableModel(*table.DataSet, parent), table_(table), readOnly_(readOnly) {
  setReadOnly(readOnly);
  rebuildColumns();
}

void GridModel::reload() {
  beginResetModel();
  // A closed dataset closes the reader too, which brings the row count to zero. Field positions
  // are not looked up again here; that takes rebuildColumns.
  if (dataSet().active()) reader_.cloneCursor(dataSet(), true, true);
  else reader_.close();
  endResetModel();
}

void GridModel::rebuildColumns() {
  beginResetModel();
  if (dataSet().active()) reader_.cloneCursor(dataSet(), true, true);
  else reader_.close();
  descriptors_.clear();
  fields_.clear();
  captions_.clear();
  values_.clear();
  dataset::ClientDataSet& ds = dataSet();
  for (int i = 0; i < table_.FieldCount(); ++i) {
    const TFormField& f = table_.Fields[i];
    // Hidden fields are skipped, so column and descriptor numbers differ: with the second of three
    // fields hidden, column 1 is descriptor 2. Past this point each field must add one entry to
    // all four vectors, or the columns fall out of step.
    if (!f.FVisible) continue;
    descriptors_.push_back(i);
    dataset::Field* fld = ds.active() && !f.FFieldID.empty() ? ds.findField(f.FFieldID) : nullptr;
    // -1 marks a column without a dataset field, or one built while the dataset was closed. It is
    // still drawn, but stays empty and cannot be edited.
    fields_.push_back(fld ? fld->index() : -1);
    std::vector<std::string> caps, vals;
    if (f.FDataType == 2 && DmMain) DmMain->FillValueList(f.FRefForm, caps, vals);
    captions_.push_back(caps);
    values_.push_back(vals);
  }
  endResetModel();
}

TFormField* GridModel::descriptor(int column) const {
  if (column < 0 || column >= static_cast<int>(descriptors_.size())) return nullptr;
  return &table_.Fields[descriptors_[column]];
}

int GridModel::fieldIndex(int column) const {
  if (column < 0 || column >= static_cast<int>(fields_.size())) return -1;
  return fields_[column];
}

int GridModel::columnOfField(const std::string& fieldId) const {
  for (int c = 0; c < columnCount(); ++c)
    if (descriptor(c)->FFieldID == fieldId) return c;
  return -1;
}

std::string GridModel::titleOf(int column) const {
  const TFormField* f = descriptor(column);
  if (!f) return {};
  return f->FMTitle.empty() ? f->FFieldName : f->FMTitle;
}

bool GridModel::pendingRow(int row) const {
  dataset::ClientDataSet& ds = dataSet();
  // A record being inserted is shown as an extra last row: with five stored records it is row 5.
  // An edited one keeps its place, recNo being counted from 1 and rows from 0.
  if (ds.state() == DataSetState::Insert) return row == (reader_.active() ? reader_.recordCount() : 0);
  if (ds.state() == DataSetState::Edit) return row == ds.recNo() - 1;
  return false;
}

int GridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int n = reader_.active() ? reader_.recordCount() : 0;
  return dataSet().state() == DataSetState::Insert ? n + 1 : n;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(descriptors_.size());
}

com::Variant GridModel::valueAt(int row, int field) const {
  if (pendingRow(row)) return dataSet().field(field).value();
  // This moves the reader alone. The caller has to pass a row within rowCount and a field index
  // that is not -1.
  reader_.setRecNo(row + 1);
  return reader_.field(field).value();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columnCount() || index.row() >= rowCount()) return {};
  const TFormField* f = descriptor(index.column());
  const int field = fields_[index.column()];
  // The background is answered before the field check, so columns without a field are coloured
  // too. Frozen columns take precedence over the field's own colour.
  if (role == Qt::BackgroundRole) {
    if (index.column() < frozen_) return rgb(frameColors::kFrozen);
    return rgb(ColumnColor(*f));
  }
  if (field < 0) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && role != Qt::TextAlignmentRole)
    return {};
  if (role == Qt::TextAlignmentRole) {
    const bool num = isNumericType(dataSet().field(field).dataType());
    return QVariant::fromValue(Qt::Alignment((num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  // Only check-box columns answer the check state, and they show no text.
  if ((role == Qt::CheckStateRole) != (f->FDataType == 6)) return {};
  QVariant v = toQVariant(valueAt(index.row(), field));
  if (f->FDataType == 6) {
    if (role == Qt::CheckStateRole) return v.toString() == "1" ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (role == Qt::CheckStateRole) return {};
  // Captions replace values for display alone; the edit role still gets the stored value. With
  // values 1, 2 and captions Open, Closed, a stored 2 shows Closed, and a value not in the list
  // shows as it is.
  if (f->FDataType == 2 && role == Qt::DisplayRole) {
    const auto& vals = values_[index.column()];
    const std::string s = v.toString().toStdString();
    for (size_t i = 0; i < vals.size(); ++i)
      if (vals[i] == s) return QString::fromStdString(captions_[index.column()][i]);
  }
  // A time of exactly midnight is taken as a plain date and shown without the time.
  if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime) {
    const QDateTime dt = v.toDateTime();
    return dt.time() == QTime(0, 0) ? dt.date().toString("yyyy-MM-dd") : dt.toString("yyyy-MM-dd hh:mm:ss");
  }
  return v;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  const TFormField* f = descriptor(index.column());
  const int field = fields_[index.column()];
  if (field < 0) return false;
  QVariant v = value;
  if (role == Qt::CheckStateRole) {
    v = value.toInt() == Qt::Checked ? QString("1") : QString("0");
  } else if (role != Qt::EditRole) {
    return false;
  }
  dataset::ClientDataSet& ds = dataSet();
  bool ok = guarded([&] {
    // A row already pending is written to as it stands. Any other row is first made the dataset's
    // current record and put into edit.
    if (!pendingRow(index.row())) {
      ds.setRecNo(index.row() + 1);
      ds.edit();
    }
    dataset::Field& fld = ds.field(field);
    const QString text = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd hh:mm:ss") : v.toString();
    // Empty text means null for a number or date but stays an empty string in a String field.
    if (v.isNull() || (text.isEmpty() && fld.dataType() != FieldType::String)) fld.clear();
    else fld.setAsString(text.toStdString());
  });
  (void)f;
  // The whole row is announced even after a failure, so the view shows what the dataset really
  // holds.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return ok;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (role == Qt::BackgroundRole) return rgb(frameColors::kFixed);
  if (role != Qt::DisplayRole) return {};
  return QString::fromStdString(titleOf(section));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const TFormField* f = descriptor(index.column());
  const int field = fields_[index.column()];
  // Each of these conditions alone locks the cell, and a column with no field has no definition to
  // ask further down.
  if (!f || field < 0 || f->FReadOnly || dataSet().readOnly() || !dataSet().active()) return fl;
  if (!readOnly_) {
    // Check boxes are toggled, not edited, so they get the checkable flag in place of the editable
    // one; setData accepts either.
    if (f->FDataType == 6) return fl | Qt::ItemIsUserCheckable;
    if (f->FDataType == 7 || f->FDataType == 8) return fl;  // edited through the ellipsis button
    const auto& def = dataSet().field(field).def();
    if (!def.readOnly && !isBlobType(def.type)) fl |= Qt::ItemIsEditable;
  }
  return fl;
}

// The total includes a pending row with its unposted value, because rowCount and valueAt do. Nulls
// are skipped, so 10, null and 2.5 give 12.5. For a column that is not numeric or has no field the
// answer is false and sum is left untouched.
bool GridModel::columnSum(int column, double& sum) const {
  const int field = fieldIndex(column);
  if (field < 0 || !isNumericType(dataSet().field(field).dataType())) return false;
  sum = 0;
  const int rows = rowCount();
  for (int r = 0; r < rows; ++r) {
    const com::Variant v = valueAt(r, field);
    if (!v.isEmptyOrNull()) sum += v.toDouble();
  }
  return true;
}

}  // namespace fis::app
