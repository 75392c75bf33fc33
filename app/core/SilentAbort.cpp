/*
 * Turns exceptions from a user operation into a true or false answer, with an error box where one
 * is due.
 */
#include "SilentAbort.h"

#include <cstring>

#include "MessageService.h"

namespace fis::app {

void abortOperation() { throw SilentAbort(); }

bool isSuppressedExceptionMessage(const char* message) {
  return message && std::strcmp(message, "Cannot focus a disabled or invisible window") == 0;
}

bool guarded(const std::function<void()>& operation) {
  // SilentAbort derives from std::exception, so its handler must come first or its text would be
  // shown.
  try {
    operation();
    return true;
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    if (!isSuppressedExceptionMessage(e.what())) ShowErrorMsg(e.what());
  } catch (...) {
    ShowErrorMsg("Unknown error");
  }
  return false;
}

}  // namespace fis::app
