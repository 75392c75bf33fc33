/*
 * Runs a tax assessment from a checked template and shows the rows it returns on tabbed grids.
 * Checking a template calls BuildPages, which creates the tabs and an empty result_ with the
 * template's columns; Calculate then runs the template's script with RunParams and puts the answer
 * into result_. All grids share that one dataset, so changing the tab changes its filter. Report
 * starts a second script of the same template that writes to a folder. The selection boxes also
 * keep the Std* globals current, and the standards window reads those when OpenStandards creates
 * it.
 */
#include "FTestTax.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "AnalysisGrid.h"
#include "DataClient.h"
#include "LocalCds.h"
#include "DataSetHelpers.h"
#include "FdispStandard.h"
#include "FileDialogs.h"
#include "FormulaContext.h"
#include "IndustryTree.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ScriptRuns.h"
#include "SilentAbort.h"
#include "TaxAssess.h"
#include "TemplateCheckList.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "WindowArgs.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kOwnCompany = "001";
constexpr const char* kBusy = "正在计算，请稍候...";
constexpr const char* kNoTemplate = "未选择模板";
constexpr const char* kAllAreas = "全国";
constexpr const char* kWordProgId = "Word.Application";
const char* const kKinds[] = {"按年", "按季", "按月"};
const char* const kSizes[] = {"大型企业", "中型企业", "小型企业"};
const char* const kNatures[] = {"内资企业", "合资企业", "外资企业"};
constexpr int kRowHeight = 23;

// The range has to be set before the value: a new spin box runs from 0 to 99 and would cut 2006
// down to 99.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

QComboBox* combo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

// Selects the item of a text; false (nothing changed) when the box has none.
bool selectText(QComboBox* box, const std::string& t) {
  const int i = box->findText(QString::fromStdString(t));
  if (i < 0) return false;
  box->setCurrentIndex(i);
  return true;
}

std::string boxText(const QComboBox* box) { return box->currentText().toStdString(); }
}  // namespace

// Builds the widgets and callbacks first and loads data last, since loading fills the lists and
// selects entries in them.
TFTestTax::TFTestTax(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FTestTax");
  setWindowTitle("税务评测");
  auto* bar = toolBar();
  // Remembers the action that is leftmost before the new buttons are inserted; each button goes in
  // front of it, which keeps them in the order of the list. With no action yet the pointer is null
  // and insertWidget appends.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  btnCalc_ = addButton("BtnCalc", "评估");
  btnReport_ = addButton("BtnReport", "报告");
  auto* btnStandards = addButton("BtnStandards", "预警指标");
  auto* btnImport = addButton("BtnImport", "导入模板");
  auto* btnDelete = addButton("BtnDelete", "模板删除");
  for (auto* b : {btnCalc_, btnReport_, btnStandards, btnImport, btnDelete}) bar->insertWidget(first, b);

  auto* lay = new QHBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* split = new QSplitter(workArea());
  lay->addWidget(split);
  auto* left = new QWidget(split);
  buildLeft(left);
  auto* right = new QWidget(split);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 0, 0, 0);
  auto* panels = new QHBoxLayout;
  for (auto [label, name, caption] : {std::tuple{&count_, "PnlCount", "疑点数"}, std::tuple{&rate_, "PnlRate", "疑点比率"}}) {
    panels->addWidget(new QLabel(caption, right));
    *label = new QLabel(right);
    (*label)->setObjectName(name);
    (*label)->setFrameShape(QFrame::Panel);
    (*label)->setFrameShadow(QFrame::Sunken);
    (*label)->setMinimumWidth(110);
    panels->addWidget(*label);
  }
  panels->addStretch(1);
  rl->addLayout(panels);
  pages_ = new QTabWidget(right);
  pages_->setObjectName("PgResult");
  rl->addWidget(pages_, 1);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({300, 800});

  status_ = new QLabel(this);
  status_->setObjectName("LblStatus");
  industryStatus_ = new QLabel(this);
  industryStatus_->setObjectName("LblIndustry");
  areaStatus_ = new QLabel(this);
  areaStatus_->setObjectName("LblArea");
  company_ = new QLabel(this);
  company_->setObjectName("LblCompany");
  statusBar()->addWidget(status_, 1);
  statusBar()->addWidget(industryStatus_, 1);
  statusBar()->addWidget(areaStatus_);
  statusBar()->addWidget(company_);

  run_ = std::make_unique<WindowScriptRun>(this, btnReport_);
  tree_->onChanged = [this](const IndustryChoice& c) {
    const IndustryStatus s = StatusOf(c);
    industryStatus_->setText(QString::fromStdString(s.text));
    industryStatus_->setStyleSheet(QString("color: %1").arg(s.color.name()));
    industryText_ = c.industryText();
    // A node that is not an industry of its own leaves no industry chosen.
    StdIndustry = c.leaf ? c.code : std::string();
  };
  // Items have the form number|text, and the part before the bar is the number: "T01|x" gives
  // "T01". Without a bar, find returns npos and the whole item is taken.
  templates_->onChecked = [this](const std::string& item) {
    app::guarded([&] { BuildPages(item.substr(0, item.find('|'))); });
  };
  connect(pages_, &QTabWidget::currentChanged, this, [this] { app::guarded([this] { applyPageFilter(); }); });
  connect(btnCalc_, &QToolButton::clicked, this, [this] { app::guarded([this] { Calculate(); }); });
  connect(btnReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { Report(); }); });
  connect(btnStandards, &QToolButton::clicked, this, [this] { app::guarded([this] { OpenStandards(); }); });
  connect(btnImport, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportTemplates(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteTemplate(); }); });
  resize(1200, 720);

  industryText_ = kAllIndustries;
  sizeText_ = kSizes[0];
  // The globals outlive a window, so an earlier choice is dropped. OpenStandards then refuses
  // until an industry and a template are chosen again.
  StdIndustry.clear();
  StdTemplate.clear();
  // The province and area lists must be filled before readSettings, which can select only entries
  // that exist. StdArea and StdSize are copied from the boxes afterwards, because selecting an
  // entry that is already current sends no signal.
  app::guarded([this] {
    if (reports::LocalCds) reports::LocalCds->RefreshLookups();
    LoadTemplates();
    tree_->load();
    loadProvinces();
    readSettings();
    StdArea = boxText(area_);
    StdSize = sizeText_;
    company_->setText(QString::fromStdString(reports::GetCompanyName(kOwnCompany)));
  });
}

TFTestTax::~TFTestTax() {
  // The grids go with the window's widgets, after the result they show.
  for (AnalysisGrid* g : grids_) g->setDataSet(nullptr);
  try {
    // The boxes can still be read here, since child widgets are deleted later by the QWidget base.
    // An exception must not leave a destructor, as that would end the program.
    SaveSettings();
  } catch (const std::exception&) {
    // a settings file that cannot be written keeps its old content
  }
}

QToolButton* TFTestTax::addButton(const char* name, const QString& caption) {
  return app::textToolButton(toolBar(), name, caption);
}

// Creates the period, company, industry and template controls. Most signals are connected after
// the boxes are filled, so that the first entries do not run the handlers.
void TFTestTax::buildLeft(QWidget* host) {
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  auto* kindBox = new QGroupBox("分类", host);
  auto* kl = new QHBoxLayout(kindBox);
  kind_ = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(kKinds[i], kindBox);
    // The button id is the period kind used throughout: 0 for year, 1 for quarter, 2 for month, in
    // the order of kKinds.
    kind_->addButton(r, i);
    kl->addWidget(r);
  }
  l->addWidget(kindBox);
  // Takes the member pointers by reference, so one piece of code creates both groups. The prefix
  // tells the object names apart: "SeYear" for the current period, "SeBaseYear" for the base
  // period.
  auto period = [&](const char* title, const char* prefix, QSpinBox*& y, QSpinBox*& q, QSpinBox*& m) {
    auto* g = new QGroupBox(title, host);
    auto* gl = new QHBoxLayout(g);
    y = spin(g, (std::string(prefix) + "Year").c_str(), 2000, 2050, 2006);
    q = spin(g, (std::string(prefix) + "Quarter").c_str(), 1, 4, 1);
    m = spin(g, (std::string(prefix) + "Month").c_str(), 1, 12, 1);
    for (auto [caption, edit] : {std::pair{"年", y}, std::pair{"季", q}, std::pair{"月", m}}) {
      gl->addWidget(new QLabel(caption, g));
      gl->addWidget(edit);
    }
    l->addWidget(g);
  };
  period("当期", "Se", year_, quarter_, month_);
  period("基期", "SeBase", baseYear_, baseQuarter_, baseMonth_);

  auto* info = new QGroupBox("企业信息", host);
  auto* il = new QGridLayout(info);
  province_ = combo(info, "CbProvince");
  area_ = combo(info, "CbArea");
  nature_ = combo(info, "CbNature");
  size_ = combo(info, "CbSize");
  for (const char* n : kNatures) nature_->addItem(n);
  for (const char* s : kSizes) size_->addItem(s);
  int row = 0;
  for (auto [caption, box] : {std::pair{"省", province_}, std::pair{"地区", area_}, std::pair{"企业性质", nature_},
                              std::pair{"企业规模", size_}}) {
    // The label uses row as it is and the box on the next line advances it, so each caption shares
    // a row with its box.
    il->addWidget(new QLabel(caption, info), row, 0);
    il->addWidget(box, row++, 1);
  }
  l->addWidget(info);
  tree_ = new IndustryTree(host);
  tree_->setObjectName("TvIndustry");
  l->addWidget(tree_, 1);
  templates_ = new TemplateCheckList(host);
  templates_->setObjectName("LbTemplates");
  l->addWidget(templates_, 1);

  // idClicked reports clicks, not setChecked, so setPeriodKind can check the button itself without
  // calling back into this handler.
  connect(kind_, &QButtonGroup::idClicked, this, [this](int id) { setPeriodKind(id); });
  setPeriodKind(2);
  connect(province_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loadingAreas_) app::guarded([this] { loadAreas(); });
  });
  connect(area_, &QComboBox::currentIndexChanged, this, [this] {
    if (loadingAreas_) return;
    StdArea = boxText(area_);
    areaStatus_->setText(area_->currentText());
  });
  connect(size_, &QComboBox::currentIndexChanged, this, [this] {
    sizeText_ = boxText(size_);
    StdSize = sizeText_;
  });
}

// Kind 0 disables quarter and month in both periods, 1 enables the quarters and 2 the months. The
// year boxes stay enabled for every kind.
void TFTestTax::setPeriodKind(int kind) {
  if (QAbstractButton* b = kind_->button(kind)) b->setChecked(true);
  for (auto [q, m] : {std::pair{quarter_, month_}, std::pair{baseQuarter_, baseMonth_}}) {
    q->setEnabled(kind == 1);
    m->setEnabled(kind == 2);
  }
}

int TFTestTax::periodKind() const { return kind_->checkedId(); }

void TFTestTax::LoadTemplates() { templates_->load(TemplateListSql("0000", kTaxTemplateType)); }

void TFTestTax::loadProvinces() {
  dataset::ClientDataSet ds;
  // fid last: the regions of a fresh account set have no order numbers.
  app::OpenDataSetBySQL(ds, "select fname from vx_regionalism where fdetail=0 order by fxz,fnumber,fid");
  // Clearing and filling the box changes its current entry, which would query the areas for a
  // passing state. The flag holds the handler back, and loadAreas runs once at the end.
  loadingAreas_ = true;
  province_->clear();
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) province_->addItem(QString::fromStdString(text::trim(ds.fieldByName("fname").asString())));
  loadingAreas_ = false;
  loadAreas();
}

// Finds the province's fid by its name, then lists the regions that have this fid as parent. If
// several regions share the name, the first row counts.
void TFTestTax::loadAreas() {
  dataset::ClientDataSet p;
  app::OpenDataSetBySQL(p, "select * from vx_regionalism where fname=" + app::QuotedSql(boxText(province_)));
  // The value -1 stands when the province is not found. The second query still runs, so the list
  // is rebuilt and does not keep the areas of the province chosen before.
  int fid = -1;
  if (p.active() && !p.isEmpty()) {
    p.first();
    fid = p.fieldByName("fid").asInteger();
  }
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select fname from vx_regionalism where fparantid=" + std::to_string(fid) +
                                " order by fxz,fnumber,fid");
  loadingAreas_ = true;
  area_->clear();
  area_->addItem(kAllAreas);
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) area_->addItem(QString::fromStdString(text::trim(ds.fieldByName("fname").asString())));
  area_->setCurrentIndex(0);
  loadingAreas_ = false;
  // The area handler returned early while loadingAreas_ was set, so the global and the status
  // label are brought up to date by hand.
  StdArea = boxText(area_);
  areaStatus_->setText(area_->currentText());
}

// Uses the session's configuration folder, or the application folder when that is empty. A missing
// final slash is added: "/a/conf" becomes "/a/conf/" before the file name.
std::string TFTestTax::settingsPath() const {
  std::string folder = app::session().ConfigFolder.empty() ? app::GetAppDir() : app::session().ConfigFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kDateTypeFile;
}

// A saved text that is no longer in its list leaves the current selection alone, and the spin
// boxes limit the numbers to their ranges: a base year of 1990 becomes 2000.
void TFTestTax::readSettings() {
  const DateTypeSettings s = DateTypeSettings::load(settingsPath());
  baseYear_->setValue(s.baseYear);
  baseQuarter_->setValue(s.baseQuarter);
  baseMonth_->setValue(s.baseMonth);
  // The area list depends on the province, so it is refilled before the saved area is looked up in
  // it.
  if (selectText(province_, text::trim(s.province))) loadAreas();
  selectText(area_, text::trim(s.area));
  selectText(nature_, text::trim(s.nature));
  selectText(size_, text::trim(s.size));
  // Read back from the box and not from the settings, so sizeText_ matches what is selected even
  // when the saved size was not found.
  sizeText_ = boxText(size_);
}

// Of the two periods the base period is stored; the current one starts from its default values in
// each new window.
void TFTestTax::SaveSettings() {
  DateTypeSettings s;
  s.baseYear = baseYear_->value();
  s.baseQuarter = baseQuarter_->value();
  s.baseMonth = baseMonth_->value();
  s.province = boxText(province_);
  s.area = boxText(area_);
  s.nature = boxText(nature_);
  s.size = boxText(size_);
  s.save(settingsPath());
}

AnalysisGrid* TFTestTax::grid(int page) const {
  return page >= 1 && page <= static_cast<int>(grids_.size()) ? grids_[page - 1] : nullptr;
}

// Takes the template number, reads the page count, captions and columns, and rebuilds the tabs
// around an empty result_. The standards window uses the same number through StdTemplate.
void TFTestTax::BuildPages(const std::string& number) {
  // Until the next successful Calculate, applyPageFilter returns at once, because the empty result
  // has nothing to filter.
  shown_ = false;
  StdTemplate = number;
  dataset::ClientDataSet head;
  app::OpenDataSetBySQL(head, TaxPagesSql(number));
  if (!head.active() || head.isEmpty()) return;
  head.first();
  const int count = head.fieldByName("fpagecount").asInteger();
  // There must be a caption for each of the count pages, since the loop below reads captions[i -
  // 1] without a check.
  const std::vector<std::string> captions = PageCaptions(text::trim(head.fieldByName("fpageTitle").asString()), count);

  dataset::ClientDataSet cols;
  app::OpenDataSetBySQL(cols, TaxColumnsSql(number));
  std::vector<GridColumn> layout;
  // The results of another template go with its pages; until the first calculation the grids
  // show the titles over an empty result of these columns.
  result_.close();
  result_.fieldDefs().clear();
  // These two fields exist whatever columns the template has; rowColor looks up "fresult" by name.
  for (const char* f : {"FtypeName", "fresult"}) result_.fieldDefs().push_back({f, dataset::FieldType::Integer});
  if (cols.active())
    for (cols.first(); !cols.eof(); cols.next()) {
      GridColumn c;
      c.field = text::trim(cols.fieldByName("FFieldName").asString());
      c.title = text::trim(cols.fieldByName("FdispName").asString());
      c.width = cols.fieldByName("Fwidth").asInteger();
      c.hideRepeats = cols.fieldByName("Fhidedup").asInteger() == 1;
      c.displayFormat = kFloatFormat;
      layout.push_back(c);
      // A field that is already defined, such as one shown in two columns, is not added to the
      // dataset again, while layout still gets each column.
      if (dataset::findFieldIndex(result_.fieldDefs(), c.field) < 0)
        result_.fieldDefs().push_back({c.field, dataset::FieldType::String, 100});
    }
  result_.createDataSet();
  count_->clear();
  rate_->clear();

  // Removing and adding tabs moves the current index, which would call applyPageFilter while
  // grids_ still holds pointers to deleted grids.
  pages_->blockSignals(true);
  while (pages_->count() > 0) {
    QWidget* w = pages_->widget(0);
    pages_->removeTab(0);
    delete w;
  }
  // The grids were children of the deleted pages, so these pointers are dangling by now and must
  // go before new ones are added.
  grids_.clear();
  for (int i = 1; i <= count; ++i) {
    auto* page = new QWidget;
    page->setObjectName("Tab" + QString::number(i));
    page->setProperty("tag", i);
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* g = new AnalysisGrid(page);
    g->setObjectName("grid" + QString::number(i));
    g->setFrameShape(QFrame::NoFrame);
    g->verticalHeader()->setDefaultSectionSize(kRowHeight);
    g->stackedHeader()->setTitleColors(QColor(255, 255, 255), QColor(0, 0, 255));
    g->columns() = layout;
    // Colours a row by its "fresult" value: 1 gives red and 0 the normal background. A missing
    // field, an empty value or another number returns an invalid colour, meaning no colour of its
    // own. The value is read through the model, with the field's index as its column.
    g->rowColor = [g](int row) -> QColor {
      dataset::ClientDataSet* ds = g->dataSet();
      const int f = ds ? dataset::findFieldIndex(ds->fieldDefs(), "fresult") : -1;
      if (f < 0) return {};
      const QVariant v = g->model()->index(row, f).data(Qt::EditRole);
      if (!v.isValid() || v.isNull() || v.toString().isEmpty()) return {};
      if (v.toInt() == 1) return QColor(255, 0, 0);
      if (v.toInt() == 0) return g->palette().color(QPalette::Base);
      return {};
    };
    // Every grid gets the same dataset, so a page differs from the others by its filter, not by
    // its data.
    g->setDataSet(&result_);
    pl->addWidget(g);
    grids_.push_back(g);
    pages_->addTab(page, QString::fromStdString(captions[i - 1]));
  }
  pages_->blockSignals(false);
  if (pages_->count() > 0) pages_->setCurrentIndex(0);
}

// Sets the filter of the current tab on the shared result_, counting tabs from 0. An empty filter
// text switches filtering off, and every grid is refreshed because the rows changed under all of
// them.
void TFTestTax::applyPageFilter() {
  if (!shown_ || !result_.active()) return;
  const std::string f = PageFilter(pages_->currentIndex());
  result_.setFilter(f);
  result_.setFiltered(!f.empty());
  for (AnalysisGrid* g : grids_) g->refresh();
}

void TFTestTax::setStatus(const std::string& text) { status_->setText(QString::fromStdString(text)); }

// Reads one script of the checked template: Calculate asks for "Fscripter_c" and Report for
// "Fscripter_W". The result is empty when the template row is not found.
std::string TFTestTax::templateScript(const char* field) {
  dataset::ClientDataSet t;
  app::OpenDataSetBySQL(t, TestTemplateRowSql(templates_->checkedNumber(), "0000"));
  if (!t.active() || t.isEmpty()) return {};
  t.first();
  return app::BlobFieldToStr(t, field);
}

// Writes the period into the Formula* globals and then copies it from there into the script's
// parameters, so both hold the same values. Quarter and month are passed for every kind, even when
// their boxes are disabled; periodMode tells which kind was chosen.
com::Variant TFTestTax::RunParams(const std::string& folder) {
  namespace r = reports;
  const int kind = periodKind();
  r::FormulaCompany = kOwnCompany;
  r::FormulaYear = year_->value();
  r::FormulaQuarter = quarter_->value();
  r::FormulaMonth = month_->value();
  r::FormulaPeriodMode = kind == 0 ? r::pmYear : kind == 1 ? r::pmQuarter : r::pmMonth;
  r::FormulaBaseYear = baseYear_->value();
  r::FormulaBaseQuarter = baseQuarter_->value();
  r::FormulaBaseMonth = baseMonth_->value();
  ScriptParamValues v;
  v.company = r::FormulaCompany;
  v.year = r::FormulaYear;
  v.quarter = r::FormulaQuarter;
  v.month = r::FormulaMonth;
  v.periodMode = r::FormulaPeriodMode;
  v.baseYear = r::FormulaBaseYear;
  v.baseQuarter = r::FormulaBaseQuarter;
  v.baseMonth = r::FormulaBaseMonth;
  // Calculate passes no folder, so outputFolder is set for reports and otherwise keeps its
  // default.
  if (!folder.empty()) v.outputFolder = folder;
  v.industry = industryText_;
  v.size = sizeText_;
  v.templ = templates_->checkedText();
  return TScriptParams(v);
}

// Returns true once new results are shown. The counts are cleared at the start, so after a failed
// run they stay empty even though the earlier rows remain.
bool TFTestTax::Calculate() {
  count_->clear();
  rate_->clear();
  setStatus(kBusy);
  if (templates_->checkedText().empty()) {
    setStatus("");
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  const std::string script = templateScript("Fscripter_c");
  const com::Variant params = RunParams();
  // Keeps the button from starting a second calculation while this one runs.
  btnCalc_->setEnabled(false);
  com::Variant packet;
  {
    // Restores the button and the status text when the block ends, also when RunScript throws. The
    // block closes before the packet is looked at, so the early return below finds the window
    // usable again.
    const OnScopeExit restore([this] {
      btnCalc_->setEnabled(true);
      setStatus("");
    });
    packet = app::RunScript(app::session().DataObj, script, params, false, false, 0);
  }
  if (packet.isEmptyOrNull()) return false;  // the failure was shown; the earlier results stay
  // Counted on a dataset of its own, so that an answer that cannot be counted leaves the
  // earlier results as they were.
  dataset::ClientDataSet fresh;
  fresh.setData(packet);
  // Filtering with page index 0 makes recordCount give the rows of the first page. The filter is
  // then removed, so hits are counted over all rows. With 20 rows on the first page and 3 flagged
  // rows in total, the rate text is made from 20 and 3.
  fresh.setFilter(PageFilter(0));
  fresh.setFiltered(true);
  const int pageOne = fresh.recordCount();
  fresh.setFiltered(false);
  int hits = 0;
  // The reference follows the cursor, so flag gives the current row's value in each pass. A null
  // flag is not counted.
  dataset::Field& flag = fresh.fieldByName("fresult");
  for (fresh.first(); !fresh.eof(); fresh.next())
    if (!flag.isNull() && flag.asInteger() == 1) ++hits;

  result_.setData(packet);
  // Must be set before applyPageFilter, which does nothing while it is false.
  shown_ = true;
  for (AnalysisGrid* g : grids_) g->setDataSet(&result_);
  applyPageFilter();
  count_->setText(QString::number(hits));
  rate_->setText(QString::fromStdString(SuspiciousRateText(pageOne, hits)));
  return true;
}

// Returns whether the report was started, not whether it is finished; the completion callback
// clears the status and tells the user later.
bool TFTestTax::Report(const std::string& chosenFolder) {
  if (reports::IsOleAppRunning(kWordProgId)) {
    app::ShowInfoMsg("请关闭正在使用的Word");
    return false;
  }
  // A folder passed in skips the dialog, which lets applyOpenArgs run a report without asking. An
  // empty answer from the dialog ends the report quietly.
  std::string folder = chosenFolder.empty() ? reports::linkDialogs().chooseFolder("", app::GetAppDir()) : chosenFolder;
  if (folder.empty()) return false;
  if (templates_->checkedText().empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  const std::string script = templateScript("Fscripter_W");
  RegisterScriptServer(kWordProgId);
  setStatus(kBusy);
  const com::Variant params = RunParams(folder);
  const bool started = run_->start(script, params, [this](const std::string&) {
    setStatus("");
    app::ShowInfoMsg("报告完成");
  });
  // A run that did not start will not reach the callback, so the busy text is taken away here.
  if (!started) setStatus("");
  return started;
}

// Needs an industry and a template, because both are part of the key for standard values. Size and
// area come from the boxes through StdSize and StdArea.
bool TFTestTax::OpenStandards(bool modal) {
  if (StdIndustry.empty()) {
    app::ShowInfoMsg("未选择行业");
    return false;
  }
  if (StdTemplate.empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  // The new window reads StdCaller in its constructor, and 2 gives it editing and the save button.
  StdCaller = 2;
  // The window deletes itself on close, so the pointer must not be used after exec returns.
  auto* d = new TFdispStandard(this);
  if (modal) d->exec();
  else d->open();
  return true;
}

bool TFTestTax::ImportTemplates(const std::string& chosen) {
  const auto ok = ImportTemplatePackage(chosen, kTaxAssessmentKind, taxAssessmentTables(), "导入模板", "模板文件 (*.bak)");
  if (!ok) return false;
  // Reloading rebuilds the list, so the checked number is remembered first and checked again
  // afterwards.
  const std::string checked = templates_->checkedNumber();
  LoadTemplates();
  if (!checked.empty()) templates_->checkNumber(checked);
  app::ShowInfoMsg("模板导入完成");
  return *ok;
}

bool TFTestTax::DeleteTemplate() {
  const std::string number = templates_->checkedNumber();
  if (number.empty()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  if (app::AskYesNo("确认要删除" + number + "模板码?") != app::IDYES_) return false;
  app::ExecMultiSQL(com::Variant(DeleteTestTemplateSql(number)));
  LoadTemplates();
  // An empty StdTemplate makes OpenStandards refuse until another template is checked.
  StdTemplate.clear();
  return true;
}

std::string TFTestTax::countText() const { return count_->text().toStdString(); }
std::string TFTestTax::rateText() const { return rate_->text().toStdString(); }
std::string TFTestTax::statusText() const { return status_->text().toStdString(); }
std::string TFTestTax::industryStatusText() const { return industryStatus_->text().toStdString(); }

// Applies the arguments in the order they depend on each other: the selections and periods come
// before "run", and "run" before "page" and "report". The first one that cannot be met throws an
// OpenArgError naming it, and what was set before it stays.
void TFTestTax::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"industry", "size", "template", "mode", "period", "base", "run", "page", "report", "standards"});
  if (const auto c = args.value("industry")) {
    // Finding the code is not enough: a node that is not a leaf would leave StdIndustry empty.
    if (!tree_->selectCode(*c) || !tree_->current().leaf) throw app::OpenArgError("industry: 没有明细行业 " + *c);
  }
  if (const auto s = args.value("size"))
    if (!selectText(size_, *s)) throw app::OpenArgError("size: 没有企业规模 " + *s);
  if (const auto t = args.value("template"))
    if (!templates_->checkNumber(*t)) throw app::OpenArgError("template: 没有模板 " + *t);
  // The kinds are listed year first; the script's period mode counts from the month.
  if (const auto m = args.value("mode")) setPeriodKind(2 - PeriodModeOfWord(*m));
  if (const auto p = args.period("period")) SetPeriodBoxes(*p, year_, quarter_, month_);
  if (const auto p = args.period("base")) SetPeriodBoxes(*p, baseYear_, baseQuarter_, baseMonth_);
  if (args.has("run") && !Calculate()) throw app::OpenArgError("run: 评估没有完成");
  if (const auto p = args.value("page")) {
    bool ok = false;
    const int page = QString::fromStdString(*p).toInt(&ok);
    // Pages count from 1 for the caller, so "1" selects tab index 0. Text that is not a number, 0,
    // and numbers above the tab count are refused.
    if (!ok || page < 1 || page > pages_->count()) throw app::OpenArgError("page: 没有结果页 " + *p);
    pages_->setCurrentIndex(page - 1);
  }
  if (const auto f = args.value("report")) {
    if (f->empty()) throw app::OpenArgError("report: 需要输出文件夹");
    if (!Report(*f)) throw app::OpenArgError("report: 报告没有开始");
  }
  // Opened without exec, so the call returns here while the standards window stays on screen.
  if (args.has("standards") && !OpenStandards(false)) throw app::OpenArgError("standards: 预警指标没有打开");
}

void registerTaxAssessmentWindow() {
  // The window is created without a parent, so whoever calls this factory has to take charge of
  // it.
  app::registerBuiltinWindow("TFTestTax", [](int, const std::string&) -> QWidget* { return new TFTestTax; });
}

}  // namespace fis::analysis
