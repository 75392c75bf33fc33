// 读取税务报表: a tax return of the own company read from the default link's tax-filing
// database through the report's interface script, shown in the report's display template and
// stored as report data.
#pragma once

#include <memory>

#include "ClientDataSet.h"
#include "FTsBase.h"
#include "OpenArgs.h"
#include "SheetModel.h"
#include "SheetView.h"

class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QToolButton;

namespace fis::analysis {

class TFGetTaxReport : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFGetTaxReport(QWidget* parent = nullptr);

  void LoadList();       // the interface list
  bool ReadReport();     // 读取; true when the script's answer was written into the grid
  bool SaveReport();     // 保存; true when stored
  void OpenLinks();      // 连接设置
  bool ImportTemplates(const std::string& file = {});  // 接口模板导入; the open dialog asks without a file
  bool DeleteTemplate();  // 接口模板删除

  // The checked report's number; empty when none is checked.
  std::string checkedReport() const;
  bool checkReport(const std::string& number);  // checks it alone; false when not listed

  QListWidget* reportList() const { return list_; }
  QSpinBox* yearEdit() const { return year_; }
  QSpinBox* monthEdit() const { return month_; }
  sheet::SheetModel& reportGrid() { return *grid_; }
  sheet::SheetModel& headerGrid() { return *header_; }
  dataset::ClientDataSet& result() { return result_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  void keepOneChecked(QListWidgetItem* changed);

  QListWidget* list_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
  std::unique_ptr<sheet::SheetModel> grid_, header_;
  sheet::SheetView* view_ = nullptr;
  dataset::ClientDataSet result_;
  bool checking_ = false;
};

void registerTaxReadWindows();

}  // namespace fis::analysis
