// The GETT wizard "表间取数公式": a figure of another stored report.
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "EvaluateFormula.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::reports {

namespace {
// The fixed texts of one list: the two grid headings, the caption under the grid, and the message
// with which Confirm refuses a code that list does not hold.
struct ListSpec {
  const char *title1, *title2, *status, *refusal;
};
// Indexed by TFGetTguid::List, so the rows must stand in the order of that enum: kLists[Columns]
// is the third row, "类型代码". Reordering one without the other would put the wrong headings and
// refusals on a list.
const ListSpec kLists[4] = {{"表代码", "表名", "数据表   ", "报表选择错误"},
                            {"项目代码", "项目名称", "项目表   ", "项目选择错误"},
                            {"类型代码", "类型名称", "类型表   ", "类型选择错误"},
                            {"公司代码", "公司名称", "公司表   ", "公司选择错误"}};
// The type is tested first because the cast to QKeyEvent holds only for key events. Qt reports the
// main key as Key_Return and the keypad one as Key_Enter, so both count.
bool isEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}
std::string trimmed(const QString& t) { return text::trim(t.toStdString()); }
}  // namespace

// The loop index serves three ends at once: the slot in fields_, the layout row and the List value
// its "..." button passes to Lookup. The fields therefore have to be built in enum order.
TFGetTguid::TFGetTguid(QWidget* parent) : QDialog(parent) {
  setObjectName("FGetTguid");
  setWindowTitle("表间取数公式");
  auto* g = new QGridLayout(this);
  const char* captions[4] = {"数据表:", "项目:", "取数类型:", "公司:"};
  for (int i = 0; i < 4; ++i) {
    fields_[i] = new QLineEdit(this);
    fields_[i]->setObjectName(QString("EdList%1").arg(i));
    fields_[i]->installEventFilter(this);
    auto* b = new QPushButton("...", this);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then click
    // it. Enter belongs to eventFilter here, which opens a list or moves on.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    g->addWidget(new QLabel(captions[i], this), i, 0);
    g->addWidget(fields_[i], i, 1);
    g->addWidget(b, i, 2);
    connect(b, &QPushButton::clicked, this, [this, i] { app::guarded([this, i] { Lookup(List(i)); }); });
  }
  year_ = new QComboBox(this);
  year_->setEditable(true);
  year_->addItems({"0", "-1", "-2", "-3", "j"});
  month_ = new QComboBox(this);
  month_->setEditable(true);
  for (int m = 1; m <= 12; ++m) month_->addItem(QString::number(m));
  for (const char* m : {"0", "-1", "-2", "-3", "-4", "-5", "-6", "j"}) month_->addItem(m);
  // Filling an empty combo box makes its first item current, which would leave the month at "1".
  // Both start at "0" instead; Evaluate and Confirm read currentText, so typed text counts as much
  // as a listed entry.
  year_->setEditText("0");
  month_->setEditText("0");
  month_->installEventFilter(this);
  result_ = new QLineEdit(this);
  result_->setReadOnly(true);
  g->addWidget(new QLabel("年份:", this), 4, 0);
  g->addWidget(year_, 4, 1);
  g->addWidget(new QLabel("月份:", this), 5, 0);
  g->addWidget(month_, 5, 1);
  g->addWidget(result_, 6, 1);
  auto* ok = new QPushButton("确认", this);
  auto* cancel = new QPushButton("取消", this);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  g->addWidget(ok, 7, 1, Qt::AlignRight);
  g->addWidget(cancel, 7, 2);
  grid_ = new QTableWidget(0, 2, this);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->installEventFilter(this);
  status_ = new QLabel(this);
  g->addWidget(grid_, 0, 3, 7, 1);
  g->addWidget(status_, 7, 3);
  connect(ok, &QPushButton::clicked, this, [this] { app::guarded([this] { Confirm(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { PickRow(r); });
  resize(720, 360);
}

// The prerequisites of a list are the fields before it in the enum: Columns (2) needs Tables and
// Items filled, Tables (0) needs nothing. The first empty one takes the focus and nothing is
// queried. Otherwise the grid, loaded_ and shown_ are replaced together.
bool TFGetTguid::Lookup(List l) {
  for (int i = 0; i < l; ++i)
    if (fields_[i]->text().trimmed().isEmpty()) {
      fields_[i]->setFocus();
      return false;
    }
  const std::string table = trimmed(fields_[Tables]->text()), item = trimmed(fields_[Items]->text());
  std::string sql;
  switch (l) {
    case Tables:
      // The result is read by position, so each query must give the code first and the name
      // second. This one adds the table's type as a third field, which PickRow needs.
      sql = "select Fnumber,fname,ftypeName from zq_TableManage where FtypeName='数据报表'";
      break;
    case Items:
      sql = "select fid as Fnumber,fname from zq_KeyItemTable as a where a.fnumber=" + app::QuotedSql(table);
      break;
    case Columns:
      // A column belongs to a group of items, so the join goes from the chosen item to its fgroup
      // within the same table and lists the columns of that group.
      sql = "select a.fcolnumber as Fnumber,a.fcolName as Fname from zq_ColProperty as a join zq_KeyItemTable as b "
            "on a.fnumber =b.fnumber and a.fgroup = b.fgroup where a.FType='项目数据' and b.fid=" +
            app::QuotedSql(item) + " and a.fnumber =" + app::QuotedSql(table);
      break;
    case Companies:
      sql = "select fnumber,FName from zq_Company where Fnumber<>'000'";
      break;
  }
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  std::vector<std::vector<std::string>> rows;
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) {
      std::vector<std::string> r;
      for (int i = 0; i < ds.fieldCount(); ++i) r.push_back(text::trim(ds.field(i).asString()));
      rows.push_back(r);
    }
  // lastTableType_ is the type of the row last picked in the table list, "数据报表" until then. The
  // extra row is added before the grid is filled, so it also enters loaded_ and Confirm accepts
  // "xTime".
  if (l == Columns && lastTableType_ == "预算表") rows.push_back({"xTime", "选定的时间"});
  grid_->setRowCount(0);
  grid_->setHorizontalHeaderLabels({kLists[l].title1, kLists[l].title2});
  loaded_[l].clear();
  everLoaded_[l] = true;
  for (const auto& r : rows) {
    const int n = grid_->rowCount();
    grid_->insertRow(n);
    for (int c = 0; c < 2 && c < int(r.size()); ++c)
      grid_->setItem(n, c, new QTableWidgetItem(QString::fromStdString(r[c])));
    // The type travels with the row in the code cell's user data, as the grid shows only two
    // columns; PickRow reads it back from there.
    if (l == Tables && r.size() > 2) grid_->item(n, 0)->setData(Qt::UserRole, QString::fromStdString(r[2]));
    loaded_[l].push_back(r.empty() ? std::string() : r[0]);
  }
  status_->setText(kLists[l].status);
  // PickRow writes into fields_[shown_], so this must change whenever the grid's contents do, or a
  // picked code would land in another list's field.
  shown_ = l;
  grid_->setFocus();
  // With a current cell set, Enter in the grid picks the first row at once; without one
  // currentRow() is -1 and PickRow does nothing.
  if (grid_->rowCount() > 0) grid_->setCurrentCell(0, 0);
  return true;
}

void TFGetTguid::PickRow(int row) {
  if (row < 0 || row >= grid_->rowCount() || !grid_->item(row, 0)) return;
  fields_[shown_]->setText(grid_->item(row, 0)->text());
  if (shown_ == Tables) lastTableType_ = grid_->item(row, 0)->data(Qt::UserRole).toString().toStdString();
  fields_[shown_]->setFocus();
}

// Computes the figure from the six parts as they stand, without the list checks of Confirm, and
// leaves `formula` alone. On a failure the result is emptied, so that an earlier figure does not
// stay beside the new parts.
bool TFGetTguid::Evaluate() {
  std::vector<std::string> parts;
  for (auto* f : fields_) parts.push_back(trimmed(f->text()));
  parts.push_back(trimmed(year_->currentText()));
  parts.push_back(trimmed(month_->currentText()));
  try {
    result_->setText(QString::fromStdString(EvaluateFormula("GETT(" + text::join(parts, ",") + ")")));
    return true;
  } catch (const std::exception& e) {
    result_->clear();
    app::ShowErrorMsg(e.what());
    return false;
  }
}

// Accepts a field only if its list was loaded in this dialog and holds the text, ignoring case and
// outer blanks. The first list that fails gives its message and the focus. Year and month are not
// checked. The formula takes the text as typed, so "balance" passes against BALANCE and stays in
// lower case.
bool TFGetTguid::Confirm() {
  for (int l = 0; l < 4; ++l) {
    const QString want = fields_[l]->text().trimmed();
    bool found = false;
    for (const auto& code : loaded_[l])
      if (QString::fromStdString(code).compare(want, Qt::CaseInsensitive) == 0) found = true;
    if (!found || !everLoaded_[l]) {
      app::ShowInfoMsg(kLists[l].refusal);
      fields_[l]->setFocus();
      return false;
    }
  }
  std::vector<std::string> parts;
  for (auto* f : fields_) parts.push_back(trimmed(f->text()));
  parts.push_back(trimmed(year_->currentText()));
  parts.push_back(trimmed(month_->currentText()));
  formula = "gett(\"" + text::join(parts, ",") + "\")";
  accept();
  return true;
}

void TFGetTguid::Cancel() {
  formula.clear();
  reject();
}

// Leaving the month, the last input, computes the figure; that event still goes on to the base
// class. Enter is swallowed in the grid and the four fields, so the dialog itself does not act on
// it. In a field, Enter opens the list when the text is empty and moves to the next widget when it
// is not.
bool TFGetTguid::eventFilter(QObject* o, QEvent* e) {
  if (o == month_ && e->type() == QEvent::FocusOut) Evaluate();
  if (!isEnter(e)) return QDialog::eventFilter(o, e);
  if (o == grid_) {
    PickRow(grid_->currentRow());
    return true;
  }
  for (int l = 0; l < 4; ++l)
    if (o == fields_[l]) {
      if (fields_[l]->text().trimmed().isEmpty())
        app::guarded([this, l] { Lookup(List(l)); });
      else
        focusNextChild();
      return true;
    }
  return QDialog::eventFilter(o, e);
}

void RunGettWizard(std::string& formula, QWidget* parent) {
  auto* d = new TFGetTguid(parent);
  d->formula = formula;
  // Closing the window by its frame cancels as 取消 does.
  if (app::runModal(d) != QDialog::Accepted && d->formula == formula) d->formula.clear();
  // The text is taken over before the dialog that holds it is deleted. It is the new formula after
  // 确认 and empty otherwise.
  formula = d->formula;
  delete d;
}

}  // namespace fis::reports
