// The plain dialog window that carries a frame shown modally (the query frame of a list form
// whose query runs in a dialog): a work area over a status bar with a scrolling marquee, a
// clock and a status pane; it follows the main window's state and restores to the main
// window's bounds on small screens, else to 800 x 600 centred.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QStatusBar;
class QTimer;

namespace fis::app {

// The marquee's text (kept scrambled in the program).
std::string MarqueeText();
// The text one step further: its first character moved to the end.
QString MarqueeStep(const QString& text);

class TFrmCls : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmCls(QWidget* parent = nullptr);
  QWidget* body() const { return body_; }
  // The marquee scrolls and the clock shows on a wide screen while the dialog is maximised or
  // the main window is in its normal state.
  void UpdateStatusClock(bool maximized);
  bool marqueeRunning() const;

  QStatusBar* StatusBar;
  QLabel* Marquee;
  QLabel* RzClockStatus;
  QLabel* RzStatusPnl;

 protected:
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QWidget* body_;
  QTimer* scroll_;
  QTimer* clock_;
};

}  // namespace fis::app
