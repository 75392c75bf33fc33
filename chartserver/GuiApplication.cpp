#include "GuiApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <mutex>
#include <stdexcept>

namespace fis::pellow {

namespace {

const char* const kNotGui = "The chart server needs a Qt GUI application; this process has a console-only one";

std::mutex gMutex;
int gArgc = 1;
char gArg0[] = "fiscana-pellow";
char* gArgv[] = {gArg0, nullptr};

}  // namespace

void ensureGuiApplication() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(app)) throw std::runtime_error(kNotGui);
    return;
  }
  // Without a display a windowing platform would end the process: draw offscreen instead.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept until the process ends: the clipboard's contents live in it.
  new QGuiApplication(gArgc, gArgv);
}

}  // namespace fis::pellow
