/*
 * A dialog base with a body panel above a status bar that holds a scrolling hint, a text label and
 * a clock. The clock timer runs from construction on, while the scrolling is started and stopped
 * in UpdateStatusClock together with the clock's visibility. Showing the dialog and changing its
 * window state both lead there. The caller supplies the main window's bounds, which also decide
 * whether the dialog follows a maximised main window.
 */
#include "FrmCls.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "FTsBase.h"
#include "FileDialogs.h"
#include "FrmBaseEx.h"
#include "text/ScrambledText.h"

namespace fis::app {

namespace {
constexpr text::ScrambledText kMarqueeFirst("输入查询条件后按确定查询, 按取消保持原有数据");
constexpr text::ScrambledText kMarqueeSecond("Fiscana 财务与税务分析系统");
QString clockText() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }
}  // namespace

// The trailing blanks keep the end of the text apart from its beginning once it rotates.
std::string MarqueeText() { return kMarqueeFirst.text() + "      " + kMarqueeSecond.text() + "      "; }

// Moves the first character to the end: "abc" becomes "bca", and after three steps it is "abc"
// again.
QString MarqueeStep(const QString& text) { return text.isEmpty() ? text : text.mid(1) + text.left(1); }

TFrmCls::TFrmCls(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmCls");
  QFont f = font();
  f.setPointSize(GetDefFontSize());
  setFont(f);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  body_ = new QWidget(this);
  body_->setObjectName("PnlBody");
  body_->setLayout(new QVBoxLayout);
  body_->layout()->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(body_, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  Marquee = new QLabel(QString::fromStdString(MarqueeText()), StatusBar);
  Marquee->setObjectName("RzMarqueeStatus");
  RzStatusPnl = new QLabel(StatusBar);
  RzStatusPnl->setObjectName("RzStatusPnl");
  RzClockStatus = new QLabel(clockText(), StatusBar);
  RzClockStatus->setObjectName("RzClockStatus");
  StatusBar->addWidget(Marquee, 1);
  StatusBar->addPermanentWidget(RzStatusPnl);
  StatusBar->addPermanentWidget(RzClockStatus);
  lay->addWidget(StatusBar);
  scroll_ = new QTimer(this);
  connect(scroll_, &QTimer::timeout, this, [this] { Marquee->setText(MarqueeStep(Marquee->text())); });
  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this, [this] { RzClockStatus->setText(clockText()); });
  clock_->start(1000);
  resize(800, 600);
}

void TFrmCls::UpdateStatusClock(bool maximized) {
  const QScreen* s = screen();
  const bool on = StatusClockVisible(s ? s->geometry().width() : 0, maximized, MainWindowNormal());
  RzClockStatus->setVisible(on);
  // Starting a running timer again would restart its interval, hence the test. At 200 ms the text
  // moves five characters a second.
  if (on && !scroll_->isActive()) scroll_->start(200);
  if (!on) scroll_->stop();
}

bool TFrmCls::marqueeRunning() const { return scroll_->isActive(); }

void TFrmCls::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // MainFormBounds has to be set before the dialog is shown; while it is invalid the main window's
  // state is ignored.
  if (MainFormBounds.isValid() && !isMaximized()) {
    // The main window's state: a maximised main window gives a maximised dialog.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "Fstart" && w->isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
  }
  UpdateStatusClock(isMaximized());
}

void TFrmCls::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (isMaximized()) {
    UpdateStatusClock(true);
  } else if (!isMinimized()) {
    // Minimising reaches neither branch, so clock and scrolling stay as they were.
    UpdateStatusClock(false);
    const auto* old = static_cast<QWindowStateChangeEvent*>(e);
    // New bounds are set only on leaving the maximised state; a dialog coming back from minimised
    // to normal keeps its own geometry.
    if ((old->oldState() & Qt::WindowMaximized) && screen())
      setGeometry(toolWindowRestoreBounds(screen()->availableGeometry(), MainFormBounds));
  }
}

}  // namespace fis::app
