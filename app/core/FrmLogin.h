// The login dialog: account set, user and password; the connection settings, password change
// and language dialogs hang off it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "com/Variant.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

namespace fis::app {

// One row of the title file: product title and banner per language.
struct TitleRow {
  int langId = 0;
  std::string title;
  com::Bytes logo;
};
// Reads the title file; a missing or unreadable file gives no rows.
using TitleLoader = std::function<std::vector<TitleRow>(const std::string& path)>;
void setTitleLoader(TitleLoader loader);

extern const char* const kProgramVersion;  // "major.minor.release.build"

class TFrmLogin : public QDialog {
 public:
  // `configFolder` holds the settings file and the title file.
  explicit TFrmLogin(const std::string& configFolder, QWidget* parent = nullptr);

  void SetTexts(int langId);
  void LoadAccountSets();
  // Steps of OK up to the login itself; false when the login did not succeed (the message has
  // been shown by then).
  bool Login();
  void OkClicked();
  void PassClicked();
  void CommsClicked();
  void LangClicked();

  QComboBox* accountSets() const { return cmbAcct_; }
  QLineEdit* user() const { return editUser_; }
  QLineEdit* password() const { return editPass_; }
  QPushButton* okButton() const { return btnOK_; }
  QLabel* banner() const { return imgLog_; }
  const com::Variant& accountSetList() const { return list_; }
  const std::string& iniPath() const { return iniPath_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void writeSettings();
  std::string configFolder_, iniPath_;
  std::vector<TitleRow> titles_;
  com::Variant list_;
  bool activated_ = false;
  int settingsLang_ = 0;     // DefLng as read: 0 stands for the system's language at each start
  bool langChosen_ = false;  // a language picked in the language dialog
  QComboBox* cmbAcct_;
  QLineEdit* editUser_;
  QLineEdit* editPass_;
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
  QLabel *lblModPass_, *lblCommsSet_, *lblAcct_, *lblUser_, *lblPass_, *lblScreen_;
  QLabel* imgLog_;
  QLabel* imgLang_;
};

}  // namespace fis::app
