// What the statement input and edit windows share: the year, month, report and company
// selectors, the header check with the optional verification, and the checked save.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "SheetModel.h"

class QComboBox;
class QLayout;
class QSpinBox;
class QStatusBar;
class QWidget;

namespace fis::reports {

struct ReportSelectors {
  QSpinBox* year = nullptr;   // 2000..2050, 2006
  QSpinBox* month = nullptr;  // 1..12, 1
  QComboBox* report = nullptr;
  QComboBox* company = nullptr;
  int yearValue() const;
  int monthValue() const;
  std::string reportCode() const;
  std::string companyCode() const;
};

// The four selectors with their labels added to `row`; the period shows "<year>年<month>月" in
// the status pane and sets the formula period when it changes.
ReportSelectors MakeReportSelectors(QWidget* owner, QLayout* row, QStatusBar* status, const QString& yearLabel,
                                    const QString& monthLabel, const QString& reportLabel,
                                    const QString& companyLabel);
// The reports of `condition` and every company but 000 and xCompany, the first of each selected.
void FillReportSelectors(ReportSelectors& s, const std::string& condition);
// "FTypeName='数据报表'" for mode 0, the budgets otherwise.
std::string ReportConditionForMode(int mode);

// The Chinese template (type 1) into `templ`, then the header check of `working` against it;
// with `verify` the verification rules too. Shows "检查通过" / the header refusal and, after a
// passed verification, "稽查通过".
bool CheckReportGrid(const std::string& report, sheet::SheetModel& working, sheet::SheetModel& templ, bool verify);
// Refuses an empty report ("未选择报表") or company ("未选择公司"), then the header check and,
// with `verify`, the rules, then the store with its overwrite question; "保存成功" when stored.
bool SaveCheckedReport(const ReportSelectors& s, sheet::SheetModel& working, sheet::SheetModel& templ, bool verify);

inline constexpr const char* kHeaderRefusal = "表头检查不通过,可能是报表选择的不正确,请对照模板";

// The open dialog of the imports, replaceable (tests answer without a window); empty: cancel.
using OpenNameChooser = std::function<QString(const QString& filter)>;
void setOpenNameChooser(OpenNameChooser chooser);  // empty: QFileDialog
QString chooseOpenName(QWidget* parent, const QString& filter);

}  // namespace fis::reports
