/*
 * Takes a statement from an Excel workbook into a working grid, compares it with its report's
 * template and stores it. Two grids share one formula engine, and their formulas read the company
 * and period from globals, so the handlers copy the selectors into those globals before they
 * recalculate. Import reads into a scratch sheet first and replaces the working grid only after a
 * successful read. Check and save go through the shared helpers with the current selectors and the
 * verification box. Toolbar clicks and open arguments end in the same import method.
 */
#include "FReportInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FDBLink.h"
#include "FormulaContext.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ReportFormulas.h"
#include "ReportOpenArgs.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "Workbook.h"

namespace fis::reports {

// engine_ keeps the address of entry_, which works because entry_ is declared before it and is
// therefore constructed first and destroyed last. Reordering those members would break this.
TFReportInput::TFReportInput(int mode, QWidget* parent)
    : TFTsBase(parent), mode_(mode), engine_(&entry_), working_(std::make_unique<sheet::SheetModel>(60, 12)),
      template_(std::make_unique<sheet::SheetModel>(60, 12)) {
  setObjectName("FReportInput");
  setWindowTitle(mode == 0 ? "报表数据导入" : "预算表导入");
  setHelpTopic("h1006.htm");
  auto* bar = toolBar();
  // Inserting each button before the same existing action keeps them in list order ahead of the
  // inherited actions; with an empty bar the null action makes insertWidget append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* btnImport = addButton("BtnImport", "报表导入");
  auto* btnCheck = addButton("BtnCheck", "报表稽查");
  auto* btnSave = addButton("BtnSave", "报表保存");
  stateButton_ = addButton("BtnState", "数据状态");
  auto* btnRecalc = addButton("BtnRecalc", "重新计算");
  auto* btnLinks = addButton("BtnLinks", "帐套连接");
  auto* menu = new QMenu(stateButton_);
  connect(menu->addAction("数据模式"), &QAction::triggered, this, [this] { SetDataMode(false); });
  connect(menu->addAction("公式模式"), &QAction::triggered, this, [this] { SetDataMode(true); });
  stateButton_->setMenu(menu);
  stateButton_->setPopupMode(QToolButton::InstantPopup);
  for (auto* b : {btnImport, btnCheck, btnSave, stateButton_, btnRecalc, btnLinks}) bar->insertWidget(first, b);

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  sel_ = MakeReportSelectors(workArea(), row, statusBar(), "年 ", "月 ", "报表", "公司");
  verify_ = new QCheckBox("校对", workArea());
  verify_->setObjectName("CbVerify");
  row->addWidget(verify_);
  row->addStretch();
  lay->addLayout(row);
  pages_ = new QTabWidget(workArea());
  workingView_ = new sheet::SheetView(working_.get());
  templateView_ = new sheet::SheetView(template_.get());
  pages_->addTab(workingView_, "报表");
  pages_->addTab(templateView_, "模板");
  lay->addWidget(pages_);
  // With automatic recalculation off, filling a grid does not evaluate its formulas cell by cell;
  // the handlers recalculate once company and period are set.
  for (auto* g : {working_.get(), template_.get()}) {
    g->setFormulaEngine(&engine_);
    g->setAutoRecalculate(false);
  }

  connect(btnImport, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportReport(); }); });
  connect(btnCheck, &QToolButton::clicked, this, [this] { app::guarded([this] { CheckReport(); }); });
  connect(btnSave, &QToolButton::clicked, this, [this] { app::guarded([this] { SaveReport(); }); });
  connect(btnRecalc, &QToolButton::clicked, this, [this] { app::guarded([this] { Recalculate(); }); });
  connect(btnLinks, &QToolButton::clicked, this, [this] { app::guarded([this] { OpenLinks(); }); });
  resize(1000, 680);
  app::guarded([this] {
    FillReportSelectors(sel_, ReportConditionForMode(mode_));
    ResetTimeMode();
    if (LocalCds) LocalCds->RefreshLookups();
  });
}

// Detaches the engine while both grids are still alive, since members are destroyed only after
// this body.
TFReportInput::~TFReportInput() {
  for (auto* g : {working_.get(), template_.get()}) g->setFormulaEngine(nullptr);
}

QToolButton* TFReportInput::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// Checks run from cheapest to most intrusive: Excel closed, a usable default link, then the file.
// A refusal or a cancelled dialog returns false, while an unreadable file shows a message and
// throws.
bool TFReportInput::ImportReport(const QString& chosen) {
  if (IsOleAppRunning("Excel.Application")) {
    app::ShowInfoMsg("请关闭正在使用的Excel");
    return false;
  }
  dataset::ClientDataSet links;
  links.setData(app::GetDataBySQL(lookup_sql::kLinks, -1));
  // The link is looked up for "001" whichever company is selected. "-100", "-200" and an empty
  // string are refusals, and anything else is used as the connection string.
  const std::string cnn = DefaultLinkConnStr("001", links);
  if (cnn == "-100") {
    app::ShowInfoMsg("没有设置默认帐套,请设置");
    return false;
  }
  if (cnn == "-200") {
    app::ShowInfoMsg("当前默认设置不正确，帐套类型不正确,请设置");
    return false;
  }
  if (cnn.empty()) {
    app::ShowInfoMsg("没有设置连接帐套");
    return false;
  }
  app::session().CurCnnStr = cnn;
  working_->setAutoRecalculate(false);
  template_->setAutoRecalculate(false);
  const QString file = chosen.isEmpty() ? chooseOpenName(this, "Excel文件 (*.xlsx *.xls)") : chosen;
  if (file.isEmpty()) return false;
  try {
    // Reading into a separate model means a failed read leaves the working grid and its undo
    // history as they were.
    sheet::SheetModel read(1, 1);
    office::readSheetFile(file, read, 0, office::ReadOptions{true, true});
    working_->undoStack()->clear();
    office::copySheet(read, *working_);
  } catch (const std::exception&) {
    app::ShowInfoMsg("文件格式不对，或Excel文件正被使用");
    throw;
  }
  SetFormulaMode(false, *working_);
  SetFormulaMode(false, *template_);
  const std::string report = sel_.reportCode();
  FormatDataAreas(report, *working_);
  // The globals must be set before the recalculation, or formulas in the file would be evaluated
  // for the company and period of an earlier operation.
  FormulaCompany = sel_.companyCode();
  SetFormulaPeriod(sel_.yearValue(), sel_.monthValue());
  RecalcAndRefresh(*working_);
  return true;
}

bool TFReportInput::CheckReport() {
  FormulaCompany = sel_.companyCode();
  return CheckReportGrid(sel_.reportCode(), *working_, *template_, verify_->isChecked());
}

bool TFReportInput::SaveReport() { return SaveCheckedReport(sel_, *working_, *template_, verify_->isChecked()); }

// Sets company and period again because they are globals that may have changed since the import.
void TFReportInput::Recalculate() {
  FormulaCompany = sel_.companyCode();
  SetFormulaPeriod(sel_.yearValue(), sel_.monthValue());
  working_->recalculate(2);
}

void TFReportInput::SetDataMode(bool formulas) {
  SetFormulaMode(formulas, *working_);
  stateButton_->setText(formulas ? "公式状态" : "数据状态");
}

void TFReportInput::OpenLinks() { ShowLinkWindow(link_purpose::FormulaFetch, this); }

// Selectors are set before the run, because the import reads them. Arguments are applied one by
// one, so those ahead of a failing one stay in effect.
void TFReportInput::applyOpenArgs(const app::OpenArgs& args) {
  const ReportOpenArgs a = ReportOpenArgs::parse(args);
  if (a.type) throw app::OpenArgError("type: 报表导入没有语言选择");
  if (a.report) SelectComboCode(sel_.report, *a.report, "report");
  if (a.company) SelectComboCode(sel_.company, *a.company, "company");
  if (a.period) {
    sel_.year->setValue(a.period->first);
    sel_.month->setValue(a.period->second);
  }
  if (a.run) {
    if (!a.file) throw app::OpenArgError("run: 报表导入需要 file=文件");
    ImportReport(QString::fromStdString(*a.file));
  }
}

void registerReportInputWindows() {
  // The mode is read when a window is created, not at registration.
  app::registerBuiltinWindow("TFReportInput", [](int, const std::string&) -> QWidget* {
    return new TFReportInput(app::ReportWindowMode);
  });
}

}  // namespace fis::reports
