// The error every filter parse or evaluation failure raises: a database error with the
// engine's English message.
#pragma once

#include <string>
#include <string_view>

#include "crypto/EngineError.h"

namespace fis::engine {

class FilterError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// The filter language's messages, each written once.
namespace filtermsg {
inline constexpr const char* kInvalidChar = "Invalid filter expression character: '%s'";
inline constexpr const char* kUnterminatedString = "Unterminated string constant";
inline constexpr const char* kUnterminatedName = "Unterminated field name";
inline constexpr const char* kLParenExpected = "'(' expected but %s found";
inline constexpr const char* kRParenOrCommaExpected = "')' or ',' expected but %s found";
inline constexpr const char* kRParenExpected = "')' expected but %s found";
inline constexpr const char* kExpressionExpected = "Expression expected but %s found";
inline constexpr const char* kEmptyInList = "IN predicate list may not be empty";
inline constexpr const char* kIncorrectlyTerminated = "Filter expression incorrectly terminated";
inline constexpr const char* kTypeMismatch = "Type mismatch in expression";
inline constexpr const char* kFieldNotFound = "Field '%s' not found";
inline constexpr const char* kInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* kDivisionByZero = "Division by zero";
inline constexpr const char* kNestedTooDeeply = "Filter expression nested too deeply";
// How a token is named inside the messages above at the end of the text.
inline constexpr const char* kNothing = "nothing";
}  // namespace filtermsg

[[noreturn]] void raiseFilterError(std::string_view format, std::string_view arg = {});

}  // namespace fis::engine
