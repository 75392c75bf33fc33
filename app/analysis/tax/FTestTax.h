// 税务评测: assesses the tax position of the own company "001" with a tax-assessment template.
// The template's calculation script checks a period against a base period and answers rows of
// findings, shown on the template's result pages with the count and the rate of suspicious
// points; its Word script writes a report in the background.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FTsBase.h"
#include "OpenArgs.h"
#include "ScriptParams.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace fis::analysis {

class AnalysisGrid;
class IndustryTree;
class TemplateCheckList;
class WindowScriptRun;

class TFTestTax : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  explicit TFTestTax(QWidget* parent = nullptr);
  ~TFTestTax() override;  // writes dateType.ini

  void LoadTemplates();
  // The result pages and their columns of a template (on its check).
  void BuildPages(const std::string& number);
  bool Calculate();                                 // 评估
  bool Report(const std::string& folder = {});      // 报告; asks for the folder when none is given
  bool OpenStandards(bool modal = true);            // 预警指标
  bool ImportTemplates(const std::string& file = {});  // 导入模板; asks for the file when none is given
  bool DeleteTemplate();                            // 模板删除
  void SaveSettings();

  // 按年 0, 按季 1, 按月 2 in the radio group.
  void setPeriodKind(int kind);
  int periodKind() const;

  IndustryTree* industryTree() const { return tree_; }
  TemplateCheckList* templateList() const { return templates_; }
  QTabWidget* pages() const { return pages_; }
  AnalysisGrid* grid(int page) const;  // from 1
  dataset::ClientDataSet& result() { return result_; }
  std::string countText() const;
  std::string rateText() const;
  std::string statusText() const;
  std::string industryStatusText() const;
  const std::string& industryText() const { return industryText_; }
  const std::string& sizeText() const { return sizeText_; }
  bool resultsShown() const { return shown_; }
  QToolButton* calculateButton() const { return btnCalc_; }
  QToolButton* reportButton() const { return btnReport_; }
  QSpinBox* yearEdit() const { return year_; }
  QSpinBox* quarterEdit() const { return quarter_; }
  QSpinBox* monthEdit() const { return month_; }
  QSpinBox* baseYearEdit() const { return baseYear_; }
  QSpinBox* baseQuarterEdit() const { return baseQuarter_; }
  QSpinBox* baseMonthEdit() const { return baseMonth_; }
  QComboBox* provinceBox() const { return province_; }
  QComboBox* areaBox() const { return area_; }
  QComboBox* natureBox() const { return nature_; }
  QComboBox* sizeBox() const { return size_; }

  // The parameter vector of a run (items 0-9, 13-15, and 12 when a folder is given), with
  // the formula context set from the period controls first.
  com::Variant RunParams(const std::string& folder = {});

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QToolButton* addButton(const char* name, const QString& caption);
  void buildLeft(QWidget* host);
  void loadProvinces();
  void loadAreas();
  void readSettings();
  void applyPageFilter();
  void setStatus(const std::string& text);
  std::string settingsPath() const;
  std::string templateScript(const char* field);

  IndustryTree* tree_ = nullptr;
  TemplateCheckList* templates_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::vector<AnalysisGrid*> grids_;
  QButtonGroup* kind_ = nullptr;
  QSpinBox *year_ = nullptr, *quarter_ = nullptr, *month_ = nullptr;
  QSpinBox *baseYear_ = nullptr, *baseQuarter_ = nullptr, *baseMonth_ = nullptr;
  QComboBox *province_ = nullptr, *area_ = nullptr, *nature_ = nullptr, *size_ = nullptr;
  QLabel *count_ = nullptr, *rate_ = nullptr;
  QLabel *status_ = nullptr, *industryStatus_ = nullptr, *areaStatus_ = nullptr, *company_ = nullptr;
  QToolButton *btnCalc_ = nullptr, *btnReport_ = nullptr;
  dataset::ClientDataSet result_;
  std::string industryText_, sizeText_;
  bool shown_ = false;
  bool loadingAreas_ = false;
  std::unique_ptr<WindowScriptRun> run_;
};

void registerTaxAssessmentWindow();

}  // namespace fis::analysis
