// Tokens of the Pascal-syntax script language.
#pragma once

#include <cstdint>
#include <string>

namespace fis::pascal {

// Position of a token or node in the script text, both counted from 1.
struct SourcePos {
  int line = 0;
  int col = 0;
};

enum class Tok : uint8_t {
  End,
  Ident,
  IntLit,
  FloatLit,
  StrLit,
  // symbols
  Plus, Minus, Star, Slash, Assign, Eq, Ne, Lt, Le, Gt, Ge, LParen, RParen, LBracket, RBracket,
  Comma, Semi, Colon, Dot, DotDot, Caret, At,
  // keywords
  KwAnd, KwArray, KwAs, KwBegin, KwCase, KwConst, KwDiv, KwDo, KwDownto, KwElse, KwEnd, KwExcept,
  KwFinally, KwFor, KwForward, KwFunction, KwIf, KwIn, KwIs, KwMod, KwNil, KwNot, KwOf, KwOn, KwOr,
  KwOut, KwProcedure, KwProgram, KwRaise, KwRecord, KwRepeat, KwSet, KwShl, KwShr, KwThen, KwTo,
  KwTry, KwType, KwUnit, KwUntil, KwUses, KwVar, KwWhile, KwWith, KwXor,
};

struct Token {
  Tok kind = Tok::End;
  SourcePos pos;
  std::string text;   // identifier as written, or the decoded string literal
  int64_t ival = 0;   // integer literal
  double fval = 0;    // float literal
};

// How a token kind reads in an error message ("';'", "'end'", "identifier").
std::string tokenName(Tok t);

}  // namespace fis::pascal
