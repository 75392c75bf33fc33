// 帐套信息列表: the account sets of a ledger product (type 1 from the data-access server's
// K/3 list, types 4 and 5 from the product's server after "获取帐套"); "选定" answers the
// chosen set's connection text.
#pragma once

#include <QDialog>

#include "ClientDataSet.h"

class QPushButton;
class QTableView;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TGetAcctList : public QDialog {
 public:
  explicit TGetAcctList(int systemType, QWidget* parent = nullptr);

  // "获取帐套": the server dialog, then the list over its connection.
  void FetchAccountSets();
  // Reads the product's account table over a server text.
  void LoadFromServer(const std::string& serverText);
  void LoadK3Info();
  // "选定": nothing on a list that never loaded, stays open on an empty one.
  void Pick();

  const std::string& ChosenCnnText() const { return chosen_; }
  bool loaded() const { return loaded_; }
  int rowCount() const;
  QTableView* grid() const { return grid_; }
  QPushButton* fetchButton() const { return btnFetch_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void setRows(const com::Variant& packet);
  int type_;
  bool loaded_ = false;
  bool shownOnce_ = false;
  std::string serverText_;
  std::string chosen_;
  dataset::ClientDataSet rows_;
  app::CdsTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QPushButton* btnPick_ = nullptr;
  QPushButton* btnFetch_ = nullptr;
};

}  // namespace fis::reports
