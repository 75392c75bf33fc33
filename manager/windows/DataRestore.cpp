/*
 * Lets the user pick a backup descriptor from a folder tree and restore the account set it
 * describes. Choosing a folder lists its descriptors, and choosing a descriptor reads it and fills
 * in the set name and database name. OK gathers the fields together with the login from the link
 * dialog, has AccountSetOps check them and then runs the restore on a worker thread. While busy_
 * is set the dialog is disabled and cannot be closed.
 */
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QThread>
#include <QVBoxLayout>

#include "ManagerMessages.h"
#include "ManagerTexts.h"
#include "ManagerWindows.h"

namespace fis::manager {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
}  // namespace

TFdatarestore::TFdatarestore(AccountSetOps& ops, TFDatalink& link, QWidget* parent)
    : QDialog(parent), ops_(ops), link_(link) {
  setWindowTitle(txt::kRestoreCaption);
  auto* outer = new QVBoxLayout(this);
  auto* split = new QSplitter;
  auto* left = new QWidget;
  auto* lv = new QVBoxLayout(left);
  lv->setContentsMargins(0, 0, 0, 0);
  dirs_ = new QFileSystemModel(this);
  dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirs_->setRootPath("/");
  tree_ = new QTreeView;
  tree_->setModel(dirs_);
  // Column 0 holds the folder name; size, type and date are hidden.
  for (int c = 1; c < dirs_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->setHeaderHidden(true);
  files = new QListWidget;
  lv->addWidget(tree_, 3);
  lv->addWidget(files, 2);
  split->addWidget(left);

  auto* right = new QWidget;
  auto* rv = new QVBoxLayout(right);
  // The loop variable is a reference to the pointer, so the new labels are stored in info_ itself.
  for (auto*& l : info_) {
    l = new QLabel;
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rv->addWidget(l);
  }
  auto* note1 = new QLabel(txt::kNoteVersion);
  auto* note2 = new QLabel(txt::kNoteExample);
  note1->setWordWrap(true);
  note2->setWordWrap(true);
  note1->setStyleSheet("color: #a00000");
  note2->setStyleSheet("color: #a00000");
  rv->addWidget(note1);
  rv->addWidget(note2);
  auto* form = new QFormLayout;
  code = new QLineEdit;
  name = new QLineEdit;
  folder = new QLineEdit;
  database = new QLineEdit;
  auto* folderButton = new QPushButton("...");
  // Buttons in a dialog are auto-default unless told otherwise, and Enter in a text field would
  // then press one. The same is done for the OK and close buttons below.
  folderButton->setAutoDefault(false);
  auto* fr = new QHBoxLayout;
  fr->addWidget(folder);
  fr->addWidget(folderButton);
  form->addRow("帐套代号： ", code);
  form->addRow("帐套名称： ", name);
  form->addRow("数据库文件存放路径： ", fr);
  form->addRow("数据库名： ", database);
  rv->addLayout(form);
  overwrite = new QCheckBox("是否允许覆盖已经存在的数据库名");
  rv->addWidget(overwrite);
  auto* b = new QHBoxLayout;
  ok_ = new QPushButton("确定");
  close_ = new QPushButton("关闭");
  ok_->setAutoDefault(false);
  close_->setAutoDefault(false);
  b->addStretch();
  b->addWidget(ok_);
  b->addWidget(close_);
  rv->addLayout(b);
  rv->addStretch();
  split->addWidget(right);
  split->setSizes({260, 466});
  outer->addWidget(split);
  auto* status = new QStatusBar;
  status->setSizeGripEnabled(false);
  statusText_ = new QLabel;
  progress_ = new QProgressBar;
  // A range of 0 to 0 makes the bar show activity without a percentage, since the restore reports
  // no progress.
  progress_->setRange(0, 0);
  progress_->setVisible(false);
  status->addWidget(statusText_, 1);
  status->addWidget(new QLabel, 1);
  status->addPermanentWidget(progress_);
  outer->addWidget(status);
  outer->setContentsMargins(4, 4, 4, 0);

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { showFolder(dirs_->filePath(i)); });
  connect(files, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* it) {
    // The signal can carry a null item when no item is current any more.
    if (it) selectDescriptor(it->data(Qt::UserRole).toString());
  });
  connect(folderButton, &QPushButton::clicked, this, [this] {
    const QString d = QFileDialog::getExistingDirectory(this, "选择目录", folder->text());
    // An empty result means the directory dialog was cancelled; the typed folder is then kept.
    if (!d.isEmpty()) folder->setText(d);
    folder->setFocus();
  });
  connect(ok_, &QPushButton::clicked, this, &TFdatarestore::okClicked);
  connect(close_, &QPushButton::clicked, this, &TFdatarestore::reject);
  setFixedSize(726, 465);
}

// Lists the *.dce files of the folder by name. The item shows the bare file name and carries the
// absolute path, which selectDescriptor needs.
void TFdatarestore::showFolder(const QString& dir) {
  files->clear();
  const QDir d(dir);
  for (const QFileInfo& f : d.entryInfoList({"*.dce"}, QDir::Files, QDir::Name)) {
    auto* it = new QListWidgetItem(f.fileName());
    it->setData(Qt::UserRole, f.absoluteFilePath());
    files->addItem(it);
  }
}

// Resets the dialog for a new folder. It forgets the previous descriptor, so a folder without any
// leaves the path empty.
void TFdatarestore::openOn(const QString& dir) {
  for (auto* l : info_) l->clear();
  descriptor_.clear();
  QDir up(dir);
  // The tree is rooted at the parent so the folder itself appears as an entry beside its siblings.
  // A folder with no parent leaves the root alone.
  if (up.cdUp()) tree_->setRootIndex(dirs_->index(up.absolutePath()));
  const QModelIndex i = dirs_->index(dir);
  if (i.isValid()) {
    // Without the blocker, setting the current index would call showFolder through the connected
    // signal, and the explicit call below would list the folder a second time.
    const QSignalBlocker b(tree_->selectionModel());
    tree_->setCurrentIndex(i);
  }
  showFolder(dir);
  // Making the first row current fires currentItemChanged, which loads that descriptor.
  if (files->count() > 0) files->setCurrentRow(0);
}

void TFdatarestore::selectDescriptor(const QString& path) {
  try {
    const Descriptor d = readDescriptor(s(path));
    descriptor_ = path;
    name->setText(q(d.setName));
    // Maps label positions to descriptor lines: the first label shows lines[1], the third lines[6]
    // and the last lines[7]. There are six entries, one for each label.
    const int shown[] = {1, 2, 6, 8, 5, 7};
    for (int k = 0; k < 6; ++k) info_[k]->setText(q(d.lines[static_cast<size_t>(shown[k])]));
    database->setText(q(d.dataEntry));
  } catch (const DescriptorError& e) {
    descriptor_ = path;  // the restore names the fault again
    for (auto* l : info_) l->clear();
    info_[0]->setText(q(std::string(txt::kBadDescriptor) + e.what()));
  }
}

void TFdatarestore::okClicked() {
  RestoreInput in;
  in.descriptorPath = s(descriptor_);
  in.code = s(code->text());
  in.name = s(name->text());
  in.folder = s(folder->text());
  in.databaseName = s(database->text());
  in.overwrite = overwrite->isChecked();
  // The server and login come from the link dialog as it was last filled in, which is why
  // restoreSet connects there before it opens this dialog.
  const LinkInput l = link_.input();
  in.sqlAuth = l.sqlAuth;
  in.login = ops_.loginOf(l);
  auto [focus, plan] = ops_.prepareRestore(in);
  if (!plan) {
    // prepareRestore names the field that stopped it; a value other than code, name or folder
    // leads to the database field.
    QLineEdit* target = focus == Focus::Code ? code : focus == Focus::Name ? name : focus == Focus::Folder ? folder : database;
    target->setFocus();
    return;
  }
  statusText_->setText(txt::kRestoring);
  progress_->setVisible(true);
  busy_ = true;
  setEnabled(false);
  // The worker fills in either the entry or the error, and the finished handler reads both after
  // the thread has ended. Sharing ownership keeps the pair alive for whichever side is last.
  auto shared = std::make_shared<std::pair<std::string, std::string>>();  // entry, error
  const RestorePlan p = *plan;
  QThread* worker = QThread::create([this, p, shared] {
    try {
      shared->first = ops_.runRestore(p);
    } catch (const std::exception& e) {
      shared->second = e.what();
    }
  });
  // Runs in the dialog's thread because this is the context object. The controls are released
  // before finishRestore gets the outcome.
  connect(worker, &QThread::finished, this, [this, worker, p, shared] {
    worker->deleteLater();
    statusText_->clear();
    progress_->setVisible(false);
    setEnabled(true);
    busy_ = false;
    ops_.finishRestore(p, shared->first, shared->second);
  });
  worker->start();
}

void TFdatarestore::closeEvent(QCloseEvent* e) {
  if (busy_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Escape and the close button arrive here without passing through closeEvent, so the busy check is
// needed in both places.
void TFdatarestore::reject() {
  if (!busy_) QDialog::reject();
}

}  // namespace fis::manager
