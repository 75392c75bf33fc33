#include "ScriptError.h"

#include <string>

namespace fis::pascal {

namespace {

// "Line <n>, column <m>: " at the start of a message.
bool startsWithPosition(const std::string& m) {
  size_t i = 0;
  auto number = [&] {
    size_t start = i;
    while (i < m.size() && m[i] >= '0' && m[i] <= '9') ++i;
    return i > start;
  };
  auto word = [&](const char* w) {
    size_t n = std::char_traits<char>::length(w);
    if (m.compare(i, n, w) != 0) return false;
    i += n;
    return true;
  };
  return word("Line ") && number() && word(", column ") && number() && word(": ");
}

// The message of an error of a nested run already names the position in the script that
// raised it; that position is the one to report.
std::string withPosition(const std::string& message, SourcePos pos) {
  if (pos.line <= 0 || startsWithPosition(message)) return message;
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
