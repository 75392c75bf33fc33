/*
 * Holds the login, server link, password and about dialogs, and the connection rows that the link
 * and registration dialogs share. Each dialog collects text and passes it to the catalogue or
 * AccountSetOps, closing on success and staying open for another try on failure. LoginRows keeps
 * the login fields in step with the authentication radios. The link dialog needs openMode() before
 * each use, since that decides whether connecting ends the dialog or only enables saving.
 */
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ManagerMessages.h"
#include "ManagerTexts.h"
#include "ManagerWindows.h"
#include "XorText.h"

#ifndef FISCANA_VERSION
// Lets the file compile when the build passes no version; the about box appends whatever is
// defined here.
#define FISCANA_VERSION ""
#endif

namespace fis::manager {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Enter in `from` moves the focus to `to` (or presses the button).
void enterMoves(QLineEdit* from, QWidget* to) {
  // `to` is the context object, so the connection ends when either widget is destroyed.
  QObject::connect(from, &QLineEdit::returnPressed, to, [to] {
    if (auto* b = qobject_cast<QPushButton*>(to))
      b->click();
    else
      to->setFocus();
  });
}
}  // namespace

// ---- Login ----------------------------------------------------------------------------

TFcertificate::TFcertificate(ManagerCatalogue& cat, QWidget* parent) : QDialog(parent), cat_(cat) {
  setWindowTitle("账套管理登录");
  auto* v = new QVBoxLayout(this);
  auto* title = new QLabel(q(messageCaption()));
  title->setObjectName("lblTitle");
  QFont f = title->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  title->setFont(f);
  title->setAlignment(Qt::AlignCenter);
  v->addWidget(title);
  auto* form = new QFormLayout;
  edit1_ = new QLineEdit("system");
  edit2_ = new QLineEdit;
  edit2_->setEchoMode(QLineEdit::Password);
  form->addRow("用户名：", edit1_);
  form->addRow("密  码：", edit2_);
  v->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("确定");
  auto* cancel = new QPushButton("取消");
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TFcertificate::okClicked);
  // The result codes tell the endings apart: 1 for a login, 2 for this button, and QDialog's own 0
  // when the dialog is dismissed with Escape.
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  enterMoves(edit1_, edit2_);
  enterMoves(edit2_, ok);
  setFixedSize(360, 190);
}

void TFcertificate::showEvent(QShowEvent* e) {
  // The user name starts as "system", so the focus normally goes to the password; an emptied name
  // gets it instead.
  QDialog::showEvent(e);
  (edit1_->text().isEmpty() ? edit1_ : edit2_)->setFocus();
}

void TFcertificate::okClicked() {
  const std::string name = s(edit1_->text());
  if (cat_.login(name, s(edit2_->text()))) {
    // The login check gets the name as typed, while the remembered name is trimmed and
    // upper-cased: " system " is kept as "SYSTEM". It stays empty until a login succeeds.
    logged_ = s(edit1_->text().trimmed().toUpper());
    done(1);
    return;
  }
  MsgError(txt::kWrongPassword);
}

// ---- Link ----------------------------------------------------------------------------

void LoginRows::build(QFormLayout* form, const char* const (&captions)[6], std::function<void(bool)> changed) {
  winAuth = new QRadioButton(captions[0]);
  sqlAuth = new QRadioButton(captions[1]);
  // Checked before the handlers are connected, so `changed` does not run while the owning dialog
  // is still being built.
  sqlAuth->setChecked(true);
  auto* radios = new QHBoxLayout;
  radios->addWidget(winAuth);
  radios->addWidget(sqlAuth);
  form->addRow(radios);
  login = new QLineEdit("sa");
  password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  host = new QComboBox;
  host->setEditable(true);
  dbType = new QComboBox;
  dbType->addItems({kTypeSql2000, kTypeSql70, kTypeFirebird});
  form->addRow(captions[2], login);
  form->addRow(captions[3], password);
  form->addRow(captions[4], host);
  form->addRow(captions[5], dbType);
  // Switching radios toggles both, one off and one on. Ignoring the off signal makes `changed` run
  // once per switch. The lambdas hold `this`, so a LoginRows must stay at the same address after
  // build().
  QObject::connect(winAuth, &QRadioButton::toggled, winAuth, [this, changed](bool on) {
    if (!on) return;
    enableLogin();
    if (changed) changed(true);
  });
  QObject::connect(sqlAuth, &QRadioButton::toggled, sqlAuth, [this, changed](bool on) {
    if (!on) return;
    // Choosing SQL Server authentication starts from the default login again and drops whatever
    // was stored or typed before.
    login->setText("sa");
    password->clear();
    enableLogin();
    if (changed) changed(false);
  });
  enterMoves(login, password);
  enterMoves(password, host);
  QObject::connect(host->lineEdit(), &QLineEdit::returnPressed, dbType, [this] { dbType->setFocus(); });
}

void LoginRows::show(bool sql, const QString& user, const QString& pw, const QString& server, const QString& type) {
  {
    // Without the blockers, checking a radio or setting the type or server would run the dialogs'
    // change handlers, which reset the login and empty the database list.
    const QSignalBlocker b1(winAuth), b2(sqlAuth), b3(dbType), b4(host);
    (sql ? sqlAuth : winAuth)->setChecked(true);
    // The match ignores case. A type not in the list leaves the current choice as it was.
    const int i = dbType->findText(type.trimmed(), Qt::MatchFixedString);
    if (i >= 0) dbType->setCurrentIndex(i);
    host->setEditText(server);
  }
  // The texts follow the radio, and enableLogin() comes last because it reads which radio is
  // checked.
  login->setText(sql ? user : QString());
  password->setText(sql ? pw : QString());
  enableLogin();
}

void LoginRows::enableLogin() {
  const bool sql = sqlAuth->isChecked();
  // Emptied as well as disabled, so input() hands over no leftover login under Windows
  // authentication.
  if (!sql) {
    login->clear();
    password->clear();
  }
  login->setEnabled(sql);
  password->setEnabled(sql);
}

LinkInput LoginRows::input() const {
  return {sqlAuth->isChecked(), s(login->text()), s(password->text()), s(host->currentText()), s(dbType->currentText())};
}

TFDatalink::TFDatalink(AccountSetOps& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  setWindowTitle("数据服务器连接");
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  static const char* const kCaptions[6] = {"Windows  身份验证", "SQL SERVER  身份验证", "用户名：", "口令：",
                                           "数据库服务器  ： ", "数据库类型     ：   "};
  rows_.build(form, kCaptions, {});
  v->addLayout(form);
  auto* b = new QHBoxLayout;
  connect_ = new QPushButton("连接");
  save_ = new QPushButton("保存");
  cancel_ = new QPushButton("取消");
  for (auto* x : {connect_, save_, cancel_}) {
    x->setAutoDefault(false);
    b->addWidget(x);
  }
  v->addLayout(b);
  save_->setEnabled(false);
  connect(connect_, &QPushButton::clicked, this, &TFDatalink::connectClicked);
  connect(save_, &QPushButton::clicked, this, &TFDatalink::saveClicked);
  // Clears connected_ so that the owner, which asks connected() afterwards, does not take a
  // cancelled dialog for a connection.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    connected_ = false;
    reject();
  });
  // The first "System" row, read once; later openings keep what the last use left.
  const auto l = ops_.catalogue().firstSystemLink();
  // Without a stored link this shows Windows authentication with an empty server.
  rows_.show(l && l->type == 1, l ? q(l->userId) : QString(), l ? q(l->password) : QString(),
             l ? q(l->serverName) : QString(), l ? q(l->dbmsName) : QString());
}

void TFDatalink::openMode(bool restoreMode) {
  restoreMode_ = restoreMode;
  // The dialog object is reused, so the result of an earlier restore must not carry over.
  connected_ = false;
  save_->setVisible(!restoreMode);
  save_->setEnabled(false);
  cancel_->setVisible(true);
}

void TFDatalink::connectClicked() {
  // Reset before the attempt, so a failed retry does not report an earlier success.
  connected_ = false;
  const bool ok = ops_.linkConnect(input(), restoreMode_);
  if (!ok) {
    if (rows_.host->currentText().trimmed().isEmpty()) rows_.host->setFocus();
    return;
  }
  save_->setEnabled(true);
  // In restore mode a working connection is the whole purpose, so the dialog closes. In save mode
  // it stays open for the Save button, and connected() remains false.
  if (restoreMode_) {
    connected_ = true;
    accept();
  }
}

void TFDatalink::saveClicked() {
  ops_.linkSave(input());
  accept();
}

// ---- Password ------------------------------------------------------------------------

TFSetPsw::TFSetPsw(AccountSetOps& ops, std::string user, QWidget* parent)
    : QDialog(parent), ops_(ops), user_(std::move(user)) {
  setWindowTitle("设置密码");
  auto* form = new QFormLayout(this);
  oldPw = new QLineEdit;
  newPw = new QLineEdit;
  confirmPw = new QLineEdit;
  for (auto* e : {oldPw, newPw, confirmPw}) e->setEchoMode(QLineEdit::Password);
  form->addRow("原密码：", oldPw);
  form->addRow("新密码：", newPw);
  form->addRow("密码确认：", confirmPw);
  auto* b = new QHBoxLayout;
  auto* ok = new QPushButton("确定");
  auto* close = new QPushButton("关闭");
  ok->setAutoDefault(false);
  close->setAutoDefault(false);
  b->addStretch();
  b->addWidget(ok);
  b->addWidget(close);
  form->addRow(b);
  enterMoves(oldPw, newPw);
  enterMoves(newPw, confirmPw);
  // Enter here only focuses the button. enterMoves() would click it, as the login dialog does, and
  // change the password at once.
  connect(confirmPw, &QLineEdit::returnPressed, ok, [ok] { ok->setFocus(); });
  connect(ok, &QPushButton::clicked, this, &TFSetPsw::okClicked);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// For an owner that keeps the dialog between openings: passwords typed last time would otherwise
// still be in the fields.
void TFSetPsw::clearFields() {
  oldPw->clear();
  newPw->clear();
  confirmPw->clear();
}

void TFSetPsw::okClicked() {
  if (ops_.changePassword(user_, s(oldPw->text()), s(newPw->text()), s(confirmPw->text()))) accept();
}

// ---- About ---------------------------------------------------------------------------

TFAboutBox::TFAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("关于");
  auto* v = new QVBoxLayout(this);
  auto* product = new QLabel("账套管理系统");
  QFont f = product->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  product->setFont(f);
  v->addWidget(product);
  // QT_VERSION_STR is the Qt version compiled against, which can differ from the library loaded at
  // run time.
  v->addWidget(new QLabel("For Linux (Qt " QT_VERSION_STR ")"));
  v->addWidget(new QLabel(QString("版本：") + FISCANA_VERSION));
  v->addWidget(new QLabel("Fiscana account-set manager"));
  auto* link = new QLabel(q(XorText(scrambledWebAddress())));
  link->setObjectName("webLink");
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  v->addWidget(link);
  auto* ok = new QPushButton("确定");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(ok, 0, Qt::AlignRight);
  // Needs the finished layout for its size hint. Each dimension takes the larger value: a hint of
  // 300 by 220 becomes 340 by 220.
  setFixedSize(sizeHint().expandedTo(QSize(340, 200)));
}

}  // namespace fis::manager
