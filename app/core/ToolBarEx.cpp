/*
 * A tool bar that either fills its own background or leaves its parent's showing, plus a maker of
 * text-only buttons.
 */
#include "ToolBarEx.h"

#include <QPainter>
#include <QToolButton>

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
  // The temporary painter ends with this line, before the base class paints the same widget with
  // its own.
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
  QToolBar::paintEvent(e);
}

QToolButton* textToolButton(QToolBar* bar, const char* name, const QString& caption) {
  // The bar owns the button as its parent; placing it in the bar's layout is left to the caller.
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

}  // namespace fis::app
