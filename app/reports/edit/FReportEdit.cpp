/*
 * Builds the report editor around two grids, the working figures and a template, which share one
 * formula engine and have automatic recalculation off. A change of report or company refills the
 * languages and reads the report again; reading loads the display template first and lays the
 * stored figures, and the formulas if wanted, over it. Checking and recalculating first copy the
 * selected company into the global FormulaCompany, and recalculating sets the period too. While
 * filling_ is set, changes in the selectors start no read.
 */
#include "FReportEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DisplayTemplates.h"
#include "FormulaContext.h"
#include "FileDialogs.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "PickLists.h"
#include "PrintDialogs.h"
#include "ReportFormulas.h"
#include "ReportOpenArgs.h"
#include "ReportStore.h"
#include "SilentAbort.h"
#include "StatementExport.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"

namespace fis::reports {

namespace {

// Any mode other than 0 and 1 gets the approval caption, including 100, the mode that shows the
// approval button.
const char* captionOf(int mode) {
  switch (mode) {
    case 0: return "数据报表编辑";
    case 1: return "预算表编辑";
    default: return "预算表审核";
  }
}

// Enables the window again however the recalculation ends.
struct EnableAgain {
  // Not owned; the widget has to outlive the guard.
  QWidget* w;
  ~EnableAgain() { w->setEnabled(true); }
};

void repaintNow(QWidget* w) {
  w->update();
  // Paints at once in the middle of a long calculation. User input is held back, so a click cannot
  // start another action before this one ends.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TFreportEdit::TFreportEdit(int mode, QWidget* parent)
    : TFTsBase(parent), mode_(mode), engine_(&entry_), working_(std::make_unique<sheet::SheetModel>(60, 12)),
      template_(std::make_unique<sheet::SheetModel>(60, 12)) {
  setObjectName("FreportEdit");
  setWindowTitle(captionOf(mode));
  setHelpTopic("h1009.htm");
  auto* bar = toolBar();
  // Remembers the first action the base window put on the bar, so the new buttons can go in front
  // of it. Null on an empty bar makes insertWidget append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* btnRead = addButton("BtnRead", "提取");
  auto* btnCheck = addButton("BtnCheck", "稽查");
  auto* btnSave = addButton("BtnSave", "保存");
  auto* btnPrint = addButton("BtnPrint", "打印");
  auto* btnRecalc = addButton("BtnRecalc", "重新计算");
  auto* btnFormat = addButton("BtnFormat", "数据格式");
  approve_ = addButton("BtnApprove", "审核");
  auto* printMenu = new QMenu(btnPrint);
  connect(printMenu->addAction("打印"), &QAction::triggered, this, [this] { ShowSheetPreview(*workingView_); });
  connect(printMenu->addAction("文件导出"), &QAction::triggered, this,
          [this] { app::guarded([this] { ExportReport(); }); });
  connect(printMenu->addAction("页面设置"), &QAction::triggered, this, [this] { ShowSheetPrintSettings(*workingView_); });
  connect(printMenu->addAction("打印机设置"), &QAction::triggered, this, [] { ShowPrinterSetup(); });
  btnPrint->setMenu(printMenu);
  // A click opens the menu straight away, so the button has no clicked handler of its own.
  btnPrint->setPopupMode(QToolButton::InstantPopup);
  auto* approveMenu = new QMenu(approve_);
  approveMenu->addAction("审核");  // approval has no behaviour of its own
  approveMenu->addAction("反审核");
  approve_->setMenu(approveMenu);
  approve_->setPopupMode(QToolButton::InstantPopup);
  // Inserting each one before the same action keeps the order of this list.
  for (auto* b : {btnRead, btnCheck, btnSave, btnPrint, btnRecalc, btnFormat, approve_}) bar->insertWidget(first, b);
  approve_->setVisible(mode == 100);
  // A widget on a tool bar is shown and hidden through its action, so hiding the button alone is
  // not enough. The loop finds the action that carries it.
  for (QAction* a : bar->actions())
    if (bar->widgetForAction(a) == approve_) a->setVisible(mode == 100);

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  sel_ = MakeReportSelectors(workArea(), row, statusBar(), "年", "月", "报表名称:", "公司名称:");
  row->addWidget(new QLabel("语言选择:", workArea()));
  language_ = new QComboBox(workArea());
  language_->setObjectName("CbLanguage");
  language_->setMinimumWidth(120);
  row->addWidget(language_);
  verify_ = new QCheckBox("校对", workArea());
  verify_->setObjectName("CbVerify");
  formulas_ = new QCheckBox("纯数据/含公式", workArea());
  formulas_->setObjectName("CbFormulas");
  row->addWidget(verify_);
  row->addWidget(formulas_);
  row->addStretch();
  lay->addLayout(row);
  pages_ = new QTabWidget(workArea());
  // The views keep plain pointers to grids owned by this window; the tab widget becomes the parent
  // of the views.
  workingView_ = new sheet::SheetView(working_.get());
  templateView_ = new sheet::SheetView(template_.get());
  pages_->addTab(workingView_, "数据");
  pages_->addTab(templateView_, "模板");
  lay->addWidget(pages_);
  for (auto* g : {working_.get(), template_.get()}) {
    g->setFormulaEngine(&engine_);
    // Loading and editing therefore compute nothing by themselves; formulas run when Recalculate
    // asks for it.
    g->setAutoRecalculate(false);
  }

  connect(btnRead, &QToolButton::clicked, this, [this] { app::guarded([this] { ReadReport(); }); });
  connect(btnCheck, &QToolButton::clicked, this, [this] { app::guarded([this] { CheckReport(); }); });
  connect(btnSave, &QToolButton::clicked, this, [this] { app::guarded([this] { SaveReport(); }); });
  connect(btnRecalc, &QToolButton::clicked, this, [this] { app::guarded([this] { Recalculate(); }); });
  connect(btnFormat, &QToolButton::clicked, this, [this] { app::guarded([this] { FormatData(); }); });
  resize(1000, 680);
  app::guarded([this] {
    // Filling the combos changes their current index. The handlers are connected further down, so
    // opening the window reads no report yet.
    filling_ = true;
    FillReportSelectors(sel_, ReportConditionForMode(mode_));
    FillLanguages();
    ResetTimeMode();
    filling_ = false;
  });
  // Repeated outside because an exception skips the reset inside the lambda, and a flag left set
  // would make the selectors dead.
  filling_ = false;
  connect(sel_.report, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
  connect(sel_.company, &QComboBox::currentIndexChanged, this, [this] { selectionChanged(); });
  connect(language_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) app::guarded([this] { ReadReport(); });
  });
  // Switching between figures and formulas reads the whole report again, so edits not yet saved
  // are replaced.
  connect(formulas_, &QCheckBox::toggled, this, [this] { app::guarded([this] { ReadReport(); }); });
}

TFreportEdit::~TFreportEdit() {
  // Takes the engine away from both grids while all members still exist, so neither can reach it
  // during destruction.
  for (auto* g : {working_.get(), template_.get()}) g->setFormulaEngine(nullptr);
}

QToolButton* TFreportEdit::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

void TFreportEdit::selectionChanged() {
  // Refilling the languages below fires the language signal as well. The flag keeps that handler
  // quiet, so one change of report leads to one read.
  if (filling_) return;
  app::guarded([this] {
    filling_ = true;
    FillLanguages();
    filling_ = false;
    ReadReport();
  });
  filling_ = false;
}

// Lists the display templates stored for the selected report, one per type. Without a report the
// list stays empty and currentType falls back to 1.
void TFreportEdit::FillLanguages() {
  language_->clear();
  const std::string report = sel_.reportCode();
  if (report.empty()) return;
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select FtypeId,Fname from zq_TableDispTemp where Fnumber=" + app::QuotedSql(report) +
                                   " order by FtypeId",
                               -1));
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    const std::string id = ds.field(0).asString();
    // The text shown joins type and name, such as 1|中文, while the type alone is kept as item data,
    // where currentType and applyOpenArgs look for it.
    language_->addItem(QString::fromStdString(id + "|" + ds.field(1).asString()), QString::fromStdString(id));
  }
  if (language_->count()) language_->setCurrentIndex(0);
}

int TFreportEdit::currentType() const {
  if (language_->count() == 0) return 1;
  bool ok = false;
  const int t = language_->currentData().toString().trimmed().toInt(&ok);
  // An entry that is not a number counts as type 1, like an empty list.
  return ok ? t : 1;
}

// Each step builds on the one before: template, figures, optional formulas, then number formats.
// False means the report or its template was not found.
bool TFreportEdit::ReadReport() {
  const std::string report = sel_.reportCode(), company = sel_.companyCode();
  const int year = sel_.yearValue(), month = sel_.monthValue();
  // Asked before anything is loaded, so a missing report leaves the grid as it was.
  if (report.empty() || company.empty() || !ReportDataExists(year, month, report, company)) {
    app::ShowInfoMsg("报表不存在");
    return false;
  }
  // Comes first because it resizes the grid and sets its texts and formats; loaded later it would
  // wipe out the figures.
  if (!LoadDisplayTemplate(report, currentType(), *working_)) return false;
  LoadReportDataToGrid(year, month, report, company, *working_);
  // The formulas are taken from the preset company, not from the company selected, whose figures
  // were loaded just above.
  if (formulas_->isChecked()) LoadFormulasToGrid(PresetFormulaCompanyCode, report, *working_);
  SetFormulaMode(false, *working_);
  repaintNow(workingView_);
  // Last, since it works on the figures already in the grid: zeros turn blank and the others get
  // grouping and two decimals.
  BlankZeroDataCells(report, *working_);
  return true;
}

bool TFreportEdit::CheckReport() {
  // CheckReportGrid is not given a company, so the selection is put into the global before the
  // call.
  FormulaCompany = sel_.companyCode();
  return CheckReportGrid(sel_.reportCode(), *working_, *template_, verify_->isChecked());
}

bool TFreportEdit::SaveReport() { return SaveCheckedReport(sel_, *working_, *template_, verify_->isChecked()); }

// Fills the empty data cells with zeros, calculates in three rounds and blanks the zeros again,
// with the window disabled meanwhile.
void TFreportEdit::Recalculate() {
  setEnabled(false);
  {
    // The inner block ends before the closing message, so the window is usable again when that
    // appears, and an exception enables it too.
    EnableAgain again{this};
    const std::string report = sel_.reportCode();
    FormulaCompany = sel_.companyCode();
    // Company and period are global to the formulas and have to be set before the first round.
    SetFormulaPeriod(sel_.yearValue(), sel_.monthValue());
    ZeroFillDataCells(report, *working_);
    // Each round passes a higher number to recalculate, 1, 2 and then 3, and paints the grid so
    // that progress can be seen.
    for (int passes : {1, 2, 3}) {
      working_->recalculate(passes);
      repaintNow(workingView_);
    }
    BlankZeroDataCells(report, *working_);
  }
  app::ShowInfoMsg("计算完毕!", 3000);
}

void TFreportEdit::FormatData() { BlankZeroDataCells(sel_.reportCode(), *working_); }

// A name passed in skips the dialog. A cancelled dialog returns false and writes nothing.
bool TFreportEdit::ExportReport(const QString& chosen) {
  QString file = chosen;
  if (file.isEmpty()) {
    std::string name;
    if (!app::SaveFileDialog("文件导出", name, "xlsx", "Excel文件|*.xlsx")) return false;
    file = QString::fromStdString(name);
  }
  file = ExportFileName(file, QStringLiteral("xlsx"));
  // Always writes to position 1, so in an existing workbook the first sheet is replaced and the
  // others stay.
  return ExportGridToXlsFile(file, *working_, ReportName(sel_.reportCode()), 1);
}

// The order matters: the languages depend on the report, so a type can be selected only after
// FillLanguages has run for the report just chosen.
void TFreportEdit::applyOpenArgs(const app::OpenArgs& args) {
  const ReportOpenArgs a = ReportOpenArgs::parse(args);
  // Refused before any selector has been touched.
  if (a.file) throw app::OpenArgError("file: 报表编辑不读文件");
  filling_ = true;
  try {
    if (a.report) SelectComboCode(sel_.report, *a.report, "report");
    if (a.company) SelectComboCode(sel_.company, *a.company, "company");
    FillLanguages();
    if (a.type) SelectComboCode(language_, std::to_string(*a.type), "type");
  } catch (...) {
    // Cleared before the error goes on, or the window would ignore every later selection.
    filling_ = false;
    throw;
  }
  filling_ = false;
  // Without a period the year and month stay as they are.
  if (a.period) {
    sel_.year->setValue(a.period->first);
    sel_.month->setValue(a.period->second);
  }
  // The selections above were made silently, so this is the one read, done with every selector in
  // its final state.
  if (a.run) ReadReport();
}

void registerReportEditWindows() {
  app::registerBuiltinWindow("TFreportEdit", [](int, const std::string&) -> QWidget* {
    // The mode is taken from the global when the window is created, not when it is registered, so
    // it has to be set before opening. The window is created without a parent.
    return new TFreportEdit(app::ReportWindowMode);
  });
}

}  // namespace fis::reports
