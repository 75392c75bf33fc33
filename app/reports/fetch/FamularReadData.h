// 公式取数: a company's statements filled from its ledger by their cell formulas, the formulas
// edited with the wizards and kept per company, the figures stored.
#pragma once

#include <QString>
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
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace fis::reports {

class TFamularReadData : public TFS3Base, public app::OpenArgsTarget {
 public:
  struct Page {
    std::string report;
    std::unique_ptr<sheet::SheetModel> grid;
    sheet::SheetView* view = nullptr;
  };

  // ownCompany: the launcher's flag (0 for -2200, 1 for -9300).
  explicit TFamularReadData(int ownCompany = 0, QWidget* parent = nullptr);
  ~TFamularReadData() override;

  bool Query();                // 查询
  bool LoadPresetFormulas();   // 读入（预设）报表公式
  bool SavePresetFormulas();   // 保存（预设）公式
  bool LoadOwnFormulas();      // 读入本公司公式
  bool SaveOwnFormulas();      // 保存本公司公式
  bool SetState(int tag);      // 0 数据状态, 1 公式状态
  bool Recalculate();          // 重新计算
  bool AcctWizard();           // Acct on the current cell
  bool GetTWizard();           // GetT on the current cell
  bool Save();                 // 保存; true when every page was stored
  bool TemplateRead(const QString& file = {});  // 模版读取; empty: the open dialog asks
  bool TemplateSave(const QString& file = {});  // 模版保存; empty: the save dialog asks
  bool Find();
  bool Replace();
  bool DataFormat();           // 数据格式
  void OpenLinks();            // 帐套连接

  // The formula bar's text written into the current cell unless it is read-only.
  void CommitFormulaBar();

  std::vector<Page>& pages() { return pages_; }
  Page* activePage();
  QListWidget* reportList() const { return lvReport_; }
  QComboBox* company() const { return company_; }
  QSpinBox* year() const { return year_; }
  QSpinBox* month() const { return month_; }
  QLineEdit* formulaBar() const { return bar_; }
  QTabWidget* tabs() const { return tabs_; }
  QToolButton* stateButton() const { return stateButton_; }
  sheet::SheetModel& auxGrid() { return *aux_; }
  int ownCompany() const { return own_; }
  std::string companyCode() const;

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  bool needPages() const;  // "没有已打开的报表" without pages
  bool currentDataCell(int& row, int& column);  // false: refused with its message
  void showCell();
  void clearPages();

  int own_;
  LedgerFormulaEntry entry_;
  TGridFormula engine_;
  std::vector<Page> pages_;
  std::unique_ptr<sheet::SheetModel> aux_;
  QListWidget* lvReport_ = nullptr;
  QComboBox* company_ = nullptr;
  QSpinBox *year_ = nullptr, *month_ = nullptr;
  QLineEdit* bar_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QToolButton* stateButton_ = nullptr;
};

void registerFormulaFetchWindows();

}  // namespace fis::reports
