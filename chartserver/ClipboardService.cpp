#include "ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "GuiApplication.h"

namespace fis::pellow {

namespace {

const char* const kNoAnswer = "The clipboard cannot be reached: the application's thread does not answer";
std::atomic<int> gWaitMs = 10000;

struct Exchange {
  QImage image;
  QString text;
  QSemaphore done;
};

// Runs `fn(exchange)` on the application's thread. From another thread the call is queued
// there and awaited for a bounded time, so that a busy application thread gives an error
// rather than a hang; the exchange outlives a call that gave up waiting.
template <class F>
std::shared_ptr<Exchange> onGuiThreadEx(QImage in, F fn) {
  ensureGuiApplication();
  QCoreApplication* app = QCoreApplication::instance();
  auto ex = std::make_shared<Exchange>();
  ex->image = std::move(in);
  if (QThread::currentThread() == app->thread()) {
    fn(*ex);
    return ex;
  }
  QMetaObject::invokeMethod(
      app,
      [ex, fn] {
        fn(*ex);
        ex->done.release();
      },
      Qt::QueuedConnection);
  if (!ex->done.tryAcquire(1, gWaitMs.load())) throw std::runtime_error(kNoAnswer);
  return ex;
}

template <class F>
QImage onGuiThread(QImage in, F fn) {
  return onGuiThreadEx(std::move(in), fn)->image;
}

}  // namespace

void ClipboardService::putImage(const QImage& image) {
  onGuiThread(image, [](Exchange& ex) { QGuiApplication::clipboard()->setImage(ex.image); });
}

QImage ClipboardService::image() {
  return onGuiThread(QImage(), [](Exchange& ex) { ex.image = QGuiApplication::clipboard()->image(); });
}

QString ClipboardService::text() {
  return onGuiThreadEx(QImage(), [](Exchange& ex) { ex.text = QGuiApplication::clipboard()->text(); })->text;
}

void ClipboardService::setAnswerTimeout(int milliseconds) { gWaitMs = milliseconds; }

void ClipboardService::clear() {
  onGuiThread(QImage(), [](Exchange&) { QGuiApplication::clipboard()->clear(); });
}

}  // namespace fis::pellow
