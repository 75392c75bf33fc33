// 帐套连接: the ledger products that can be linked and the links made, with "新建",
// "设为默认" and "删除". The opener sets the link purpose first (SetLinkPurpose).
#pragma once

#include <QDialog>

class QTableView;
class QPushButton;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class LinkGridModel;

class TFDBLink : public QDialog {
 public:
  explicit TFDBLink(QWidget* parent = nullptr);

  void NewLink();     // "新建"
  void SetDefault();  // "设为默认"
  void DeleteLink();  // "删除"
  void Reload();      // the lookups again, and both grids

  // The grids' current rows (0-based); false when the row does not exist.
  bool selectProduct(int row);
  bool selectLink(int row);

  QTableView* productGrid() const { return products_; }
  QTableView* linkGrid() const { return links_; }

 private:
  int currentProductRow() const;
  int currentLinkRow() const;
  app::CdsTableModel* productModel_ = nullptr;
  app::CdsTableModel* linkModel_ = nullptr;
  LinkGridModel* linkView_ = nullptr;
  QTableView* products_ = nullptr;
  QTableView* links_ = nullptr;
};

// Sets the link purpose (link_purpose::FormulaFetch or TaxFetch; 0 keeps the last one, as the
// report designer does) and shows the link window modally.
void ShowLinkWindow(int purpose, QWidget* parent = nullptr);

}  // namespace fis::reports
