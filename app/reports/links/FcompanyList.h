// 公司列表: pick a company of the lookup data module's list; "OK" or Enter takes the current
// row's number and closes.
#pragma once

#include <QDialog>
#include <string>

class QTableView;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TFcompanyList : public QDialog {
 public:
  explicit TFcompanyList(QWidget* parent = nullptr);
  void Take();  // "OK"
  const std::string& chosenCompany() const { return chosen_; }
  QTableView* grid() const { return grid_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  app::CdsTableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  std::string chosen_;
};

// Shows the picker modally: the chosen company's number, empty when none was taken.
std::string PickCompany(QWidget* parent = nullptr);

}  // namespace fis::reports
