// 分析报告: the own company's analysis report for a period, assembled in Word from the paragraph
// documents of the selected financial templates behind the company's cover.
#pragma once

#include <memory>

#include "FTsBase.h"
#include "OpenArgs.h"
#include "ReportChain.h"
#include "WordWidgets.h"

class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace fis::analysis {

class TFZqWord : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFZqWord(QWidget* parent = nullptr);

  void LoadTemplates();  // the list, and the selected list emptied
  void ReportClick() { chain_->Produce(); }
  void DeleteSelectedRow();
  bool DeleteTemplate();  // 模板删除
  bool ImportTemplates(const std::string& file = {});
  // Ticks (or unticks) the template as a click does; false when it is not listed.
  bool tickTemplate(const std::string& number, bool on = true);

  WordReportChain& chain() { return *chain_; }
  ReportPeriodBox* periodBox() const { return period_; }
  QTreeWidget* templateList() const { return list_; }
  QPlainTextEdit* logMemo() const { return memo_; }
  QToolButton* reportButton() const { return btnReport_; }
  QTabWidget* pages() const { return pages_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  bool prepare();
  com::Variant templateParams(const SelectedTemplate& t);
  void ticked(QTreeWidgetItem* item);

  ReportPeriodBox* period_;
  QTreeWidget* list_;
  QTreeWidget* selectedList_;
  QPlainTextEdit* memo_;
  QProgressBar* progress_;
  QTabWidget* pages_;
  QToolButton* btnReport_;
  std::unique_ptr<WordReportChain> chain_;
  std::string companyCnn_;  // the company's link of the run, read in prepare
};

void registerWordReportWindows();

}  // namespace fis::analysis
