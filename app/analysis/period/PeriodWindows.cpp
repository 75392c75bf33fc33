/*
 * Builds the five period analysis windows from one form whose controls depend on its kind, and
 * shows stored report values for the chosen items in a grid with a chart below. The lists are
 * filled once, on the first show, query or open arguments; after that a new report refills the
 * groups, and a new group the columns and items. Query checks the choices, drops the old chart and
 * selection, and calls the routine for its kind, which rebuilds the shared data set and attaches
 * the grid to it again. Grid clicks, the relative switch and the export then work on that result.
 */
#include "PeriodWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "AnalysisCharts.h"
#include "AnalysisData.h"
#include "AnalysisGrid.h"
#include "FrameChart.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {

// companyList decides between a check list for several companies and a combo box for one.
struct KindInfo {
  const char* caption;
  const char* help;
  bool companyList;
};
// The kind's numeric value is the index, so the entries must stay in the order of the enum. A new
// kind needs an entry here, or the index runs past the end.
const KindInfo& infoOf(TFPeriodAnalysis::Kind k) {
  static const KindInfo infos[] = {
      {"同比分析", "\\zq.chm::/samecomp.htm", false}, {"对比分析", "\\zq.chm::/h1001.htm", true},
      {"趋势分析", "\\zq.chm::/h1017.htm", true},     {"环比分析", "\\zq.chm::/h1018.htm", true},
      {"结构分析", "\\zq.chm::/h1016.htm", false},
  };
  return infos[static_cast<int>(k)];
}

// The range has to be set before the value. A new QSpinBox accepts 0 to 99, so setting 2006 first
// would cut it to 99, and the later range would lift that to 2000.
QSpinBox* spin(QWidget* parent, int lo, int hi, int value, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QListWidget* checkList(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  return l;
}

// An entry matches by its stored data, by the code part of its text or by the whole text, and the
// first match wins. Without a match the selection stays as it was. Selecting another entry emits
// the combo's signal, so dependent lists are refilled before this returns.
bool selectByCode(QComboBox* combo, const std::string& code) {
  for (int i = 0; i < combo->count(); ++i) {
    const std::string text = combo->itemText(i).toStdString();
    const std::string data = combo->itemData(i).toString().toStdString();
    if (text::sameText(data, code) || text::sameText(reports::ItemCodeOf(text), code) || text::sameText(text, code)) {
      combo->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// Ticks the items of a check list named (as a whole, by name or by code) in `names`; "*" all.
void checkItems(QListWidget* list, const std::vector<std::string>& names, const char* key) {
  // The star counts only when it is the sole name; in a longer list it is looked up like any other
  // text.
  const bool all = names.size() == 1 && names[0] == "*";
  // Old ticks are cleared first, so the names replace the earlier choice and do not add to it.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
  if (all) return;
  for (const std::string& n : names) {
    bool found = false;
    for (int i = 0; i < list->count(); ++i) {
      const std::string t = list->item(i)->text().toStdString();
      const bool hasCode = t.find('|') != std::string::npos;
      // Code and name are compared only for texts with a bar; others must match as a whole. The
      // search does not stop at the first hit, so a name that occurs twice ticks both items.
      if (t == n || (hasCode && (reports::ItemCodeOf(t) == n || reports::ItemNameOf(t) == n))) {
        list->item(i)->setCheckState(Qt::Checked);
        found = true;
      }
    }
    // By now the old ticks are gone and the names before this one are ticked, so after the error
    // the list holds a partial choice.
    if (!found) throw app::OpenArgError(std::string(key) + ": no item \"" + n + "\"");
  }
}

}  // namespace

// Only creates and connects controls. No list is read here, so a window that is constructed but
// not used costs no database access.
TFPeriodAnalysis::TFPeriodAnalysis(Kind kind, QWidget* parent) : reports::TFS3Base(parent), kind_(kind) {
  const KindInfo& info = infoOf(kind);
  setWindowTitle(info.caption);
  setHelpTopic(info.help);
  resize(1280, 760);

  auto* form = new QFormLayout(pnLeft);
  cbReport = new QComboBox(pnLeft);
  cbReport->setObjectName("cbReport");
  cbGroup = new QComboBox(pnLeft);
  cbGroup->setObjectName("cbGroup");
  cbColumn = new QComboBox(pnLeft);
  cbColumn->setObjectName("cbColumn");
  lbItems = checkList(pnLeft, "lbItems");
  attachCheckListMenu(lbItems, 1);
  form->addRow("报表", cbReport);
  form->addRow("分组", cbGroup);
  form->addRow("数据列", cbColumn);
  form->addRow("项目", lbItems);
  // Just one of lbCompanies and cbCompany is created. Other methods test the pointer to learn
  // which sort of window they are in.
  if (info.companyList) {
    lbCompanies = checkList(pnLeft, "lbCompanies");
    attachCheckListMenu(lbCompanies, 2);
    form->addRow("公司", lbCompanies);
  } else {
    cbCompany = new QComboBox(pnLeft);
    cbCompany->setObjectName("cbCompany");
    form->addRow("公司", cbCompany);
  }
  // Only trend and circle windows get an end period. Code that touches seYear2 or seMonth2 must
  // check the kind or the pointer first.
  const bool range = kind == Kind::Trend || kind == Kind::Circle;
  seYear = spin(pnLeft, 2000, 2050, 2006, "seYear");
  seMonth = spin(pnLeft, 1, 12, 1, "seMonth");
  form->addRow(range ? "开始年度" : "年度", seYear);
  form->addRow(range ? "开始月份" : "月份", seMonth);
  if (range) {
    seYear2 = spin(pnLeft, 2000, 2050, 2006, "seYear2");
    seMonth2 = spin(pnLeft, 1, 12, 1, "seMonth2");
    form->addRow("结束年度", seYear2);
    form->addRow("结束月份", seMonth2);
  }
  if (kind == Kind::Contrast) {
    cbRelative = new QCheckBox("相对比例", pnLeft);
    cbRelative->setObjectName("cbRelative");
    form->addRow(cbRelative);
    connect(cbRelative, &QCheckBox::toggled, this, [this](bool on) { RelativeChanged(on); });
  }

  QAction* query = ToolBar2->addAction("查询");
  query->setObjectName("BtnQuery");
  connect(query, &QAction::triggered, this, [this] { Query(); });
  QAction* format = ToolBar2->addAction("数据格式");
  format->setObjectName("BtnFormat");
  connect(format, &QAction::triggered, this, [this] { FormatData(); });
  ToolBar2->addAction(actExport);
  connect(actExport, &QAction::triggered, this, [this] { ExportFile(); });

  auto* top = new QVBoxLayout(PnTop);
  top->setContentsMargins(0, 0, 0, 0);
  grid = new AnalysisGrid(PnTop);
  grid->setObjectName("DBGrid1");
  top->addWidget(grid);
  grid->onCellClicked = [this](int column) { GridClicked(column); };
  SpliH->setSizes({250, 1030});
  SpliV->setSizes({380, 300});

  connect(cbReport, &QComboBox::currentIndexChanged, this, [this] { reportChanged(); });
  connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] { groupChanged(); });
}

// Child widgets are deleted by the QWidget base, after this class's members are gone. The grid
// must therefore let go of `data` now, and the chart of its controls, or they would hold pointers
// to destroyed objects.
TFPeriodAnalysis::~TFPeriodAnalysis() {
  grid->setDataSet(nullptr);
  if (chart) chart->ReleaseControls();
}

void TFPeriodAnalysis::showEvent(QShowEvent* e) {
  reports::TFS3Base::showEvent(e);
  ensureLoaded();
}

// Called from several entry points, so a query or open arguments work before the window is shown.
// The flag is set before loading, so a nested call during the load returns at once.
void TFPeriodAnalysis::ensureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  loadLists();
  // A window gets one chart frame or the other, and the other pointer stays null; that is why
  // chart is tested before use.
  if (kind_ == Kind::Structure) EnsureParetoFrame(pareto, PnBottom);
  else EnsureChartFrame(chart, PnBottom);
}

// The order follows the dependencies: the report decides the groups, and report and group together
// decide the columns and items.
void TFPeriodAnalysis::loadLists() {
  dataset::ClientDataSet reports;
  reports::OpenReportList(reports, reports::DataReportsCondition());
  {
    // Filling the combo would emit index changes and run reportChanged on half-filled lists. The
    // dependent lists are filled once, further down.
    const QSignalBlocker block(cbReport);
    cbReport->clear();
    if (reports.active()) reports::FillCodeNameCombo(reports, cbReport);
    if (cbReport->count() > 0) cbReport->setCurrentIndex(0);
  }
  {
    const QSignalBlocker block(cbGroup);
    reports::FillGroupCombo(report(), cbGroup);
  }
  // The same-period window starts on the columns of group 1.
  reports::FillDataColumnCombo(report(), cbColumn, kind_ == Kind::Same ? "1" : cbGroup->currentText().toStdString());
  reports::FillKeyItemCheckList(report(), cbGroup->currentText().toStdString(), lbItems);
  dataset::ClientDataSet companies;
  reports::OpenCompanies(companies);
  // The contrast window keeps company 000 even when the setting hides it elsewhere.
  const bool hide000 = kind_ != Kind::Contrast && app::HideConsolidated;
  if (lbCompanies) {
    if (companies.active()) reports::FillCodeNameCheckList(companies, lbCompanies);
    reports::RemoveXCompanyFromList(lbCompanies);
    if (hide000) reports::RemoveCompany000FromList(lbCompanies);
    // One company is ticked from the start, so trend and circle can be queried without a choice of
    // company.
    if ((kind_ == Kind::Trend || kind_ == Kind::Circle) && lbCompanies->count() > 0)
      lbCompanies->item(0)->setCheckState(Qt::Checked);
  } else {
    if (companies.active()) reports::FillCodeNameCombo(companies, cbCompany);
    reports::RemoveXCompanyFromCombo(cbCompany);
    if (hide000) reports::RemoveCompany000FromCombo(cbCompany);
    if (cbCompany->count() > 0) cbCompany->setCurrentIndex(0);
  }
}

// groupChanged is called directly because the blocked combo sends no signal. This also covers a
// new report whose group has the same index as before, where the combo would have nothing to
// report.
void TFPeriodAnalysis::reportChanged() {
  {
    const QSignalBlocker block(cbGroup);
    reports::FillGroupCombo(report(), cbGroup);
  }
  groupChanged();
}

// Uses the selected group for the column list in the same-period window too; the fixed group 1
// applies only to the first load.
void TFPeriodAnalysis::groupChanged() {
  reports::FillDataColumnCombo(report(), cbColumn, cbGroup->currentText().toStdString());
  reports::FillKeyItemCheckList(report(), cbGroup->currentText().toStdString(), lbItems);
}

std::string TFPeriodAnalysis::report() const { return reports::CurrentItemCode(cbReport); }
// Empty or non-numeric text gives 0.
int TFPeriodAnalysis::group() const { return std::atoi(cbGroup->currentText().toStdString().c_str()); }
std::string TFPeriodAnalysis::column() const { return reports::CurrentItemCode(cbColumn); }

std::vector<std::string> TFPeriodAnalysis::checkedItems() const {
  std::vector<std::string> out;
  for (int i = 0; i < lbItems->count(); ++i)
    if (lbItems->item(i)->checkState() == Qt::Checked) out.push_back(lbItems->item(i)->text().toStdString());
  return out;
}

// GetCheckedItem takes the number of the ticked item, counted from 1, and an empty answer ends the
// loop. Windows with a single company get an empty list, so an empty result alone does not mean
// that a choice is missing.
std::vector<std::string> TFPeriodAnalysis::checkedCompanies() const {
  std::vector<std::string> out;
  if (!lbCompanies) return out;
  for (int n = 1;; ++n) {
    std::string c = reports::GetCheckedItem(lbCompanies, n);
    if (c.empty()) break;
    out.push_back(std::move(c));
  }
  return out;
}

// Turns item names into the positions the value query needs. They depend on report and group, so
// they must be worked out anew for each query.
std::string TFPeriodAnalysis::positions(const std::vector<std::string>& items) const {
  return ItemNamesToPositions(items, LoadKeyItems(report()), group());
}

// The checks come before anything is cleared, so a refused query leaves the previous result on the
// screen.
void TFPeriodAnalysis::Query() {
  ensureLoaded();
  const std::vector<std::string> items = checkedItems();
  if (items.empty()) {
    app::ShowInfoMsg("没有选择项目");
    return;
  }
  const std::vector<std::string> companies = checkedCompanies();
  if (lbCompanies && companies.empty()) {
    app::ShowInfoMsg("没有选择公司");
    return;
  }
  // The kind is tested first because the end boxes are null in the other windows. A count below 1
  // also has to stop here because queryPeriods reads the last entry of the period list.
  if ((kind_ == Kind::Trend || kind_ == Kind::Circle) &&
      PeriodCount(seYear->value(), seMonth->value(), seYear2->value(), seMonth2->value()) < 1) {
    app::ShowInfoMsg("结束期间不能早于开始期间");
    return;
  }
  // The chart selection starts again with every query.
  if (chart) chart->ReleaseControls();
  selection.reset();
  // Detached before the query routines rebuild the data set, so the grid does not paint from a
  // layout that is being replaced. Each routine attaches it again when the rows are complete.
  grid->setDataSet(nullptr);
  switch (kind_) {
    case Kind::Same: querySame(items); break;
    case Kind::Contrast: queryContrast(items, companies); break;
    case Kind::Trend: queryPeriods(items, companies, false); break;
    case Kind::Circle: queryPeriods(items, companies, true); break;
    case Kind::Structure: queryStructure(items); break;
  }
}

// Reads three periods in turn: the chosen one, the one before it, and the same month a year
// earlier. The last two only feed the difference columns.
void TFPeriodAnalysis::querySame(const std::vector<std::string>& items) {
  DefineContrastLayout(data, {""});
  grid->columns() = {{.field = "Fcheck", .title = "选择", .width = 30, .checkBox = true, .color = kCheckColumnColor},
                     {.field = "Fname", .title = "项目名称", .width = 250, .color = kNameColumnColor},
                     {.field = "A", .title = "本期", .width = 120},
                     {.field = "E", .title = "比上期", .width = 120},
                     {.field = "F", .title = "比同期", .width = 120}};
  AppendItemRows(data, items);
  const int y = seYear->value(), m = seMonth->value();
  StoredValueQuery q{report(), column(), reports::CurrentItemCode(cbCompany), y, m, positions(items), false};
  dataset::ClientDataSet src;
  OpenStoredValues(src, q);
  // The chosen period's values must be in the rows first, because the difference routine gets
  // nothing but those rows and the other period's values. A read that gives no open data set
  // leaves its columns unfilled.
  if (src.active()) FillItemValues("A", data, src);
  // Part 2 is the year and part 1 the month. Both are replaced, since the previous month can fall
  // in another year.
  q.year = PrevPeriodPart(y, m, 2);
  q.month = PrevPeriodPart(y, m, 1);
  OpenStoredValues(src, q);
  if (src.active()) ComputeContrastDiffs(1, data, src, "");
  q.year = y - 1;
  // The month was overwritten for the previous period and has to be put back. For January 2006
  // this read must ask for January 2005.
  q.month = m;
  OpenStoredValues(src, q);
  if (src.active()) ComputeContrastDiffs(2, data, src, "");
  grid->setDataSet(&data);
  ColorGridTitles(*grid);
  FormatFloatColumns(*grid);
}

// contrastCompanies_ outlives the query, because RelativeChanged needs it to rename and rebind the
// columns later. Codes are taken from that list and not from `companies`, so values, captions and
// fields follow one order.
void TFPeriodAnalysis::queryContrast(const std::vector<std::string>& items, const std::vector<std::string>& companies) {
  BuildContrastDataSet(static_cast<int>(companies.size()), contrastCompanies_, data, lbCompanies);
  std::vector<std::string> codes;
  for (const std::string& c : contrastCompanies_) codes.push_back(reports::ItemCodeOf(c));
  const int n = static_cast<int>(contrastCompanies_.size());
  SetupContrastColumns(n, *grid);
  SetContrastCaptions(1, n, *grid, contrastCompanies_);
  SetContrastFields(1, n, *grid, contrastCompanies_);
  AppendItemRows(data, items);
  const int y = seYear->value(), m = seMonth->value();
  const std::string pos = positions(items);
  dataset::ClientDataSet src;
  // Three reads per company, so four companies cost twelve. The query is built afresh in each
  // round because the reads below change its year and month.
  for (const std::string& code : codes) {
    StoredValueQuery q{report(), column(), code, y, m, pos, false};
    OpenStoredValues(src, q);
    if (src.active()) FillContrastValues(1, data, src, code);
    q.year = PrevPeriodPart(y, m, 2);
    q.month = PrevPeriodPart(y, m, 1);
    OpenStoredValues(src, q);
    if (src.active()) ComputeContrastDiffs(1, data, src, code);
    q.year = y - 1;
    q.month = m;
    OpenStoredValues(src, q);
    if (src.active()) ComputeContrastDiffs(2, data, src, code);
  }
  contrastMode_ = 1;
  {
    // A new result starts with the mode 1 columns, so the box is cleared to match. The blocker
    // keeps this from running RelativeChanged as if the user had clicked.
    const QSignalBlocker block(cbRelative);
    cbRelative->setChecked(false);
  }
  grid->setDataSet(&data);
  ColorGridTitles(*grid);
  FormatFloatColumns(*grid);
}

// Switches captions and fields between two views of the same data without reading the database
// again. Does nothing before the first result. The chart and selection are dropped because they
// were made from the columns of the other view.
void TFPeriodAnalysis::RelativeChanged(bool checked) {
  if (kind_ != Kind::Contrast || contrastCompanies_.empty() || !grid->dataSet()) return;
  contrastMode_ = checked ? 2 : 1;
  const int n = static_cast<int>(contrastCompanies_.size());
  SetContrastCaptions(contrastMode_, n, *grid, contrastCompanies_);
  SetContrastFields(contrastMode_, n, *grid, contrastCompanies_);
  FormatFloatColumns(*grid);
  if (chart) chart->ReleaseControls();
  selection.reset();
}

// Serves both trend and circle; `ring` adds the ratio step on top of the same table of months.
void TFPeriodAnalysis::queryPeriods(const std::vector<std::string>& items, const std::vector<std::string>& companies,
                                    bool ring) {
  const int y1 = seYear->value(), m1 = seMonth->value();
  const int n = PeriodCount(y1, m1, seYear2->value(), seMonth2->value());
  std::vector<std::string> labels;
  SetupPeriodColumns(y1, m1, 3, labels, *grid, n);
  const std::vector<std::string> periods = ListPeriods(y1, m1, n);
  BuildPeriodDataSet(3, n, data);
  ApplyColumnFields(*grid, {"Fcheck|30", "fname|200", "Fname2|200"});
  ApplyColumnCaptions(*grid, {"选择|30", "项目名称|200", "单位名称|200"});
  std::vector<CompanyRef> refs;
  // Company entries are split into code and name: the query and the filling go by code, while the
  // rows are made from both.
  for (const std::string& c : companies) refs.push_back({reports::ItemCodeOf(c), reports::ItemNameOf(c)});
  AppendPeriodRows(data, refs, items);
  const std::string pos = positions(items);
  dataset::ClientDataSet src;
  // One query per company for the whole run of months (one per month costs a round trip each).
  const auto last = text::split(periods.back(), "|");
  for (const CompanyRef& c : refs) {
    // Start and end of the whole run go into one query; the last two values are the year and month
    // of the final period. Five companies over twelve months take 5 reads instead of 60.
    StoredValueQuery q{report(), column(), c.code, y1, m1, pos, true, std::stoi(last[0]), std::stoi(last[1])};
    OpenStoredValues(src, q);
    if (src.active()) FillPeriodRangeValues(data, src, c.code, y1, m1, n);
  }
  // Runs after the loop, so the ratios are worked out from the months of every company.
  // MarkBasePeriod comes second and works on the finished ratios.
  if (ring) {
    ComputeRingRatios(data);
    MarkBasePeriod(data);
  }
  grid->setDataSet(&data);
  FormatFloatColumns(*grid);
}

void TFPeriodAnalysis::queryStructure(const std::vector<std::string>& items) {
  // Query releases only `chart`, which a structure window does not have, so the old Pareto picture
  // is cleared here.
  ClearParetoChart(pareto);
  BuildStructureDataSet(data);
  grid->columns() = {{.field = "Fxh", .title = "序号", .width = 30},
                     {.field = "Fname", .title = "项目名称", .width = 100},
                     {.field = "v1", .title = "数值", .width = 70},
                     {.field = "v2", .title = "百分比%", .width = 70},
                     {.field = "v3", .title = "累计百分比%", .width = 85}};
  AppendItemRows(data, items);
  StoredValueQuery q{report(), column(), reports::CurrentItemCode(cbCompany), seYear->value(), seMonth->value(),
                     positions(items), true};
  dataset::ClientDataSet src;
  OpenStoredValues(src, q);
  // The total is known only after all values are filled in, so shares are a second pass over the
  // rows. Without data it is 0, and the shares are still computed with that.
  const double total = src.active() ? FillStructureValues(data, src) : 0;
  ComputeStructureShares(data, total);
  grid->setDataSet(&data);
  // Loaded last, because the chart takes its figures from the finished rows, shares included.
  if (pareto) pareto->LoadData(data);
  ColorNameColumns(*grid, 3);
  ColorGridTitles(*grid);
  FormatFloatColumns(*grid);
}

// Without a result there are no columns to format, so the button then does nothing.
void TFPeriodAnalysis::FormatData() {
  if (grid->dataSet()) FormatFloatColumns(*grid);
}

void TFPeriodAnalysis::ExportFile(const std::string& fileName) {
  if (kind_ == Kind::Structure) ExportParetoHtml(pareto, *grid, fileName);
  else ExportGridChartHtml(chart, *grid, fileName);
}

// In the structure window a click on any column draws the chart again from all rows. In the others
// it adds a row to the chart or takes it out.
void TFPeriodAnalysis::GridClicked(int column) {
  if (kind_ == Kind::Structure) {
    if (grid->dataSet()) ShowParetoChart(*grid->dataSet(), pareto);
    return;
  }
  if (ToggleChartRow(column, *grid, selection, 2, chart) == ToggleResult::Refused) {
    // the row stays out of the chart, so it stays unticked
    data.edit();
    // Writes to the data set's current record without looking for the row, so the clicked row must
    // still be the current one at this point.
    data.fieldByName("Fcheck").setAsInteger(0);
    data.post();
    grid->refresh();
  }
}

// Names are checked against the grid before the first click, so one unknown name leaves every row
// as it was.
void TFPeriodAnalysis::tick(const std::vector<std::string>& names) {
  const bool all = names.size() == 1 && names[0] == "*";
  const int nameColumn = 1;
  for (const std::string& n : names)
    if (!all) {
      bool found = false;
      for (int r = 0; r < grid->rowCount(); ++r) found = found || text::trim(grid->cellText(r, nameColumn)) == n;
      if (!found) throw app::OpenArgError("tick: no row \"" + n + "\"");
    }
  for (int r = 0; r < grid->rowCount(); ++r) {
    // Grid rows count from 0 and records from 1, hence r + 1. The comma expression moves to the
    // record first and then reads its name; swapping the two would read the row visited before.
    const std::string name = text::trim(data.active() ? (data.setRecNo(r + 1), data.fieldByName("Fname").asString()) : "");
    // Every row with a matching name is clicked, so an item listed for several companies is ticked
    // for each of them. A click toggles, so rows that are already ticked would be unticked.
    if (all || std::find(names.begin(), names.end(), name) != names.end()) grid->clickCell(r, 0);
  }
  grid->scrollToTop();
}

// The steps follow the dependencies between the controls, not the order in which the arguments
// were given. An error stops at the bad argument and leaves the earlier ones applied.
void TFPeriodAnalysis::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"report", "group", "column", "items", "company", "companies", "period", "to", "relative", "run",
                     "tick", "export"});
  // The lists have to be filled before a code can be found in them, and the window may not have
  // been shown yet.
  ensureLoaded();
  if (auto v = args.value("report"))
    if (!selectByCode(cbReport, *v)) throw app::OpenArgError("report: no data report \"" + *v + "\"");
  // Has to follow the report, whose change refills this combo, and precede column and items, which
  // a change of group refills. Set any earlier, those choices would be lost.
  if (auto v = args.value("group")) {
    const int i = cbGroup->findText(QString::fromStdString(*v));
    if (i < 0) throw app::OpenArgError("group: no group \"" + *v + "\"");
    cbGroup->setCurrentIndex(i);
  }
  if (auto v = args.value("column"))
    if (!selectByCode(cbColumn, *v)) throw app::OpenArgError("column: no data column \"" + *v + "\"");
  if (args.has("items")) checkItems(lbItems, args.list("items"), "items");
  if (auto v = args.value("company")) {
    if (!cbCompany) throw app::OpenArgError("company: this window takes companies=");
    if (!selectByCode(cbCompany, *v)) throw app::OpenArgError("company: no company \"" + *v + "\"");
  }
  if (args.has("companies")) {
    if (!lbCompanies) throw app::OpenArgError("companies: this window takes company=");
    checkItems(lbCompanies, args.list("companies"), "companies");
  }
  // Sets only the start in windows with a range; without a "to" argument the end boxes keep their
  // values.
  if (auto p = args.period("period")) {
    seYear->setValue(p->first);
    seMonth->setValue(p->second);
  }
  if (auto p = args.period("to")) {
    if (!seYear2) throw app::OpenArgError("to: this window has no end period");
    seYear2->setValue(p->first);
    seMonth2->setValue(p->second);
  }
  // Comes before "relative" because a contrast query clears that box, and RelativeChanged ignores
  // a window that has no result yet.
  if (args.has("run")) Query();
  if (args.has("relative")) {
    if (!cbRelative) throw app::OpenArgError("relative: only the contrast window has it");
    cbRelative->setChecked(true);
  }
  // Ticks come after the relative switch, which drops the chart and selection. The export is last,
  // so it includes what the ticks have added.
  if (args.has("tick")) tick(args.list("tick"));
  if (auto v = args.value("export")) ExportFile(*v);
}

// Connects window names to the classes the launcher creates. The factories ignore both arguments
// and create the window without passing a parent, so whoever calls them has to take care of its
// lifetime.
void registerPeriodWindows() {
  app::registerBuiltinWindow("TFsameCompare", [](int, const std::string&) -> QWidget* { return new TFsameCompare; });
  app::registerBuiltinWindow("TFcontrastAns", [](int, const std::string&) -> QWidget* { return new TFcontrastAns; });
  app::registerBuiltinWindow("TFtide", [](int, const std::string&) -> QWidget* { return new TFtide; });
  app::registerBuiltinWindow("TFcirCle", [](int, const std::string&) -> QWidget* { return new TFcirCle; });
  app::registerBuiltinWindow("TFstructureAns", [](int, const std::string&) -> QWidget* { return new TFstructureAns; });
}

}  // namespace fis::analysis
