// 报表格式引出: the Chinese display template of a data report shown in a sheet grid and saved
// as a workbook.
#pragma once

#include <memory>

#include "ClientDataSet.h"
#include "FTsBase.h"
#include "OpenArgs.h"
#include "SheetModel.h"
#include "SheetView.h"

class QListWidget;
class QListWidgetItem;

namespace fis::analysis {

class TFoutTemp : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFoutTemp(QWidget* parent = nullptr);

  void LoadList();
  // Checks the report alone and shows its template; false when it is not listed.
  bool checkReport(const std::string& number);
  std::string checkedReport() const;  // empty when none is checked
  bool Export();  // 导出; true when a workbook was written

  QListWidget* reportList() const { return list_; }
  sheet::SheetModel& grid() { return *grid_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  void reportChecked(QListWidgetItem* item);

  QListWidget* list_ = nullptr;
  std::unique_ptr<sheet::SheetModel> grid_;
  sheet::SheetView* view_ = nullptr;
  bool checking_ = false;
};

void registerFormatExportWindows();

}  // namespace fis::analysis
