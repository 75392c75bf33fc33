// The small dialogs of the login: connection settings, password change, language.
#pragma once

#include "FrmDown.h"

class QComboBox;
class QLineEdit;
class QCheckBox;
class QLabel;

namespace fis::app {

// Edits the connection type, host, port and remote switch. Accepting it in remote mode tests the
// connection before the settings are stored; in local mode it closes the session and creates a
// local data object.
class TFrmCommsSet : public TFrmDown {
 public:
  explicit TFrmCommsSet(QWidget* parent = nullptr);
  void SetLanguage(int langId) override;
  QComboBox* conType() const { return cmbConType_; }
  QLineEdit* host() const { return editHost_; }
  QLineEdit* port() const { return editPort_; }
  QCheckBox* net() const { return chkNet_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void accepted() override;

 private:
  // The widgets are created under the main panel, which owns and frees them.
  QComboBox* cmbConType_;
  QLineEdit* editHost_;
  QLineEdit* editPort_;
  QCheckBox* chkNet_;
  QLabel *lblType_, *lblHost_, *lblPort_;
};

// Asks for the old password once and the new one twice; the change is made only when the old one
// matches UserInfo and both new entries agree.
class TFrmChgPass : public TFrmDown {
 public:
  explicit TFrmChgPass(QWidget* parent = nullptr);
  void SetLanguage(int langId) override;
  QLineEdit* oldPass() const { return editPass_; }
  QLineEdit* newPass() const { return editNew_; }
  QLineEdit* confirm() const { return editConfirm_; }

 protected:
  void accepted() override;

 private:
  QLineEdit *editPass_, *editNew_, *editConfirm_;
  QLabel *lblPass_, *lblNew_, *lblConfirm_;
};

// Stores the chosen language id in UserInfo and returns it as the dialog's result.
class TFrmLng : public TFrmDown {
 public:
  explicit TFrmLng(QWidget* parent = nullptr);
  QComboBox* languages() const { return cmbLng_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void accepted() override;

 private:
  QComboBox* cmbLng_;
};

// A port or kind typed as text: a non-number counts as 0.
int textToIntOrZero(const QString& s);

}  // namespace fis::app
