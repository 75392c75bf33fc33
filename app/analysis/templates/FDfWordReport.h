// 分析报告定义: the detail rows of the analysis-report and evaluation templates of an industry,
// page by page, with their scripts and Word template documents; a template's script previewed
// in a background run, a template exported as a template package, a template deleted.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "CdsTableModel.h"
#include "ClientDataSet.h"
#include "FS3Base.h"
#include "OpenArgs.h"
#include "TemplateDetails.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace fis::analysis {

class WindowScriptRun;

class TFDfWordReport : public reports::TFS3Base, public app::OpenArgsTarget {
 public:
  explicit TFDfWordReport(QWidget* parent = nullptr);
  ~TFDfWordReport() override;

  // The industry tree: selects the node of the code (false when there is none).
  bool SelectIndustry(const std::string& code);
  void IndustryChanged(QTreeWidgetItem* node);
  const std::string& industry() const { return industry_; }
  // The template list: makes the row of the number current (false when it is not listed).
  bool SelectTemplate(const std::string& number);

  bool ReadTemplate();     // 读取
  bool AddRecord();        // 增加记录 on the current page
  void DeleteRecord();     // 删除记录
  bool SaveAll();          // 保存; false when the user declined the copy
  void AcctWizard();       // Acct
  void GettWizard();       // Gett
  void OpenLinks();        // 帐套连接
  // 预览: the folder dialog asks when `folder` is empty; false when nothing started.
  bool Preview(const std::string& folder = {});
  // 导出模板: the package path, empty when nothing was written.
  std::string ExportTemplate(const std::string& folder = {});
  bool DeleteTemplate();   // 删除模板

  // The script pages' save buttons and the Word pages' commands (on the current page).
  void SaveScript(int page);
  bool LoadWordFile(int page);     // the file of the page's path box into FWordDoc
  void ChooseWordFile(int page);   // path button and 引入Word
  bool ExportWord();               // 引出Word
  std::string OpenWord();          // 打开Word: the file written, empty when none
  void CloseWord();                // 关闭Word

  void setPage(int page);
  int currentPage() const;
  TemplateDetails& details() { return details_; }
  dataset::ClientDataSet& templates() { return templates_; }
  QTableView* grid(int page) const { return grids_.at(static_cast<size_t>(page)); }
  QPlainTextEdit* reportScript() const { return reportScript_; }
  QPlainTextEdit* testScript() const { return testScript_; }
  QPlainTextEdit* formulaBox() const { return formula_; }
  QPlainTextEdit* knowledgeEditor() const { return knowledge_; }
  QLineEdit* wordPath(int page) const;
  QToolButton* button(const char* name) const;
  QTreeWidget* industryTree() const { return industries_; }
  bool editingEnabled() const { return editing_; }
  // What the last preview run reported (empty when it ran through).
  const std::string& previewError() const { return previewError_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  QWidget* makePage(int page);
  void loadIndustries();
  void loadTemplates();
  void enableEditing(bool on);
  void refreshGrids();
  void layoutColumns(int page);
  void pageChanged();
  void rowChanged(int page, int row);
  void showTemplate();
  void putFormula(const std::string& formula);
  void flushKnowledge();
  bool onWordPage(int& page) const;

  TemplateDetails details_;
  dataset::ClientDataSet templates_;
  dataset::ClientDataSet products_;
  std::string industry_ = "0000";
  std::string wizardText_;
  std::string previewError_;
  bool editing_ = false;

  QTreeWidget* industries_ = nullptr;
  QListWidget* productLines_ = nullptr;
  QTableView* templateView_ = nullptr;
  app::CdsTableModel* templateModel_ = nullptr;
  QTabWidget* pages_ = nullptr;
  std::array<QTableView*, kTemplatePageCount> grids_{};
  std::array<app::CdsTableModel*, kTemplatePageCount> models_{};
  QPlainTextEdit* formula_ = nullptr;
  QPlainTextEdit* reportScript_ = nullptr;
  QPlainTextEdit* testScript_ = nullptr;
  QPlainTextEdit* knowledge_ = nullptr;
  QLineEdit* wordPaths_[2] = {};
  QLabel* industryLabel_ = nullptr;
  QLabel* templateLabel_ = nullptr;
  std::unique_ptr<WindowScriptRun> preview_;
  bool checking_ = false;
};

void registerTemplateEditorWindow();

}  // namespace fis::analysis
