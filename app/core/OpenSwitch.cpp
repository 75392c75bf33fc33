/*
 * Opens one function by its id, applies its arguments and can save a picture of its window.
 * Built-in windows get the text parsed into OpenArgs, metadata forms get it unparsed. Events are
 * processed between the steps, and the window may close itself meanwhile, so it is held through a
 * QPointer and tested again before the picture is taken.
 */
#include "OpenSwitch.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "FunctionId.h"
#include "Launcher.h"
#include "OpenArgs.h"
#include "SilentAbort.h"

namespace fis::app {

bool waitWhileBusy(QWidget* w, int timeoutMs) {
  // Event processing may destroy the window; the loop then ends with true, so a caller has to test
  // its own pointer afterwards.
  QPointer<QWidget> guard(w);
  QElapsedTimer t;
  t.start();
  while (guard && guard->property("fisBusy").toBool()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  return true;
}

QPixmap WindowPicture(QWidget* w) {
  QPixmap pic = w->grab();
  QPainter p(&pic);
  for (QDialog* d : w->findChildren<QDialog*>()) {
    if (!d->isVisible() || !d->isWindow()) continue;
    const QPixmap shot = d->grab();
    QPoint at = d->frameGeometry().topLeft() - w->frameGeometry().topLeft();
    // In a picture 800 wide, a dialog 300 wide at x = 700 moves to 500. One wider than the picture
    // starts at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, pic.width() - shot.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, pic.height() - shot.height())));
    p.drawPixmap(at, shot);
  }
  return pic;
}

int openFunctionSwitch(int id, const std::string& argText, const std::string& screenshot, QWidget* /*mainWindow*/) {
  const DecodedFunction d = DecodeFunctionId(id);
  OpenArgs args;
  // Parsed before anything is opened, so malformed text ends the call without a window.
  if (d.builtin) {
    try {
      args = OpenArgs::parse(argText);
    } catch (const OpenArgError& e) {
      std::fprintf(stderr, "fiscana: %s\n", e.what());
      return 1;
    }
  }
  QWidget* opened = nullptr;
  const bool ok = guarded([&] { opened = d.builtin ? OpenFunction(id) : OpenMetaForm(id, argText); });
  QPointer<QWidget> w(opened);
  if (!ok || !w) {
    std::fprintf(stderr, "fiscana: function %d did not open\n", id);
    return 1;
  }
  w->show();
  w->raise();
  w->activateWindow();
  QApplication::processEvents();
  if (d.builtin && !args.empty()) {
    auto* target = dynamic_cast<OpenArgsTarget*>(w.data());
    if (!target) {
      std::fprintf(stderr, "fiscana: the window of function %d takes no --open-arg\n", id);
      return 1;
    }
    std::string error;
    const bool applied = guarded([&] {
      // Caught inside the guarded call to keep the error's own text for standard error; other
      // failures show only in `applied`.
      try {
        target->applyOpenArgs(args);
      } catch (const OpenArgError& e) {
        error = e.what();
      }
    });
    if (!error.empty() || !applied) {
      std::fprintf(stderr, "fiscana: %s\n", error.empty() ? "--open-arg could not be applied" : error.c_str());
      return 1;
    }
  }
  if (screenshot.empty()) return 0;
  if (!waitWhileBusy(w, 180000)) {
    std::fprintf(stderr, "fiscana: the window of function %d did not finish loading\n", id);
    return 1;
  }
  // Let layouts and repaints settle.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 50);
  // The window may have gone during the wait or the settling time.
  if (!w) {
    std::fprintf(stderr, "fiscana: the window of function %d closed itself\n", id);
    return 1;
  }
  if (!WindowPicture(w).save(QString::fromStdString(screenshot), "PNG")) {
    std::fprintf(stderr, "fiscana: cannot write %s\n", screenshot.c_str());
    return 1;
  }
  return 0;
}

}  // namespace fis::app
