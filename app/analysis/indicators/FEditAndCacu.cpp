/*
 * Loads a report's layout and the formulas of company "001" into a sheet grid, recalculates them
 * for a chosen month and stores the result. The kind given to the constructor picks the report,
 * and everything after that reads it from mode_. Compute stops unless both source statements
 * exist, then hands year, month and company to the formulas through globals in fis::reports before
 * recalculating grid_. Store writes whatever the grid holds at that moment, so a run that should
 * be kept computes first.
 */
#include "FEditAndCacu.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "CellNames.h"
#include "FormulaContext.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ReportStore.h"
#include "ReportTemplate.h"
#include "SheetView.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"

namespace fis::analysis {

int CalculationWaitMs = 3000;

// The table is static because the window keeps a reference to its entry in mode_ for its whole
// life.
const CalculationMode& CalculationModeOf(int kind) {
  static const CalculationMode modes[] = {
      {9000, "财务指标计算/编辑", "ANALYSIS", "\\zq.chm::/h1014.htm"},
      {9100, "简易现金流量表计算/编辑", "CASHFLOW", "\\zq.chm::/cashflow.htm"},
  };
  return kind == 9100 ? modes[1] : modes[0];
}

// Checks in table order and stops at the first gap, so when both reports are missing only the
// balance sheet is named.
std::string MissingStatementMessage(int year, int month) {
  static const struct {
    const char* report;
    const char* message;
  } needed[] = {{"BALANCE", "资产负债表数据不存在，请计算或导入！"}, {"PROFIT", "利润表数据不存在，请计算或导入！"}};
  for (const auto& n : needed)
    if (!reports::ReportDataExists(year, month, n.report, "001"))
      return std::to_string(year) + "年" + std::to_string(month) + "月" + n.message;
  return {};
}

TFEditAndCacu::TFEditAndCacu(int kind, QWidget* parent)
    : TFTsBase(parent), mode_(CalculationModeOf(kind)), grid_(std::make_unique<sheet::SheetModel>(20, 4)) {
  setObjectName("FEditAndCacu");
  setWindowTitle(mode_.caption);
  setHelpTopic(mode_.help);
  auto* bar = toolBar();
  // Each button goes in before the action that was first at the start, so the four keep their
  // listed order ahead of the inherited ones. On an empty bar the null action makes insertWidget
  // append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  for (auto* b : {addButton("BtnCalc", "计算"), addButton("BtnSave", "保存"), addButton("BtnFormat", "格式"),
                  addButton("BtnPrint", "打印")})
    bar->insertWidget(first, b);

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  cellText_ = new QLineEdit(workArea());
  cellText_->setObjectName("EdCellText");
  cellText_->setReadOnly(true);
  year_ = new QSpinBox(workArea());
  year_->setObjectName("SpYear");
  year_->setRange(2000, 2050);
  year_->setValue(2006);
  month_ = new QSpinBox(workArea());
  month_->setObjectName("SpMonth");
  month_->setRange(1, 12);
  month_->setValue(1);
  top->addWidget(cellText_, 1);
  top->addWidget(new QLabel("年", workArea()));
  top->addWidget(year_);
  top->addWidget(new QLabel("月", workArea()));
  top->addWidget(month_);
  lay->addLayout(top);
  view_ = new sheet::SheetView(grid_.get(), workArea());
  view_->setObjectName("Grid");
  lay->addWidget(view_, 1);

  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    // Qt indexes count from 0 and grid cells from 1, so index (0, 0) shows cell (1, 1).
    cellText_->setText(i.isValid() ? grid_->cell(i.row() + 1, i.column() + 1).text : QString());
  });
  connect(findChild<QToolButton*>("BtnCalc"), &QToolButton::clicked, this, [this] { app::guarded([this] { Compute(); }); });
  connect(findChild<QToolButton*>("BtnSave"), &QToolButton::clicked, this, [this] { app::guarded([this] { Store(); }); });
  connect(findChild<QToolButton*>("BtnFormat"), &QToolButton::clicked, this, [this] { FormatAreas(); });
  resize(760, 520);
  // Comes last because loadTemplate ends in FormatAreas, which repaints through view_.
  app::guarded([this] { loadTemplate(); });
}

// calc_ is declared after grid_ and so is destroyed first; detaching the engine keeps the grid
// from holding a pointer into a dead calculator.
TFEditAndCacu::~TFEditAndCacu() { grid_->setFormulaEngine(nullptr); }

QToolButton* TFEditAndCacu::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

void TFEditAndCacu::loadTemplate() {
  LoadReportLayout(mode_.report, *grid_);
  LoadCompanyFormulas(mode_.report, "001", *grid_);
  grid_->setFormulaEngine(&calc_.formulas());
  FormatAreas();
}

// Both corners of an area are inclusive. Each cell's format is copied and only number format and
// alignment change, so its other settings survive. Without a template the grid stays as it is.
void TFEditAndCacu::FormatAreas() {
  const auto t = reports::LoadReportTemplate(mode_.report);
  if (!t) return;
  for (const auto& a : t->dataAreas) {
    const int r0 = reports::CellRow(a.start), c0 = reports::CellColumn(a.start);
    const int r1 = reports::CellRow(a.end), c1 = reports::CellColumn(a.end);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        sheet::CellFormat f = grid_->cell(r, c).format;
        f.numberFormat = "#,##0.00";
        f.hAlign = sheet::HAlign::Right;
        grid_->setFormat(r, c, f);
      }
  }
  view_->viewport()->update();
}

// The window is disabled first because the wait below runs the event loop, where a second click
// could otherwise start a nested calculation.
bool TFEditAndCacu::Compute() {
  setEnabled(false);
  setProperty("fisBusy", true);
  struct Done {
    TFEditAndCacu* w;
    // Restores the window on every way out, including the early return and an exception.
    ~Done() {
      w->setEnabled(true);
      w->setProperty("fisBusy", false);
    }
  } done{this};
  const int year = year_->value(), month = month_->value();
  const std::string missing = MissingStatementMessage(year, month);
  if (!missing.empty()) {
    app::ShowInfoMsg(missing);
    return false;
  }
  statusBar()->showMessage("正在计算，请稍候。。。");
  // The calculator receives only the grid, so period and company must be in these globals before
  // recalculate runs.
  reports::FormulaYear = year;
  reports::FormulaMonth = month;
  reports::FormulaPeriodMode = reports::pmMonth;
  reports::FormulaCompany = "001";
  // The wait keeps the event loop running: the window stays painted and posted events are handled.
  QEventLoop wait;
  QTimer::singleShot(CalculationWaitMs, Qt::PreciseTimer, &wait, &QEventLoop::quit);
  wait.exec();
  calc_.recalculate(*grid_, 6);
  view_->viewport()->update();
  view_->viewport()->update();
  statusBar()->clearMessage();
  // Enabled here already, ahead of the guard, so the window is usable when the completion message
  // appears; fisBusy stays true until the function returns.
  setEnabled(true);
  app::ShowInfoMsg("计算完毕!", 3000);
  return true;
}

bool TFEditAndCacu::Store() {
  if (!reports::SaveReportData(year_->value(), month_->value(), mode_.report, "001", *grid_)) return false;
  app::ShowInfoMsg("完成保存");
  return true;
}

// The order matters: the period must be set before Compute reads the spin boxes, and Compute
// returns only when finished, so a following save stores the new figures.
void TFEditAndCacu::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"period", "run", "save"});
  if (const auto p = args.period("period")) {
    year_->setValue(p->first);
    month_->setValue(p->second);
  }
  if (args.has("run")) Compute();
  if (args.has("save")) Store();
}

void registerCalculationWindow() {
  app::registerBuiltinWindow("TFEditAndCacu", [](int id, const std::string&) -> QWidget* {
    // A CalculationKind of 9000 or 9100 wins; otherwise the negated window id is used, so id -9100
    // opens the cash-flow report.
    const int kind = app::CalculationKind == 9000 || app::CalculationKind == 9100 ? app::CalculationKind : -id;
    return new TFEditAndCacu(kind);
  });
}

}  // namespace fis::analysis
