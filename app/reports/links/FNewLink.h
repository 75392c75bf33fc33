// 新建连接: a new ledger link of the product chosen in the link window. The name button opens
// the product type's chooser; "保存" checks the fields and stores the link.
#pragma once

#include <QDialog>
#include <string>

#include "ConnText.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fis::reports {

// The zq_Vendor columns a link copies.
struct VendorValues {
  std::string vendor, version, type, systemType, db;
  int kmType = 0;
  std::string cyName, cybwb, y, m, dcdc, account, xm;
};

class TFNewLink : public QDialog {
 public:
  TFNewLink(const VendorValues& product, QWidget* parent = nullptr);

  void ChooseAccountSet();                       // the name button
  void ApplyChooserAnswer(const std::string& answer);  // what a chooser answered
  // "保存": false when a check refused it or the server did; the window then stays open.
  bool Save();

  // The connection text as it will be stored (the memo shows it masked).
  const std::string& cnnText() const { return cnnText_; }

  QLineEdit* edName;
  QPushButton* btnChoose;
  QLineEdit* edEntity;
  QLineEdit* edNumber;
  QComboBox* cbCompany;
  QPlainTextEdit* memoCnn;
  QPushButton* btnSave;

 private:
  bool refuse(const char* message, QWidget* field);
  VendorValues product_;
  int type_ = 0;
  std::string cnnText_;
};

}  // namespace fis::reports
