/*
 * Builds the three login dialogs and carries their input into the shared UserInfo and the session.
 * Each fills its main panel in the constructor; the connection and language dialogs load the
 * current settings when shown, so an abandoned edit is not seen the next time. The work is done in
 * accepted(), which ends with acceptWith once the input has been taken; the connection and
 * password dialogs return earlier, after an error message, when a check fails. The connection
 * dialog also replaces the session's data object, so there the order of the steps matters.
 */
#include "LoginDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "DataClient.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {

// Surrounding blanks are allowed: " 211 " gives 211, while "80a", an empty text or a number too
// large for an int gives 0.
int textToIntOrZero(const QString& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  return ok ? v : 0;
}

namespace {
struct ConTypeItem {
  const char* caption;
  int value;
  const char* port;
};
// The combo box is filled in this order, so a row's position is also its combo index; the port
// handler in TFrmCommsSet relies on that.
constexpr ConTypeItem kConTypes[] = {{"DCom", 0, ""}, {"Socket", 1, "211"}, {"Http", 2, "80"}};
}  // namespace

// ---- connection settings ---------------------------------------------------------------

TFrmCommsSet::TFrmCommsSet(QWidget* parent) : TFrmDown(parent) {
  auto* form = new QFormLayout(mainPanel());
  cmbConType_ = new QComboBox(mainPanel());
  cmbConType_->setObjectName("RzCmbConType");
  for (const auto& t : kConTypes) cmbConType_->addItem(t.caption, t.value);
  editHost_ = new QLineEdit(mainPanel());
  editHost_->setObjectName("RzEditHost");
  editPort_ = new QLineEdit(mainPanel());
  editPort_->setObjectName("RzEditPort");
  chkNet_ = new QCheckBox("网络访问", mainPanel());
  chkNet_->setObjectName("RzChkNet");
  lblType_ = new QLabel("连接方式", mainPanel());
  lblHost_ = new QLabel("服务器", mainPanel());
  lblPort_ = new QLabel("端口号", mainPanel());
  form->addRow(lblType_, cmbConType_);
  form->addRow(lblHost_, editHost_);
  form->addRow(lblPort_, editPort_);
  form->addRow(QString(), chkNet_);
  for (QWidget* w : {static_cast<QWidget*>(editHost_), static_cast<QWidget*>(editPort_)}) w->installEventFilter(this);
  // activated is sent only for a choice made by the user. The setCurrentIndex in showEvent
  // therefore does not overwrite the stored port with the default one. The bound 3 is the number
  // of rows in kConTypes and has to change with it.
  connect(cmbConType_, &QComboBox::activated, this, [this](int i) {
    if (i >= 0 && i < 3) editPort_->setText(kConTypes[i].port);
  });
  setWindowTitle("网络连接配置");
  resize(320, 200);
}

// A language other than 1033 and 2052 leaves the present texts standing.
void TFrmCommsSet::SetLanguage(int langId) {
  TFrmDown::SetLanguage(langId);
  if (langId == 1033) {
    setWindowTitle("Communication Config");
    lblType_->setText("Connect Type");
    lblHost_->setText("Server Host");
    lblPort_->setText("Port");
    chkNet_->setText("Ask From NetWork");
  } else if (langId == 2052) {
    setWindowTitle("网络连接配置");
    lblType_->setText("连接方式");
    lblHost_->setText("服务器");
    lblPort_->setText("端口号");
    chkNet_->setText("网络访问");
  }
}

void TFrmCommsSet::showEvent(QShowEvent* e) {
  TFrmDown::showEvent(e);
  editHost_->setText(QString::fromStdString(UserInfo.Host));
  editPort_->setText(QString::number(UserInfo.ConPort));
  // An unknown type gives -1, which leaves the combo box without a choice; accepted() then takes
  // kind 0.
  const int idx = cmbConType_->findData(UserInfo.ConType);
  cmbConType_->setCurrentIndex(idx);
  chkNet_->setChecked(UserInfo.IsRemote);
  if (editHost_->text().isEmpty()) editHost_->setFocus();
}

void TFrmCommsSet::accepted() {
  guarded([this] {
    const int port = textToIntOrZero(editPort_->text());
    const int kind = cmbConType_->currentIndex() >= 0 ? cmbConType_->currentData().toInt() : 0;
    const std::string host = editHost_->text().trimmed().toStdString();
    if (chkNet_->isChecked()) {
      // The entered values are tried on a separate connector first, so a failed test leaves both
      // UserInfo and the session untouched and the user can correct the input.
      if (!TestRemote(host, port, kind)) {
        ShowErrorMsg("无法连接到网络");
        return;
      }
      UserInfo.ConPort = port;
      UserInfo.ConType = kind;
      UserInfo.Host = host;
      // Remote mode only once its connection stands; a failed one leaves the session's object.
      const DispatchPtr before = session().DataObj;
      try {
        ConnectRemote(1);
      } catch (...) {
        // ConnectRemote has already stored its new connector when its later call fails, so the
        // former object is put back before the error goes on.
        session().DataObj = before;
        throw;
      }
    } else {
      // Must come before IsRemote is cleared: CloseSession reads that flag, and the type still in
      // UserInfo, to decide whether and how to end the remote session.
      CloseSession();
      UserInfo.IsRemote = false;
      CreateDataObj(true, progid::kLocalData);
    }
    UserInfo.IsRemote = chkNet_->isChecked();
    acceptWith(com::Variant(static_cast<int32_t>(1)));
  });
}

// ---- password change -------------------------------------------------------------------

TFrmChgPass::TFrmChgPass(QWidget* parent) : TFrmDown(parent) {
  auto* form = new QFormLayout(mainPanel());
  auto mk = [&](const char* name) {
    auto* e = new QLineEdit(mainPanel());
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->installEventFilter(this);
    return e;
  };
  editPass_ = mk("RzEditPass");
  editNew_ = mk("RzEditNew");
  editConfirm_ = mk("RzEditConfirm");
  lblPass_ = new QLabel("原密码", mainPanel());
  lblNew_ = new QLabel("新密码", mainPanel());
  lblConfirm_ = new QLabel("确认密码", mainPanel());
  form->addRow(lblPass_, editPass_);
  form->addRow(lblNew_, editNew_);
  form->addRow(lblConfirm_, editConfirm_);
  setWindowTitle("修改密码");
  resize(300, 170);
}

void TFrmChgPass::SetLanguage(int langId) {
  TFrmDown::SetLanguage(langId);
  if (langId == 1033) {
    setWindowTitle("Change Password");
    lblPass_->setText("Original Password");
    lblNew_->setText("New Password");
    lblConfirm_->setText("Confirm");
  } else if (langId == 2052) {
    setWindowTitle("修改密码");
    lblPass_->setText("原密码");
    lblNew_->setText("新密码");
    lblConfirm_->setText("确认密码");
  }
}

void TFrmChgPass::accepted() {
  guarded([this] {
    // The messages are made of the field's label and this ending, so they follow the label texts
    // set by SetLanguage.
    const std::string suffix = UserInfo.LangID == 1033 ? " Is Incorrect." : "不正确. ";
    if (editPass_->text().toStdString() != UserInfo.UserPass) {
      ShowErrorMsg(lblPass_->text().toStdString() + suffix);
      return;
    }
    if (editNew_->text() != editConfirm_->text()) {
      ShowErrorMsg(lblNew_->text().toStdString() + suffix);
      return;
    }
    // The dialog's input may name the user whose password is changed; a Null, empty or
    // blank-length code falls back to the logged-in user.
    const std::string code = input_.isEmptyOrNull() ? UserInfo.UserCode : input_.toStringOr();
    ChangePassword(code.empty() ? UserInfo.UserCode : code, editNew_->text().toStdString());
    acceptWith(com::Variant(static_cast<int32_t>(1)));
  });
}

// ---- language --------------------------------------------------------------------------

TFrmLng::TFrmLng(QWidget* parent) : TFrmDown(parent) {
  auto* form = new QFormLayout(mainPanel());
  cmbLng_ = new QComboBox(mainPanel());
  cmbLng_->setObjectName("CmbLng");
  // The language ids are kept as text, so showEvent looks them up as text and accepted() converts
  // them back to a number.
  cmbLng_->addItem("中文简体(Chinese Simplified)", "2052");
  cmbLng_->addItem("English", "1033");
  form->addRow(cmbLng_);
  cmbLng_->installEventFilter(this);
  resize(280, 110);
}

void TFrmLng::showEvent(QShowEvent* e) {
  TFrmDown::showEvent(e);
  cmbLng_->setCurrentIndex(cmbLng_->findData(QString::number(UserInfo.LangID)));
}

void TFrmLng::accepted() {
  bool ok = false;
  const int v = cmbLng_->currentData().toString().toInt(&ok);
  // Without a selected entry the conversion fails; the language then stays as it was, and that
  // unchanged id is returned.
  if (ok) UserInfo.LangID = v;
  acceptWith(com::Variant(static_cast<int32_t>(UserInfo.LangID)));
}

}  // namespace fis::app
