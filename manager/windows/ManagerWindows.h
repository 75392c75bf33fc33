// The manager's windows: login, main window, registration, recycle bin, restore, link,
// password and about box. They collect input, show rows and move the focus; the work is
// AccountSetOps'.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeView>
#include <functional>
#include <memory>

#include "AccountSetOps.h"

namespace fis::manager {

// The main window's size rule: a width below 830 becomes 800, a height below 620 becomes 600.
QSize applySizeRule(QSize s);
// The Fstate colours of a row: text colour and background (invalid for none).
std::pair<QColor, QColor> stateColours(int state);

// The rows both connection dialogs show: the authentication radios, login, password, server
// and database type. SQL Server authentication enables the login ("sa", no password);
// Windows authentication empties and disables it.
// A drop-down list that runs `beforePopup` each time it opens (it fills itself when empty).
class DropDownList : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

struct LoginRows {
  QRadioButton *winAuth = nullptr, *sqlAuth = nullptr;
  QLineEdit *login = nullptr, *password = nullptr;
  QComboBox *host = nullptr, *dbType = nullptr;

  // `captions`: the two radios, then login, password, server, type. `changed` runs after a
  // radio changed the login (with true for Windows authentication).
  void build(QFormLayout* form, const char* const (&captions)[6], std::function<void(bool windows)> changed);
  // Shows a stored login: SQL Server authentication with its login, else Windows authentication.
  void show(bool sql, const QString& user, const QString& pw, const QString& server, const QString& type);
  void enableLogin();
  LinkInput input() const;
};

class TFcertificate : public QDialog {
  Q_OBJECT
 public:
  explicit TFcertificate(ManagerCatalogue& cat, QWidget* parent = nullptr);
  QLineEdit* user() const { return edit1_; }
  QLineEdit* password() const { return edit2_; }
  void okClicked();
  const std::string& loggedUser() const { return logged_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ManagerCatalogue& cat_;
  QLineEdit *edit1_, *edit2_;
  std::string logged_;
};

// The link dialog: save mode keeps the default link, restore mode connects for a restore.
class TFDatalink : public QDialog {
  Q_OBJECT
 public:
  TFDatalink(AccountSetOps& ops, QWidget* parent = nullptr);
  void openMode(bool restoreMode);
  bool connected() const { return connected_; }
  LinkInput input() const { return rows_.input(); }
  void connectClicked();
  void saveClicked();
  QPushButton* saveButton() const { return save_; }
  QRadioButton* windowsAuth() const { return rows_.winAuth; }
  QComboBox* databaseType() const { return rows_.dbType; }

 private:
  AccountSetOps& ops_;
  LoginRows rows_;
  QPushButton *connect_, *save_, *cancel_;
  bool restoreMode_ = false, connected_ = false;
};

class TFRegDB : public QDialog {
  Q_OBJECT
 public:
  TFRegDB(AccountSetOps& ops, QWidget* parent = nullptr);
  // Mode 3 new, 1 register, 2 edit (with the row to edit).
  void prepare(int mode, int32_t editRecNo = -1);
  RegInput input() const;
  void okClicked();
  QLineEdit* code() const { return code_; }
  QLineEdit* name() const { return name_; }
  QComboBox* databaseList() const { return dbList_; }
  QLineEdit* newDatabase() const { return newDb_; }
  QLineEdit* folder() const { return folder_; }
  QLineEdit* adminPassword() const { return admin1_; }
  QLineEdit* adminPasswordAgain() const { return admin2_; }
  QComboBox* databaseType() const { return rows_.dbType; }
  QComboBox* server() const { return rows_.host; }

 private:
  void focusOn(Focus f);
  void fillDatabaseList();
  AccountSetOps& ops_;
  int mode_ = kModeNew;
  int32_t editRecNo_ = -1;
  LoginRows rows_;
  QLineEdit *code_, *name_, *newDb_, *folder_, *admin1_, *admin2_;
  DropDownList* dbList_;
  QPushButton *folderButton_, *ok_, *cancel_;
  QWidget *newRows_, *listRow_;
  QStatusBar* status_;
};

class TFReturn : public QDialog {
  Q_OBJECT
 public:
  TFReturn(AccountSetOps& ops, QWidget* parent = nullptr);
  void reload();
  QTableWidget* grid() const { return grid_; }
  void undoClicked();
  void dropClicked();

 private:
  int32_t selectedRecNo() const;
  AccountSetOps& ops_;
  QTableWidget* grid_;
};

class TFSetPsw : public QDialog {
  Q_OBJECT
 public:
  TFSetPsw(AccountSetOps& ops, std::string user, QWidget* parent = nullptr);
  void clearFields();
  void okClicked();
  QLineEdit *oldPw, *newPw, *confirmPw;

 private:
  AccountSetOps& ops_;
  std::string user_;
};

class TFAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TFAboutBox(QWidget* parent = nullptr);
};

class TFdatarestore : public QDialog {
  Q_OBJECT
 public:
  TFdatarestore(AccountSetOps& ops, TFDatalink& link, QWidget* parent = nullptr);
  void openOn(const QString& folder);
  void selectDescriptor(const QString& path);
  void okClicked();
  bool busy() const { return busy_; }
  QLineEdit *code, *name, *folder, *database;
  QCheckBox* overwrite;
  QListWidget* files;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void showFolder(const QString& dir);
  AccountSetOps& ops_;
  TFDatalink& link_;
  QFileSystemModel* dirs_;
  QTreeView* tree_;
  QLabel* info_[6];
  QString descriptor_;
  QLabel* statusText_;
  QProgressBar* progress_;
  QPushButton *ok_, *close_;
  bool busy_ = false;
};

class TFDataManage : public QMainWindow {
  Q_OBJECT
 public:
  TFDataManage(AccountSetOps& ops, std::string user, std::string programFolder);
  void ShowData();
  QTableWidget* grid() const { return grid_; }
  int32_t selectedRecNo() const;
  void selectCode(const QString& code);

  // The menu actions.
  void newSet();
  void registerSet();
  void editSet();
  void deleteSet();
  void backupSet(const QString& folder = {});
  void restoreSet(const QString& folder = {});
  void unregisterSet();
  void showBin();
  void showLink();
  void showPassword();
  void showAbout();
  void showHelp();

  TFRegDB* regDialog() const { return reg_; }
  TFReturn* binDialog() const { return bin_; }
  TFDatalink* linkDialog() const { return link_; }
  TFSetPsw* passwordDialog() const { return psw_; }
  TFAboutBox* aboutDialog() const { return about_; }
  TFdatarestore* restoreDialog() const { return restore_; }
  bool busy() const { return busy_; }
  // Dialogs are shown modally unless this is set (for pictures and tests).
  bool modeless = false;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void enableWork(bool on);
  void showDialog(QDialog* d);
  AccountSetOps& ops_;
  std::string user_, programFolder_;
  QTableWidget* grid_;
  QToolBar* tools_;
  QList<QMenu*> menus_;
  QLabel* panel0_;
  TFRegDB* reg_;
  TFReturn* bin_;
  TFDatalink* link_;
  TFSetPsw* psw_;
  TFAboutBox* about_;
  TFdatarestore* restore_;
  bool busy_ = false;
};

}  // namespace fis::manager
