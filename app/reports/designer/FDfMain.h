// 自定义报表: a new report template designed on a definition sheet (attributes, codes, names,
// groups and key items of its columns above the body) with five display pages, and saved in
// one piece through SaveReportDesign.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "ClientDataSet.h"
#include "DesignSave.h"
#include "DesignSheet.h"
#include "FTsBase.h"
#include "OpenArgs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace fis::app {
class CdsTableModel;
}

namespace fis::reports {

class TFDfMain : public app::TFTsBase, public app::OpenArgsTarget {
 public:
  // The pages: 0 the definition, 1 to 5 the display types.
  static constexpr int kPages = 6;

  explicit TFDfMain(QWidget* parent = nullptr);
  ~TFDfMain() override;

  // ---- the commands; false when refused (the refusal shown) or cancelled
  bool NewDesign();                            // 新建
  bool OpenXls(const QString& file = {});      // 打开xls; empty: the open dialog asks
  bool Save();                                 // 保存
  bool CopyToPage();                           // 复制
  void CheckFormulas();                        // 校对公式
  void OpenLinks();                            // 帐套连接
  bool AcctWizard();                           // Acct
  bool GetTWizard();                           // GetT
  void BrowseReports();                        // 浏览报表
  bool GridLines();                            // 网格线
  bool FormatDialog(int kind);                 // 1 单元属性, 2 行属性, 3 列属性
  bool InsertRow();                            // 插入行
  bool DeleteRow();                            // 删除行
  bool InsertColumn();                         // 插入列
  bool DeleteColumn();                         // 删除列
  void SetTitleRange();                        // 设置表头范围
  bool CopyColumnNames();                      // 复制列名
  void Find();                                 // 查找
  void Replace();                              // 替换
  bool ExportXls();                            // 引出xls数据
  bool FormatCommand(int tag);                 // the editing and format buttons by tag
  void SetFontName(const QString& name);
  void SetFontSize(int size);
  void RebuildDataAreas();                     // the data-area list from the sheet
  void GridCommand(int kind) override;         // after a format dialog: 1, 2, 3

  // The formula bar written back into the current cell of the active page.
  void CommitFormulaBar();

  // ---- parts
  DefinitionSheet& definition() { return *definition_; }
  sheet::SheetModel& display(int typeId) { return *grids_[typeId]; }
  sheet::SheetView* view(int page) const { return views_[page]; }
  sheet::SheetView* activeView() const;
  int activePage() const;
  void setActivePage(int page);
  QTabWidget* tabs() const { return tabs_; }
  QSpinBox* startRow() const { return startRow_; }
  QLineEdit* titleStart() const { return titleStart_; }
  QLineEdit* titleEnd() const { return titleEnd_; }
  QLineEdit* number() const { return number_; }
  QLineEdit* reportName() const { return name_; }
  QComboBox* reportType() const { return type_; }
  QCheckBox* languageCheck(int typeId) const { return checks_[typeId]; }
  QCheckBox* copyCheck() const { return copyCheck_; }
  QToolButton* copyButton() const { return copyButton_; }
  QToolButton* formatButton(int tag) const;
  QComboBox* fontName() const { return fontName_; }
  QLineEdit* formulaBar() const { return bar_; }
  QLabel* cellLabel() const { return cellLabel_; }
  dataset::ClientDataSet& dataAreas() { return areas_; }
  QStringList attributes() const { return attributes_; }
  // The design as the save routine takes it.
  ReportDesign design() const;

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  bool needDefinitionPage();
  bool needBodyRow(const char* refusal);
  void resizeDisplays();
  void syncAttributeCache();   // the cache taken from row 1 as it stands
  void afterAttributeEdits();  // the key boxes of changed attributes reset, the data areas rebuilt
  void showCell();
  void loadAttributes();
  QToolBar* buildTools();  // the main bar's buttons; answers the bar of the editing commands
  void runFormulaWizard(bool acct);

  std::unique_ptr<DefinitionSheet> definition_;
  std::array<std::unique_ptr<sheet::SheetModel>, kPages> grids_;  // [1..5]: display types
  std::array<sheet::SheetView*, kPages> views_{};
  std::array<QCheckBox*, kPages> checks_{};  // [2..5]
  std::vector<QString> attributeCache_;      // row 1 as last seen, to notice a changed attribute
  QStringList attributes_;
  dataset::ClientDataSet areas_;
  std::unique_ptr<app::CdsTableModel> areasModel_;
  QTableView* areasView_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QSpinBox* startRow_ = nullptr;
  QLineEdit *titleStart_ = nullptr, *titleEnd_ = nullptr, *number_ = nullptr, *name_ = nullptr;
  QComboBox* type_ = nullptr;
  QCheckBox* copyCheck_ = nullptr;
  QToolButton* copyButton_ = nullptr;
  std::map<int, QToolButton*> formatButtons_;
  QComboBox* fontName_ = nullptr;
  QSpinBox* fontSize_ = nullptr;
  QLineEdit* bar_ = nullptr;
  QLabel* cellLabel_ = nullptr;
  bool showing_ = false;  // the controls follow the current cell
};

void registerDesignerWindows();

}  // namespace fis::reports
