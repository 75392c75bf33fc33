/*
 * Asks for a server and a sign-in, and closes with a server text only after a connection with it
 * has worked. Confirm builds the text from the fields, tests it and then stores it in serverText_
 * before accepting. After a cancel serverText_ is still empty, so callers can go by the text or by
 * the dialog's result.
 */
#include "FLinkTo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ConnText.h"
#include "DataClient.h"
#include "LinkTexts.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::reports {

namespace t = link_texts;

TFLinkTo::TFLinkTo(int systemType, QWidget* parent) : QDialog(parent), type_(systemType) {
  setObjectName("FLinkTo");
  setWindowTitle(t::kLinkToCaption);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  server = new QLineEdit(this);
  server->setObjectName("EdServer");
  form->addRow(t::kServerLabel, server);
  windowsAuth = new QRadioButton(t::kWindowsAuth, this);
  windowsAuth->setObjectName("RbWindows");
  sqlAuth = new QRadioButton(t::kSqlAuth, this);
  sqlAuth->setObjectName("RbSql");
  sqlAuth->setChecked(true);
  form->addRow(windowsAuth);
  form->addRow(sqlAuth);
  user = new QLineEdit("sa", this);
  user->setObjectName("EdUser");
  form->addRow(t::kUserLabel, user);
  password = new QLineEdit(this);
  password->setObjectName("EdPassword");
  password->setEchoMode(QLineEdit::Password);
  form->addRow(t::kPasswordLabel, password);
  lay->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(t::kBtnOk, this);
  ok->setObjectName("BtnOk");
  auto* cancel = new QPushButton(t::kBtnCancel, this);
  cancel->setObjectName("BtnCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  lay->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { app::guarded([this] { Confirm(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The two radio buttons share a parent and exclude each other, so a change of either one toggles
  // this one and a single connection is enough.
  connect(windowsAuth, &QRadioButton::toggled, this, [this] { authChanged(); });
  resize(380, 220);
}

// Disabled fields keep their text, so going back to the SQL sign-in brings the typed user and
// password back.
void TFLinkTo::authChanged() {
  const bool sql = sqlAuth->isChecked();
  user->setEnabled(sql);
  password->setEnabled(sql);
}

void TFLinkTo::Confirm() {
  const std::string s = text::trim(server->text().toStdString());
  if (s.empty()) {
    app::ShowErrorMsg(t::kServerEmpty);
    server->setFocus();
    return;
  }
  const std::string text = ServerCnnText(type_, s, windowsAuth->isChecked(), user->text().toStdString(),
                                         password->text().toStdString());
  // On failure the dialog stays open with its entries, and serverText_ is left alone so an
  // untested text cannot be picked up.
  if (!app::CheckCnt(text)) {
    app::ShowErrorMsg(t::kServerFails);
    return;
  }
  serverText_ = text;
  accept();
}

}  // namespace fis::reports
