// "Show a message and end the operation": the operation unwinds with SilentAbort, which every
// slot guard and the application's event filter swallow without a further message.
#pragma once

#include <exception>
#include <functional>

namespace fis::app {

class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abortOperation();

// Runs an operation started by the user (a click, a menu item): SilentAbort ends it quietly,
// any other exception is shown in an error box. Nothing escapes into Qt's event loop.
// Answers false when the operation did not run to its end.
bool guarded(const std::function<void()>& operation);

// The text of the one exception message that is never shown.
bool isSuppressedExceptionMessage(const char* message);

}  // namespace fis::app
