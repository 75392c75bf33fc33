// 连接到SQL Server: the server, the kind of sign-in and the user of a ledger product's server;
// "确定" keeps the dialog open until the server answers.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QRadioButton;

namespace fis::reports {

class TFLinkTo : public QDialog {
 public:
  explicit TFLinkTo(int systemType, QWidget* parent = nullptr);

  void Confirm();  // "确定"
  // The server text the dialog ended with (types 4 and 5).
  const std::string& ServerText() const { return serverText_; }

  QLineEdit* server;
  QRadioButton* windowsAuth;
  QRadioButton* sqlAuth;
  QLineEdit* user;
  QLineEdit* password;

 private:
  void authChanged();
  int type_;
  std::string serverText_;
};

}  // namespace fis::reports
