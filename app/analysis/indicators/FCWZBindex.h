// The indicator library window: per industry a list of financial indicators, each with a
// formula, a script, a standard and grading bounds; computed for a company and period, graded
// red, yellow or green, shown as a report grid with traffic lights and deviation bars, and
// stored as report data.
#pragma once

#include <QStyledItemDelegate>
#include <map>
#include <memory>

#include "ClientDataSet.h"
#include "FS3Base.h"
#include "IndicatorGrade.h"
#include "OpenArgs.h"
#include "SheetModel.h"
#include "SheetView.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace fis::app {
class CdsTableModel;
}

namespace fis::analysis {

// The time choice of the window: 0 month, 1 quarter, 2 year, with the quarter chosen.
extern int IndicatorTimeMode;
extern int IndicatorQuarter;

// The report grid: title row, two heading rows, one row per indicator from kFirstRow.
constexpr int kReportTitleRows = 3;
constexpr int kFirstIndicatorRow = kReportTitleRows + 1;
constexpr int kLightColumn = 6, kDeviationColumn = 7;

struct IndicatorMark {
  int grade = 0;
  double deviation = 0;
};

// Draws column 6 as a traffic light and column 7 as a bar of the deviation in the grade's colour.
class TIndicatorDelegate : public sheet::SheetDelegate {
 public:
  using sheet::SheetDelegate::SheetDelegate;
  std::map<int, IndicatorMark> marks;  // by grid row
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The meter beside the formula grid.
class TIndicatorMeter : public QWidget {
 public:
  using QWidget::QWidget;
  MeterSegments segments{85, 85, 85};
  bool lowerIsBetter = false;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class TFCWZBindex : public reports::TFS3Base, public app::OpenArgsTarget {
 public:
  explicit TFCWZBindex(QWidget* parent = nullptr);
  ~TFCWZBindex() override;

  dataset::ClientDataSet& indicators() { return cds_; }
  sheet::SheetModel& reportGrid() { return *report_; }
  const TIndicatorDelegate& delegate() const { return *delegate_; }
  QListWidget* industryList() const { return industries_; }
  QComboBox* reportCombo() const { return reportBox_; }
  QComboBox* companyCombo() const { return companyBox_; }
  TIndicatorMeter* meter() const { return meter_; }
  QTabWidget* pages() const { return pages_; }
  QPlainTextEdit* formulaMemo() const { return memo_; }

  // Ticks the industry with this code (unticking the others) and loads its indicators; an
  // unsaved change asks first. False when the user kept the current industry.
  bool TickIndustry(const std::string& code);
  void SetTimeChoice(int choice);  // 0 月, 1 季, 2 年
  void SetPeriod(int year, int month, int quarter = 0);
  bool SelectReport(const std::string& number);
  bool SelectCompany(const std::string& number);

  // "计算"
  bool Compute();
  // "增加", "删除", "保存公式表"
  void AddIndicator();
  void DeleteIndicator();
  bool SaveFormulas();
  // A click on an indicator row: memo, stamp and meter.
  void IndicatorClicked();
  // "保存指标报表"
  bool SaveIndicatorReport();
  // "打印" and "页面设置": the report grid's print preview and print settings; "导出HTMl": the report grid as an HTML table.
  void PreviewReport();
  // "文件导出": the report grid as a workbook (.xlsx) under the chosen name.
  bool ExportReport();
  bool ExportHtml(const std::string& file);
  // "模板导出" / "模板导入" through a file of the work folder.
  bool ExportTemplate(const std::string& file);
  bool ImportTemplate(const std::string& file);
  // "Play" and "Save" of the script page.
  void PlayScript();
  bool SaveScript();
  // "GetT" and "Acct": the formula wizards on the current indicator's formula, written back into
  // it; both show the formula page. False without an indicator or when the wizard did not run.
  bool GetTWizard();
  bool AcctWizard();
  QPlainTextEdit* scriptEditor() const { return script_; }

  void applyOpenArgs(const app::OpenArgs& args) override;

 private:
  // Every command on indicators first checks the dataset: "没有已打开的模板或记录为空".
  bool requireIndicators() const;
  bool runWizard(bool acct);
  void loadIndicators(const std::string& code);
  void fillReportGrid();
  void layoutReportGrid();
  std::string tickedIndustry() const;
  int timeChoice() const;

  dataset::ClientDataSet cds_;
  std::unique_ptr<sheet::SheetModel> report_;
  app::CdsTableModel* model_ = nullptr;
  QListWidget* industries_ = nullptr;
  QComboBox* reportBox_ = nullptr;
  QComboBox* companyBox_ = nullptr;
  QRadioButton* time_[3] = {};
  QSpinBox* year_ = nullptr;
  QSpinBox* month_ = nullptr;
  QSpinBox* quarter_ = nullptr;
  QTabWidget* pages_ = nullptr;
  sheet::SheetView* reportView_ = nullptr;
  TIndicatorDelegate* delegate_ = nullptr;
  QTableView* formulaGrid_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPlainTextEdit* script_ = nullptr;
  TIndicatorMeter* meter_ = nullptr;
  QLabel* meterMax_ = nullptr;
  QLabel* meterMin_ = nullptr;
  bool ticking_ = false;
  std::string loadedIndustry_;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

void registerIndicatorWindow();

}  // namespace fis::analysis
