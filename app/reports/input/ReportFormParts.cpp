/*
 * Builds and fills the year, month, report and company selectors, and runs the header check and
 * the save on grids supplied by the caller. A selector without items yields an empty code, which
 * check and save turn into a refusal. Both load the template afresh before comparing headers, so
 * neither depends on the other having run. The file chooser is one process-wide function that
 * falls back to the Qt dialog.
 */
#include "ReportFormParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>
#include <QStatusBar>

#include "ClientDataSet.h"
#include "DisplayTemplates.h"
#include "FileDialogs.h"
#include "FormulaContext.h"
#include "MessageService.h"
#include "PanelParts.h"
#include "PickLists.h"
#include "ReportFormulas.h"
#include "ReportStore.h"
#include "VerifyReport.h"

namespace fis::reports {

namespace {
OpenNameChooser& openChooser() {
  static OpenNameChooser c;
  return c;
}

}  // namespace

int ReportSelectors::yearValue() const { return year->value(); }
int ReportSelectors::monthValue() const { return month->value(); }
// An empty combo has no current item to take a code from, so it is answered here with an empty
// string.
std::string ReportSelectors::reportCode() const { return report->count() ? CurrentItemCode(report) : std::string(); }
std::string ReportSelectors::companyCode() const { return company->count() ? CurrentItemCode(company) : std::string(); }

ReportSelectors MakeReportSelectors(QWidget* owner, QLayout* row, QStatusBar* status, const QString& yearLabel,
                                    const QString& monthLabel, const QString& reportLabel,
                                    const QString& companyLabel) {
  ReportSelectors s;
  s.year = SpinBox(owner, "SpinYear", 2000, 2050, 2006);
  s.month = SpinBox(owner, "SpinMonth", 1, 12, 1);
  s.report = new QComboBox(owner);
  s.report->setObjectName("CbReport");
  s.report->setMinimumWidth(200);
  s.company = new QComboBox(owner);
  s.company->setObjectName("CbCompany");
  s.company->setMinimumWidth(200);
  const std::pair<QString, QWidget*> items[] = {
      {yearLabel, s.year}, {monthLabel, s.month}, {reportLabel, s.report}, {companyLabel, s.company}};
  for (const auto& [label, w] : items) {
    row->addWidget(new QLabel(label, owner));
    row->addWidget(w);
  }
  // Captures the selector struct by value because `s` is local to this function; the copied
  // pointers refer to widgets owned by `owner`.
  auto showPeriod = [s, status] {
    SetFormulaPeriod(s.year->value(), s.month->value());
    status->showMessage(QStringLiteral("%1年%2月").arg(s.year->value()).arg(s.month->value()));
  };
  // Each spin box reports separately. Going from 2006-01 to 2007-03 runs the handler twice, first
  // with 2007-01 and then with 2007-03.
  QObject::connect(s.year, &QSpinBox::valueChanged, owner, showPeriod);
  QObject::connect(s.month, &QSpinBox::valueChanged, owner, showPeriod);
  // Shows the starting period without setting the formula period, so code that evaluates formulas
  // sets it explicitly.
  status->showMessage(QStringLiteral("%1年%2月").arg(s.year->value()).arg(s.month->value()));
  return s;
}

std::string ReportConditionForMode(int mode) {
  return mode == 0 ? std::string("FTypeName='数据报表'") : std::string("FTypeName='预算表'");
}

void FillReportSelectors(ReportSelectors& s, const std::string& condition) {
  dataset::ClientDataSet reports, companies;
  OpenReportList(reports, condition);
  FillCodeNameCombo(reports, s.report);
  OpenCompanies(companies);
  FillCodeNameCombo(companies, s.company);
  // Removal comes before the selection below, so index 0 is the first company that remains.
  RemoveCompany000FromCombo(s.company);
  RemoveXCompanyFromCombo(s.company);
  if (s.report->count()) s.report->setCurrentIndex(0);
  if (s.company->count()) s.company->setCurrentIndex(0);
}

bool CheckReportGrid(const std::string& report, sheet::SheetModel& working, sheet::SheetModel& templ, bool verify) {
  if (report.empty()) {
    app::ShowInfoMsg("未选择报表");
    return false;
  }
  if (!LoadDisplayTemplate(report, 1, templ)) return false;
  if (!CheckTitleArea(report, working, templ)) {
    app::ShowInfoMsg(kHeaderRefusal);
    return false;
  }
  // Shown before verification starts, so a failed verification still leaves this message on
  // record.
  app::ShowInfoMsg("检查通过");
  if (verify) {
    if (!VerifyReport(report, working)) return false;
    app::ShowInfoMsg("稽查通过");
  }
  return true;
}

// Every refusal comes before the store call, so a rejected grid writes nothing. Unlike the check,
// a passed verification is silent here.
bool SaveCheckedReport(const ReportSelectors& s, sheet::SheetModel& working, sheet::SheetModel& templ, bool verify) {
  const std::string report = s.reportCode(), company = s.companyCode();
  if (report.empty()) {
    app::ShowInfoMsg("未选择报表");
    return false;
  }
  if (company.empty()) {
    app::ShowInfoMsg("未选择公司");
    return false;
  }
  if (!LoadDisplayTemplate(report, 1, templ)) return false;
  if (!CheckTitleArea(report, working, templ)) {
    app::ShowInfoMsg(kHeaderRefusal);
    return false;
  }
  if (verify && !VerifyReport(report, working)) return false;
  FormulaCompany = company;
  SetFormulaPeriod(s.yearValue(), s.monthValue());
  // A declined overwrite also returns false, which skips the success message.
  if (!SaveReportData(s.yearValue(), s.monthValue(), report, company, working)) return false;
  app::ShowInfoMsg("保存成功");
  return true;
}

void setOpenNameChooser(OpenNameChooser chooser) { openChooser() = std::move(chooser); }

// An empty result means cancelled, whether it comes from the replacement or from the dialog.
QString chooseOpenName(QWidget* parent, const QString& filter) {
  if (openChooser()) return openChooser()(filter);
  return QFileDialog::getOpenFileName(parent, QString(), QString::fromStdString(app::GetAppDir()), filter);
}

}  // namespace fis::reports
