#include "ToolBarEx.h"

#include <QPainter>

namespace fis::app {

TToolBarEx::TToolBarEx(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setTransparent(false);
}

void TToolBarEx::setTransparent(bool on) {
  transparent_ = on;
  setAutoFillBackground(false);
  setStyleSheet(on ? "QToolBar { background: transparent; border: none; }" : QString());
  update();
}

void TToolBarEx::paintEvent(QPaintEvent* e) {
  if (transparent_) return;  // the parent has painted the area already
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
  QToolBar::paintEvent(e);
}

}  // namespace fis::app
