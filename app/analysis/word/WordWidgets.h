// The controls both Word report windows show: the period box (分类 with year, quarter, month and,
// for the credit evaluation, the half year), the template lists with their tick column and the
// selected list.
#pragma once

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "ReportChain.h"
#include "WordReport.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace fis::app {
class OpenArgs;
}

namespace fis::analysis {

class ReportPeriodBox : public QGroupBox {
 public:
  // 按年, 按季, 按月 and with `halfYear` also 按半年; 按月 chosen, 2006, quarter 1, month 1.
  ReportPeriodBox(bool halfYear, QWidget* parent);
  ReportPeriod value() const;
  void setKind(ReportPeriodKind k);
  QSpinBox* yearEdit() const { return year_; }
  QSpinBox* quarterEdit() const { return quarter_; }
  QSpinBox* monthEdit() const { return month_; }
  QComboBox* halfBox() const { return half_; }
  // The items mode, period, quarter and half; raises OpenArgError for a value it cannot take.
  void applyOpenArgs(const app::OpenArgs& args);

 private:
  void enableControls();
  QRadioButton* radios_[4] = {};
  QSpinBox* year_;
  QSpinBox* quarter_;
  QSpinBox* month_;
  QComboBox* half_ = nullptr;
};

// A template list: tick column (Fsel), 模板编号, 模板名称, 行业, 类型.
QTreeWidget* makeTemplateList(QWidget* parent, const char* name);
// Fills the list from the query (the layout of the template queries), all unticked.
void fillTemplateList(QTreeWidget* list, const std::string& sql);
SelectedTemplate templateOfItem(const QTreeWidgetItem* item);
// The item of the number, or null.
QTreeWidgetItem* findTemplateItem(QTreeWidget* list, const std::string& number);

// The selected list: 类型, 模板编号, 模板名称.
QTreeWidget* makeSelectedList(QWidget* parent);
// The page 制作报告 of both report windows: the run's log above its progress bar.
void addReportLogPage(QTabWidget* pages, QPlainTextEdit*& memo, QProgressBar*& progress);
void showSelected(QTreeWidget* list, const std::vector<SelectedTemplate>& selected);

}  // namespace fis::analysis
