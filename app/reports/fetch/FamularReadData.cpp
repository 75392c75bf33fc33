/*
 * Fetches report figures by formula. Query tests the default ledger link and opens one page, a
 * grid with its view, for each ticked report; the load methods put preset or company formulas into
 * the pages, Recalculate evaluates them and Save stores the result. All pages share one formula
 * engine, and company and period reach the formulas through global state, which is why commands
 * set both before they calculate. Apart from Query and OpenLinks, the commands refuse to run
 * without open pages. The first tab is a separate sheet that receives template files before they
 * are copied into a page.
 */
#include "FamularReadData.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "CellNames.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "DisplayTemplates.h"
#include "FDBLink.h"
#include "FReportInput.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "FunctionId.h"
#include "GridFindDialog.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "PanelParts.h"
#include "PickLists.h"
#include "ReportFormulas.h"
#include "ReportOpenArgs.h"
#include "ReportStore.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "Workbook.h"

namespace fis::reports {

namespace {
constexpr const char* kNoPages = "没有已打开的报表";
constexpr const char* kNotDataCell = "单元格不在数据区内";

// Inserts in front of the given action, so repeated calls with the same action keep their order
// from left to right. A null action appends at the end.
QToolButton* addButton(app::TToolBarEx* bar, QAction* before, const char* name, const QString& caption) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->insertWidget(before, b);
  return b;
}

// Keeps the window marked as loading while a command of its open arguments runs.
struct BusyMark {
  QWidget* w;
  explicit BusyMark(QWidget* w) : w(w) { w->setProperty("fisBusy", true); }
  // Done in the destructor so that the mark also goes away when an argument error is thrown
  // halfway.
  ~BusyMark() { w->setProperty("fisBusy", false); }
};
}  // namespace

TFamularReadData::TFamularReadData(int ownCompany, QWidget* parent)
    : TFS3Base(parent), own_(ownCompany), engine_(&entry_), aux_(std::make_unique<sheet::SheetModel>(60, 12)) {
  setObjectName("FamularReadData");
  setWindowTitle("公式取数");
  setHelpTopic("zq.chm::/frd.htm");
  auto* bar = toolBar();
  // The buttons the base window already has stay to the right of the ones added here.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* bQuery = addButton(bar, first, "BtnQuery", "查询");
  stateButton_ = addButton(bar, first, "BtnState", "数据状态");
  auto* bRecalc = addButton(bar, first, "BtnRecalc", "重新计算");
  auto* bFormulas = addButton(bar, first, "BtnFormulas", "公式操作");
  auto* bSave = addButton(bar, first, "BtnSave", "保存");
  auto* bFormat = addButton(bar, first, "BtnFormat", "数据格式");
  auto* bLinks = addButton(bar, first, "BtnLinks", "帐套连接");
  auto* bAcct = addButton(bar, first, "BtnAcct", "Acct");
  auto* bGett = addButton(bar, first, "BtnGetT", "GetT");
  auto* bFind = addButton(bar, first, "BtnFind", "查找替换");
  auto* bTemplate = addButton(bar, first, "BtnTemplate", "模版");
  auto menuOf = [this](QToolButton* b, std::initializer_list<std::pair<const char*, std::function<void()>>> items) {
    auto* m = new QMenu(b);
    // The function is captured by value, because the initializer list is gone by the time a menu
    // entry is chosen.
    for (const auto& [caption, run] : items)
      connect(m->addAction(caption), &QAction::triggered, this, [run] { app::guarded(run); });
    b->setMenu(m);
    b->setPopupMode(QToolButton::MenuButtonPopup);
  };
  menuOf(stateButton_, {{"数据状态", [this] { SetState(0); }}, {"公式状态", [this] { SetState(1); }}});
  menuOf(bFormulas, {{"读入（预设）报表公式", [this] { LoadPresetFormulas(); }},
                     {"保存（预设）公式", [this] { SavePresetFormulas(); }},
                     {"读入本公司公式", [this] { LoadOwnFormulas(); }},
                     {"保存本公司公式", [this] { SaveOwnFormulas(); }}});
  menuOf(bFind, {{"查找", [this] { Find(); }}, {"替换", [this] { Replace(); }}});
  menuOf(bTemplate, {{"模版读取", [this] { TemplateRead(); }}, {"模版保存", [this] { TemplateSave(); }}});
  auto on = [this](QToolButton* b, std::function<void()> run) {
    connect(b, &QToolButton::clicked, this, [run] { app::guarded(run); });
  };
  on(bQuery, [this] { Query(); });
  on(bRecalc, [this] { Recalculate(); });
  on(bSave, [this] { Save(); });
  on(bFormat, [this] { DataFormat(); });
  on(bLinks, [this] { OpenLinks(); });
  on(bAcct, [this] { AcctWizard(); });
  on(bGett, [this] { GetTWizard(); });

  // Left: the data reports to fetch.
  lvReport_ = AddCheckList(pnLeft, "报表名称", "lvReport");
  attachCheckListMenu(lvReport_, 1);

  // Top: company, period, the formula bar.
  auto* top = new QVBoxLayout(PnTop);
  top->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  company_ = AddCaptionedCombo(row, PnTop, "公司名称：", "CbCompany", 180);
  year_ = SpinBox(PnTop, "SeYear", 2000, 2050, 2006);
  month_ = SpinBox(PnTop, "SeMonth", 1, 12, 1);
  row->addWidget(year_);
  row->addWidget(new QLabel("年", PnTop));
  row->addWidget(month_);
  row->addWidget(new QLabel("月", PnTop));
  row->addStretch();
  top->addLayout(row);
  auto* fb = new QHBoxLayout;
  fb->addWidget(new QLabel("Cell=", PnTop));
  bar_ = new QLineEdit(PnTop);
  bar_->setObjectName("EdFormulaBar");
  fb->addWidget(bar_);
  top->addLayout(fb);
  PnTop->setMaximumHeight(80);

  // Bottom: the template page and the report pages.
  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(PnBottom);
  // This tab stays at the front for the life of the window. It is not in pages_, so clearPages
  // leaves it alone.
  tabs_->addTab(new sheet::SheetView(aux_.get()), "模版");
  bottom->addWidget(tabs_);
  SpliH->setSizes({200, 800});
  SpliV->setSizes({80, 620});

  // Hands the period to the formula functions and shows it in the status bar, so both follow the
  // spin boxes.
  auto period = [this] {
    SetFormulaPeriod(year_->value(), month_->value());
    statusBar()->showMessage(QString("%1年%2月").arg(year_->value()).arg(month_->value()));
  };
  connect(year_, &QSpinBox::valueChanged, this, period);
  connect(month_, &QSpinBox::valueChanged, this, period);
  // The signal also comes when the field merely loses focus, so CommitFormulaBar has to tell an
  // unchanged text from an edit.
  connect(bar_, &QLineEdit::editingFinished, this, [this] { CommitFormulaBar(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { showCell(); });
  resize(1100, 720);
  app::guarded([this, period] {
    ResetTimeMode();
    dataset::ClientDataSet reports, companies;
    OpenReportList(reports, DataReportsCondition());
    FillCodeNameCheckList(reports, lvReport_);
    OpenCompanies(companies);
    FillCodeNameCombo(companies, company_);
    RemoveCompany000FromCombo(company_);
    RemoveXCompanyFromCombo(company_);
    // Chosen after the two removals, so that the first entry is a company that stays in the list.
    if (company_->count() > 0) company_->setCurrentIndex(0);
    if (LocalCds) {
      LocalCds->LoadAccountTypes();
      LocalCds->RefreshLookups();
      LocalCds->LoadRealCompanies();
    }
    // The spin boxes signal only changes, so the starting period has to be passed on once by hand.
    period();
  });
}

TFamularReadData::~TFamularReadData() {
  // The page grids point to engine_, so they are detached and freed while it still exists.
  clearPages();
  aux_->setFormulaEngine(nullptr);
}

std::string TFamularReadData::companyCode() const { return CurrentItemCode(company_); }

// The order matters: the tab goes first, then the view lets go of its model and is deleted, and
// the grids are freed last by pages_.clear(). removeTab does not delete the widget, hence the
// explicit delete.
void TFamularReadData::clearPages() {
  for (auto& p : pages_) {
    const int i = tabs_->indexOf(p.view);
    if (i >= 0) tabs_->removeTab(i);
    p.view->setModel(nullptr);
    delete p.view;
    p.grid->setFormulaEngine(nullptr);
  }
  pages_.clear();
}

// Falls back to the first report page when the template tab is in front, so that commands given
// there still have a target. Returns null only when no page is open; callers that skip needPages
// must test for that.
TFamularReadData::Page* TFamularReadData::activePage() {
  for (auto& p : pages_)
    if (tabs_->currentWidget() == p.view) return &p;
  return pages_.empty() ? nullptr : &pages_.front();
}

bool TFamularReadData::needPages() const {
  if (!pages_.empty()) return true;
  app::ShowInfoMsg(kNoPages);
  return false;
}

// All tests come before clearPages, so a query refused for its link, its connection or for want of
// a ticked report leaves the open pages as they were.
bool TFamularReadData::Query() {
  dataset::ClientDataSet links;
  links.setData(app::GetDataBySQL(lookup_sql::kLinks, -1));
  const int type = CheckDefaultLink(links);
  // Link types from 800 up cannot be read directly and are refused with a message. Type 0 ends the
  // query without one from here.
  if (type >= 800) {
    app::ShowInfoMsg("该连接不支持直接帐套取数,请重新设置连接！");
    return false;
  }
  if (type == 0) return false;
  const std::string cnn = GetDefaultConnStr();
  if (!app::CheckCnt(cnn)) {
    app::ShowInfoMsg("连接不正确");
    return false;
  }
  // Set only once the connection has been tested, so a bad string does not replace the one in use.
  app::session().CurCnnStr = cnn;
  std::vector<std::string> reports;
  // Ticked items are asked for by number from 1; the first empty answer marks the end.
  for (int n = 1;; ++n) {
    const std::string item = GetCheckedItem(lvReport_, n);
    if (item.empty()) break;
    reports.push_back(ItemCodeOf(item));
  }
  if (reports.empty()) return false;
  clearPages();
  for (size_t n = 1; n <= reports.size(); ++n) {
    Page p;
    p.report = reports[n - 1];
    p.grid = std::make_unique<sheet::SheetModel>(60, 12);
    p.grid->setFormulaEngine(&engine_);
    // Evaluation waits for Recalculate, which sets company and period first. Formulas calculated
    // while being loaded could read the wrong ledger or month.
    p.grid->setAutoRecalculate(false);
    LoadDisplayTemplate(p.report, 1, *p.grid);
    // Follows the template, whose layout it works on. The read-only mark is what currentDataCell
    // and CommitFormulaBar later use to tell data cells from the rest.
    LockNonDataCells(p.report, *p.grid);
    p.view = new sheet::SheetView(p.grid.get());
    p.view->setObjectName(QString("Gd%1").arg(n));
    p.view->setProperty("tag", int(n));
    // The code serves as caption unless the check list has a name for it.
    QString caption = QString::fromStdString(p.report);
    for (int i = 0; i < lvReport_->count(); ++i)
      if (ItemCodeOf(lvReport_->item(i)->text().toStdString()) == p.report)
        caption = QString::fromStdString(ItemNameOf(lvReport_->item(i)->text().toStdString()));
    // Copied out because p is moved into pages_ before the tab is added.
    auto* view = p.view;
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCell(); });
    // Moving the page moves only the pointer to the grid, so the view's model stays at its address
    // even when the vector grows.
    pages_.push_back(std::move(p));
    tabs_->addTab(view, caption);
    tabs_->widget(tabs_->count() - 1)->setProperty("page", QString("Tab%1").arg(n));
  }
  // pages_ cannot be empty here, since a query without ticked reports has already returned.
  tabs_->setCurrentWidget(pages_.front().view);
  stateButton_->setText("数据状态");
  return true;
}

bool TFamularReadData::LoadPresetFormulas() {
  if (!needPages()) return false;
  // Presets are stored under one fixed code in place of a company, so every company shares them.
  // LoadOwnFormulas is the same step with the chosen company's code.
  for (auto& p : pages_) LoadFormulasToGrid(PresetFormulaCompanyCode, p.report, *p.grid);
  return true;
}

bool TFamularReadData::SavePresetFormulas() {
  if (!needPages()) return false;
  // Asked once for all open pages, before the first one is changed.
  if (app::AskYesNo("确认要保存当前的公式吗？") != app::IDYES_) return false;
  for (auto& p : pages_) {
    // The grid is put into formula mode before it is saved, and the button caption is brought into
    // line after the loop.
    SetFormulaMode(true, *p.grid);
    SaveFormulasFromGrid(PresetFormulaCompanyCode, p.report, *p.grid);
    // The layout is stored along with the presets, as type 1, the same type Query loads.
    // SaveOwnFormulas leaves the shared layout alone.
    SaveDisplayTemplate(p.report, *p.grid, 1);
  }
  stateButton_->setText("公式状态");
  app::ShowInfoMsg("保存成功");
  return true;
}

bool TFamularReadData::LoadOwnFormulas() {
  if (!needPages()) return false;
  const std::string c = companyCode();
  for (auto& p : pages_) LoadFormulasToGrid(c, p.report, *p.grid);
  return true;
}

bool TFamularReadData::SaveOwnFormulas() {
  if (!needPages()) return false;
  const std::string c = companyCode();
  // The code is the key the formulas are stored under, so nothing is saved without a company.
  if (c.empty()) {
    app::ShowInfoMsg("未选择公司");
    return false;
  }
  if (app::AskYesNo("确认要保存当前的公式吗？") != app::IDYES_) return false;
  for (auto& p : pages_) {
    SetFormulaMode(true, *p.grid);
    SaveFormulasFromGrid(c, p.report, *p.grid);
  }
  stateButton_->setText("公式状态");
  app::ShowInfoMsg("保存成功");
  return true;
}

// Tag 1 shows formulas, any other value shows data. All pages change together, so one button can
// speak for them all.
bool TFamularReadData::SetState(int tag) {
  if (!needPages()) return false;
  for (auto& p : pages_) SetFormulaMode(tag == 1, *p.grid);
  // The caption is more than a label: AcctWizard reads it to decide whether it may run.
  stateButton_->setText(tag == 1 ? "公式状态" : "数据状态");
  showCell();
  return true;
}

bool TFamularReadData::Recalculate() {
  if (!needPages()) return false;
  // Formulas without a company of their own read the chosen company's ledger.
  FormulaCompany = companyCode();
  // The period is global as well, so it is set again here instead of relying on the last change of
  // the spin boxes.
  SetFormulaPeriod(year_->value(), month_->value());
  for (auto& p : pages_) RecalcAndRefresh(*p.grid);
  return true;
}

// Turns Qt's index from 0 into the sheet's from 1: index (4, 2) becomes row 5, column 3. Without a
// current cell it yields 1, 1 and false. Pages must be open, as the active page is not tested for
// null.
bool TFamularReadData::currentDataCell(int& row, int& column) {
  Page* p = activePage();
  const QModelIndex i = p->view->currentIndex();
  row = i.isValid() ? i.row() + 1 : 1;
  column = i.isValid() ? i.column() + 1 : 1;
  if (!i.isValid() || p->grid->cell(row, column).format.readOnly) {
    app::ShowInfoMsg(kNotDataCell);
    return false;
  }
  return true;
}

bool TFamularReadData::AcctWizard() {
  if (!needPages()) return false;
  // The wizard starts from the cell's text and writes a formula back, so it is allowed only while
  // the pages show formulas.
  if (stateButton_->text() != "公式状态") {
    app::ShowInfoMsg("请在公式模式下使用");
    return false;
  }
  int r, c;
  if (!currentDataCell(r, c)) return false;
  Page* p = activePage();
  std::string formula = p->grid->cellText(r, c).toStdString();
  dataset::ClientDataSet links;
  links.setData(app::GetDataBySQL(lookup_sql::kLinks, -1));
  const int type = CheckDefaultLink(links);
  if (type >= 800) {
    app::ShowInfoMsg("该连接不支持直接帐套取数！");
    return false;
  }
  if (type == 0) return false;
  const std::string cnn = GetDefaultConnStr();
  if (app::CheckCnt(cnn)) {
    app::session().CurCnnStr = cnn;
    // Company and period are set before the wizard opens, so that it works on the same ledger and
    // month as Recalculate.
    FormulaCompany = companyCode();
    SetFormulaPeriod(year_->value(), month_->value());
    RunAcctWizard(formula, this);
  } else {
    app::ShowInfoMsg("连接不正确");
  }
  // Written only when the text differs, so an unchanged formula leaves no step to undo.
  if (formula != p->grid->cellText(r, c).toStdString()) p->grid->editText(r, c, QString::fromStdString(formula));
  showCell();
  return true;
}

// Unlike AcctWizard, this one tests neither the formula state nor the ledger link; a data cell in
// an open page is enough.
bool TFamularReadData::GetTWizard() {
  if (!needPages()) return false;
  int r, c;
  if (!currentDataCell(r, c)) return false;
  Page* p = activePage();
  std::string formula = p->grid->cellText(r, c).toStdString();
  FormulaCompany = companyCode();
  SetFormulaPeriod(year_->value(), month_->value());
  RunGettWizard(formula, this);
  // A cancelled wizard empties the cell: one edit the sheet can undo.
  if (formula != p->grid->cellText(r, c).toStdString()) p->grid->editText(r, c, QString::fromStdString(formula));
  showCell();
  return true;
}

bool TFamularReadData::Save() {
  if (!needPages()) return false;
  const std::string c = companyCode();
  if (c.empty()) {
    app::ShowInfoMsg("未选择公司");
    return false;
  }
  FormulaCompany = c;
  SetFormulaPeriod(year_->value(), month_->value());
  for (auto& p : pages_)
    if (!SaveReportData(year_->value(), month_->value(), p.report, c, *p.grid)) return false;
  app::ShowInfoMsg("完成保存");
  return true;
}

// The file goes into the template sheet first and reaches the report page only if its titles
// match. After a refusal the page is unchanged, while the template tab still shows what was read,
// for comparison.
bool TFamularReadData::TemplateRead(const QString& chosen) {
  if (!needPages()) return false;
  const QString file = chosen.isEmpty() ? chooseOpenName(this, "Excel文件 (*.xlsx *.xls)") : chosen;
  if (file.isEmpty()) return false;
  sheet::SheetModel read(1, 1);
  office::readSheetFile(file, read, 0);
  // Undo steps recorded for the sheet's previous content must not be applied to the new one.
  aux_->undoStack()->clear();
  office::copySheet(read, *aux_);
  Page* p = activePage();
  if (!CheckTitleArea(p->report, *aux_, *p->grid)) {
    app::ShowInfoMsg("表头检查不通过,可能是模版选择非当前页报表,请对照模板");
    return false;
  }
  // Only the data areas are taken over, so titles and layout of the page stay as the display
  // template set them.
  CopyDataAreaCells(p->report, *aux_, *p->grid);
  stateButton_->setText("公式状态");
  return true;
}

bool TFamularReadData::TemplateSave(const QString& chosen) {
  if (!needPages()) return false;
  // The dialog's own overwrite question is switched off because the name may still change: "bs"
  // becomes "bs.xlsx" below, and the question has to be about that file.
  QString file = chosen.isEmpty() ? QFileDialog::getSaveFileName(this, QString(), QString(), "Excel文件 (*.xlsx)",
                                                                 nullptr, QFileDialog::DontConfirmOverwrite)
                                  : chosen;
  if (file.trimmed().isEmpty()) return false;
  // Any other ending is kept and extended: "bs.xls" is written as "bs.xls.xlsx".
  if (!file.endsWith(".xlsx", Qt::CaseInsensitive)) file = file.trimmed() + ".xlsx";
  if (QFileInfo::exists(file)) {
    if (app::AskYesNo(file.toStdString() + "已存在，是否覆盖") != app::IDYES_) return false;
    QFile::remove(file);
  }
  office::WriteOptions o;
  o.values = false;  // formulas stay texts of the workbook
  office::writeXlsxFile(file, {{QStringLiteral("Sheet1"), activePage()->grid.get()}}, o);
  return true;
}

bool TFamularReadData::Find() {
  if (!needPages()) return false;
  ShowFindDialog(1, *activePage()->grid, this);
  return true;
}

bool TFamularReadData::Replace() {
  if (!needPages()) return false;
  ShowReplaceDialog(1, *activePage()->grid, this);
  return true;
}

bool TFamularReadData::DataFormat() {
  if (!needPages()) return false;
  for (auto& p : pages_) FormatDataAreas(p.report, *p.grid);
  return true;
}

void TFamularReadData::OpenLinks() { ShowLinkWindow(link_purpose::FormulaFetch, this); }

void TFamularReadData::showCell() {
  Page* p = activePage();
  // activePage falls back to the first page on the template tab, so the second test is needed:
  // without it the formula bar would show a cell of a page that is not in front.
  if (!p || tabs_->currentWidget() != p->view) return;
  const QModelIndex i = p->view->currentIndex();
  bar_->setText(i.isValid() ? p->grid->cellText(i.row() + 1, i.column() + 1) : QString());
}

void TFamularReadData::CommitFormulaBar() {
  Page* p = activePage();
  // The same test as in showCell; here it keeps text typed on the template tab out of the first
  // report page.
  if (!p || tabs_->currentWidget() != p->view) return;
  const QModelIndex i = p->view->currentIndex();
  if (!i.isValid()) return;
  const int r = i.row() + 1, c = i.column() + 1;
  // Locked cells are skipped without a message. An equal text is skipped because leaving the field
  // ends here too, and would otherwise count as an edit.
  if (p->grid->cell(r, c).format.readOnly || p->grid->cellText(r, c) == bar_->text()) return;
  p->grid->editText(r, c, bar_->text());
}

void TFamularReadData::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"reports", "report", "company", "period", "own", "run"});
  BusyMark busy(this);
  std::vector<std::string> reports = args.list("reports");
  // Both spellings are accepted and add up to one list.
  for (const std::string& r : args.list("report")) reports.push_back(r);
  if (!reports.empty()) {
    // Reports named in the arguments replace the ticks already set; without any, the ticks stay.
    for (int i = 0; i < lvReport_->count(); ++i) lvReport_->item(i)->setCheckState(Qt::Unchecked);
    for (const std::string& want : reports) {
      bool found = false;
      for (int i = 0; i < lvReport_->count(); ++i)
        if (QString::fromStdString(ItemCodeOf(lvReport_->item(i)->text().toStdString()))
                .compare(QString::fromStdString(want).trimmed(), Qt::CaseInsensitive) == 0) {
          lvReport_->item(i)->setCheckState(Qt::Checked);
          lvReport_->setCurrentRow(i);
          found = true;
        }
      if (!found) throw app::OpenArgError("reports=" + want + ": 列表中没有此项");
    }
  }
  if (const auto c = args.value("company")) SelectComboCode(company_, *c, "company");
  if (const auto p = args.period("period")) {
    year_->setValue(p->first);
    month_->setValue(p->second);
  }
  if (args.has("run")) {
    // A refused query only returns false, which would pass unnoticed here, so it is turned into an
    // argument error.
    if (!Query()) throw app::OpenArgError("run: 查询没有打开报表");
    if (args.has("own"))
      LoadOwnFormulas();
    else
      LoadPresetFormulas();
    Recalculate();
    // Comes last so that the window opens on the calculated figures and not on the formulas just
    // loaded.
    SetState(0);
  }
}

void registerFormulaFetchWindows() {
  app::registerBuiltinWindow("TFamularReadData", [](int, const std::string&) -> QWidget* {
    // The setting is read each time a window is opened, not when the window class is registered.
    return new TFamularReadData(app::HideConsolidated ? 1 : 0);
  });
}

}  // namespace fis::reports
