/*
 * Draws datasets as Qt Charts pictures in two widgets, each with its own toolbar. In TFrameChart,
 * SyncWithDataSet stores a dataset pointer, captions and series kind per page, and redraw passes
 * them with the button states to the shared chart builder. Its page records and the tabs of its
 * tab widget run in parallel by index, so both must grow and shrink together. TFrameChart2 keeps a
 * clone of its dataset, turns it into two rows of values and cumulative percents, and draws these
 * as a pie or as bars with a line. BuildFrame resets the controls of either widget but draws
 * nothing.
 */
#include "FrameChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include "ChartBuilder.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::app {

namespace {

// Asked on each TFrameChart::BuildFrame, so a change of language shows in the menu and hints only
// after that call.
bool english() { return UserInfo.LangID == 1033; }

// The handlers are connected to triggered, which setChecked does not emit, so presetting a button
// here or in BuildFrame starts no drawing.
QAction* toggle(QToolBar* bar, const char* name, const char* caption, bool pressed) {
  QAction* a = bar->addAction(caption);
  a->setObjectName(name);
  a->setCheckable(true);
  a->setChecked(pressed);
  return a;
}

// An empty widget that pushes the buttons after it to the right. The width is a start value;
// resizeEvent sets it anew from the widget's width.
QWidget* spacer(QToolBar* bar) {
  auto* w = new QWidget(bar);
  w->setObjectName("RzSpacer1");
  w->setFixedWidth(600);
  bar->addWidget(w);
  return w;
}

// The view takes ownership of the chart and the parent owns the view, so deleting the parent
// widget frees both.
QChartView* newChartView(QWidget* parent, bool threeD) {
  auto* chart = new QChart;
  ApplyChartLook(chart);
  chart->legend()->setVisible(true);
  chart->setDropShadowEnabled(threeD);
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  return view;
}

// The Qt Charts view has no third dimension: the 3D button gives the chart its raised look.
void setThreeD(QChart* chart, bool on) { chart->setDropShadowEnabled(on); }

}  // namespace

// ---- TFrameChart ----

TFrameChart::TFrameChart(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  TbChart = new QToolBar(this);
  TbChart->setObjectName("TbChart");
  RzSpacer1 = spacer(TbChart);
  BtnC3D = toggle(TbChart, "BtnC3D", "3D", true);
  BtnMark = toggle(TbChart, "BtnMark", "标签", false);
  BtnLab = toggle(TbChart, "BtnLab", "图例", true);
  BtnSwap = toggle(TbChart, "BtnSwap", "行列", false);
  PopupMenuType = new QMenu(this);
  PopupMenuType->setObjectName("PopupMenuType");
  BtnType = TbChart->addAction("图型");
  BtnType->setObjectName("BtnType");
  BtnType->setMenu(PopupMenuType);
  // The toolbar makes the button for the action itself, so it has to be looked up. InstantPopup
  // opens the menu on a plain click, since BtnType has no click handler of its own.
  if (auto* b = qobject_cast<QToolButton*>(TbChart->widgetForAction(BtnType))) b->setPopupMode(QToolButton::InstantPopup);
  // The tag is the series kind that N1Click stores and the builder receives, so the order of the
  // items is fixed: item 0 carries kind 1, item 5 carries kind 6. The texts are filled in by
  // BuildFrame.
  for (int tag = 1; tag <= 6; ++tag) {
    QAction* a = PopupMenuType->addAction(QString());
    a->setObjectName(QString("N%1").arg(tag));
    a->setData(tag);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { N1Click(a); });
    typeItems.push_back(a);
  }
  connect(PopupMenuType, &QMenu::aboutToShow, this, [this] { PopupMenuTypePopup(); });
  connect(BtnC3D, &QAction::triggered, this, [this] { BtnC3DClick(); });
  connect(BtnMark, &QAction::triggered, this, [this] { BtnMarkClick(); });
  connect(BtnLab, &QAction::triggered, this, [this] { BtnLabClick(); });
  lay->addWidget(TbChart);
  pages = new QTabWidget(this);
  pages->setObjectName("PageControl");
  lay->addWidget(pages, 1);
  // Must come last, as it writes to the buttons, the spacer and all six menu items. Code 0 leaves
  // the series kind free and hides the rows/columns button.
  BuildFrame(0);
}

void TFrameChart::BuildFrame(int code) {
  // For 431 the remainder is 31, which gives kind 1 and flags 3: a fixed kind, with the
  // rows/columns button shown and pressed. For 412 it is 12: kind 2 and flags 1, the button shown
  // but released. A code outside the range counts as 0.
  const int c = (code >= 400 && code <= 499) ? code % 400 : 0;
  fixedKind_ = c % 10;
  const int flags = c / 10;
  // The hints are taken by index below, and that order differs from the order of the buttons on
  // the toolbar. The menu texts follow the kinds 1 to 6.
  static const char* hintsEn[] = {"View 3D Chart", "On\\Off Legend", "On\\Off Marks", "Series Type", "Switch Cols and Rows"};
  static const char* hintsZh[] = {"三维控制", "显示标签", "显示坐标标记", "选择图表类型", "行列互换"};
  static const char* menuEn[] = {"Line series", "Bar series", "HorizBar Series", "Area Series", "Point Series", "Pie Series"};
  static const char* menuZh[] = {"折线图", "柱型图", "条型图", "面积图", "散点图", "饼图"};
  const char** hints = english() ? hintsEn : hintsZh;
  const char** menu = english() ? menuEn : menuZh;
  BtnC3D->setToolTip(hints[0]);
  BtnLab->setToolTip(hints[1]);
  BtnMark->setToolTip(hints[2]);
  BtnType->setToolTip(hints[3]);
  BtnSwap->setToolTip(hints[4]);
  for (int i = 0; i < 6; ++i) typeItems[i]->setText(menu[i]);
  // A fixed kind leaves the user nothing to choose, so the type menu disappears.
  BtnType->setVisible(fixedKind_ == 0);
  BtnSwap->setVisible((flags & 1) != 0);
  // Flag 2 counts only together with flag 1; otherwise a hidden button could stay pressed and
  // still swap rows and columns in redraw.
  BtnSwap->setChecked((flags & 1) && (flags & 2));
  RzSpacer1->setFixedWidth(600);
}

void TFrameChart::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Keeps 440 pixels for the buttons: a width of 1000 gives a spacer of 560. Below 440 the
  // difference is negative, which is no valid fixed width, hence the floor of 0.
  RzSpacer1->setFixedWidth(std::max(0, width() - 200 - 240));
}

int TFrameChart::pageCount() const { return static_cast<int>(pages_.size()); }
int TFrameChart::currentPage() const { return pages->currentIndex(); }
// Returns null for an index out of range, including the -1 that the tab widget reports when it has
// no tabs, and for a page that has not been given a view yet. The button handlers and the export
// rely on this null check.
QChartView* TFrameChart::viewOf(int page) const {
  return page >= 0 && page < pageCount() ? pages_[page].view : nullptr;
}
QChart* TFrameChart::chartOf(int page) const {
  QChartView* v = viewOf(page);
  return v ? v->chart() : nullptr;
}
// -1 stands both for a missing page and for a page that has not received rows yet.
int TFrameChart::pageKind(int page) const { return page >= 0 && page < pageCount() ? pages_[page].kind : -1; }

void TFrameChart::CreateDataControl(Page& p, int n) {
  // The view is made once per page and reused. A second layout on the same tab widget would be
  // refused by Qt.
  if (p.view) return;
  // The tab at index n must exist already; SyncWithDataSet adds it together with the page record.
  // The 3D state is read here, when the view is made, as redraw does not pass it on.
  p.view = newChartView(pages->widget(n), BtnC3D->isChecked());
  p.view->setObjectName(QString("Grid%1").arg(n));
  p.view->setProperty("Tag", n);
  auto* lay = new QVBoxLayout(pages->widget(n));
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(p.view);
}

// Keeps the bare pointer, not the rows: the dataset must outlive its use here, because a later
// menu click reads it again. It stays in use until another call replaces it or ReleaseControls
// drops the page.
bool TFrameChart::SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) {
  if (pageIndex < 0) return false;
  // Here ds and key are not touched and may be empty. The result is true even when the page does
  // not exist, and no page is made for it.
  if (index < 0) {
    if (pageIndex < pageCount()) pages->setCurrentIndex(pageIndex);
    return true;
  }
  // Adds a record and a tab in step until pageIndex exists. A first call for page 2 also makes
  // pages 0 and 1, which stay blank, without caption or view, until their own rows arrive.
  while (pageCount() <= pageIndex) {
    pages_.push_back({});
    pages->addTab(new QWidget(pages), QString());
  }
  pages->setTabText(pageIndex, QString("图表%1").arg(pageIndex + 1));
  // Taken only after the loop above, since push_back may move the records and leave an earlier
  // reference dangling.
  Page& p = pages_[pageIndex];
  p.ds = ds;
  p.key = key;
  // Decided only once, so a kind the user picks from the menu survives the next selection of rows.
  // With a free kind, index 0 starts as 1 and index 2 as 2; with frame code 406 the page starts as
  // 6 whatever the index.
  if (p.kind < 0) p.kind = fixedKind_ > 0 ? fixedKind_ : (index == 0 ? 1 : index);
  CreateDataControl(p, pageIndex);
  pages->setCurrentIndex(pageIndex);
  redraw(pageIndex);
  return true;
}

void TFrameChart::redraw(int page) {
  Page& p = pages_[page];
  // A null dataset ends here and leaves the chart as it was drawn last.
  if (!p.ds || !p.view) return;
  ::fis::app::DrawChart(*p.ds, p.view->chart(), BtnLab->isChecked(), BtnSwap->isChecked(), p.key, p.kind,
                        BtnMark->isChecked());
}

void TFrameChart::N1Click(QAction* item) {
  // A click toggles a checkable item, so clicking the current kind would clear its mark. Setting
  // all six again keeps exactly the clicked one marked.
  for (QAction* a : typeItems) a->setChecked(a == item);
  const int page = currentPage();
  // Without a page that holds data the choice is not stored, and the next opening of the menu on a
  // page shows that page's kind again.
  if (page < 0 || page >= pageCount() || !pages_[page].ds) return;
  pages_[page].kind = item->data().toInt();
  redraw(page);
}

void TFrameChart::PopupMenuTypePopup() {
  const int page = currentPage();
  if (page < 0 || page >= pageCount()) return;
  // Each page has its own kind, so the marks are set from the current page whenever the menu
  // opens. A page whose kind is still -1 matches no item and shows no mark.
  for (QAction* a : typeItems) a->setChecked(a->data().toInt() == pages_[page].kind);
}

void TFrameChart::BtnC3DClick() {
  // This and the next two handlers change the existing chart of the current page in place, without
  // reading the dataset again. Other pages are not touched.
  if (QChart* c = chartOf(currentPage())) setThreeD(c, BtnC3D->isChecked());
}
void TFrameChart::BtnMarkClick() {
  if (QChart* c = chartOf(currentPage())) SetMarksVisible(c, BtnMark->isChecked());
}
void TFrameChart::BtnLabClick() {
  if (QChart* c = chartOf(currentPage())) c->legend()->setVisible(BtnLab->isChecked());
}

bool TFrameChart::ExportToFile(const std::string& fileName) {
  const int page = currentPage();
  QChartView* v = viewOf(page);
  // With no tab, or a page still without rows, nothing is written.
  if (!v) return false;
  return SaveChartJpeg(v, v->chart(), ChartPictureName(fileName));
}

void TFrameChart::ReleaseControls() {
  // The records go first because their view pointers refer to children of the tab widgets deleted
  // below.
  pages_.clear();
  while (pages->count() > 0) {
    QWidget* w = pages->widget(0);
    // removeTab only takes the page out of the tab widget and does not delete it. The pointer is
    // therefore fetched before and deleted after; the view and its chart go with it.
    pages->removeTab(0);
    delete w;
  }
}

// ---- TFrameChart2 ----

TFrameChart2::TFrameChart2(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  TbChart = new QToolBar(this);
  TbChart->setObjectName("TbChart");
  RzSpacer1 = spacer(TbChart);
  BtnC3D = toggle(TbChart, "BtnC3D", "3D", true);
  BtnMark = toggle(TbChart, "BtnMark", "标签", false);
  BtnLab = toggle(TbChart, "BtnLab", "图例", true);
  PopupMenuType = new QMenu(this);
  N1 = PopupMenuType->addAction("饼图");
  N1->setObjectName("N1");
  N2 = PopupMenuType->addAction("排列图");
  N2->setObjectName("N2");
  BtnType = TbChart->addAction("图型");
  BtnType->setObjectName("BtnType");
  BtnType->setMenu(PopupMenuType);
  if (auto* b = qobject_cast<QToolButton*>(TbChart->widgetForAction(BtnType))) b->setPopupMode(QToolButton::InstantPopup);
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(BtnC3D, &QAction::triggered, this, [this] { BtnC3DClick(); });
  connect(BtnMark, &QAction::triggered, this, [this] { BtnMarkClick(); });
  connect(BtnLab, &QAction::triggered, this, [this] { chart()->legend()->setVisible(BtnLab->isChecked()); });
  lay->addWidget(TbChart);
  auto* panel = new QWidget(this);
  panel->setObjectName("RzPnlFrameD");
  auto* pl = new QVBoxLayout(panel);
  pl->setContentsMargins(0, 0, 0, 0);
  // Made before the first call that needs chart(), which reads view_ without a null check.
  view_ = newChartView(panel, true);
  pl->addWidget(view_);
  lay->addWidget(panel, 1);
  BuildFrame(0);
}

// Ignores the code and returns to the pie with 3D and legend on and marks off. A chart already
// shown keeps its look until the next draw or button click.
void TFrameChart2::BuildFrame(int) {
  RzSpacer1->setFixedWidth(600);
  BtnMark->setChecked(false);
  BtnC3D->setChecked(true);
  BtnLab->setChecked(true);
  style_ = 1;
}

void TFrameChart2::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  RzSpacer1->setFixedWidth(std::max(0, width() - 200 - 160));
}

QChart* TFrameChart2::chart() const { return view_->chart(); }

void BuildParetoRows(dataset::ClientDataSet& source, dataset::ClientDataSet& out) {
  dataset::FieldDefs defs{{.name = "Fname", .type = dataset::FieldType::String, .size = 50}};
  std::vector<std::pair<double, double>> values;
  // Walks the source to its end and leaves its cursor there.
  for (source.first(); !source.eof(); source.next()) {
    const std::string name = text::trim(source.fieldByName("fname").asString());
    // The name becomes a field name, which must be non-empty and unique. Of rows with equal
    // trimmed names only the first is kept, and a row named like the leading name field is dropped
    // too.
    if (name.empty() || dataset::findFieldIndex(defs, name) >= 0) continue;
    defs.push_back({.name = name, .type = dataset::FieldType::Float});
    // Pushed only together with a field definition, so values[i] belongs to field i + 1 of the
    // result.
    values.emplace_back(source.fieldByName("v1").asFloat(), source.fieldByName("v3").asFloat());
  }
  // The definitions can be replaced only on a closed dataset, so rows that out held before are
  // lost.
  out.close();
  out.fieldDefs() = defs;
  out.createDataSet();
  // Turns the list on its side. Three source rows with v1 50, 30, 20 and v3 50, 80, 100 become one
  // row 50, 30, 20 and a second row 50, 80, 100. An empty source still gives two rows, with the
  // name field alone.
  for (int row = 0; row < 2; ++row) {
    out.append();
    out.field(0).setAsString(row == 0 ? "数值" : "累计百分比");
    for (size_t i = 0; i < values.size(); ++i)
      out.field(static_cast<int>(i) + 1).setAsFloat(row == 0 ? values[i].first : values[i].second);
    out.post();
  }
  out.first();
}

// The clone stays open in vvCds so that N1Click and N2Click can redraw in the other style without
// being given the data again.
void TFrameChart2::LoadData(dataset::ClientDataSet& ds) {
  vvCds.close();
  vvCds.cloneCursor(ds, true, true);
  DrawChart(vvCds);
}

// Empties the series but leaves them attached to the chart, so pointers to them remain valid.
// QBarSet objects are deleted with the clear of their bar series.
void TFrameChart2::ClearSeries() {
  for (QAbstractSeries* s : chart()->series()) {
    if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) b->clear();
    else if (auto* x = qobject_cast<QXYSeries*>(s)) x->clear();
    else if (auto* p = qobject_cast<QPieSeries*>(s)) p->clear();
  }
}

void TFrameChart2::DrawChart(dataset::ClientDataSet& ds) {
  // A closed dataset leaves the previous chart standing.
  if (!ds.active()) return;
  dataset::ClientDataSet rows;
  BuildParetoRows(ds, rows);
  QChart* c = chart();
  ClearChart(c);
  ApplyChartLook(c);
  c->legend()->setVisible(BtnLab->isChecked());
  rows.first();
  const int n = rows.fieldCount();
  if (style_ == 1) {
    auto* pie = new QPieSeries;
    // Stays null when there are no value fields. The comparison below is strict, so of several
    // equal largest slices the first one is pulled out.
    QPieSlice* biggest = nullptr;
    for (int i = 1; i < n; ++i) {
      QPieSlice* s = pie->append(QString::fromStdString(rows.field(i).fieldName()), rows.field(i).asFloat());
      s->setColor(ChartColor(i - 1));
      if (!biggest || s->value() > biggest->value()) biggest = s;
    }
    if (biggest) {
      biggest->setExploded(true);
      biggest->setExplodeDistanceFactor(0.25);
    }
    c->addSeries(pie);
    // A slice's share depends on the total, so labels wait until every slice is in. Values 50, 30
    // and 20 give the first label its name followed by 50.00%.
    for (QPieSlice* s : pie->slices())
      s->setLabel(s->label() + QString(" %1%").arg(s->percentage() * 100, 0, 'f', 2));
    pie->setLabelsVisible(BtnMark->isChecked());
    return;
  }
  auto* bars = new QBarSeries;
  auto* set = new QBarSet("数值");
  QStringList names;
  for (int i = 1; i < n; ++i) {
    set->append(rows.field(i).asFloat());
    names << QString::fromStdString(rows.field(i).fieldName());
  }
  set->setColor(ChartColor(1));
  bars->append(set);
  bars->setName("数值");
  c->addSeries(bars);
  // The bars came from the first row; this step moves to the row of cumulative percents for the
  // line.
  rows.next();
  auto* line = new QLineSeries;
  line->setName("累计百分比");
  QPen pen(ChartColor(2));
  pen.setWidth(2);
  line->setPen(pen);
  // Categories count from 0 while value fields count from 1, so i - 1 puts each point over its
  // bar.
  for (int i = 1; i < n; ++i) line->append(i - 1, rows.field(i).asFloat());
  c->addSeries(line);
  auto* x = new QBarCategoryAxis;
  x->append(names);
  auto* left = new QValueAxis;
  auto* right = new QValueAxis;
  // Percents get a fixed scale of their own, so the line can be read beside bars of quite
  // different size.
  right->setRange(0, 100);
  // Series and axes must both belong to the chart before they are attached. Both series share the
  // bottom axis, while each has its own vertical one.
  c->addAxis(x, Qt::AlignBottom);
  c->addAxis(left, Qt::AlignLeft);
  c->addAxis(right, Qt::AlignRight);
  bars->attachAxis(x);
  bars->attachAxis(left);
  line->attachAxis(x);
  line->attachAxis(right);
  bars->setLabelsVisible(BtnMark->isChecked());
  line->setPointLabelsVisible(BtnMark->isChecked());
}

void TFrameChart2::N1Click() {
  style_ = 1;
  // Before the first LoadData there is nothing to draw, but the style is kept and applies to the
  // data loaded later.
  if (vvCds.active()) DrawChart(vvCds);
}
void TFrameChart2::N2Click() {
  style_ = 2;
  if (vvCds.active()) DrawChart(vvCds);
}
// Works on the series already drawn. Later draws read the button themselves, so the choice also
// holds after a change of style.
void TFrameChart2::BtnMarkClick() { SetMarksVisible(chart(), BtnMark->isChecked()); }
void TFrameChart2::BtnC3DClick() { setThreeD(chart(), BtnC3D->isChecked()); }

bool TFrameChart2::ExportToFile(const std::string& fileName) {
  return SaveChartJpeg(view_, chart(), ChartPictureName(fileName));
}

}  // namespace fis::app
