/*
 * Runs the dialog that creates, registers or edits an account set. prepare() picks the mode, shows
 * the matching rows and fills the fields, so it has to run before each showing. The database list
 * is read when it drops open and emptied when the connection details change, except in edit mode.
 * On OK the widgets are gathered into a RegInput for confirmRegistration(), whose answer either
 * closes the dialog or names the field to return to.
 */
#include <QDateTime>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ManagerTexts.h"
#include "ManagerWindows.h"

namespace fis::manager {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
// The target is a callable evaluated at each key press, so the next field can depend on which rows
// are showing. `from` is also the context object, which ends the connection with it.
void moveOnEnter(QLineEdit* from, std::function<void()> to) { QObject::connect(from, &QLineEdit::returnPressed, from, to); }
}  // namespace

TFRegDB::TFRegDB(AccountSetOps& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox("数据库连接");
  auto* g = new QFormLayout(group);
  static const char* const kCaptions[6] = {"Windows 身份验证", "SQL SERVER 身份验证", "用户名：", "口令：",
                                           "数据库服务器： ", "数据库类型：   "};
  // dbList_ does not exist yet at this point. build() checks its default radio before it connects
  // the handlers, so this callback cannot run until a later radio change.
  rows_.build(g, kCaptions, [this](bool) {
    if (mode_ != kModeEdit) dbList_->clear();
  });
  v->addWidget(group);

  auto* form = new QFormLayout;
  code_ = new QLineEdit;
  name_ = new QLineEdit;
  form->addRow("帐套代码：", code_);
  form->addRow("帐套名称：", name_);
  v->addLayout(form);

  listRow_ = new QWidget;
  auto* lf = new QFormLayout(listRow_);
  lf->setContentsMargins(0, 0, 0, 0);
  dbList_ = new DropDownList;
  dbList_->setEditable(true);
  dbList_->beforePopup = [this] { fillDatabaseList(); };
  lf->addRow("数据实体：   ", dbList_);
  v->addWidget(listRow_);

  newRows_ = new QWidget;
  auto* nf = new QFormLayout(newRows_);
  nf->setContentsMargins(0, 0, 0, 0);
  newDb_ = new QLineEdit;
  folder_ = new QLineEdit;
  folder_->setToolTip("数据库文件存放路径");
  folderButton_ = new QPushButton("...");
  // An auto-default button would be pressed by Enter in a line edit, where Enter is meant to move
  // the focus.
  folderButton_->setAutoDefault(false);
  auto* fr = new QHBoxLayout;
  fr->addWidget(folder_);
  fr->addWidget(folderButton_);
  admin1_ = new QLineEdit;
  admin2_ = new QLineEdit;
  admin1_->setEchoMode(QLineEdit::Password);
  admin2_->setEchoMode(QLineEdit::Password);
  nf->addRow("数据实体：", newDb_);
  nf->addRow("存放路径：", fr);
  nf->addRow("ADMIN 密码：", admin1_);
  nf->addRow("密码确认：", admin2_);
  v->addWidget(newRows_);

  auto* b = new QHBoxLayout;
  ok_ = new QPushButton("确定");
  cancel_ = new QPushButton("取消");
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  b->addStretch();
  b->addWidget(ok_);
  b->addWidget(cancel_);
  v->addLayout(b);
  status_ = new QStatusBar;
  status_->setSizeGripEnabled(false);
  v->addWidget(status_);

  // Names read under one login or server may not hold for another. Emptying the list also makes
  // the next opening query again, because fillDatabaseList() returns at once when there are items.
  auto emptyList = [this] {
    if (mode_ != kModeEdit) {
      dbList_->clear();
      dbList_->setEditText({});
    }
  };
  connect(rows_.host, &QComboBox::editTextChanged, this, emptyList);
  // textEdited reports typing only, so the setText calls in LoginRows::show() do not empty the
  // list.
  connect(rows_.login, &QLineEdit::textEdited, this, emptyList);
  connect(rows_.password, &QLineEdit::textEdited, this, emptyList);
  connect(rows_.dbType, &QComboBox::currentTextChanged, this, [this, emptyList](const QString& t) {
    emptyList();
    // A Firebird account set is the engine's SYSDBA unless a server login is typed.
    if (mode_ != kModeEdit && t == kTypeFirebird && rows_.login->text() == "sa") rows_.login->setText("SYSDBA");
  });
  connect(folderButton_, &QPushButton::clicked, this, [this] {
    const QString d = QFileDialog::getExistingDirectory(this, "选择目录", folder_->text());
    if (!d.isEmpty()) folder_->setText(d);
    folder_->setFocus();
  });
  connect(ok_, &QPushButton::clicked, this, &TFRegDB::okClicked);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  moveOnEnter(code_, [this] { name_->setFocus(); });
  moveOnEnter(name_, [this] { (listRow_->isVisible() ? static_cast<QWidget*>(dbList_) : newDb_)->setFocus(); });
  moveOnEnter(newDb_, [this] { folder_->setFocus(); });
  moveOnEnter(folder_, [this] { admin1_->setFocus(); });
  moveOnEnter(admin1_, [this] { admin2_->setFocus(); });
  moveOnEnter(admin2_, [this] { ok_->setFocus(); });
  connect(dbList_->lineEdit(), &QLineEdit::returnPressed, this, [this] { cancel_->setFocus(); });
}

void TFRegDB::fillDatabaseList() {
  if (dbList_->count() > 0) return;
  const RegInput in = input();
  // Firebird can run without a server name. For the other types a blank one sends the focus to the
  // server box after the attempt.
  const bool noServer = rows_.host->currentText().trimmed().isEmpty() && in.databaseType != kTypeFirebird;
  dbList_->setEnabled(false);
  for (const auto& n : ops_.listDatabases({in.sqlAuth, in.user, in.password, in.server, in.databaseType}))
    dbList_->addItem(q(n));
  dbList_->setEnabled(true);
  if (noServer) rows_.host->setFocus();
}

void TFRegDB::prepare(int mode, int32_t editRecNo) {
  // Set first, because clearing the server box below can trigger handlers that read mode_.
  mode_ = mode;
  editRecNo_ = editRecNo;
  const bool isNew = mode == kModeNew;
  setWindowTitle(isNew ? "帐套新建" : mode == kModeRegister ? "帐套注册" : "帐套属性修改");
  listRow_->setVisible(!isNew);
  newRows_->setVisible(isNew);
  status_->clearMessage();
  bool sql = true;
  QString user, pw, server, type;
  if (mode != kModeEdit) {
    rows_.host->setEnabled(true);
    dbList_->setEnabled(true);
    dbList_->clear();
    dbList_->setEditText({});
    rows_.host->clear();
    const auto l = ops_.catalogue().firstSystemLink();
    // No stored link, or a type other than 1, selects Windows authentication.
    sql = l && l->type == 1;
    if (l) {
      user = q(l->userId);
      pw = q(l->password);
      server = q(l->serverName);
      type = q(l->dbmsName).trimmed();
    }
    code_->clear();
    name_->clear();
    // "quenra" plus 14 digits, year down to second, gives a 20-character name that differs between
    // openings in different seconds.
    newDb_->setText("quenra" + QDateTime::currentDateTime().toString("yyyyMMddhhmmss"));
    folder_->clear();
    admin1_->clear();
    admin2_->clear();
  } else if (const auto row = ops_.catalogue().row(editRecNo)) {
    // An empty stored user is taken as Windows authentication.
    sql = !row->sysUser.empty();
    user = q(row->sysUser);
    pw = q(row->sysPsw);
    server = q(row->server);
    type = q(row->databaseType).trimmed();
    code_->setText(q(row->number));
    name_->setText(q(row->set));
    dbList_->clear();
    dbList_->setEditText(q(row->dataEntry));
    // An edit cannot move the set to another server or database. input() still reads the text of
    // the disabled boxes.
    rows_.host->setEnabled(false);
    dbList_->setEnabled(false);
  }
  // Has to precede the Firebird test below, which reads the type and server from the widgets this
  // call fills.
  rows_.show(sql, user, pw, server, type);
  // A new embedded Firebird set goes beside the others unless another folder is chosen.
  if (isNew && rows_.dbType->currentText() == kTypeFirebird && rows_.host->currentText().trimmed().isEmpty())
    folder_->setText(QString::fromStdString(ops_.catalogue().folder() + "/DBlib"));
  code_->setFocus();
}

// Fields hidden in the current mode are copied too, so the receiver has to go by in.mode.
RegInput TFRegDB::input() const {
  RegInput in;
  const LinkInput l = rows_.input();
  in.mode = mode_;
  in.sqlAuth = l.sqlAuth;
  in.user = l.user;
  in.password = l.password;
  in.server = l.server;
  in.databaseType = l.databaseType;
  in.code = s(code_->text());
  in.name = s(name_->text());
  in.databaseList = s(dbList_->currentText());
  in.newDatabase = s(newDb_->text());
  in.folder = s(folder_->text());
  in.adminPassword = s(admin1_->text());
  in.adminPasswordAgain = s(admin2_->text());
  in.editRecNo = editRecNo_;
  return in;
}

void TFRegDB::focusOn(Focus f) {
  switch (f) {
    case Focus::Code: code_->setFocus(); break;
    case Focus::Name: name_->setFocus(); break;
    case Focus::DatabaseList: dbList_->setFocus(); break;
    case Focus::NewDatabase: newDb_->setFocus(); break;
    case Focus::Folder: folder_->setFocus(); break;
    case Focus::AdminPassword: admin1_->setFocus(); break;
    default: break;
  }
}

// Any answer but Focus::None keeps the dialog open with its entries, so the user can correct them
// and press OK again. A value focusOn() does not list leaves the focus where it is.
void TFRegDB::okClicked() {
  status_->showMessage(QString(txt::kWorking) + windowTitle() + txt::kPleaseWait);
  setCursor(Qt::WaitCursor);
  const Focus f = ops_.confirmRegistration(input());
  unsetCursor();
  status_->clearMessage();
  if (f == Focus::None) {
    accept();
    return;
  }
  focusOn(f);
}

}  // namespace fis::manager
