/*
 * Edits the proof formulas of one report in a grid. Reload fetches the chosen report's rows into
 * rules_, the grid shows them through model_ and a proxy, and adding and deleting change only
 * rules_ until SaveRules sends the changes to the database. After each addition or deletion the
 * rows are renumbered from 1 without gaps. Code that changes rules_ has to refresh the model
 * afterwards, or the grid shows the old rows.
 */
#include "FProof.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "Launcher.h"
#include "PickLists.h"
#include "ReportOpenArgs.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"

namespace fis::reports {

namespace {

// zq_TableVerify's columns: fnumber, fType, fxh, fname, Fexpression; the grid shows the last three.
constexpr int kXhColumn = 2;

// 序号 read-only on a grey ground.
class ProofModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // The number is assigned by renumber(), so the user must not type in it.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(i);
    return i.column() == kXhColumn ? f & ~Qt::ItemIsEditable : f;
  }
  QVariant data(const QModelIndex& i, int role) const override {
    if (i.column() == kXhColumn && role == Qt::BackgroundRole) return QColor(Qt::lightGray);
    return QIdentityProxyModel::data(i, role);
  }
};

}  // namespace

// Fills the combo and loads the first rules before the signals are connected, so that filling the
// list does not trigger a reload for each change of the index.
TFproof::TFproof(QWidget* parent, const std::string& report) : TFTsBase(parent) {
  setObjectName("Fproof");
  setWindowTitle("校对公式");
  auto* bar = toolBar();
  // The buttons go in front of what the base class put on the bar. On an empty bar the null action
  // makes insertWidget append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  for (auto* b : {addButton("BtnAdd", "增加"), addButton("BtnDelete", "删除"), addButton("BtnSave", "保存"),
                  addButton("BtnRefresh", "刷新")})
    bar->insertWidget(first, b);

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("报表名称：", workArea()));
  combo_ = new QComboBox(workArea());
  combo_->setObjectName("CbReport");
  combo_->setMinimumWidth(240);
  top->addWidget(combo_);
  top->addStretch();
  lay->addLayout(top);
  grid_ = new QTableView(workArea());
  grid_->setObjectName("DBGrid1");
  lay->addWidget(grid_);
  model_ = new app::CdsTableModel(rules_, this);
  model_->setCaptions({"报表", "类型", "序号", "校对公式", "含义"});
  auto* proxy = new ProofModel(this);
  proxy->setSourceModel(model_);
  grid_->setModel(proxy);

  app::guarded([&] {
    dataset::ClientDataSet reports;
    OpenReportList(reports, "1=1");
    FillCodeNameCombo(reports, combo_);
    if (!report.empty()) {
      // An unknown report code is ignored here and the combo keeps its selection; applyOpenArgs
      // lets the same error through.
      try {
        SelectComboCode(combo_, report, "report");
      } catch (const app::OpenArgError&) {
      }
    }
    Reload();
  });
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { app::guarded([this] { Reload(); }); });
  connect(findChild<QToolButton*>("BtnAdd"), &QToolButton::clicked, this, [this] { app::guarded([this] { AddRule(); }); });
  connect(findChild<QToolButton*>("BtnDelete"), &QToolButton::clicked, this,
          [this] { app::guarded([this] { DeleteRule(); }); });
  connect(findChild<QToolButton*>("BtnSave"), &QToolButton::clicked, this, [this] { app::guarded([this] { SaveRules(); }); });
  connect(findChild<QToolButton*>("BtnRefresh"), &QToolButton::clicked, this,
          [this] { app::guarded([this] { Reload(); }); });
  resize(760, 480);
}

QToolButton* TFproof::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

std::string TFproof::currentReport() const { return CurrentItemCode(combo_); }

// Replaces rules_ with the stored rows of the chosen report, so edits not yet saved are dropped.
// Hidden columns and widths are set again after each refresh.
void TFproof::Reload() {
  rules_.setData(app::GetDataBySQL("select * from zq_TableVerify where Fnumber=" + app::QuotedSql(currentReport()), -1));
  model_->refresh(true);
  for (int c : {0, 1}) grid_->setColumnHidden(c, true);
  grid_->setColumnWidth(kXhColumn, 60);
  grid_->setColumnWidth(3, 300);
  grid_->horizontalHeader()->setStretchLastSection(true);
}

// Numbers the records 1, 2, 3 in their present order and returns to the record it started from.
// After deleting the second of three, 1 and 3 become 1 and 2.
void TFproof::renumber() {
  // Finishes a pending edit first, since the loop moves through the records.
  rules_.checkBrowseMode();
  const int at = rules_.recNo();
  int n = 1;
  for (rules_.first(); !rules_.eof(); rules_.next()) {
    // Only records with a missing or wrong number are edited, so correct ones do not count as
    // changes to be saved.
    if (rules_.fieldByName("fxh").value().isEmptyOrNull() || rules_.fieldByName("fxh").value().toInt32() != n) {
      rules_.edit();
      rules_.fieldByName("fxh").setValue(com::Variant(static_cast<int32_t>(n)));
      rules_.post();
    }
    ++n;
  }
  // The old position may lie past the end, so it is limited to the last record.
  if (at > 0 && rules_.recordCount() > 0) rules_.setRecNo(std::min(at, rules_.recordCount()));
}

void TFproof::AddRule() {
  if (!rules_.active()) return;
  rules_.append();
  rules_.fieldByName("fnumber").setValue(com::Variant(currentReport()));
  rules_.fieldByName("fType").setValue(com::Variant(static_cast<int32_t>(1)));
  // A placeholder that can never equal a running number, so renumber() is sure to replace it.
  rules_.fieldByName("fxh").setValue(com::Variant(static_cast<int32_t>(-10000)));
  rules_.post();
  // The new record is the last one, so the count is also its position. It is taken before
  // renumber() moves through the data.
  const int added = rules_.recordCount();
  renumber();
  rules_.setRecNo(added);
  model_->refresh(true);
}

// Deletes the row selected in the grid, or the current record if none is selected. The cursor then
// stays at the same position: after deleting record 3 of 3 it stands on record 2.
void TFproof::DeleteRule() {
  if (!rules_.active() || rules_.isEmpty()) return;
  const QModelIndex cur = grid_->currentIndex();
  // Grid rows count from 0 and record numbers from 1. The proxy keeps the row order, so no mapping
  // is needed.
  if (cur.isValid()) rules_.setRecNo(cur.row() + 1);
  const int at = rules_.recNo();
  rules_.deleteRecord();
  renumber();
  if (rules_.recordCount() > 0) rules_.setRecNo(std::min(at, rules_.recordCount()));
  model_->refresh(true);
}

void TFproof::SaveRules() {
  if (!rules_.active()) return;
  // Posts a cell still being edited, so that it is included in the change count below.
  rules_.checkBrowseMode();
  if (rules_.changeCount() == 0) return;
  // The condition 1=2 is never true: the query names the table and its columns without fetching
  // any rows.
  app::UpdateData("select * from zq_TableVerify where 1=2 ", rules_);
}

void TFproof::applyOpenArgs(const app::OpenArgs& args) {
  const ReportOpenArgs a = ReportOpenArgs::parse(args);
  if (a.report) SelectComboCode(combo_, *a.report, "report");
  // Needed when the report was already selected, because the combo then sends no change signal.
  Reload();
}

// Shows the editor as a modal dialog and returns when it is closed. The dialog lives on the stack
// and owns the editor, so both are gone afterwards.
void ShowVerifyFormulas(const std::string& report, QWidget* parent) {
  QDialog d(parent);
  d.setWindowTitle("校对公式");
  auto* lay = new QVBoxLayout(&d);
  lay->setContentsMargins(0, 0, 0, 0);
  auto* w = new TFproof(&d, report);
  // Makes the form an ordinary child widget, so it sits in the layout instead of opening as a
  // window.
  w->setWindowFlags(Qt::Widget);
  lay->addWidget(w);
  d.resize(w->size());
  d.exec();
}

void registerVerifyWindows() {
  app::registerBuiltinWindow("TFproof", [](int, const std::string&) -> QWidget* { return new TFproof; });
}

}  // namespace fis::reports
