// The base of the small dialogs that edit one value: an OK / cancel panel, the value exchange
// through ModalValue, closing when it loses activation (unless modal), and placement under a
// control.
#pragma once

#include <QDialog>
#include <QRect>

#include "com/Variant.h"

class QPushButton;

namespace fis::app {

// Where a drop-down of `size` goes under a control whose screen rectangle is `control`, inside
// the work area: under it, moved left to end inside, above it when it does not fit below and
// there is more room above, cut at the work area's edges.
QRect dropDownPlacement(const QRect& control, const QSize& size, const QRect& workArea);

class TFrmDown : public QDialog {
 public:
  explicit TFrmDown(QWidget* parent = nullptr);

  virtual void SetLanguage(int langId);
  // Shows the dialog under the control and waits until it is hidden; true with OK, the
  // result in `value`.
  bool DropDownAt(QWidget* control, com::Variant& value);

  QWidget* mainPanel() const { return main_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  const com::Variant& input() const { return input_; }
  bool closeOnDeactivation() const { return closeOnDeactivate_; }

  int exec() override;
  void done(int r) override;

 protected:
  // Enter that no control took: presses a focused button, else moves to the next control.
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  // OK: the result goes to ModalValue; derived dialogs set result_ first and may refuse.
  virtual void accepted();
  void acceptWith(const com::Variant& result);

  com::Variant input_;
  com::Variant result_;

 private:
  QWidget* main_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool closeOnDeactivate_ = true;
  bool modal_ = false;
};

}  // namespace fis::app
