// The account-range picker and the account tree of the ACCT wizard.
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FormulaWizards.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::reports {

// The last picked account or range, one per process. TFAcount_h::Take stores a single code, its
// Cancel empties it, and TfGetAccount::Confirm overwrites it with the finished range. Callers read
// it after the dialog has closed, and the next picker replaces it, so copy the value if it is
// needed longer.
std::string& AccountText() {
  static std::string t;
  return t;
}
// The company chosen last, also one per process; the formula wizard falls back on it when a new
// pick gives nothing.
std::string& ChosenCompany() {
  static std::string c;
  return c;
}

// Works on text alone and asks the ledger only through lookup, so it can run with any source of
// accounts. On failure message says why and answer is left untouched; on success message is empty.
// Both codes are trimmed before they are tested.
bool CheckAccountRange(std::string from, std::string to, int systemType, const AccountLookup& lookup,
                       std::string& answer, std::string& message) {
  message.clear();
  from = text::trim(from);
  to = text::trim(to);
  if (from.empty()) {
    message = "科目代码不允许为空。";
    return false;
  }
  // An empty end means a single account: "1001" with nothing gives "1001".
  if (to.empty()) to = from;
  const AccountRow a = lookup(from);
  if (!a.found) {
    message = "起始科目代码不存在。";
    return false;
  }
  const AccountRow b = lookup(to);
  if (!b.found) {
    message = "终止科目代码不存在。";
    return false;
  }
  // System type 1 compares the parents of the two accounts. For the others equal code length
  // stands for equal level: "1001" goes with "1002" but not with "100101".
  if (systemType == 1) {
    if (a.parentId != b.parentId) {
      message = "科目不是同一级";
      return false;
    }
  } else if (from.size() != to.size()) {
    message = "科目不为同级";
    return false;
  }
  // The leading parts of the codes per account level would be compared here by a table of code
  // lengths; no ledger gives that table, so the test passes.
  if (from > to) std::swap(from, to);
  // A reversed pair has been swapped by now, in text order: "1002" and "1001" give "1001:1002",
  // and two equal codes give just the one.
  answer = from == to ? from : from + ":" + to;
  return true;
}

// Reads the configured statement once and returns a function that keeps its own copy of it, so the
// result stays usable after this dataset is gone. Without a configured statement every code counts
// as not found.
AccountLookup LedgerAccountLookup(int systemType) {
  dataset::ClientDataSet q;
  q.setData(app::GetDataBySQL("select * from zq_getdatasql where Ftableid= 2 and FSystemType=" +
                                  std::to_string(systemType),
                              -1));
  std::string head;
  if (q.active() && !q.eof())
    head = text::trim(q.fieldByName("Fsql").asString()) + " " + text::trim(q.fieldByName("Fwhere").asString());
  return [head](const std::string& code) {
    AccountRow r;
    if (head.empty()) return r;
    dataset::ClientDataSet ds;
    // The quoted code is appended directly to the statement, so the stored Fwhere has to end where
    // a value is expected, as in "where x =".
    ds.setData(app::GetDataWithCnn(app::session().CurCnnStr, head + app::QuotedSql(code)));
    if (!ds.active() || ds.eof()) return r;
    r.found = true;
    // The parent column is optional. Without it parentId stays empty, and two such accounts
    // compare as having the same parent.
    if (auto* f = ds.findField("fparentid")) r.parentId = text::trim(f->asString());
    return r;
  };
}

namespace {
QPushButton* ellipsis(QWidget* parent) {
  auto* b = new QPushButton("...", parent);
  b->setFixedWidth(28);
  // Buttons in a dialog react to Enter by default; here Enter belongs to eventFilter, which would
  // otherwise compete with them.
  b->setAutoDefault(false);
  return b;
}
// Key_Return is the main key and Key_Enter the one on the keypad; both count.
bool isEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}
}  // namespace

// The two code fields send their keys through eventFilter, while the result field is read only and
// filled by Confirm. The object names are fixed strings, so code that finds the fields by name
// depends on them.
TfGetAccount::TfGetAccount(QWidget* parent) : QDialog(parent) {
  setObjectName("fGetAccount");
  setWindowTitle("取数科目向导");
  auto* g = new QGridLayout(this);
  from_ = new QLineEdit(this);
  to_ = new QLineEdit(this);
  result_ = new QLineEdit(this);
  from_->setObjectName("EdFrom");
  to_->setObjectName("EdTo");
  result_->setReadOnly(true);
  auto* bFrom = ellipsis(this);
  auto* bTo = ellipsis(this);
  g->addWidget(new QLabel("科目代码：", this), 0, 0);
  g->addWidget(from_, 0, 1);
  g->addWidget(bFrom, 0, 2);
  g->addWidget(new QLabel("至", this), 0, 3);
  g->addWidget(to_, 0, 4);
  g->addWidget(bTo, 0, 5);
  g->addWidget(new QLabel("科目参数：", this), 1, 0);
  g->addWidget(result_, 1, 1, 1, 5);
  auto* ok = new QPushButton("确认", this);
  auto* cancel = new QPushButton("取消", this);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  g->addWidget(ok, 2, 4);
  g->addWidget(cancel, 2, 5);
  from_->installEventFilter(this);
  to_->installEventFilter(this);
  connect(bFrom, &QPushButton::clicked, this, [this] { app::guarded([this] { PickFrom(); }); });
  connect(bTo, &QPushButton::clicked, this, [this] { app::guarded([this] { PickTo(); }); });
  connect(ok, &QPushButton::clicked, this, [this] { app::guarded([this] { Confirm(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty pick leaves the fields as they are. The end is filled along with the start only while
// it is empty, so an end already entered survives.
void TfGetAccount::PickFrom() {
  const std::string c = PickAccount(this);
  if (c.empty()) return;
  from_->setText(QString::fromStdString(c));
  if (to_->text().isEmpty()) to_->setText(from_->text());
}

void TfGetAccount::PickTo() {
  const std::string c = PickAccount(this);
  if (!c.empty()) to_->setText(QString::fromStdString(c));
}

// Reads the system type once, so that the level test and the lookup statement belong to the same
// system. A refused range keeps the dialog open; a valid one is stored in AccountText before
// accept, because the caller looks there once the dialog has closed.
bool TfGetAccount::Confirm() {
  std::string answer, message;
  const int type = CurrentSystemType();
  if (!CheckAccountRange(from_->text().toStdString(), to_->text().toStdString(), type, LedgerAccountLookup(type),
                         answer, message)) {
    app::ShowInfoMsg(message);
    return false;
  }
  AccountText() = answer;
  result_->setText(QString::fromStdString(answer));
  accept();
  return true;
}

// Enter leads through the dialog: in an empty field it opens the account tree, in a filled start
// it moves on to the end, and in a filled end it confirms. The key is then swallowed, so the
// dialog does not handle it a second time.
bool TfGetAccount::eventFilter(QObject* o, QEvent* e) {
  if (!isEnter(e)) return QDialog::eventFilter(o, e);
  app::guarded([&] {
    if (o == from_) {
      if (from_->text().trimmed().isEmpty()) return PickFrom();
      if (to_->text().isEmpty()) to_->setText(from_->text());
      to_->setFocus();
      to_->selectAll();
    } else if (o == to_) {
      if (to_->text().trimmed().isEmpty()) return PickTo();
      Confirm();
    }
  });
  return true;
}

// ---- the tree ----

QTreeWidgetItem* BuildCodeTree(const std::vector<CodeRow>& rows, const QString& rootCaption) {
  // Image numbers: 0 the root, 1 a closed node, 2 an open one (set later by ShowPage), 3 a leaf.
  // Nesting comes from code prefixes alone, so the rows must arrive with each parent directly
  // ahead of its descendants: after "1001", the code "100101" goes below it, and "1002" closes
  // both and goes below the root.
  auto setImage = [](QTreeWidgetItem* i, int image) { i->setData(0, kImageRole, image); };
  auto* root = new QTreeWidgetItem(QStringList{rootCaption});
  setImage(root, 0);
  // The open levels: the node and its code; the root is level 0.
  std::vector<std::pair<QTreeWidgetItem*, std::string>> levels{{root, ""}};
  QTreeWidgetItem* last = nullptr;
  for (const CodeRow& r : rows) {
    const std::string code = text::trim(r.code);
    // Closes the levels whose code does not begin the new one. The size test keeps the root on the
    // stack.
    while (levels.size() > 1 && code.rfind(levels.back().second, 0) != 0) {
      // Closing a level means the previous row got no child, so it becomes a leaf. Repeating this
      // for further closed levels changes nothing, as last stays the same.
      if (last) setImage(last, 3);
      levels.pop_back();
    }
    auto* node = new QTreeWidgetItem(levels.back().first,
                                     QStringList{QString::fromStdString(code + " " + text::trim(r.name))});
    setImage(node, 1);
    levels.emplace_back(node, code);
    last = node;
  }
  // The final row has no successor to close it, so it is marked here.
  if (last) setImage(last, 3);
  return root;
}

TFAcount_h::TFAcount_h(QWidget* parent) : QDialog(parent) {
  setObjectName("FAcount_h");
  setWindowTitle("科目向导");
  auto* lay = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  // The order of the tabs is data: ShowPage asks for ftype = index + 1, so moving a tab changes
  // which accounts it shows.
  for (const char* p : {"资产", "负债", "权益", "成本", "损益", "表外"}) pages_->addTab(new QWidget, p);
  lay->addWidget(pages_);
  auto* box = new QDialogButtonBox(this);
  auto* ok = box->addButton("确定", QDialogButtonBox::AcceptRole);
  auto* cancel = box->addButton("取消", QDialogButtonBox::RejectRole);
  lay->addWidget(box);
  connect(ok, &QPushButton::clicked, this, [this] { Take(); });
  connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(pages_, &QTabWidget::currentChanged, this, [this](int i) { app::guarded([this, i] { ShowPage(i); }); });
  resize(420, 480);
  // The first tab became current before currentChanged was connected, so its page has to be loaded
  // by hand.
  app::guarded([this] { ShowPage(0); });
}

// Builds the tree anew on each visit, from a statement stored per account type and system and run
// on the ledger connection.
void TFAcount_h::ShowPage(int index) {
  if (tree_) tree_->deleteLater();
  // Cleared before the queries run: if one throws, Take finds no tree instead of one about to be
  // deleted.
  tree_ = nullptr;
  dataset::ClientDataSet dict;
  dict.setData(app::GetDataBySQL("SELECT * FROM zq_OuterAcctountDictionary where ftype =" + std::to_string(index + 1) +
                                     " and FSystemType = " + std::to_string(CurrentSystemType()),
                                 -1));
  QWidget* page = pages_->widget(index);
  // A page visited before already has its layout, and a widget takes only one.
  auto* lay = page->layout() ? page->layout() : new QVBoxLayout(page);
  tree_ = new QTreeWidget(page);
  tree_->setObjectName("AccountTree");
  tree_->setHeaderHidden(true);
  lay->addWidget(tree_);
  // Without a dictionary entry the page keeps an empty tree.
  if (!dict.active() || dict.eof()) return;
  const QString caption = QString::fromStdString(text::trim(dict.fieldByName("fname").asString()));
  dataset::ClientDataSet rows;
  rows.setData(app::GetDataWithCnn(app::session().CurCnnStr, text::trim(dict.fieldByName("fSql").asString())));
  std::vector<CodeRow> list;
  if (rows.active())
    for (rows.first(); !rows.eof(); rows.next())
      list.push_back({rows.fieldByName("FNumber").asString(), rows.fieldByName("FName").asString()});
  QTreeWidgetItem* root = BuildCodeTree(list, caption);
  tree_->addTopLevelItem(root);
  root->setExpanded(true);
  tree_->sortItems(0, Qt::AscendingOrder);
  // The root is left out of both handlers and so keeps image 0.
  connect(tree_, &QTreeWidget::itemExpanded, this, [root](QTreeWidgetItem* i) {
    if (i != root) i->setData(0, kImageRole, 2);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [root](QTreeWidgetItem* i) {
    if (i != root) i->setData(0, kImageRole, 1);
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { Take(); });
}

// The node text is "code name", so the part before the first space is the code: "1001 Cash" gives
// "1001". With no current node the answer is empty, which callers treat as nothing picked.
void TFAcount_h::Take() {
  QTreeWidgetItem* i = tree_ ? tree_->currentItem() : nullptr;
  AccountText() = i ? i->text(0).section(u' ', 0, 0).toStdString() : std::string();
  accept();
}

// Emptied so that an earlier choice is not returned as the answer to this pick.
void TFAcount_h::Cancel() {
  AccountText().clear();
  reject();
}

// The answer lives in AccountText and not in the dialog, so it can be read after the dialog is
// deleted.
std::string PickAccount(QWidget* parent) {
  auto* d = new TFAcount_h(parent);
  app::runModal(d);
  delete d;
  return AccountText();
}

}  // namespace fis::reports
