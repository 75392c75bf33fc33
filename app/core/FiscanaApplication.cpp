/*
 * Overrides Qt's event delivery so that exceptions thrown by event handlers are caught in one
 * place.
 */
#include "FiscanaApplication.h"

#include "MessageService.h"
#include "SilentAbort.h"

namespace fis::app {

FiscanaApplication::FiscanaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool FiscanaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    if (!isSuppressedExceptionMessage(e.what())) ShowErrorMsg(e.what());
  } catch (...) {
    ShowErrorMsg("Unknown error");
  }
  // Reached only after a caught exception; false reports the event as not handled.
  return false;
}

}  // namespace fis::app
