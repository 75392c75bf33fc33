// The link list as the link window shows it: the default flag as a tick, the connection text
// with its password masked, and only the columns a person reads.
#pragma once

#include <QIdentityProxyModel>
#include <QString>
#include <vector>

class QTableView;

namespace fis::reports {

class LinkGridModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};

// Shows only the listed fields of a dataset-backed view, in the list's order; the other
// columns are hidden.
struct ShownColumn {
  const char* field;
  const char* caption;
};
void showColumns(QTableView* view, const std::vector<ShownColumn>& columns);
// The caption of a field among `columns`, or empty.
QString captionOf(const std::vector<ShownColumn>& columns, const QString& field);
const std::vector<ShownColumn>& linkColumns();
const std::vector<ShownColumn>& productColumns();

}  // namespace fis::reports
