// The clipboard service: what is put is what a reader gets, from any thread.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <atomic>
#include <string>
#include <thread>

#include "ClipboardService.h"

namespace fis::pellow {
namespace {

QImage filled(QSize s, QColor c) {
  QImage img(s, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

TEST(PellowClipboard, HoldsTheLastPicture) {
  ClipboardService::putImage(filled({40, 30}, Qt::red));
  ClipboardService::putImage(filled({400, 250}, Qt::blue));
  QImage got = ClipboardService::image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(got, filled({400, 250}, Qt::blue));
  ClipboardService::clear();
  EXPECT_TRUE(ClipboardService::image().isNull());
}

TEST(PellowClipboard, PutFromAWorkerThreadLandsOnTheApplicationThread) {
  ClipboardService::clear();  // makes the application
  std::atomic<bool> done = false;
  std::thread worker([&] {
    ClipboardService::putImage(filled({12, 12}, Qt::green));
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), filled({12, 12}, Qt::green));
}

TEST(PellowClipboard, AnApplicationThreadThatDoesNotAnswerGivesAnError) {
  ClipboardService::clear();
  ClipboardService::setAnswerTimeout(300);
  std::string message;
  std::thread worker([&] {  // the application's thread is blocked in join() meanwhile
    try {
      ClipboardService::putImage(filled({5, 5}, Qt::red));
    } catch (const std::exception& e) {
      message = e.what();
    }
  });
  worker.join();
  EXPECT_NE(message.find("does not answer"), std::string::npos) << message;
  ClipboardService::setAnswerTimeout(10000);
  QCoreApplication::processEvents();  // the late call runs now, on data it owns
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(5, 5));
}

}  // namespace
}  // namespace fis::pellow
