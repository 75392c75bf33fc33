/*
 * Builds the evaluation window and ties its controls to the step functions. Choosing an industry
 * and checking a template set the inputs, and checking also loads the qualitative grid. An
 * evaluation runs synchronously, reading that grid in its last step and leaving its rows in
 * indicators_ for the indicator page. A report starts a background Word run from the same choices
 * and returns before it ends; reportDone finishes it. The Std values carry the chosen industry,
 * template and size over to the standards window, so they must be set before it opens.
 */
#include "FtestGrade.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "AnalysisGrid.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "FdispStandard.h"
#include "FileDialogs.h"
#include "IndustryTree.h"
#include "LedgerLinks.h"
#include "Launcher.h"
#include "MessageService.h"
#include "PickLists.h"
#include "SheetView.h"
#include "SilentAbort.h"
#include "TempInOut.h"
#include "TemplateCheckList.h"
#include "ToolBarEx.h"
#include "WindowArgs.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kBusy = "正在计算，请稍候...";
constexpr const char* kWordBusy = "正在生成word报告，请稍候...";
constexpr const char* kNoTemplate = "未选择模板";
constexpr const char* kNoIndustry = "未选择行业";
constexpr const char* kPageResult = "评测结论";
constexpr const char* kPageIndicators = "指标体系";
constexpr const char* kPageQualitative = "定性评测数据";
const char* const kSizes[] = {"全行业", "大型企业", "中型企业", "小型企业"};

// The indicator rows as the page 指标体系 shows them.
std::vector<GridColumn> indicatorColumns() {
  // Titles, widths and number formats are for display only. The row colour is taken from the
  // dataset's FtypeName, so changing a title or width here does not affect it.
  return {{.field = "Fxh", .title = "序号", .width = 50},
          {.field = "FtypeName", .title = "表类型", .width = 60},
          {.field = "FitemName", .title = "评测项目", .width = 120},
          {.field = "FindexName", .title = "评定指标", .width = 150},
          {.field = "Fpower", .title = "权重", .width = 70, .displayFormat = "0.00"},
          {.field = "Fvalue", .title = "项目数据", .width = 100, .displayFormat = "#,##0.00"},
          {.field = "Fresult", .title = "得分", .width = 80, .displayFormat = "0.00"}};
}
}  // namespace

TFtestGrade::TFtestGrade(QWidget* parent)
    : TFTsBase(parent), qualitative_(std::make_unique<sheet::SheetModel>(20, 8)) {
  setObjectName("FtestGrade");
  setWindowTitle("综合评测");
  auto* bar = toolBar();
  // Remembered before the new buttons are made, so they go in front of what the base toolbar
  // already holds. On an empty bar this is null, and insertWidget then appends.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  btnRun_ = addButton("BtnRun", "评测");
  btnReport_ = addButton("BtnReport", "报告");
  auto* btnStandard = addButton("BtnStandard", "标准");
  auto* btnImport = addButton("BtnImport", "模板导入");
  auto* btnDelete = addButton("BtnDelete", "模板删除");
  for (auto* b : {btnRun_, btnReport_, btnStandard, btnImport, btnDelete}) bar->insertWidget(first, b);

  auto* lay = new QHBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* split = new QSplitter(workArea());
  split->addWidget(buildLeftPanel());
  pages_ = new QTabWidget(split);
  pages_->setObjectName("PcPages");
  split->addWidget(pages_);
  split->setStretchFactor(1, 3);
  lay->addWidget(split);
  buildPages();

  statusLabel_ = new QLabel(statusBar());
  statusLabel_->setObjectName("LbIndustryStatus");
  statusBar()->addPermanentWidget(statusLabel_);
  companyLabel_ = new QLabel(statusBar());
  companyLabel_->setObjectName("LbCompany");
  statusBar()->addPermanentWidget(companyLabel_);
  // Needs btnReport_ to exist, as the run is given that pointer.
  run_ = std::make_unique<WindowScriptRun>(this, btnReport_);

  // Each click goes through app::guarded, as does the initial load below, so the slots themselves
  // hold no error handling.
  connect(btnRun_, &QToolButton::clicked, this, [this] { app::guarded([this] { Evaluate(); }); });
  connect(btnReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { Report(); }); });
  connect(btnStandard, &QToolButton::clicked, this, [this] { app::guarded([this] { OpenStandards(); }); });
  connect(btnImport, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportTemplates(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteTemplate(); }); });
  resize(1040, 660);
  // Loading comes last because the tree's change handler writes to statusLabel_, which must exist
  // by then. The tree goes before the template list, since the list's code is cut from industry_,
  // which that handler sets.
  app::guarded([this] {
    tree_->load();
    LoadTemplateList();
    companyLabel_->setText(QString::fromStdString(reports::GetCompanyName(kEvaluationCompany)));
  });
}

TFtestGrade::~TFtestGrade() {
  // The run detaches before the grids go.
  run_.reset();
}

QToolButton* TFtestGrade::addButton(const char* name, const QString& caption) {
  return app::textToolButton(toolBar(), name, caption);
}

QWidget* TFtestGrade::buildLeftPanel() {
  auto* panel = new QWidget(workArea());
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  auto* period = new QHBoxLayout;
  // The range has to be set before the value: a new QSpinBox allows only 0 to 99 and would cut the
  // year 2006 down to 99.
  auto spin = [panel](const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(panel);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  year_ = spin("SeYear", 2000, 2050, 2006);
  quarter_ = spin("SeQuarter", 1, 4, 1);
  month_ = spin("SeMonth", 1, 12, 1);
  period->addWidget(year_);
  period->addWidget(new QLabel("年", panel));
  period->addWidget(quarter_);
  period->addWidget(new QLabel("季", panel));
  period->addWidget(month_);
  period->addWidget(new QLabel("月", panel));
  v->addLayout(period);
  auto* kind = new QGroupBox("分类", panel);
  auto* kl = new QHBoxLayout(kind);
  auto* group = new QButtonGroup(kind);
  const char* captions[] = {"按年", "按季", "按月"};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(captions[i], kind);
    group->addButton(modes_[i]);
    kl->addWidget(modes_[i]);
  }
  // Index 2 is 按月, so a new window starts with periodMode 0, not with the default 2 of
  // EvaluationChoice.
  modes_[2]->setChecked(true);
  v->addWidget(kind);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(new QLabel("企业规模", panel));
  size_ = new QComboBox(panel);
  size_->setObjectName("CbSize");
  for (const char* s : kSizes) size_->addItem(s);
  sizeRow->addWidget(size_, 1);
  v->addLayout(sizeRow);
  tree_ = new IndustryTree(panel);
  tree_->setObjectName("TvIndustry");
  v->addWidget(tree_, 2);
  list_ = new TemplateCheckList(panel);
  list_->setObjectName("LbTemplates");
  v->addWidget(list_, 1);

  // Every reported choice updates industry_ and the status text, but only a leaf changes
  // StdIndustry, so after picking a branch the standards window still gets the last leaf. The
  // template list is not reloaded here; listCode_ keeps the code of its last load.
  tree_->onChanged = [this](const IndustryChoice& c) {
    const IndustryStatus s = StatusOf(c);
    industry_ = c.industryText();
    if (c.leaf) StdIndustry = c.code;
    setStatus(QString::fromStdString(s.text), s.color);
  };
  list_->onChecked = [this](const std::string& item) { app::guarded([this, item] { templateChecked(item); }); };
  return panel;
}

void TFtestGrade::buildPages() {
  auto* result = new QWidget(pages_);
  result->setObjectName("TabResult");
  auto* rl = new QVBoxLayout(result);
  // Takes the label pointer by reference, so one call both builds the framed box and fills score_
  // or conclusion_.
  auto panel = [result](const char* name, const char* caption, QLabel*& value) {
    auto* box = new QGroupBox(caption, result);
    box->setObjectName(name);
    auto* l = new QVBoxLayout(box);
    value = new QLabel(box);
    value->setWordWrap(true);
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    value->setMinimumHeight(36);
    QFont f = value->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    value->setFont(f);
    l->addWidget(value);
    return box;
  };
  rl->addWidget(panel("PnScore", "综合得分", score_));
  rl->addWidget(panel("PnConclusion", "评测结论", conclusion_));
  note_ = new QTextEdit(result);
  note_->setObjectName("MmNote");
  note_->setReadOnly(true);
  rl->addWidget(note_, 1);
  pages_->addTab(result, kPageResult);

  grid_ = new AnalysisGrid(pages_);
  grid_->setObjectName("GridIndicators");
  // Asked per row by the grid; the answer follows whatever dataset the grid holds at that moment.
  grid_->rowColor = [this](int row) { return indicatorRowColor(row); };
  pages_->addTab(grid_, kPageIndicators);

  // The model keeps using engine_, which is declared before qualitative_ in the class and
  // therefore outlives it on destruction.
  qualitative_->setFormulaEngine(&engine_);
  qualitative_->setAutoRecalculate(true);
  qualitativeView_ = new sheet::SheetView(qualitative_.get(), pages_);
  qualitativeView_->setObjectName("GridQualitative");
  pages_->addTab(qualitativeView_, kPageQualitative);
}

void TFtestGrade::setStatus(const QString& text, QColor color) {
  statusLabel_->setText(text);
  // An invalid colour clears the style sheet, so the label returns to its normal colour instead of
  // keeping the previous one.
  statusLabel_->setStyleSheet(color.isValid() ? QString("color: %1").arg(color.name()) : QString());
}

QRadioButton* TFtestGrade::modeButton(int periodMode) const {
  if (periodMode < 0 || periodMode > 2) return nullptr;
  // Buttons are stored in the reverse order of the mode numbers: mode 2 gives modes_[0] (按年) and
  // mode 0 gives modes_[2] (按月). Choice() makes the same mapping backwards, so the two must change
  // together.
  return modes_[2 - periodMode];
}

void TFtestGrade::LoadTemplateList() {
  // Cuts the code off the front, "0000 全行业" giving "0000"; a text without a space is used whole.
  // Evaluate and Report read the template row with this stored code, so the row matches the list
  // on screen even if another industry has been picked since.
  listCode_ = industry_.substr(0, industry_.find(' '));
  list_->load(TemplateListSql(listCode_, kEvaluationType));
}

EvaluationChoice TFtestGrade::choice() const {
  EvaluationChoice c;
  c.year = year_->value();
  c.quarter = quarter_->value();
  c.month = month_->value();
  c.periodMode = modes_[0]->isChecked() ? 2 : modes_[1]->isChecked() ? 1 : 0;
  c.industry = industry_;
  c.size = size_->currentText().toStdString();
  // The whole checked entry goes to the script, whereas template lookups use checkedNumber().
  c.item = list_->checkedText();
  return c;
}

void TFtestGrade::templateChecked(const std::string& itemText) {
  // "12|name" gives "12"; an entry without a bar is taken whole.
  const std::string number = itemText.substr(0, itemText.find('|'));
  StdTemplate = number;
  loadQualitativeGrid(number);
  showPage(kPageQualitative);
}

// Finds the row by number alone and takes two things from it: the note, which replaces the shown
// one only if it is not null, and the name of the display template that fills the grid.
void TFtestGrade::loadQualitativeGrid(const std::string& number) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, QualitativeNameSql(number));
  std::string report;
  if (ds.active() && !ds.isEmpty()) {
    ds.first();
    if (dataset::Field* f = ds.findField("FQualitativeName"); f && !f->isNull()) report = text::trim(f->asString());
    if (dataset::Field* f = ds.findField("Fnote"); f && !f->isNull()) note_->setPlainText(QString::fromStdString(f->asString()));
  }
  if (report.empty()) {
    // Without a name the grid returns to the blank 20 by 8 size it was built with. Going through
    // zero rows and columns first leaves no cells of the previous template to carry over.
    qualitative_->setSize(0, 0);
    qualitative_->setSize(20, 8);
    return;
  }
  // Formulas are recalculated only after a successful load.
  if (reports::LoadDisplayTemplate(report, 1, *qualitative_)) qualitative_->recalculate();
}

// Old results are cleared before anything can fail, so a score on screen never belongs to an
// earlier run than the last one tried.
bool TFtestGrade::Evaluate() {
  wordMode_ = false;
  score_->clear();
  conclusion_->clear();
  statusBar()->showMessage(kBusy);
  if (list_->checkedText().empty()) {
    statusBar()->clearMessage();
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  const std::string number = list_->checkedNumber();
  const EvaluationTemplate t = ReadEvaluationTemplate(number, listCode_);
  note_->setPlainText(QString::fromStdString(t.note));
  // The controls are read once, before the steps start, so all three steps work with the same
  // choices.
  const EvaluationChoice c = choice();
  btnRun_->setEnabled(false);
  EvaluationAnswer answer;
  bool ok = false;
  {
    // Runs at the end of this block on success, failure or exception, so the button cannot stay
    // disabled. The block closes before the results are shown, which puts the window back to
    // normal first.
    const OnScopeExit restore([this] {
      btnRun_->setEnabled(true);
      statusBar()->clearMessage();
    });
    // The callback holds t by reference, which works because the three steps finish before this
    // call returns. It must not be kept for a later, asynchronous run.
    ok = RunEvaluationSteps(
        t.calcScript, c,
        [this, &t] { return BuildQualitativeData(*qualitative_, t.startRow, t.endRow, t.colCount); }, indicators_,
        answer);
    // A new model over the rows step 1 left (none after a failed load).
    grid_->columns() = indicatorColumns();
    // Attached before ok is tested: if step 2 or 3 fails, the rows of step 1 still appear on the
    // indicator page, though no score does.
    grid_->setDataSet(indicators_.active() ? &indicators_ : nullptr);
  }
  if (!ok) return false;
  score_->setText(QString::fromStdString(answer.score));
  conclusion_->setText(QString::fromStdString(answer.conclusion));
  showPage(kPageResult);
  return true;
}

bool TFtestGrade::Report(const std::string& chosenFolder) {
  wordMode_ = true;
  // Checked before the folder is asked for, so the user does not pick one only to be turned away.
  if (reports::IsOleAppRunning("Word.Application")) {
    app::ShowInfoMsg("请关闭正在使用的Word");
    return false;
  }
  const std::string folder =
      chosenFolder.empty() ? reports::linkDialogs().chooseFolder("选择报告目录", app::GetAppDir()) : chosenFolder;
  // A cancelled folder choice ends here without a message.
  if (folder.empty()) return false;
  if (list_->checkedText().empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  // Start row, end row and column count come from the template row, the cell texts from the grid
  // as it stands now, so edits made since the last evaluation are included.
  const EvaluationTemplate t = ReadEvaluationTemplate(list_->checkedNumber(), listCode_);
  const QualitativeData q = BuildQualitativeData(*qualitative_, t.startRow, t.endRow, t.colCount);
  const com::Variant params =
      WordRunVector(choice(), reports::GetCompanyName(kEvaluationCompany), folder, q);
  RegisterScriptServer("Word.Application");
  statusBar()->showMessage(kWordBusy);
  // A true result means only that the run has begun. The busy message then stays until reportDone
  // clears it; if nothing started, no callback is relied on and the message is cleared here.
  const bool started = run_->start(t.wordScript, params, [this](const std::string&) { reportDone(); });
  if (!started) statusBar()->clearMessage();
  return started;
}

// Called when the background run reports back. It enables both buttons whatever their state and
// ends on the result page.
void TFtestGrade::reportDone() {
  btnRun_->setEnabled(true);
  btnReport_->setEnabled(true);
  if (wordMode_) {
    statusBar()->clearMessage();
    app::ShowInfoMsg("报告完成");
  }
  showPage(kPageResult);
}

// Needs a leaf industry and a checked template, as only those set the two values tested here. With
// modal the call blocks until the window closes; otherwise it returns at once, which applyOpenArgs
// needs to go on to its page argument.
bool TFtestGrade::OpenStandards(bool modal) {
  if (StdIndustry.empty()) {
    app::ShowInfoMsg(kNoIndustry);
    return false;
  }
  if (StdTemplate.empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  StdSize = size_->currentText().toStdString();
  StdArea = "全国";
  StdCaller = 1;
  auto* w = new TFdispStandard(this);
  if (modal) w->exec();
  else w->show();
  return true;
}

bool TFtestGrade::ImportTemplates(const std::string& chosen) {
  const auto ok = ImportTemplatePackage(chosen, kEvaluationKind, testTemplateTables(), "模板导入", "模板文件 (*.bak)");
  // No value means there was no import to report, so the list stays and no message appears. With a
  // value the list is reloaded, and that value becomes the result.
  if (!ok) return false;
  LoadTemplateList();
  app::ShowInfoMsg("模板导入完成");
  return *ok;
}

bool TFtestGrade::DeleteTemplate() {
  const std::string number = list_->checkedNumber();
  if (number.empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  // Any answer other than yes leaves the template in place. The list is reloaded only after the
  // delete, so the removed entry disappears from it.
  if (app::AskYesNo("确认要删除" + number + "模板码?") != app::IDYES_) return false;
  app::ExecMultiSQL(com::Variant(DeleteTestTemplateSql(number)));
  LoadTemplateList();
  return true;
}

// By the row's own FtypeName as the dataset holds it, not by the text its cell is formatted to.
QColor TFtestGrade::indicatorRowColor(int row) const {
  dataset::ClientDataSet* ds = grid_->dataSet();
  // -1 stands for no dataset, an inactive one and a missing field alike; each leaves the row
  // uncoloured.
  const int f = ds && ds->active() ? dataset::findFieldIndex(ds->fieldDefs(), "FtypeName") : -1;
  if (f < 0 || row < 0) return {};
  // The index comes from the dataset's field list, not from indicatorColumns(), and serves as the
  // model column. EditRole gives the stored value, so a display format cannot alter the type
  // number.
  const QVariant v = grid_->model()->index(row, f).data(Qt::EditRole);
  if (!v.isValid() || v.isNull()) return {};
  const std::string t = text::trim(v.toString().toStdString());
  // The trimmed text goes on as a Variant and is converted there: " 2 " becomes "2" and takes the
  // colour of type 2.
  return t.empty() ? QColor() : IndicatorRowColor(com::Variant(t));
}

// Needs the exact tab caption, so the kPage constants and the page argument must match the tab
// texts. Without a match the current page stays and the result is false.
bool TFtestGrade::showPage(const std::string& caption) {
  for (int i = 0; i < pages_->count(); ++i)
    if (pages_->tabText(i).toStdString() == caption) {
      pages_->setCurrentIndex(i);
      return true;
    }
  return false;
}

std::string TFtestGrade::scoreText() const { return score_->text().toStdString(); }
std::string TFtestGrade::conclusionText() const { return conclusion_->text().toStdString(); }
std::string TFtestGrade::noteText() const { return note_->toPlainText().toStdString(); }

// Applies the arguments in a fixed order whatever order they were given in: choices first, then
// the run, the report and the standards window that use them, and the page last so that it
// overrides the page those actions switched to. A failure throws and skips the rest, but what was
// already applied stays.
void TFtestGrade::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"industry", "size", "template", "mode", "period", "run", "report", "standards", "page"});
  if (const auto i = args.value("industry")) {
    if (!tree_->selectCode(*i)) throw app::OpenArgError("industry: 没有行业 " + *i);
  }
  if (const auto s = args.value("size")) {
    const int at = size_->findText(QString::fromStdString(*s));
    if (at < 0) throw app::OpenArgError("size: 没有企业规模 " + *s);
    size_->setCurrentIndex(at);
  }
  if (const auto t = args.value("template")) {
    if (!list_->checkNumber(*t)) throw app::OpenArgError("template: 没有模板 " + *t);
  }
  if (const auto m = args.value("mode")) modeButton(PeriodModeOfWord(*m))->setChecked(true);
  if (const auto p = args.period("period")) SetPeriodBoxes(*p, year_, quarter_, month_);
  if (args.has("run") && !Evaluate()) throw app::OpenArgError("run: 评测没有完成");
  if (const auto f = args.value("report")) {
    // An empty folder is refused here because Report would take it as a request to open the folder
    // dialog.
    if (f->empty() || !Report(*f)) throw app::OpenArgError("report: 报告没有开始");
  }
  if (args.has("standards") && !OpenStandards(false)) throw app::OpenArgError("standards: 标准没有打开");
  if (const auto pg = args.value("page")) {
    if (!showPage(*pg)) throw app::OpenArgError("page: 没有页面 " + *pg);
  }
}

void registerEvaluationWindows() {
  // The factory ignores both of its arguments and creates the window without a parent.
  app::registerBuiltinWindow("TFtestGrade", [](int, const std::string&) -> QWidget* { return new TFtestGrade; });
}

}  // namespace fis::analysis
