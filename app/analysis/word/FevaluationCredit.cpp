/*
 * Runs the credit evaluation window: the user picks an industry, a company and a period, ticks
 * templates on three pages, then produces a Word report or asks for a judgement. The industry
 * decides which templates the pages list, while the selection lives in the WordReportChain and
 * outlasts a reload. Ticks and deletions go through selectedChanged, which also withdraws an
 * earlier judgement. During a report the chain calls back to prepare and templateParams, which
 * share linkCompany_ and linkCnn_, so that templateParams reads the connection string again only
 * when the company has changed.
 */
#include "FevaluationCredit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FormulaContext.h"
#include "FunctionId.h"
#include "MessageService.h"
#include "PickLists.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "WordLinks.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kAllIndustries = "全部";
constexpr const char* kJudgePassed = "测评通过，未发现异常情况";
constexpr const char* kNoJudgeWindow = "测评报告窗口尚未接入本程序。";
constexpr const char* kPageNames[3] = {"财务分析", "税务分析", "综合分析"};

// "01|Trade" gives "01"; a text without a bar is returned whole.
std::string codeOf(const QComboBox* box) {
  const std::string t = box->currentText().toStdString();
  return t.substr(0, t.find('|'));
}

void fillCodeNames(QComboBox* box, const std::string& sql, const char* numberField, const char* nameField) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, sql);
  // Entries are appended to what the box already holds; an inactive data set adds none.
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next())
    box->addItem(QString::fromStdString(text::trim(ds.fieldByName(numberField).asString()) + "|" +
                                        text::trim(ds.fieldByName(nameField).asString())));
}

int findCode(const QComboBox* box, const std::string& code) {
  for (int i = 0; i < box->count(); ++i) {
    const std::string t = box->itemText(i).toStdString();
    if (text::sameText(t.substr(0, t.find('|')), code)) return i;
  }
  return -1;
}
}  // namespace

// One opener for the whole program, empty until some caller assigns it through this reference.
CreditJudgeOpener& creditJudgeOpener() {
  static CreditJudgeOpener opener;
  return opener;
}

// The kind decides nothing but the caption here; a number not listed falls back to 信用评价.
QString CreditWindowTitle(int kind) {
  switch (kind) {
    case 6300: return "A级征信测评";
    case 6400: return "B级征信测评";
    case 6500: return "C级征信测评";
    case 6900: return "财税分析";
    default: return "信用评价";
  }
}

TFevaluationCredit::TFevaluationCredit(int kind, QWidget* parent) : TFS3Base(parent) {
  setObjectName("FevaluationCredit");
  setWindowTitle(CreditWindowTitle(kind));
  auto* bar = toolBar();
  // insertWidget with null appends, so an empty bar works too; each button goes before the same
  // action, which keeps the order of the list below.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  btnReport_ = app::textToolButton(bar, "BtnReport", "报告");
  auto* btnDelete = app::textToolButton(bar, "BtnDelete", "删除");
  auto* btnJudge = app::textToolButton(bar, "BtnJudge", "评测");
  btnJudgeReport_ = app::textToolButton(bar, "BtnJudgeReport", "测评报告");
  for (auto* b : {btnReport_, btnDelete, btnJudge, btnJudgeReport_}) {
    QAction* a = bar->insertWidget(first, b);
    if (b == btnJudgeReport_) judgeAction_ = a;  // a tool bar's widget is shown through its action
  }

  auto* left = new QVBoxLayout(pnLeft);
  left->addWidget(new QLabel("行业", pnLeft));
  industry_ = new QComboBox(pnLeft);
  industry_->setObjectName("CbIndustry");
  left->addWidget(industry_);
  left->addWidget(new QLabel("公司", pnLeft));
  company_ = new QComboBox(pnLeft);
  company_->setObjectName("CbCompany");
  left->addWidget(company_);
  period_ = new ReportPeriodBox(true, pnLeft);
  left->addWidget(period_);
  judgeLabel_ = new QLabel(pnLeft);
  judgeLabel_->setObjectName("LbJudge");
  judgeLabel_->setWordWrap(true);
  left->addWidget(judgeLabel_);
  left->addStretch(1);

  pages_ = new QTabWidget(PnTop);
  pages_->setObjectName("PageControl");
  // Page i holds template type i + 1, the numbering LoadTemplates counts on.
  for (int i = 0; i < 3; ++i) {
    lists_[i] = makeTemplateList(pages_, i == 0 ? "GridFinance" : i == 1 ? "GridTax" : "GridComprehensive");
    pages_->addTab(lists_[i], kPageNames[i]);
    connect(lists_[i], &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
      if (col == 0) ticked(it);
    });
  }
  // Added after the template pages because showRunPage opens the last tab; it also sets memo_ and
  // progress_ for the chain.
  addReportLogPage(pages_, memo_, progress_);
  auto* top = new QVBoxLayout(PnTop);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(pages_);
  selectedList_ = makeSelectedList(PnBottom);
  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->addWidget(selectedList_);

  chain_ = std::make_unique<WordReportChain>(this, btnReport_, memo_, progress_);
  chain_->prepare = [this] { return prepare(); };
  chain_->showRunPage = [this] { pages_->setCurrentIndex(pages_->count() - 1); };
  chain_->params = [this](const SelectedTemplate& t) { return templateParams(t); };
  chain_->status = [this](const std::string& s) { statusBar()->showMessage(QString::fromStdString(s)); };

  connect(btnReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { ReportClick(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteSelectedRow(); }); });
  connect(btnJudge, &QToolButton::clicked, this, [this] { app::guarded([this] { JudgeClick(); }); });
  connect(btnJudgeReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { JudgeReportClick(); }); });
  resize(1000, 640);
  // Needs chain_, judgeAction_ and judgeLabel_; it starts the window with the 测评报告 button hidden.
  selectedChanged();
  app::guarded([this] {
    // Must be entry 0: LoadTemplates and chooseIndustry take index 0 to mean no particular
    // industry.
    industry_->addItem(kAllIndustries);
    fillCodeNames(industry_, "select FNumber,FName from vx_vocation order by FNumber", "FNumber", "FName");
    fillCodeNames(company_, "select Fnumber,FName from zq_Company order by Fnumber", "Fnumber", "FName");
    // Both removals come before entry 0 is chosen, so the default company is one that stays in the
    // box.
    reports::RemoveCompany000FromCombo(company_);
    reports::RemoveXCompanyFromCombo(company_);
    if (company_->count() > 0) company_->setCurrentIndex(0);
    LoadTemplates();
  });
  // Connected only now, since the first addItem moves the index from -1 to 0 and would load the
  // templates early.
  connect(industry_, &QComboBox::currentIndexChanged, this, [this] { app::guarded([this] { LoadTemplates(); }); });
}

void TFevaluationCredit::LoadTemplates() {
  // Index 0 (全部) and -1 (nothing chosen) both pass an empty industry. Below, type 2 fills
  // lists_[1], the 税务分析 page.
  const std::string industry = industry_->currentIndex() <= 0 ? std::string() : codeOf(industry_);
  for (int type = 1; type <= 3; ++type) fillTemplateList(lists_[type - 1], CreditTemplateSql(type, industry));
}

void TFevaluationCredit::ticked(QTreeWidgetItem* item) {
  // Ticking selects on every page (the tax page too); unticking keeps the selection.
  if (item->checkState(0) != Qt::Checked) return;
  // A false from select leaves both the selected list and an earlier judgement as they are.
  if (chain_->select(templateOfItem(item))) selectedChanged();
}

void TFevaluationCredit::selectedChanged() {
  showSelected(selectedList_, chain_->selected());
  judgeAction_->setVisible(false);
  judgeLabel_->clear();
}

bool TFevaluationCredit::tickTemplate(const std::string& number, bool on) {
  // The pages are searched in order and the first match is set, which runs ticked through
  // itemChanged. With on false just the box is cleared.
  for (QTreeWidget* list : lists_)
    if (QTreeWidgetItem* item = findTemplateItem(list, number)) {
      item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
      return true;
    }
  return false;
}

bool TFevaluationCredit::chooseCompany(const std::string& number) {
  const int i = findCode(company_, number);
  if (i < 0) return false;
  company_->setCurrentIndex(i);
  return true;
}

bool TFevaluationCredit::chooseIndustry(const std::string& number) {
  const int i = number.empty() ? 0 : findCode(industry_, number);
  if (i < 0) return false;
  // A new index fires currentIndexChanged and so reloads the three template lists.
  industry_->setCurrentIndex(i);
  return true;
}

std::string TFevaluationCredit::companyNumber() const { return company_->count() ? codeOf(company_) : std::string(); }

std::string TFevaluationCredit::companyName() const {
  const std::string t = company_->currentText().toStdString();
  const size_t bar = t.find('|');
  // "01|Name" gives "Name"; without a bar the whole text is the name.
  return bar == std::string::npos ? t : t.substr(bar + 1);
}

void TFevaluationCredit::DeleteSelectedRow() {
  QTreeWidgetItem* cur = selectedList_->currentItem();
  if (!cur) return;
  chain_->removeAt(size_t(selectedList_->indexOfTopLevelItem(cur)));
  selectedChanged();
}

void TFevaluationCredit::JudgeClick() {
  if (chain_->selected().empty()) return;
  judgeLabel_->setText(kJudgePassed);
  // The button stays until the next selection change hides it.
  judgeAction_->setVisible(true);
}

// Asks the action's own flag, so the answer does not depend on the window being on screen.
bool TFevaluationCredit::judgeReportShown() const { return judgeAction_->isVisible(); }

CreditJudgeRequest TFevaluationCredit::judgeRequest() const {
  const ReportPeriod p = period_->value();
  return {companyNumber(), p.year, p.month, p.quarter, PeriodModeOf(p.kind)};
}

void TFevaluationCredit::JudgeReportClick() {
  if (!creditJudgeOpener()) {
    app::ShowInfoMsg(kNoJudgeWindow);
    return;
  }
  creditJudgeOpener()(this, judgeRequest());
}

bool TFevaluationCredit::prepare() {
  // An empty box and an entry with no number are both refused, before any folder is asked for.
  if (company_->count() == 0 || companyNumber().empty()) {
    app::ShowInfoMsg("没有选择公司。");
    return false;
  }
  if (!chain_->chooseFolder()) chain_->setFolder(chain_->folder());  // cancelled: the work folder
  chain_->setStem(ReportStem(companyName(), period_->value()));
  chain_->writeCover(companyNumber());
  // Remembered so that templateParams can tell whether linkCnn_ still belongs to the chosen
  // company.
  linkCompany_ = companyNumber();
  linkCnn_ = CompanyLinkConnStr(linkCompany_);
  return true;
}

com::Variant TFevaluationCredit::templateParams(const SelectedTemplate& t) {
  const ReportPeriod p = period_->value();
  const std::string company = companyNumber();
  if (company != linkCompany_) {  // chosen anew while a stopped run waits
    linkCompany_ = company;
    linkCnn_ = CompanyLinkConnStr(company);
  }
  const std::string& cnn = linkCnn_;
  // Set for each template, along with the formula globals, from the boxes as they stand at that
  // moment.
  app::session().CurCnnStr = cnn;
  reports::FormulaYear = p.year;
  reports::FormulaMonth = p.month;
  reports::FormulaQuarter = p.quarter;
  reports::FormulaPeriodMode = static_cast<reports::TPeriodMode>(PeriodModeOf(p.kind));
  reports::FormulaCompany = company;
  return CreditParams(cnn, company, p, chain_->folder(), t.number);
}

void TFevaluationCredit::applyOpenArgs(const app::OpenArgs& args) {
  // The order below matters: choosing an industry refills the lists that tickTemplate searches,
  // and ticking withdraws a judgement, so industry comes before templates and judge after them.
  args.requireKnown({"templates", "mode", "period", "quarter", "half", "folder", "run", "industry", "company", "judge"});
  if (const auto i = args.value("industry"))
    if (!chooseIndustry(*i)) throw app::OpenArgError("industry: 没有行业 " + *i);
  if (const auto c = args.value("company"))
    if (!chooseCompany(*c)) throw app::OpenArgError("company: 没有公司 " + *c);
  period_->applyOpenArgs(args);
  for (const std::string& n : args.list("templates"))
    if (!tickTemplate(n)) throw app::OpenArgError("templates: 没有模板 " + n);
  if (const auto f = args.value("folder")) chain_->setFolder(QDir(QString::fromStdString(*f)).absolutePath().toStdString());
  if (args.has("judge")) JudgeClick();
  // Runs last, with the other arguments applied; a run with nothing selected is raised as an
  // error.
  if (args.has("run")) {
    if (chain_->selected().empty()) throw app::OpenArgError("run: 没有选择模版。");
    ReportClick();
  }
}

}  // namespace fis::analysis
