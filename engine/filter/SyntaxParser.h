// The scanner of filter texts: blanks and comments, then one token at a time.
#pragma once

#include <string>
#include <string_view>

namespace fis::engine {

enum class Token {
  End, Name, FieldName, Number, String, LParen, RParen, Comma, Plus, Minus, Star, Slash,
  Eq, Ne, Gt, Lt, Ge, Le, Like, In,
};

class TSyntaxParserBase {
 public:
  virtual ~TSyntaxParserBase() = default;

  // Longest string constant kept; the rest of a longer one is dropped.
  static constexpr size_t kMaxStringConstant = 256;

 protected:
  void start(std::string_view text);
  // Skips blanks and comments, then scans the next token.
  void next();
  virtual void skipBlanks();
  virtual void scanToken();

  // The current token as the messages name it: in single quotes, or "nothing" at the end.
  std::string tokenName() const;
  // True when the next non-blank character after the current token is `c`.
  bool nextCharIs(char c) const;

  std::string text_;
  size_t pos_ = 0;
  Token token_ = Token::End;
  Token prevToken_ = Token::End;
  std::string tokenText_;
  int tokenStarPos_ = -1;  // string constants: characters before the first "*"

 private:
  void scanString();
  void scanFieldName();
  void scanNumber();
  void scanName();
  bool minusIsOperator() const;
};

}  // namespace fis::engine
