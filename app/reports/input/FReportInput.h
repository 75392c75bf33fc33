// 报表数据导入 / 预算表导入: a statement in a workbook imported into a grid, checked against its
// report's template, optionally verified, and stored.
#pragma once

#include <memory>

#include "EvaluateFormula.h"
#include "FTsBase.h"
#include "GridFormula.h"
#include "OpenArgs.h"
#include "ReportFormParts.h"
#include "SheetModel.h"
#include "SheetView.h"

class QCheckBox;
class QTabWidget;
class QToolButton;

namespace fis::reports {

class TFReportInput : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  // Mode 0: data reports (-2100); 1: budgets (-3900).
  explicit TFReportInput(int mode, QWidget* parent = nullptr);
  ~TFReportInput() override;

  // 报表导入 with the file chosen (empty: the open dialog asks). True when imported.
  bool ImportReport(const QString& file = {});
  bool CheckReport();  // 报表稽查
  bool SaveReport();   // 报表保存
  void Recalculate();  // 重新计算: two passes
  void SetDataMode(bool formulas);  // 数据模式 / 公式模式
  void OpenLinks();    // 帐套连接

  int mode() const { return mode_; }
  ReportSelectors& selectors() { return sel_; }
  sheet::SheetModel& workingGrid() { return *working_; }
  sheet::SheetModel& templateGrid() { return *template_; }
  sheet::SheetView* workingView() const { return workingView_; }
  QCheckBox* verifyBox() const { return verify_; }
  QToolButton* stateButton() const { return stateButton_; }
  QTabWidget* pages() const { return pages_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);

  int mode_;
  ReportSelectors sel_;
  LedgerFormulaEntry entry_;
  TGridFormula engine_;
  std::unique_ptr<sheet::SheetModel> working_, template_;
  sheet::SheetView* workingView_ = nullptr;
  sheet::SheetView* templateView_ = nullptr;
  QCheckBox* verify_ = nullptr;
  QToolButton* stateButton_ = nullptr;
  QTabWidget* pages_ = nullptr;
};

void registerReportInputWindows();

}  // namespace fis::reports
