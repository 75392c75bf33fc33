// Splits script text into tokens: case-insensitive keywords, numbers ($hex, floats with an
// exponent), strings ('it''s', #13#10 and mixes of both), the three comment forms.
#pragma once

#include <string_view>
#include <vector>

#include "Token.h"

namespace fis::pascal {

class Lexer {
 public:
  // Raises ScriptError (with line and column) on a malformed token.
  static std::vector<Token> tokenize(std::string_view source);
};

}  // namespace fis::pascal
