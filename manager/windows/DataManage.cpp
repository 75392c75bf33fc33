/*
 * Shows the account sets in a table and starts the work on them from the toolbar, the menus and a
 * double click. An action typically reads the record number of the selected row, calls the shared
 * AccountSetOps or opens a dialog, and then rebuilds the table from the catalogue with ShowData. A
 * backup runs on a worker thread: busy_ is set and the controls are disabled before it starts, and
 * the finished handler releases them in the window's own thread. Dialogs are created once in the
 * constructor and prepared again before they are shown.
 */
#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolBar>
#include <QUrl>

#include "ManagerMessages.h"
#include "ManagerTexts.h"
#include "ManagerWindows.h"
#include "Variant.h"

namespace fis::manager {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Heading, pixel width and visibility of one table column.
struct Column {
  const char* title;
  int width;
  bool hidden;
};
// Fnumber, FSet, FsetType, Fserver, FdataEntry, FbackupDatetime, Fedition, FdatabaseType, FAcctPath.
constexpr Column kColumns[] = {{"帐套代号", 65, false},   {"帐套名称", 137, false}, {"帐套类型", 111, true},
                               {"数据库服务器", 99, false}, {"数据实体", 108, false}, {"创建\\备份时间", 96, false},
                               {"版本", 78, true},        {"数据库类型", 106, false}, {"创建\\备份路径", 137, false}};

QString dateText(double ole) {
  // Zero or a negative value stands for no date and leaves the cell empty.
  if (ole <= 0) return {};
  int y = 0, m = 0, d = 0;
  com::decodeDate(ole, y, m, d);
  return QString::asprintf("%04d-%02d-%02d", y, m, d);
}

// The selected row keeps its state colour: the selection only tints the background.
class StateDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    // The base class fills the palette, so it has to run first or it would overwrite the colours
    // set below.
    QStyledItemDelegate::initStyleOption(o, i);
    const QVariant fg = i.data(Qt::ForegroundRole);
    if (fg.isValid()) o->palette.setBrush(QPalette::HighlightedText, fg.value<QBrush>());
    const QVariant bg = i.data(Qt::BackgroundRole);
    // A row with its own background is highlighted in a darker shade of it, so a selected red row
    // still reads as red: 255 drops to about 212. Other rows get a light blue, on which the
    // state's text colour stays readable.
    o->palette.setColor(QPalette::Highlight, bg.isValid() ? bg.value<QBrush>().color().darker(120) : QColor(0xcc, 0xdd, 0xf5));
  }
};

}  // namespace

// Widths below 830 become 800 and heights below 620 become 600, each axis on its own. For example
// 820x700 gives 800x700. The result maps to itself, which paintEvent depends on to stop resizing.
QSize applySizeRule(QSize s) {
  if (s.width() < 830) s.setWidth(800);
  if (s.height() < 620) s.setHeight(600);
  return s;
}

// Returns text colour and background. An invalid background means none, and callers must check
// isValid() before using it. Unlisted states get plain black text.
std::pair<QColor, QColor> stateColours(int state) {
  switch (state) {
    case kStateActive: return {QColor(Qt::blue), QColor()};
    case kStateRecycled: return {QColor(0x80, 0x80, 0x80), QColor()};
    case kStateUnreachable: return {QColor(Qt::black), QColor(Qt::red)};
    default: return {QColor(Qt::black), QColor()};
  }
}

TFDataManage::TFDataManage(AccountSetOps& ops, std::string user, std::string programFolder)
    : ops_(ops), user_(std::move(user)), programFolder_(std::move(programFolder)) {
  setWindowTitle(kMainCaption);
  resize(800, 600);
  grid_ = new QTableWidget(0, 9);
  QStringList titles;
  for (const auto& c : kColumns) titles << c.title;
  grid_->setHorizontalHeaderLabels(titles);
  for (int i = 0; i < 9; ++i) {
    grid_->setColumnWidth(i, kColumns[i].width);
    grid_->setColumnHidden(i, kColumns[i].hidden);
  }
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->verticalHeader()->hide();
  grid_->setItemDelegate(new StateDelegate(grid_));
  // The table stays hidden until ShowData has filled it for the first time.
  grid_->setVisible(false);
  setCentralWidget(grid_);
  // The clicked cell is not used: the handler takes the selected row. ShowData then repaints the
  // row with whatever state the connection test left in the catalogue.
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
    const int32_t rec = selectedRecNo();
    if (rec < 0) return;
    setCursor(Qt::WaitCursor);
    ops_.connectionTest(rec);
    unsetCursor();
    ShowData();
  });

  // Makes an action that calls a member function without arguments. backupSet and restoreSet take
  // a folder parameter, so they are connected by hand with lambdas that use its default.
  auto act = [this](const QString& text, void (TFDataManage::*slot)()) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
  };
  QAction* aNew = act("新 建", &TFDataManage::newSet);
  QAction* aEdit = act("修 改", &TFDataManage::editSet);
  QAction* aDelete = act("删 除", &TFDataManage::deleteSet);
  QAction* aBackup = new QAction("备 份", this);
  connect(aBackup, &QAction::triggered, this, [this] { backupSet(); });
  QAction* aRestore = new QAction("恢 复", this);
  connect(aRestore, &QAction::triggered, this, [this] { restoreSet(); });
  QAction* aRegister = act("注 册", &TFDataManage::registerSet);
  QAction* aUnregister = act("取 消", &TFDataManage::unregisterSet);
  QAction* aExit = new QAction("退 出", this);
  connect(aExit, &QAction::triggered, this, &QWidget::close);

  tools_ = addToolBar("tools");
  tools_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tools_->setMovable(false);
  tools_->setIconSize(QSize(24, 24));
  const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView, QStyle::SP_TrashIcon,
                                          QStyle::SP_DialogSaveButton, QStyle::SP_BrowserReload,
                                          QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton,
                                          QStyle::SP_DialogCloseButton};
  // A nullptr marks a separator and uses up no icon. The seven actions therefore take icons 0 to
  // 6, and the exit action takes icon 7 below. Reordering the actions means reordering icons too.
  QAction* order[] = {aNew, aEdit, aDelete, nullptr, aBackup, aRestore, nullptr, aRegister, aUnregister};
  int icon = 0;
  for (QAction* a : order) {
    if (!a) {
      tools_->addSeparator();
      continue;
    }
    a->setIcon(style()->standardIcon(icons[icon++]));
    tools_->addAction(a);
  }
  for (int i = 0; i < 2; ++i) {
    auto* blank = new QAction(" ", this);
    blank->setEnabled(false);
    tools_->addAction(blank);
  }
  aExit->setIcon(style()->standardIcon(icons[7]));
  tools_->addAction(aExit);

  QMenu* system = menuBar()->addMenu("系统(&S)");
  system->addAction(act("默认连接(&C)", &TFDataManage::showLink));
  system->addAction(act("设置密码(&P)", &TFDataManage::showPassword));
  system->addAction(act("帐套回收站(&T)", &TFDataManage::showBin));
  system->addAction(new QAction("账套信息导出", this));
  system->addSeparator();
  system->addAction(aExit);
  QMenu* work = menuBar()->addMenu("维护(&M)");
  const std::pair<const char*, QAction*> items[] = {{"新建账套", aNew},       {"修改账套", aEdit},
                                                    {"删除账套", aDelete},    {"备份账套", aBackup},
                                                    {"恢复账套", aRestore},   {"注册账套", aRegister},
                                                    {"取消账套", aUnregister}};
  // Each menu entry triggers the toolbar action and not the method, so both go through the same
  // connection.
  for (const auto& [text, a] : items) {
    auto* m = work->addAction(text);
    connect(m, &QAction::triggered, a, &QAction::trigger);
  }
  QMenu* help = menuBar()->addMenu("帮助(&H)");
  help->addAction(act("帮助(&Z)", &TFDataManage::showHelp));
  help->addAction(act("关于(&A)", &TFDataManage::showAbout));
  menus_ = {system, work, help};
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  connect(f1, &QShortcut::activated, this, &TFDataManage::showHelp);

  panel0_ = new QLabel;
  panel0_->setMinimumWidth(100);
  statusBar()->addWidget(panel0_);
  auto* p1 = new QLabel;
  p1->setMinimumWidth(200);
  statusBar()->addWidget(p1);
  auto* p2 = new QLabel;
  p2->setMinimumWidth(50);
  statusBar()->addWidget(p2);

  // All dialogs are children of the window, so Qt deletes them with it. link_ must exist before
  // restore_, which keeps a reference to it and reads the server login from it.
  reg_ = new TFRegDB(ops_, this);
  bin_ = new TFReturn(ops_, this);
  link_ = new TFDatalink(ops_, this);
  psw_ = new TFSetPsw(ops_, user_, this);
  about_ = new TFAboutBox(this);
  restore_ = new TFdatarestore(ops_, *link_, this);
  ShowData();
}

// Rebuilds the table from the catalogue and keeps the selection by record number, since row
// positions can change. If the record has gone, or nothing was selected, the first row is
// selected.
void TFDataManage::ShowData() {
  // Must be read before the rows are removed, because the record number is stored in the cells
  // themselves.
  const int32_t keep = selectedRecNo();
  grid_->setRowCount(0);
  for (const SetRow& r : ops_.catalogue().rows(true)) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    const QString cells[] = {q(r.number), q(r.set), q(r.setType), q(r.server), q(r.dataEntry), dateText(r.backupDate),
                             q(r.edition), q(r.databaseType), q(r.acctPath)};
    const auto [fg, bg] = stateColours(r.state);
    for (int c = 0; c < 9; ++c) {
      auto* it = new QTableWidgetItem(cells[c]);
      // selectedRecNo reads this back from column 0; it is the link between a table row and its
      // catalogue record.
      it->setData(Qt::UserRole, r.recNo);
      it->setForeground(fg);
      if (bg.isValid()) it->setBackground(bg);
      grid_->setItem(row, c, it);
    }
    if (r.recNo == keep) grid_->selectRow(row);
  }
  if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->selectRow(0);
  grid_->setVisible(true);
}

// Gives -1 when no row is current or its first cell is missing. Callers test for a negative value
// before they touch the catalogue.
int32_t TFDataManage::selectedRecNo() const {
  const int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, 0)) return -1;
  return grid_->item(row, 0)->data(Qt::UserRole).toInt();
}

// Compares without case and outer spaces. Without a match the selection stays as it was; with
// several matches the last one ends up selected.
void TFDataManage::selectCode(const QString& code) {
  for (int r = 0; r < grid_->rowCount(); ++r)
    if (grid_->item(r, 0)->text().trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0) grid_->selectRow(r);
}

void TFDataManage::enableWork(bool on) {
  grid_->setEnabled(on);
  tools_->setEnabled(on);
  for (QMenu* m : menus_) m->setEnabled(on);
}

// Normally blocks until the dialog closes, so the ShowData that follows in the callers picks up
// the dialog's changes. With modeless set it returns at once with the dialog still open.
void TFDataManage::showDialog(QDialog* d) {
  if (modeless) {
    d->show();
    return;
  }
  d->exec();
}

void TFDataManage::newSet() {
  reg_->prepare(kModeNew);
  showDialog(reg_);
  ShowData();
}

void TFDataManage::registerSet() {
  reg_->prepare(kModeRegister);
  showDialog(reg_);
  ShowData();
}

void TFDataManage::editSet() {
  const int32_t rec = selectedRecNo();
  if (rec < 0) return;
  reg_->prepare(kModeEdit, rec);
  showDialog(reg_);
  ShowData();
}

void TFDataManage::deleteSet() {
  const int32_t rec = selectedRecNo();
  if (rec < 0) return;
  ops_.deleteToBin(rec);
  ShowData();
}

void TFDataManage::unregisterSet() {
  const int32_t rec = selectedRecNo();
  if (rec < 0) return;
  ops_.unregister(rec);
  ShowData();
}

// A non-empty folder is used as given, without asking the user. The call returns as soon as the
// worker has started; the result is handled in the finished handler.
void TFDataManage::backupSet(const QString& chosen) {
  const int32_t rec = selectedRecNo();
  if (rec < 0 || busy_) return;
  // The callback supplies the target folder, and the directory dialog starts at the row's recorded
  // path.
  const auto plan = ops_.prepareBackup(rec, [this, &chosen](const SetRow& row) {
    if (!chosen.isEmpty()) return chosen.toStdString();
    return QFileDialog::getExistingDirectory(this, txt::kBackupFolderTitle, q(row.acctPath)).toStdString();
  });
  // Without a plan there is nothing to run, but the rows are read again because preparing may have
  // changed them.
  if (!plan) {
    ShowData();
    return;
  }
  panel0_->setText(txt::kBackingUp);
  setCursor(Qt::WaitCursor);
  busy_ = true;
  enableWork(false);
  // Shared by the worker and the finished handler. The worker writes it before the thread ends and
  // the handler reads it afterwards, so no lock is needed.
  auto error = std::make_shared<std::string>();
  const BackupPlan p = *plan;
  QThread* worker = QThread::create([this, p, error] {
    try {
      ops_.runBackup(p);
    } catch (const std::exception& e) {
      *error = e.what();
    }
  });
  // With this as the context object the handler runs in the window's thread, where touching
  // widgets is allowed. It makes the window usable again first and then passes on the error text,
  // which is empty if the run threw nothing.
  connect(worker, &QThread::finished, this, [this, worker, p, error] {
    worker->deleteLater();
    panel0_->clear();
    unsetCursor();
    enableWork(true);
    busy_ = false;
    ops_.finishBackup(p, *error);
    ShowData();
  });
  worker->start();
}

// Restoring needs a working server connection first: the link dialog is opened in restore mode,
// and without a connection nothing more happens. In modeless use the connect button's handler is
// called directly, since exec would block.
void TFDataManage::restoreSet(const QString& folder) {
  link_->openMode(true);
  if (!modeless) {
    link_->exec();
    if (!link_->connected()) return;
  } else {
    link_->connectClicked();
    if (!link_->connected()) return;
  }
  restore_->setWindowTitle(txt::kRestoreCaption);
  restore_->openOn(folder.isEmpty() ? QString::fromStdString(programFolder_) : folder);
  showDialog(restore_);
  ShowData();
}

void TFDataManage::showBin() {
  bin_->reload();
  showDialog(bin_);
  ShowData();
}

void TFDataManage::showLink() {
  link_->openMode(false);
  showDialog(link_);
}

void TFDataManage::showPassword() {
  psw_->clearFields();
  showDialog(psw_);
}

void TFDataManage::showAbout() { showDialog(about_); }

void TFDataManage::showHelp() {
  const QString page = QString::fromStdString(programFolder_) + "/help/AM/1.htm";
  // The page is opened only if it exists. A missing page and a failed open end in the same
  // message.
  if (!QFileInfo::exists(page) || !QDesktopServices::openUrl(QUrl::fromLocalFile(page))) MsgError(txt::kHelpMissing);
}

void TFDataManage::paintEvent(QPaintEvent* e) {
  // Resizing causes another paint, but the new size already satisfies the rule, so the second pass
  // changes nothing and the loop ends.
  const QSize want = applySizeRule(size());
  if (want != size()) resize(want);
  QMainWindow::paintEvent(e);
}

void TFDataManage::closeEvent(QCloseEvent* e) {
  // Both workers use objects owned by this window or its dialogs, so it must not close while a
  // backup or a restore is running.
  if (busy_ || restore_->busy()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

}  // namespace fis::manager
