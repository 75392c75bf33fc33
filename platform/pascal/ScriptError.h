// Errors of the script engine as the host sees them.
#pragma once

#include <stdexcept>
#include <string>

#include "Token.h"

namespace fis::pascal {

// A syntax error or an exception that the script did not handle. message() is the bare text
// (what `E.Message` shows inside the script); what() adds the position:
// "Line 3, column 7: Division by zero".
class ScriptError : public std::runtime_error {
 public:
  enum class Kind { Syntax, Runtime, Cancelled };
  ScriptError(Kind kind, std::string message, SourcePos pos, std::string className = "",
              int32_t errorCode = 0);
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  SourcePos pos() const { return pos_; }
  int line() const { return pos_.line; }
  int column() const { return pos_.col; }
  // Class of the script exception ("EDivByZero", "Exception", ...); empty for syntax errors.
  const std::string& className() const { return className_; }
  // The HRESULT of an OLE error raised by a server object, 0 otherwise.
  int32_t errorCode() const { return errorCode_; }

 private:
  Kind kind_;
  std::string message_;
  SourcePos pos_;
  std::string className_;
  int32_t errorCode_;
};

// Thrown inside the engine for a run-time fault; turned into a script exception object of the
// named class where a statement catches it.
class RuntimeFault : public std::runtime_error {
 public:
  RuntimeFault(const char* className, const std::string& message)
      : std::runtime_error(message), className_(className) {}
  const char* className() const { return className_; }

 private:
  const char* className_;
};

}  // namespace fis::pascal
