// A tool bar that can be transparent: then it paints no panel of its own, so its parent's
// background (a gradient, a picture) shows behind its buttons.
#pragma once

#include <QToolBar>

class QToolButton;

namespace fis::app {

class TToolBarEx : public QToolBar {
 public:
  explicit TToolBarEx(QWidget* parent = nullptr);
  bool transparent() const { return transparent_; }
  void setTransparent(bool on);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool transparent_ = false;
};

// A text-only button for `bar` named `name`; the caller places it on the bar.
QToolButton* textToolButton(QToolBar* bar, const char* name, const QString& caption);

}  // namespace fis::app
