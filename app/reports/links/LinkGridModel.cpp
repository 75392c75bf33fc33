/*
 * Presents a dataset-backed link list for reading: it picks, orders and captions the columns,
 * draws the default flag as a tick and masks the connection text. Both the proxy model and
 * showColumns find a column by its dataset field name through fieldOf, so the field order of the
 * dataset does not matter.
 */
#include "LinkGridModel.h"

#include <QHeaderView>
#include <QTableView>

#include "CdsTableModel.h"
#include "ConnText.h"

namespace fis::reports {

namespace {
// The dataset's own field name of a source column.
QString fieldOf(const QAbstractItemModel* m, int section) {
  // Every failure gives an empty name, which matches no listed field: showColumns hides such a
  // column and the proxy passes its data on unchanged.
  if (!m) return {};
  auto* cds = dynamic_cast<const app::CdsTableModel*>(m);
  if (!cds || !cds->dataSet().active() || section >= cds->dataSet().fieldCount()) return {};
  return QString::fromStdString(cds->dataSet().field(section).fieldName());
}
}  // namespace

const std::vector<ShownColumn>& linkColumns() {
  static const std::vector<ShownColumn> c = {{"Fused", "默认"},     {"Fnumber", "帐套编号"}, {"fname", "帐套名称"},
                                             {"Fentity", "帐套实体"}, {"FcompText", "公司"},  {"Fvendor", "厂商"},
                                             {"Fversion", "版本"},   {"FcnStr", "连接串"}};
  return c;
}

const std::vector<ShownColumn>& productColumns() {
  static const std::vector<ShownColumn> c = {{"Fvendor", "厂商"}, {"Fversion", "版本"}, {"FType", "类型"},
                                             {"FSystemType", "系统类型"}, {"Fdb", "数据库"}};
  return c;
}

QString captionOf(const std::vector<ShownColumn>& columns, const QString& field) {
  for (const ShownColumn& c : columns)
    if (field.compare(QString::fromUtf8(c.field), Qt::CaseInsensitive) == 0) return QString::fromUtf8(c.caption);
  return {};
}

// Works on a view with or without a proxy. Column numbers of the view are used on the source as
// they are, so a proxy here must keep the source's column order.
void showColumns(QTableView* view, const std::vector<ShownColumn>& columns) {
  QAbstractItemModel* m = view->model();
  const QAbstractItemModel* src = m;
  if (auto* proxy = dynamic_cast<QAbstractProxyModel*>(m)) src = proxy->sourceModel();
  for (int c = 0; c < m->columnCount(); ++c) view->setColumnHidden(c, captionOf(columns, fieldOf(src, c)).isEmpty());
  // The shown columns in the list's order.
  QHeaderView* h = view->horizontalHeader();
  int place = 0;
  for (const ShownColumn& col : columns)
    for (int c = 0; c < m->columnCount(); ++c)
      if (fieldOf(src, c).compare(QString::fromUtf8(col.field), Qt::CaseInsensitive) == 0) {
        // moveSection takes visual positions, so the logical column is translated first. With
        // fields A, B, C and the list C, A, column C moves from 2 to 0 and A is then already at 1.
        // A listed field the dataset lacks uses up no place.
        h->moveSection(h->visualIndex(c), place++);
        break;
      }
}

QVariant LinkGridModel::data(const QModelIndex& index, int role) const {
  const QString field = fieldOf(sourceModel(), index.column());
  if (field.compare("Fused", Qt::CaseInsensitive) == 0) {
    const bool used = QIdentityProxyModel::data(index, Qt::DisplayRole).toInt() == 1;
    if (role == Qt::CheckStateRole) return used ? Qt::Checked : Qt::Unchecked;
    // The cell's text is blank so that only the tick shows; the remaining roles fall through to
    // the source.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
  }
  if (field.compare("FcnStr", Qt::CaseInsensitive) == 0 && (role == Qt::DisplayRole || role == Qt::EditRole ||
                                                           role == Qt::ToolTipRole)) {
    // The edit role is masked as well as the display, so neither hands out the password. The
    // tooltip keeps the line breaks that the cell replaces with bars.
    const QString t = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    QString masked = QString::fromStdString(MaskedCnnText(t.toStdString()));
    // One line in the grid.
    if (role != Qt::ToolTipRole) masked.replace("\r\n", " | ");
    return masked;
  }
  // Raw values are withheld for all columns; code that needs the stored text must read the dataset
  // itself.
  if (role == app::CdsTableModel::RawValueRole) return {};
  return QIdentityProxyModel::data(index, role);
}

QVariant LinkGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole) {
    // Captions come from the link list alone; a field outside it keeps the source's header.
    const QString cap = captionOf(linkColumns(), fieldOf(sourceModel(), section));
    if (!cap.isEmpty()) return cap;
  }
  return QIdentityProxyModel::headerData(section, o, role);
}

// Only the editable bit is cleared, so rows stay selectable as the source allows. An editor would
// otherwise open on the masked text and could store it.
Qt::ItemFlags LinkGridModel::flags(const QModelIndex& index) const {
  // The tick only shows the default: "设为默认" changes it.
  return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

}  // namespace fis::reports
