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
#define FISCANA_VERSION ""
#endif

namespace fis::manager {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Enter in `from` moves the focus to `to` (or presses the button).
void enterMoves(QLineEdit* from, QWidget* to) {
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
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  enterMoves(edit1_, edit2_);
  enterMoves(edit2_, ok);
  setFixedSize(360, 190);
}

void TFcertificate::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  (edit1_->text().isEmpty() ? edit1_ : edit2_)->setFocus();
}

void TFcertificate::okClicked() {
  const std::string name = s(edit1_->text());
  if (cat_.login(name, s(edit2_->text()))) {
    logged_ = s(edit1_->text().trimmed().toUpper());
    done(1);
    return;
  }
  MsgError(txt::kWrongPassword);
}

// ---- Link ----------------------------------------------------------------------------

TFDatalink::TFDatalink(AccountSetOps& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  setWindowTitle("数据服务器连接");
  auto* v = new QVBoxLayout(this);
  winAuth_ = new QRadioButton("Windows  身份验证");
  sqlAuth_ = new QRadioButton("SQL SERVER  身份验证");
  sqlAuth_->setChecked(true);
  v->addWidget(winAuth_);
  v->addWidget(sqlAuth_);
  auto* form = new QFormLayout;
  login_ = new QLineEdit("sa");
  password_ = new QLineEdit;
  password_->setEchoMode(QLineEdit::Password);
  host_ = new QComboBox;
  host_->setEditable(true);
  dbType_ = new QComboBox;
  dbType_->addItems({kTypeSql2000, kTypeSql70, kTypeFirebird});
  form->addRow("用户名：", login_);
  form->addRow("口令：", password_);
  form->addRow("数据库服务器  ： ", host_);
  form->addRow("数据库类型     ：   ", dbType_);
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
  connect(winAuth_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) authChanged();
  });
  connect(sqlAuth_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    login_->setText("sa");
    password_->clear();
    authChanged();
  });
  connect(connect_, &QPushButton::clicked, this, &TFDatalink::connectClicked);
  connect(save_, &QPushButton::clicked, this, &TFDatalink::saveClicked);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    connected_ = false;
    reject();
  });
  enterMoves(login_, password_);
  enterMoves(password_, host_);
  connect(host_->lineEdit(), &QLineEdit::returnPressed, dbType_, [this] { dbType_->setFocus(); });
  // The first "System" row, read once.
  const auto l = ops_.catalogue().firstSystemLink();
  const bool sql = l && l->type == 1;
  (sql ? sqlAuth_ : winAuth_)->setChecked(true);
  login_->setText(sql ? q(l->userId) : QString());
  password_->setText(sql ? q(l->password) : QString());
  host_->setEditText(l ? q(l->serverName) : QString());
  if (l) {
    const int i = dbType_->findText(q(l->dbmsName).trimmed(), Qt::MatchFixedString);
    if (i >= 0) dbType_->setCurrentIndex(i);
  }
  authChanged();
}

void TFDatalink::authChanged() {
  const bool sql = sqlAuth_->isChecked();
  if (!sql) {
    login_->clear();
    password_->clear();
  }
  login_->setEnabled(sql);
  password_->setEnabled(sql);
}

void TFDatalink::openMode(bool restoreMode) {
  restoreMode_ = restoreMode;
  connected_ = false;
  save_->setVisible(!restoreMode);
  save_->setEnabled(false);
  cancel_->setVisible(true);
}

LinkInput TFDatalink::input() const {
  return {sqlAuth_->isChecked(), s(login_->text()), s(password_->text()), s(host_->currentText()),
          s(dbType_->currentText())};
}

void TFDatalink::connectClicked() {
  connected_ = false;
  const bool ok = ops_.linkConnect(input(), restoreMode_);
  if (!ok) {
    if (host_->currentText().trimmed().isEmpty()) host_->setFocus();
    return;
  }
  save_->setEnabled(true);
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
  connect(confirmPw, &QLineEdit::returnPressed, ok, [ok] { ok->setFocus(); });
  connect(ok, &QPushButton::clicked, this, &TFSetPsw::okClicked);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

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
  setFixedSize(sizeHint().expandedTo(QSize(340, 200)));
}

}  // namespace fis::manager
