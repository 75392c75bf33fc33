/*
 * Runs the analysis report window for the company kOwnCompany. The constructor builds the pages
 * and hands the WordReportChain its callbacks; ReportClick then starts the chain, which calls back
 * for preparation and for a template's script parameters. The chain holds the selection: ticks
 * change it through ticked, and selectedList_ is redrawn from it afterwards. The connection string
 * is read in prepare and used by templateParams, so prepare has to run first. applyOpenArgs drives
 * the same steps from start arguments.
 */
#include "FZqWord.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataClient.h"
#include "FormulaContext.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ScriptParams.h"
#include "SilentAbort.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "WordLinks.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
// Used for the cover, the link, the formulas and the status bar alike, so this window reports on
// one company.
constexpr const char* kOwnCompany = "001";
constexpr const char* kWordProgId = "Word.Application";
}  // namespace

TFZqWord::TFZqWord(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FZqWord");
  setWindowTitle("分析报告");
  setHelpTopic("WordRpt.htm");
  auto* bar = toolBar();
  // The buttons go before whatever is already on the bar; with no action there, insertWidget gets
  // null and appends them.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  btnReport_ = app::textToolButton(bar, "BtnReport", "报告");
  auto* btnDelete = app::textToolButton(bar, "BtnDelete", "删除");
  auto* btnImport = app::textToolButton(bar, "BtnImport", "导入模板");
  auto* btnTempDelete = app::textToolButton(bar, "BtnTempDelete", "模板删除");
  for (auto* b : {btnReport_, btnDelete, btnImport, btnTempDelete}) bar->insertWidget(first, b);

  pages_ = new QTabWidget(workArea());
  pages_->setObjectName("PageControl");
  auto* choose = new QWidget(pages_);
  auto* lay = new QHBoxLayout(choose);
  period_ = new ReportPeriodBox(false, choose);
  auto* left = new QVBoxLayout;
  left->addWidget(period_);
  left->addStretch(1);
  lay->addLayout(left);
  auto* split = new QSplitter(Qt::Vertical, choose);
  list_ = makeTemplateList(split, "GridTemplates");
  selectedList_ = makeSelectedList(split);
  lay->addWidget(split, 1);
  pages_->addTab(choose, "选择模板");
  // Sets memo_ and progress_, which the chain below takes, and must stay the last page added
  // because showRunPage opens the last tab.
  addReportLogPage(pages_, memo_, progress_);
  auto* outer = new QVBoxLayout(workArea());
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(pages_);

  chain_ = std::make_unique<WordReportChain>(this, btnReport_, memo_, progress_);
  chain_->beforeStep = [] {
    if (!reports::IsOleAppRunning(kWordProgId)) return true;
    app::ShowInfoMsg("请关闭正在使用的Word");
    return false;
  };
  chain_->prepare = [this] { return prepare(); };
  chain_->showRunPage = [this] { pages_->setCurrentIndex(pages_->count() - 1); };
  chain_->params = [this](const SelectedTemplate& t) { return templateParams(t); };

  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* i, int col) {
    if (col == 0) ticked(i);
  });
  connect(btnReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { ReportClick(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteSelectedRow(); }); });
  connect(btnImport, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportTemplates(); }); });
  connect(btnTempDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteTemplate(); }); });
  resize(900, 600);
  // Comes after chain_ is made, since LoadTemplates clears the chain's selection.
  app::guarded([this] {
    LoadTemplates();
    statusBar()->showMessage(QString::fromStdString(reports::GetCompanyName(kOwnCompany)));
  });
}

void TFZqWord::LoadTemplates() {
  fillTemplateList(list_, ZqWordTemplateSql());
  chain_->clearSelected();
  showSelected(selectedList_, chain_->selected());
}

void TFZqWord::ticked(QTreeWidgetItem* item) {
  const SelectedTemplate t = templateOfItem(item);
  if (item->checkState(0) == Qt::Checked) chain_->select(t);
  else chain_->unselect(t.number);
  showSelected(selectedList_, chain_->selected());
}

bool TFZqWord::tickTemplate(const std::string& number, bool on) {
  QTreeWidgetItem* item = findTemplateItem(list_, number);
  if (!item) return false;
  // itemChanged then runs ticked, which updates the selection; an item already in that state emits
  // nothing.
  item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  return true;
}

void TFZqWord::DeleteSelectedRow() {
  QTreeWidgetItem* cur = selectedList_->currentItem();
  if (!cur) return;
  // Relies on selectedList_ showing the selection in the chain's order, so that the row index is
  // also the selection index.
  chain_->removeAt(size_t(selectedList_->indexOfTopLevelItem(cur)));
  showSelected(selectedList_, chain_->selected());
}

bool TFZqWord::DeleteTemplate() {
  if (chain_->selected().empty()) return false;
  // The first selected template is the one deleted, whichever row is highlighted and however many
  // are ticked.
  const std::string number = chain_->selected().front().number;
  if (app::AskYesNo("确认要删除" + number + "模板码?") != app::IDYES_) return false;
  const bool ok = app::ExecMultiSQL(com::Variant(text::join(TemplateDeleteStatements(number), "\r\n")));
  // Reloads even when ok is false, so the list is read afresh from the database either way.
  LoadTemplates();
  return ok;
}

bool TFZqWord::ImportTemplates(const std::string& file) {
  const auto ok = ImportTemplatePackage(file, kAnalysisReportKind, analysisReportTables(), "导入模板", "模板文件 (*.BAK)");
  // An empty result leaves the list and the selection as they were.
  if (!ok) return false;
  LoadTemplates();
  app::ShowInfoMsg("模板导入完成");
  return *ok;
}

bool TFZqWord::prepare() {
  // Without a folder, prepare stops before the stem, the cover or the link is touched.
  if (!chain_->chooseFolder()) return false;
  chain_->setStem(ReportStem("qr", period_->value()));
  chain_->writeCover(kOwnCompany);
  companyCnn_ = CompanyLinkConnStr(kOwnCompany);
  return true;
}

com::Variant TFZqWord::templateParams(const SelectedTemplate& t) {
  const ReportPeriod p = period_->value();
  // The same company and period go out twice, as reports::Formula globals and in the returned
  // values, and the two must agree.
  app::session().CurCnnStr = companyCnn_;
  reports::FormulaCompany = kOwnCompany;
  reports::FormulaYear = p.year;
  reports::FormulaQuarter = p.quarter;
  reports::FormulaMonth = p.month;
  reports::FormulaPeriodMode = static_cast<reports::TPeriodMode>(PeriodModeOf(p.kind));
  // The base period is the report period itself here.
  reports::FormulaBaseYear = p.year;
  reports::FormulaBaseQuarter = p.quarter;
  reports::FormulaBaseMonth = p.month;
  ScriptParamValues v;
  v.company = kOwnCompany;
  v.year = p.year;
  v.quarter = p.quarter;
  v.month = p.month;
  v.periodMode = PeriodModeOf(p.kind);
  v.baseYear = p.year;
  v.baseQuarter = p.quarter;
  v.baseMonth = p.month;
  v.outputFolder = chain_->folder();
  v.templ = t.number;
  return TScriptParams(v);
}

void TFZqWord::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"templates", "mode", "period", "quarter", "folder", "run"});
  period_->applyOpenArgs(args);
  for (const std::string& n : args.list("templates"))
    if (!tickTemplate(n)) throw app::OpenArgError("templates: 没有模板 " + n);
  // A relative folder is resolved against the current directory.
  if (const auto f = args.value("folder")) chain_->setFolder(QDir(QString::fromStdString(*f)).absolutePath().toStdString());
  // Comes last, so that the period, templates and folder are in place when the report starts.
  if (args.has("run")) {
    if (chain_->selected().empty()) throw app::OpenArgError("run: 没有选择模版。");
    ReportClick();
  }
}

}  // namespace fis::analysis
