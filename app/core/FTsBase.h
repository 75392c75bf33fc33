// The base of the built-in work windows: a tool bar with help and return, a work area and a
// status bar; the same behaviour on maximise and restore; freed when closed.
#pragma once

#include <QDialog>
#include <QRect>

class QStatusBar;
class QToolButton;
class QLabel;

namespace fis::app {

class TToolBarEx;

// The bounds a restored tool window takes: the main window's bounds on a screen at most 900
// pixels wide, else 800 x 600 centred on the screen.
QRect toolWindowRestoreBounds(const QRect& screen, const QRect& mainWindowBounds);

// The main window's bounds as remembered at its first activation.
extern QRect MainFormBounds;

class TFTsBase : public QDialog {
 public:
  explicit TFTsBase(QWidget* parent = nullptr);

  QWidget* workArea() const { return workArea_; }
  QStatusBar* statusBar() const { return status_; }
  TToolBarEx* toolBar() const { return toolBar_; }
  QToolButton* helpButton() const { return btnHelp_; }
  QToolButton* exitButton() const { return btnExit_; }

  virtual void AdjustLayout() {}
  virtual void GridCommand(int /*kind*/) {}

  // The one placeholder of the program: a function whose window is not built yet.
  void showNotBuilt(const QString& className);
  void setHelpTopic(const QString& topic) { helpTopic_ = topic; }

 protected:
  void changeEvent(QEvent* e) override;

 private:
  QWidget* workArea_;
  QStatusBar* status_;
  TToolBarEx* toolBar_;
  QToolButton* btnHelp_;
  QToolButton* btnExit_;
  QString helpTopic_;
};

}  // namespace fis::app
