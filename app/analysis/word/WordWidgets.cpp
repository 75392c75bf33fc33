/*
 * Builds the shared controls of the report windows and moves data between them, the queries and
 * SelectedTemplate. The period box turns its buttons and spin boxes into a ReportPeriod and takes
 * the same values from the open arguments. Template rows are filled from a query by
 * fillTemplateList and read back by column position in templateOfItem and findTemplateItem, so
 * these three must agree on the columns. The selected list only mirrors the vector it is given and
 * is rebuilt on each call of showSelected.
 */
#include "WordWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "DataSetHelpers.h"
#include "OpenArgs.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
struct KindName {
  ReportPeriodKind kind;
  const char* caption;
  const char* key;  // --open-arg mode=
};
// The order here is the order of the buttons from left to right. radios_ is indexed by the enum
// value instead, so the two orders are independent.
constexpr KindName kKinds[] = {{ReportPeriodKind::Year, "按年", "year"},
                               {ReportPeriodKind::Quarter, "按季", "quarter"},
                               {ReportPeriodKind::Month, "按月", "month"},
                               {ReportPeriodKind::HalfYear, "按半年", "half"}};

QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

// Trimming drops the padding of fixed-width columns, which would otherwise get in the way when a
// number is compared.
std::string fieldText(dataset::ClientDataSet& ds, const char* name) {
  return text::trim(ds.fieldByName(name).asString());
}
}  // namespace

ReportPeriodBox::ReportPeriodBox(bool halfYear, QWidget* parent) : QGroupBox("分类", parent) {
  setObjectName("RgKind");
  auto* lay = new QGridLayout(this);
  auto* group = new QButtonGroup(this);
  int col = 0;
  for (const KindName& k : kKinds) {
    // Without the half year its slot in radios_ stays null, as does half_; the other methods test
    // for null before using them.
    if (k.kind == ReportPeriodKind::HalfYear && !halfYear) continue;
    auto* r = new QRadioButton(k.caption, this);
    radios_[int(k.kind)] = r;
    group->addButton(r);
    lay->addWidget(r, 0, col++);
    // The handler reads quarter_ and month_, which don't exist yet at this point. That holds only
    // because no button is checked until the controls have been made.
    connect(r, &QRadioButton::toggled, this, [this] { enableControls(); });
  }
  year_ = spin(this, "SeYear", 2000, 2050, 2006);
  quarter_ = spin(this, "SeQuarter", 1, 4, 1);
  month_ = spin(this, "SeMonth", 1, 12, 1);
  lay->addWidget(new QLabel("年", this), 1, 0);
  lay->addWidget(year_, 1, 1);
  lay->addWidget(new QLabel("季度", this), 2, 0);
  lay->addWidget(quarter_, 2, 1);
  lay->addWidget(new QLabel("月份", this), 3, 0);
  lay->addWidget(month_, 3, 1);
  if (halfYear) {
    half_ = new QComboBox(this);
    half_->setObjectName("CbHalf");
    half_->addItems({"上", "下"});
    lay->addWidget(new QLabel("半年", this), 4, 0);
    lay->addWidget(half_, 4, 1);
  }
  // Checking a button fires toggled, so this has to stay below the creation of the spin boxes and
  // of half_.
  radios_[int(ReportPeriodKind::Month)]->setChecked(true);
  enableControls();
}

// The button group is exclusive, so at most one button matches. Year, quarter and month are
// returned whatever the kind, and a box without the half year answers false for secondHalf.
ReportPeriod ReportPeriodBox::value() const {
  ReportPeriod p;
  for (const KindName& k : kKinds)
    if (radios_[int(k.kind)] && radios_[int(k.kind)]->isChecked()) p.kind = k.kind;
  p.year = year_->value();
  p.quarter = quarter_->value();
  p.month = month_->value();
  p.secondHalf = half_ && half_->currentIndex() == 1;
  return p;
}

// A kind the box doesn't offer is ignored, and the present choice stays.
void ReportPeriodBox::setKind(ReportPeriodKind k) {
  if (radios_[int(k)]) radios_[int(k)]->setChecked(true);
}

// The year counts for each kind and is never disabled. Disabled controls keep their values, which
// come back into use when their kind is chosen again.
void ReportPeriodBox::enableControls() {
  const ReportPeriodKind k = value().kind;
  quarter_->setEnabled(k == ReportPeriodKind::Quarter);
  month_->setEnabled(k == ReportPeriodKind::Month);
  if (half_) half_->setEnabled(k == ReportPeriodKind::HalfYear);
}

// The items are applied one after another, so those before a rejected one have already taken
// effect when the error is raised. Of the four only mode changes the kind; a quarter given alone
// sets the number and leaves the choice of button.
void ReportPeriodBox::applyOpenArgs(const app::OpenArgs& args) {
  if (const auto m = args.value("mode")) {
    bool found = false;
    for (const KindName& k : kKinds)
      if (radios_[int(k.kind)] && (text::sameText(*m, k.key) || *m == k.caption)) {
        setKind(k.kind);
        found = true;
      }
    if (!found) throw app::OpenArgError("mode: 没有分类 " + *m);
  }
  if (const auto p = args.period("period")) {
    // A spin box would silently pull an outside year to its nearest limit, so the range is tested
    // first.
    if (p->first < year_->minimum() || p->first > year_->maximum())
      throw app::OpenArgError("period: 年份超出范围");
    year_->setValue(p->first);
    month_->setValue(p->second);
    // The quarter follows from the month: August gives (8 - 1) / 3 + 1 = 3, December 11 / 3 + 1 =
    // 4.
    quarter_->setValue((p->second - 1) / 3 + 1);
  }
  // Read after the period, so an explicit quarter wins over the one derived from the month.
  if (const auto q = args.value("quarter")) {
    // Only these four texts pass, so stoi below can neither throw nor leave the range.
    if (*q != "1" && *q != "2" && *q != "3" && *q != "4") throw app::OpenArgError("quarter: " + *q);
    quarter_->setValue(std::stoi(*q));
  }
  if (const auto h = args.value("half")) {
    if (!half_) throw app::OpenArgError("half: 本窗口没有半年");
    if (*h == "上" || *h == "1") half_->setCurrentIndex(0);
    else if (*h == "下" || *h == "2") half_->setCurrentIndex(1);
    else throw app::OpenArgError("half: " + *h);
  }
}

QTreeWidget* makeTemplateList(QWidget* parent, const char* name) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(name);
  t->setRootIsDecorated(false);
  t->setHeaderLabels({"选择", "模板编号", "模板名称", "行业", "类型"});
  t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return t;
}

void fillTemplateList(QTreeWidget* list, const std::string& sql) {
  // Setting ticks and texts would emit itemChanged for each row; blocked, a handler sees only the
  // changes made after filling.
  const QSignalBlocker block(list);
  // Cleared before the query, so a query that doesn't open leaves an empty list and not the rows
  // of the previous one.
  list->clear();
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, sql);
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    auto* item = new QTreeWidgetItem(list);
    // The tick can be changed, but the texts can't be edited, as templateOfItem reads the number
    // and names back from them.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, QString::fromStdString(fieldText(ds, "FtempNumber")));
    item->setText(2, QString::fromStdString(fieldText(ds, "FtempName")));
    item->setText(3, QString::fromStdString(fieldText(ds, "FvocaName")));
    item->setText(4, QString::fromStdString(fieldText(ds, "FtypeName")));
  }
}

// Column 3, the industry, is skipped because SelectedTemplate has no place for it.
SelectedTemplate templateOfItem(const QTreeWidgetItem* item) {
  SelectedTemplate t;
  t.number = item->text(1).toStdString();
  t.name = item->text(2).toStdString();
  t.typeName = item->text(4).toStdString();
  return t;
}

QTreeWidgetItem* findTemplateItem(QTreeWidget* list, const std::string& number) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (text::sameText(list->topLevelItem(i)->text(1).toStdString(), number)) return list->topLevelItem(i);
  return nullptr;
}

QTreeWidget* makeSelectedList(QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName("GridSelected");
  t->setRootIsDecorated(false);
  t->setHeaderLabels({"类型", "模板编号", "模板名称"});
  t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return t;
}

// The current row is remembered by position because clear deletes the items. Of three rows with
// the last one current and then removed, row 2 is clamped to 1, the new last row. With no current
// row, -1 becomes 0.
void showSelected(QTreeWidget* list, const std::vector<SelectedTemplate>& selected) {
  const int row = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
  list->clear();
  for (const auto& s : selected)
    new QTreeWidgetItem(list, {QString::fromStdString(s.typeName), QString::fromStdString(s.number),
                               QString::fromStdString(s.name)});
  // An empty list has no row to choose, and clamp would get an upper bound of -1 below its lower
  // bound of 0, which is undefined.
  if (list->topLevelItemCount() > 0)
    list->setCurrentItem(list->topLevelItem(std::clamp(row, 0, list->topLevelItemCount() - 1)));
}

// Hands both controls back through the references, ready to be passed to a WordReportChain. Their
// parent is the page, so Qt deletes them with it.
void addReportLogPage(QTabWidget* pages, QPlainTextEdit*& memo, QProgressBar*& progress) {
  auto* make = new QWidget(pages);
  auto* lay = new QVBoxLayout(make);
  memo = new QPlainTextEdit(make);
  memo->setObjectName("MemoLog");
  memo->setReadOnly(true);
  progress = new QProgressBar(make);
  progress->setObjectName("ProgressBar");
  // The stretch of 1 gives spare height to the log, and the bar keeps its own.
  lay->addWidget(memo, 1);
  lay->addWidget(progress);
  pages->addTab(make, "制作报告");
}

}  // namespace fis::analysis
