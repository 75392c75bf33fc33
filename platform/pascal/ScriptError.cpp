#include "ScriptError.h"

namespace fis::pascal {

namespace {
std::string withPosition(const std::string& message, SourcePos pos) {
  if (pos.line <= 0) return message;
  return "Line " + std::to_string(pos.line) + ", column " + std::to_string(pos.col) + ": " + message;
}
}  // namespace

ScriptError::ScriptError(Kind kind, std::string message, SourcePos pos, std::string className,
                         int32_t errorCode)
    : std::runtime_error(withPosition(message, pos)),
      kind_(kind),
      message_(std::move(message)),
      pos_(pos),
      className_(std::move(className)),
      errorCode_(errorCode) {}

}  // namespace fis::pascal
