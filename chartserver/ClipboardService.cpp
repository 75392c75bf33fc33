#include "ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include "GuiApplication.h"

namespace fis::pellow {

namespace {

// Runs `fn` on the application's thread and waits for it.
template <class F>
void onGuiThread(F fn) {
  ensureGuiApplication();
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread())
    fn();
  else
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

}  // namespace

void ClipboardService::putImage(const QImage& image) {
  onGuiThread([&] { QGuiApplication::clipboard()->setImage(image); });
}

QImage ClipboardService::image() {
  QImage out;
  onGuiThread([&] { out = QGuiApplication::clipboard()->image(); });
  return out;
}

void ClipboardService::clear() {
  onGuiThread([] { QGuiApplication::clipboard()->clear(); });
}

}  // namespace fis::pellow
