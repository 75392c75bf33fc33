// 报表汇总: one data report of several companies for one period, added cell by cell over the
// report's data areas and stored as the statement of the consolidated company "000".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EvaluateFormula.h"
#include "FS3Base.h"
#include "GridFormula.h"
#include "OpenArgs.h"
#include "SheetModel.h"
#include "SheetView.h"

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace fis::reports {

class TFReportTotal : public TFS3Base, public app::OpenArgsTarget {
 public:
  explicit TFReportTotal(QWidget* parent = nullptr);
  ~TFReportTotal() override;

  void Total();       // 汇总
  bool CheckTotal();  // 稽核
  bool SaveTotal();   // 保存
  bool FormatData();  // 数据格式
  bool ExportTotal(const QString& file = {});  // 文件导出

  QListWidget* companyList() const { return companies_; }
  QComboBox* sourceCombo() const { return source_; }
  QComboBox* targetCombo() const { return target_; }
  QSpinBox* year() const { return year_; }
  QSpinBox* month() const { return month_; }
  QTabWidget* pages() const { return pages_; }
  sheet::SheetModel& totalGrid() { return *total_; }
  sheet::SheetView* totalView() const { return totalView_; }
  // The grids of the company pages, in check-list order.
  int companyGridCount() const { return static_cast<int>(companyGrids_.size()); }
  sheet::SheetModel& companyGrid(int i) { return *companyGrids_.at(i); }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  void freeCompanyPages();
  bool headerMatchesTarget();

  LedgerFormulaEntry entry_;
  TGridFormula engine_;
  std::unique_ptr<sheet::SheetModel> total_;
  std::vector<std::unique_ptr<sheet::SheetModel>> companyGrids_;
  sheet::SheetView* totalView_ = nullptr;
  QListWidget* companies_ = nullptr;
  QComboBox* source_ = nullptr;
  QComboBox* target_ = nullptr;
  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::string totalledReport_;  // the source report of the last run
};

void registerTotalWindows();

}  // namespace fis::reports
