/*
 * Builds the totals window, runs the summation and stores or exports its result. Total() makes one
 * grid and tab page per checked company, loads the template and the stored figures into them, and
 * adds them into total_, which lives as long as the window. Saving, formatting and exporting work
 * on those grids and refuse while companyGrids_ is empty. Saving also needs a target report whose
 * title area fits the totals. Tab 0 is the total, so company grid i belongs to tab i + 1.
 */
#include "FReportTotal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "CheckListArgs.h"
#include "DisplayTemplates.h"
#include "FileDialogs.h"
#include "Launcher.h"
#include "MessageService.h"
#include "PanelParts.h"
#include "PickLists.h"
#include "PrintDialogs.h"
#include "ReportFormulas.h"
#include "ReportOpenArgs.h"
#include "ReportStore.h"
#include "ReportSum.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::reports {

namespace {
constexpr const char* kNoRun = "没有已打开的报表";
constexpr const char* kNoTarget = "未选择汇总报表名称";
constexpr const char* kHeaderFailed = "表头检查不通过,可能是报表选择的不正确";

QToolButton* button(QWidget* owner, const char* name, const char* caption) {
  auto* b = new QToolButton(owner);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}
}  // namespace

// engine_ keeps the address of entry_, and the grids keep the address of engine_, so the
// declaration order in the header matters: entry_, engine_, then the grids.
TFReportTotal::TFReportTotal(QWidget* parent)
    : TFS3Base(parent), engine_(&entry_), total_(std::make_unique<sheet::SheetModel>(60, 12)) {
  setObjectName("FReportTotal");
  setWindowTitle("报表汇总");
  total_->setFormulaEngine(&engine_);
  // Sums are written cell by cell; Total() recalculates once when all of them are in place.
  total_->setAutoRecalculate(false);

  companies_ = AddCheckList(pnLeft, "公司名称");
  attachCheckListMenu(companies_, 1);

  auto* top = new QHBoxLayout(PnTop);
  source_ = AddCaptionedCombo(top, PnTop, "报表名称：", "CbReport", 140);
  year_ = SpinBox(PnTop, "SpYear", 2000, 2050, 2006);
  month_ = SpinBox(PnTop, "SpMonth", 1, 12, 1);
  top->addWidget(year_);
  top->addWidget(new QLabel("年", PnTop));
  top->addWidget(month_);
  top->addWidget(new QLabel("月", PnTop));
  top->addWidget(new QLabel("汇总报表名称：", PnTop));
  target_ = new QComboBox(PnTop);
  target_->setObjectName("CbTarget");
  target_->setMinimumWidth(140);
  top->addWidget(target_);
  top->addStretch();
  PnTop->setMaximumHeight(60);

  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  pages_ = new QTabWidget(PnBottom);
  pages_->setObjectName("PageControl1");
  totalView_ = new sheet::SheetView(total_.get());
  totalView_->setObjectName("GdTotal");
  pages_->addTab(totalView_, "汇总报表");
  bottom->addWidget(pages_);
  SpliV->setSizes({60, 600});

  auto* btnTotal = button(ToolBar2, "BtnTotal", "汇总");
  auto* btnCheck = button(ToolBar2, "BtnCheck", "稽核");
  auto* btnSave = button(ToolBar2, "BtnSave", "保存");
  auto* btnPrint = button(ToolBar2, "BtnPrint", "打印");
  auto* btnFormat = button(ToolBar2, "BtnFormat", "数据格式");
  QAction* pageSetup = new QAction("页面设置", PopupMenuTool);
  PopupMenuTool->insertAction(actPrinterSetup, pageSetup);
  btnPrint->setMenu(PopupMenuTool);
  // A click opens the menu at once, which is why this button has no clicked handler of its own.
  btnPrint->setPopupMode(QToolButton::InstantPopup);
  for (auto* b : {btnTotal, btnCheck, btnSave, btnPrint, btnFormat}) ToolBar2->addWidget(b);
  connect(btnTotal, &QToolButton::clicked, this, [this] { app::guarded([this] { Total(); }); });
  connect(btnCheck, &QToolButton::clicked, this, [this] { app::guarded([this] { CheckTotal(); }); });
  connect(btnSave, &QToolButton::clicked, this, [this] { app::guarded([this] { SaveTotal(); }); });
  connect(btnFormat, &QToolButton::clicked, this, [this] { app::guarded([this] { FormatData(); }); });
  connect(actPrint, &QAction::triggered, this, [this] { ShowSheetPreview(*totalView_); });
  connect(pageSetup, &QAction::triggered, this, [this] { ShowSheetPrintSettings(*totalView_); });
  connect(actPrinterSetup, &QAction::triggered, this, [] { ShowPrinterSetup(); });
  connect(actExport, &QAction::triggered, this, [this] { app::guarded([this] { ExportTotal(); }); });
  resize(1000, 680);

  app::guarded([this] {
    ClientDataSet companies;
    OpenCompanies(companies);
    FillCodeNameCheckList(companies, companies_);
    // Company 000 receives the sum, so it must not be offered as one of the summands.
    RemoveCompany000FromList(companies_);
    RemoveXCompanyFromList(companies_);
    ClientDataSet sources;
    OpenReportList(sources, DataReportsCondition());
    FillCodeNameCombo(sources, source_);
    if (source_->count()) source_->setCurrentIndex(0);
    ClientDataSet targets;
    // The target may be a report of any type but 预算表, while the source list is narrowed by
    // DataReportsCondition().
    OpenReportList(targets, "FTypeName <> " + app::QuotedSql("预算表"));
    FillCodeNameCombo(targets, target_);
    // No target is preselected: CheckTotal and SaveTotal treat index -1 as not chosen and refuse
    // until the user picks one.
    target_->setCurrentIndex(-1);
  });
}

TFReportTotal::~TFReportTotal() {
  freeCompanyPages();
  total_->setFormulaEngine(nullptr);
}

// Removes the result of the last run and leaves only the total page. The views go before the grids
// because each view holds a plain pointer to its grid.
void TFReportTotal::freeCompanyPages() {
  while (pages_->count() > 1) {
    // Index 1 is taken each time, since the later tabs move down after a removal. removeTab does
    // not delete the page, so that is done here, and the view goes with it as its child.
    QWidget* w = pages_->widget(1);
    pages_->removeTab(1);
    delete w;
  }
  for (auto& g : companyGrids_) g->setFormulaEngine(nullptr);
  companyGrids_.clear();
}

// With nothing checked it returns before touching anything, so an earlier result stays on screen.
// Otherwise the old pages are freed first and totalledReport_ is set again only after the sum is
// complete.
void TFReportTotal::Total() {
  const std::vector<std::string> checked = CheckedItems(companies_);
  if (checked.empty()) return;
  freeCompanyPages();
  totalledReport_.clear();
  const std::string report = CurrentItemCode(source_);
  const int year = year_->value(), month = month_->value();
  for (size_t i = 0; i < checked.size(); ++i) {
    // Names and tags count from 1 to agree with the tab index: the first company gets Tab1 and Gd1
    // on tab 1.
    const int n = static_cast<int>(i) + 1;
    auto grid = std::make_unique<sheet::SheetModel>(60, 12);
    grid->setFormulaEngine(&engine_);
    grid->setAutoRecalculate(false);
    auto* view = new sheet::SheetView(grid.get());
    view->setObjectName("Gd" + QString::number(n));
    view->setProperty("tag", n);
    auto* page = new QWidget;
    page->setObjectName("Tab" + QString::number(n));
    page->setProperty("tag", n);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view);
    view->setParent(page);
    pages_->addTab(page, QString::fromStdString(ItemNameOf(checked[i])));
    companyGrids_.push_back(std::move(grid));
  }
  // The template has to be in the total before summing, because its texts decide which cells keep
  // their formula. Loading it anew also wipes the figures of the previous run.
  if (!LoadDisplayTemplate(report, 1, *total_)) return;
  for (size_t i = 0; i < checked.size(); ++i) {
    sheet::SheetModel& g = *companyGrids_[i];
    // Template first, stored figures over it: a company without a statement shows the bare
    // template, and its formula texts add 0.
    LoadDisplayTemplate(report, 1, g);
    LoadReportDataToGrid(year, month, report, text::trim(ItemCodeOf(checked[i])), g);
  }
  std::vector<const sheet::SheetModel*> grids;
  for (const auto& g : companyGrids_) grids.push_back(g.get());
  SumCompanyGrids(DataAreaRects(report), grids, *total_);
  // The subtotals kept from the template, such as "=B2+B3", get their values only now, from the
  // sums just written.
  total_->recalculate(2);
  totalledReport_ = report;
}

// Loads the target's template into a throwaway grid and checks the target's title area in the
// totals against it. A target whose template cannot be loaded counts as not matching.
bool TFReportTotal::headerMatchesTarget() {
  sheet::SheetModel hidden(60, 12);
  const std::string target = CurrentItemCode(target_);
  if (!LoadDisplayTemplate(target, 1, hidden)) return false;
  return CheckTitleArea(target, *total_, hidden);
}

bool TFReportTotal::CheckTotal() {
  if (target_->currentIndex() < 0) {
    app::ShowInfoMsg(kNoTarget);
    return false;
  }
  const bool ok = headerMatchesTarget();
  app::ShowInfoMsg(ok ? "检查通过" : kHeaderFailed);
  return ok;
}

// The checks run from cheap to costly, and the first that fails shows its message and ends the
// save. The header is checked again here, so a save does not depend on an earlier CheckTotal.
bool TFReportTotal::SaveTotal() {
  if (companyGrids_.empty()) {
    app::ShowInfoMsg(kNoRun);
    return false;
  }
  if (target_->currentIndex() < 0) {
    app::ShowInfoMsg(kNoTarget);
    return false;
  }
  if (!headerMatchesTarget()) {
    app::ShowInfoMsg(kHeaderFailed);
    return false;
  }
  // A false result, for example after No to the overwrite question, ends without the success
  // message.
  if (!SaveReportData(year_->value(), month_->value(), CurrentItemCode(target_), ConsolidatedCompanyCode, *total_))
    return false;
  app::ShowInfoMsg("保存成功");
  return true;
}

bool TFReportTotal::FormatData() {
  if (companyGrids_.empty()) {
    app::ShowInfoMsg(kNoRun);
    return false;
  }
  // The report of the last run is used, not the combo's current one, which the user may have
  // changed since.
  FormatDataAreas(totalledReport_, *total_);
  for (auto& g : companyGrids_) FormatDataAreas(totalledReport_, *g);
  return true;
}

// Without a file name it asks for one, and cancelling the dialog returns false. The first sheet
// that fails stops the export.
bool TFReportTotal::ExportTotal(const QString& chosen) {
  if (companyGrids_.empty()) {
    app::ShowInfoMsg(kNoRun);
    return false;
  }
  QString file = chosen;
  if (file.isEmpty()) {
    std::string name;
    if (!app::SaveFileDialog("文件导出", name, "xlsx", "Excel文件|*.xlsx")) return false;
    file = QString::fromStdString(name);
  }
  // The extension is forced to xlsx: totals.final.xls becomes totals.xlsx.
  file = ExportFileName(file, QStringLiteral("xlsx"));
  const QString period = QString("%1-%2").arg(year_->value()).arg(month_->value());
  if (!ExportGridToXlsFile(file, *total_, "汇总表" + period, 1)) return false;
  // Sheet 1 is the total, so the company at i = 0 takes its caption from tab 1 and goes to sheet
  // 2.
  for (size_t i = 0; i < companyGrids_.size(); ++i)
    if (!ExportGridToXlsFile(file, *companyGrids_[i], pages_->tabText(static_cast<int>(i) + 1) + period,
                             static_cast<int>(i) + 2))
      return false;
  return true;
}

// Arguments that are absent leave their control as it is, so "companies=003;run" repeats a run
// with the same report and period. The run comes last because it reads the controls set above it.
void TFReportTotal::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"report", "companies", "period", "target", "run"});
  if (const auto r = args.value("report")) SelectComboCode(source_, *r, "report");
  if (args.has("companies")) CheckListCodes(companies_, args.list("companies"), "companies");
  if (const auto p = args.period("period")) {
    year_->setValue(p->first);
    month_->setValue(p->second);
  }
  if (const auto t = args.value("target")) SelectComboCode(target_, *t, "target");
  if (args.has("run")) Total();
}

void registerTotalWindows() {
  app::registerBuiltinWindow("TFReportTotal", [](int, const std::string&) -> QWidget* { return new TFReportTotal; });
}

}  // namespace fis::reports
