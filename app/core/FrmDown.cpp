/*
 * Runs a small value dialog either modally through exec or as a drop-down through DropDownAt,
 * which processes events until the dialog is hidden. Values travel through the global ModalValue:
 * the caller fills it before showing, showEvent moves it to input_, and acceptWith puts the result
 * there. closeOnDeactivate_ decides whether losing activation cancels; DropDownAt switches it on,
 * while exec and done switch it off.
 */
#include "FrmDown.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "ModalValue.h"
#include "UserInfo.h"

namespace fis::app {

// QRect's right() and bottom() are the last pixel inside, hence the + 1 terms. Example: a control
// at 900,700 of 100 x 20, a size of 200 x 150 and a work area of 1024 x 768 at 0,0. Left moves
// from 900 to 824; top would be 721 with 47 pixels below, so the dialog goes above, at 550.
QRect dropDownPlacement(const QRect& control, const QSize& size, const QRect& work) {
  int w = std::min(size.width(), work.width());
  int h = size.height();
  int left = control.left();
  if (left + w > work.right() + 1) left = work.right() + 1 - w;
  if (left < work.left()) left = work.left();
  int top = control.bottom() + 1 + 1;  // the control's screen bottom + 1
  const int roomBelow = work.bottom() + 1 - top;
  const int roomAbove = control.top() - work.top();
  if (h > roomBelow && roomAbove > roomBelow) top = control.top() - h;
  if (top < work.top()) {
    // Takes the overhang off the height, so the lower edge stays where it was: top -50 and height
    // 150 become 0 and 100.
    h -= work.top() - top;
    top = work.top();
  }
  if (top + h > work.bottom() + 1) h = work.bottom() + 1 - top;
  // The height turns negative when top lies beyond the work area's lower edge, so it is held at 0.
  return QRect(left, top, w, std::max(h, 0));
}

TFrmDown::TFrmDown(QWidget* parent) : QDialog(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  main_ = new QWidget(this);
  main_->setObjectName("RzPnlMain");
  outer->addWidget(main_, 1);
  auto* bottom = new QWidget(this);
  bottom->setObjectName("RzPnlBtm");
  bottom->setStyleSheet("#RzPnlBtm { background: #F4F4F0; border-top: 1px solid #003C74; }");
  auto* bl = new QHBoxLayout(bottom);
  bl->setContentsMargins(6, 4, 6, 4);
  bl->addStretch();
  ok_ = new QPushButton("确定", bottom);
  ok_->setObjectName("BtnOK");
  ok_->setDefault(false);
  // QDialog would otherwise make a button the default, and Enter in a field would press it.
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton("取消", bottom);
  cancel_->setObjectName("BtnCancel");
  cancel_->setAutoDefault(false);
  bl->addWidget(ok_);
  bl->addWidget(cancel_);
  outer->addWidget(bottom);
  // Enter on a focused button presses it; elsewhere it moves on (no default button).
  ok_->installEventFilter(this);
  cancel_->installEventFilter(this);
  connect(ok_, &QPushButton::clicked, this, [this] { accepted(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmDown::SetLanguage(int langId) {
  // Any other language id leaves the texts as they are.
  if (langId == 1033) {
    ok_->setText("OK");
    cancel_->setText("Cancel");
    ok_->setToolTip("OK");
    cancel_->setToolTip("Cancel");
  } else if (langId == 2052) {
    ok_->setText("确定");
    cancel_->setText("取消");
    ok_->setToolTip("确定");
    cancel_->setToolTip("取消");
  }
}

int TFrmDown::exec() {
  modal_ = true;
  closeOnDeactivate_ = false;
  return QDialog::exec();
}

// Closing with a result: the loss of activation that hiding brings must not turn it into a
// cancel.
void TFrmDown::done(int r) {
  closeOnDeactivate_ = false;
  QDialog::done(r);
}

void TFrmDown::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  input_ = ModalValue;
  // Emptied once taken, so that a cancelled dialog does not leave its input behind as a result.
  ModalValue = com::Variant();
  if (isModal()) closeOnDeactivate_ = false;
  // Called on showing, when a derived override is reached; a call from this constructor would not
  // reach it.
  SetLanguage(UserInfo.LangID);
}

void TFrmDown::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && closeOnDeactivate_ && isVisible() && !isActiveWindow()) reject();
}

bool TFrmDown::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (auto* b = qobject_cast<QPushButton*>(o)) b->click();
      else focusNextChild();
      // Consumes the key, so that Enter is not handled a second time by the button or the dialog.
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFrmDown::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
    else focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFrmDown::accepted() { acceptWith(result_); }

void TFrmDown::acceptWith(const com::Variant& result) {
  // The argument may be result_ itself, as in accepted(), so it must be copied before result_ is
  // cleared.
  ModalValue = result;
  result_ = com::Variant();
  accept();
}

bool TFrmDown::DropDownAt(QWidget* control, com::Variant& value) {
  const QScreen* screen = control->screen() ? control->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect ctl(control->mapToGlobal(QPoint(0, 0)), control->size());
  setGeometry(dropDownPlacement(ctl, sizeHint().expandedTo(size()), work));
  modal_ = false;
  closeOnDeactivate_ = true;
  // Set before showing, so that a dialog hidden without a result counts as cancelled.
  setResult(QDialog::Rejected);
  show();
  // The dialog must outlive this loop, because its visibility and result are read after events
  // have run.
  while (isVisible()) {
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    if (isVisible()) QThread::msleep(100);
  }
  if (result() != QDialog::Accepted) return false;
  // After a cancel this is not reached, and the caller's value stays unchanged.
  value = ModalValue;
  ModalValue = com::Variant();
  return true;
}

}  // namespace fis::app
