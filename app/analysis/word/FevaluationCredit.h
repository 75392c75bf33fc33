// 信用评价 (A级征信测评, B级征信测评, C级征信测评, 财税分析): a chosen company's report for a period,
// assembled in Word from the paragraph documents of the templates selected on the pages 财务分析,
// 税务分析 and 综合分析 behind the company's cover.
#pragma once

#include <functional>
#include <memory>

#include "FS3Base.h"
#include "OpenArgs.h"
#include "ReportChain.h"
#include "WordWidgets.h"

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace fis::analysis {

// What 测评报告 hands to the judge report window.
struct CreditJudgeRequest {
  std::string company;
  int year = 2006;
  int month = 1;
  int quarter = 1;
  int periodMode = 0;  // 2 year, 1 quarter, 0 month, 3 half year
};
// Opens the judge report window modally over `parent`; set by the program's window wiring.
using CreditJudgeOpener = std::function<void(QWidget* parent, const CreditJudgeRequest& request)>;
CreditJudgeOpener& creditJudgeOpener();

class TFevaluationCredit : public reports::TFS3Base, public app::OpenArgsTarget {
 public:
  // `kind`: the launcher's 6300, 6400, 6500 or 6900.
  explicit TFevaluationCredit(int kind, QWidget* parent = nullptr);

  void LoadTemplates();  // the three lists of the chosen industry
  void ReportClick() { chain_->Produce(); }
  void DeleteSelectedRow();
  void JudgeClick();        // 评测
  void JudgeReportClick();  // 测评报告
  // Ticks (or unticks) the template on whichever page lists it; false when none does.
  bool tickTemplate(const std::string& number, bool on = true);
  bool chooseCompany(const std::string& number);
  bool chooseIndustry(const std::string& number);  // empty: 全部
  std::string companyNumber() const;
  std::string companyName() const;

  WordReportChain& chain() { return *chain_; }
  ReportPeriodBox* periodBox() const { return period_; }
  QTreeWidget* templateList(int type) const { return lists_[type - 1]; }
  QPlainTextEdit* logMemo() const { return memo_; }
  QToolButton* reportButton() const { return btnReport_; }
  QToolButton* judgeReportButton() const { return btnJudgeReport_; }
  bool judgeReportShown() const;
  QLabel* judgeLabel() const { return judgeLabel_; }
  QTabWidget* pages() const { return pages_; }
  CreditJudgeRequest judgeRequest() const;

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  bool prepare();
  com::Variant templateParams(const SelectedTemplate& t);
  void ticked(QTreeWidgetItem* item);
  void selectedChanged();

  QComboBox* industry_;
  QComboBox* company_;
  ReportPeriodBox* period_;
  QTreeWidget* lists_[3];
  QTreeWidget* selectedList_;
  QPlainTextEdit* memo_;
  QProgressBar* progress_;
  QTabWidget* pages_;
  QToolButton* btnReport_;
  QToolButton* btnJudgeReport_;
  QAction* judgeAction_ = nullptr;
  QLabel* judgeLabel_;
  std::unique_ptr<WordReportChain> chain_;
  // The company's link for the run, read in prepare.
  std::string linkCompany_;
  std::string linkCnn_;
};

// The window title of a launcher kind: "A级征信测评", "B级征信测评", "C级征信测评", "财税分析".
QString CreditWindowTitle(int kind);

}  // namespace fis::analysis
