#include "ToolBarEx.h"

namespace fis::app {

TToolBarEx::TToolBarEx(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setTransparent(false);
}

void TToolBarEx::setTransparent(bool on) {
  transparent_ = on;
  setAutoFillBackground(!on);          // opaque: fills its own background
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  setStyleSheet(on ? "QToolBar { background: transparent; border: none; }" : QString());
  update();
}

void TToolBarEx::paintEvent(QPaintEvent* e) {
  if (transparent_) return;  // the parent painted the area already
  QToolBar::paintEvent(e);
}

}  // namespace fis::app
