// 数据报表编辑 / 预算表编辑 / 预算表审核: a stored statement shown in a language variant of its
// template, optionally overlaid with the preset formulas, recalculated, checked and stored.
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
class QComboBox;
class QTabWidget;
class QToolButton;

namespace fis::reports {

class TFreportEdit : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  // Mode 0 data reports (-3200), 1 budgets (-3700), 100 budget approval (-3800).
  explicit TFreportEdit(int mode, QWidget* parent = nullptr);
  ~TFreportEdit() override;

  bool ReadReport();     // 提取
  bool CheckReport();    // 稽查
  bool SaveReport();     // 保存
  void Recalculate();    // 重新计算
  void FormatData();     // 数据格式
  bool ExportReport(const QString& file = {});  // 文件导出
  void FillLanguages();  // the language list of the current report
  int currentType() const;

  int mode() const { return mode_; }
  ReportSelectors& selectors() { return sel_; }
  QComboBox* languageCombo() const { return language_; }
  QCheckBox* verifyBox() const { return verify_; }
  QCheckBox* formulaBox() const { return formulas_; }
  QToolButton* approveButton() const { return approve_; }
  sheet::SheetModel& workingGrid() { return *working_; }
  sheet::SheetModel& templateGrid() { return *template_; }
  sheet::SheetView* workingView() const { return workingView_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  void selectionChanged();

  int mode_;
  ReportSelectors sel_;
  LedgerFormulaEntry entry_;
  TGridFormula engine_;
  std::unique_ptr<sheet::SheetModel> working_, template_;
  sheet::SheetView* workingView_ = nullptr;
  sheet::SheetView* templateView_ = nullptr;
  QComboBox* language_ = nullptr;
  QCheckBox* verify_ = nullptr;
  QCheckBox* formulas_ = nullptr;
  QToolButton* approve_ = nullptr;
  QTabWidget* pages_ = nullptr;
  bool filling_ = false;
};

void registerReportEditWindows();

}  // namespace fis::reports
