// 校对公式: the verification rules of one report, edited in a grid (序号 / 校对公式 / 含义).
#pragma once

#include "ClientDataSet.h"
#include "FTsBase.h"
#include "OpenArgs.h"

class QComboBox;
class QTableView;
class QToolButton;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TFproof : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  // `report`: the report to start with (the designer's); empty: the first of the list.
  explicit TFproof(QWidget* parent = nullptr, const std::string& report = {});

  void Reload();        // 刷新
  void AddRule();       // 增加
  void DeleteRule();    // 删除
  void SaveRules();     // 保存
  std::string currentReport() const;

  QComboBox* reportCombo() const { return combo_; }
  QTableView* grid() const { return grid_; }
  dataset::ClientDataSet& rules() { return rules_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  void renumber();

  dataset::ClientDataSet rules_;
  app::CdsTableModel* model_ = nullptr;
  QComboBox* combo_ = nullptr;
  QTableView* grid_ = nullptr;
};

// Opens the window modally with the report chosen (the designer's command).
void ShowVerifyFormulas(const std::string& report, QWidget* parent = nullptr);

void registerVerifyWindows();

}  // namespace fis::reports
