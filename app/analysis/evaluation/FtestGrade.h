// 综合评测: the own company scored with an efficacy-coefficient template. The template's
// calculation script runs three times (the indicator rows, the quantitative answer, the final
// "score|conclusion"), fed in its third step by the qualitative grid the user fills in; its
// Word script writes the report in the background.
#pragma once

#include <QColor>
#include <memory>
#include <string>

#include "ClientDataSet.h"
#include "EvaluationSteps.h"
#include "FTsBase.h"
#include "GridFormula.h"
#include "OpenArgs.h"
#include "ScriptRuns.h"
#include "SheetModel.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace fis::sheet {
class SheetView;
}

namespace fis::analysis {

class AnalysisGrid;
class IndustryTree;
class TemplateCheckList;

class TFtestGrade : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFtestGrade(QWidget* parent = nullptr);
  ~TFtestGrade() override;

  void LoadTemplateList();   // for the industry code chosen now
  bool Evaluate();           // 评测: true when the three steps ran
  bool Report(const std::string& folder = {});  // 报告: true when the run started; asks without a folder
  bool OpenStandards(bool modal = true);        // 标准
  bool ImportTemplates(const std::string& file = {});  // 模板导入; asks without a file
  bool DeleteTemplate();     // 模板删除

  // What 评测 and 报告 read from the controls.
  EvaluationChoice choice() const;
  // The background of an indicator row (0-based), invalid when unchanged.
  QColor indicatorRowColor(int row) const;
  bool showPage(const std::string& caption);

  const std::string& listIndustryCode() const { return listCode_; }
  const std::string& industryText() const { return industry_; }
  std::string scoreText() const;
  std::string conclusionText() const;
  std::string noteText() const;

  TemplateCheckList* templateList() const { return list_; }
  IndustryTree* industryTree() const { return tree_; }
  QComboBox* sizeBox() const { return size_; }
  QSpinBox* yearEdit() const { return year_; }
  QSpinBox* quarterEdit() const { return quarter_; }
  QSpinBox* monthEdit() const { return month_; }
  QRadioButton* modeButton(int periodMode) const;  // 2 按年, 1 按季, 0 按月
  QTabWidget* pages() const { return pages_; }
  AnalysisGrid* indicatorGrid() const { return grid_; }
  sheet::SheetModel& qualitativeGrid() { return *qualitative_; }
  dataset::ClientDataSet& indicators() { return indicators_; }
  QToolButton* evaluateButton() const { return btnRun_; }
  QToolButton* reportButton() const { return btnReport_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  QWidget* buildLeftPanel();
  void buildPages();
  void templateChecked(const std::string& itemText);
  void loadQualitativeGrid(const std::string& number);
  void reportDone();
  void setStatus(const QString& text, QColor color = {});

  QSpinBox *year_ = nullptr, *quarter_ = nullptr, *month_ = nullptr;
  QRadioButton* modes_[3] = {};  // 按年, 按季, 按月
  QComboBox* size_ = nullptr;
  IndustryTree* tree_ = nullptr;
  TemplateCheckList* list_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QLabel *score_ = nullptr, *conclusion_ = nullptr;
  QTextEdit* note_ = nullptr;
  AnalysisGrid* grid_ = nullptr;
  sheet::SheetView* qualitativeView_ = nullptr;
  QToolButton *btnRun_ = nullptr, *btnReport_ = nullptr;
  QLabel* statusLabel_ = nullptr;   // the industry chosen
  QLabel* companyLabel_ = nullptr;  // the own company's name

  std::string industry_ = "0000 全行业";
  std::string listCode_ = "0000";
  bool wordMode_ = false;
  dataset::ClientDataSet indicators_;
  reports::TGridFormula engine_;
  std::unique_ptr<sheet::SheetModel> qualitative_;
  std::unique_ptr<WindowScriptRun> run_;
};

void registerEvaluationWindows();

}  // namespace fis::analysis
