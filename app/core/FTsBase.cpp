/*
 * Builds the frame shared by the tool windows: a right-aligned tool bar on top, a stretching work
 * area and a status bar at the bottom. The constructor leaves workArea_ without a layout, so that
 * a derived window or showNotBuilt can fill it. Changes of window state pass through changeEvent,
 * which places a restored window with toolWindowRestoreBounds and then calls the virtual
 * AdjustLayout.
 */
#include "FTsBase.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "AppTexts.h"
#include "Launcher.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "UserInfo.h"

namespace fis::app {

QRect MainFormBounds;

QRect toolWindowRestoreBounds(const QRect& screen, const QRect& mainBounds) {
  // An unset mainBounds is not valid and falls through to the centred case. On a 1280 x 1024
  // screen at 0,0 that gives left 240 and top 212.
  if (screen.width() <= 900 && mainBounds.isValid()) return mainBounds;
  return QRect(screen.left() + (screen.width() - 800) / 2, screen.top() + (screen.height() - 600) / 2, 800, 600);
}

TFTsBase::TFTsBase(QWidget* parent) : QDialog(parent) {
  // The dialog deletes itself once closed, so it must be created with new, and a pointer kept to
  // it dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("FtsBase");
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* panel1 = new QWidget(this);
  panel1->setObjectName("RzPanel1");
  auto* top = new QHBoxLayout(panel1);
  top->setContentsMargins(4, 2, 4, 2);
  top->addStretch();
  auto* panel2 = new QWidget(panel1);
  panel2->setObjectName("RzPanel2");
  auto* p2 = new QHBoxLayout(panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new TToolBarEx(panel2);
  toolBar_->setObjectName("RzToolbar1");
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnHelp_ = new QToolButton(toolBar_);
  btnHelp_->setObjectName("BtnHelp");
  btnHelp_->setText("帮助");
  btnHelp_->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  btnHelp_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnExit_ = new QToolButton(toolBar_);
  btnExit_->setObjectName("BtnExit");
  btnExit_->setText("返回");
  btnExit_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  btnExit_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar_->addWidget(btnHelp_);
  toolBar_->addWidget(btnExit_);
  p2->addWidget(toolBar_);
  top->addWidget(panel2);
  outer->addWidget(panel1);

  workArea_ = new QWidget(this);
  workArea_->setObjectName("RzPanel3");
  outer->addWidget(workArea_, 1);
  status_ = new QStatusBar(this);
  status_->setObjectName("RzStatusBar1");
  outer->addWidget(status_);

  connect(btnExit_, &QToolButton::clicked, this, [this] { close(); });
  connect(btnHelp_, &QToolButton::clicked, this, [this] {
    // helpTopic_ is read at each click, so setHelpTopic may be called after construction.
    guarded([this] { ShowHelpTopic(texts::kMainHelpTopic, helpTopic_.toStdString()); });
  });
  resize(800, 600);
}

void TFTsBase::showNotBuilt(const QString& className) {
  // A widget holds one layout at a time, so this must run at most once, and only while workArea_
  // has no layout.
  auto* lay = new QVBoxLayout(workArea_);
  auto* label = new QLabel(workArea_);
  label->setObjectName("NotBuilt");
  const bool en = UserInfo.LangID == texts::kLangEnglish;
  label->setText(QString::fromUtf8(en ? texts::kNotBuiltYetEn : texts::kNotBuiltYetZh) + "\n(" + className + ")");
  label->setAlignment(Qt::AlignCenter);
  QFont f = label->font();
  f.setPointSize(14);
  label->setFont(f);
  lay->addWidget(label);
  status_->showMessage(className);
}

void TFTsBase::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  const auto* sc = static_cast<QWindowStateChangeEvent*>(e);
  if (windowState() & Qt::WindowMaximized) {
    AdjustLayout();
  } else if ((sc->oldState() & Qt::WindowMaximized) && !(windowState() & Qt::WindowMinimized)) {
    // Reached when the window leaves the maximised state without being minimised; minimising must
    // not replace its geometry.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) setGeometry(toolWindowRestoreBounds(screen->geometry(), MainFormBounds));
    // Runs after setGeometry, so that an override measures the restored size.
    AdjustLayout();
  }
}

}  // namespace fis::app
