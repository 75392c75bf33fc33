// Tokens: case-insensitive keywords, numbers, strings with quotes and character codes, the
// three comment forms, and the line and column of every token.
#include <gtest/gtest.h>

#include "Lexer.h"
#include "ScriptError.h"

using namespace fis::pascal;

namespace {

// Feeds short source texts to Lexer::tokenize and compares the tokens or the error with expected
// values. Token kinds, literals and bad input each have a table, a struct for its rows and a
// parameterised test, so a new case is a new row; positions are checked on one longer text. A
// token list ends with an End token, which the tests skip, count or expect at its own position.
struct LexCase {
  const char* source;
  std::vector<Tok> kinds;  // without the final End
};

// In 1..5 the first dot must not be taken as the start of a fraction. The words on, out and
// forward come back as plain identifiers, so their special meaning has to be settled outside the
// lexer.
const LexCase kTokenKinds[] = {
    {"BEGIN End begin", {Tok::KwBegin, Tok::KwEnd, Tok::KwBegin}},
    {"x := y + 1;", {Tok::Ident, Tok::Assign, Tok::Ident, Tok::Plus, Tok::IntLit, Tok::Semi}},
    {"a<>b <= c >= d < e > f", {Tok::Ident, Tok::Ne, Tok::Ident, Tok::Le, Tok::Ident, Tok::Ge, Tok::Ident, Tok::Lt,
                                Tok::Ident, Tok::Gt, Tok::Ident}},
    {"1..5", {Tok::IntLit, Tok::DotDot, Tok::IntLit}},
    {"a[1].b^", {Tok::Ident, Tok::LBracket, Tok::IntLit, Tok::RBracket, Tok::Dot, Tok::Ident, Tok::Caret}},
    {"x // line comment\ny", {Tok::Ident, Tok::Ident}},
    {"x { brace\ncomment } y", {Tok::Ident, Tok::Ident}},
    {"x (* paren\n* comment *) y", {Tok::Ident, Tok::Ident}},
    {"{$mode delphi} x", {Tok::Ident}},
    {"div MOD And or XOR shl Shr not in is as", {Tok::KwDiv, Tok::KwMod, Tok::KwAnd, Tok::KwOr, Tok::KwXor, Tok::KwShl,
                                                 Tok::KwShr, Tok::KwNot, Tok::KwIn, Tok::KwIs, Tok::KwAs}},
    {"on out forward", {Tok::Ident, Tok::Ident, Tok::Ident}},
    {"名称 := 1", {Tok::Ident, Tok::Assign, Tok::IntLit}},
};

class TokenKinds : public ::testing::TestWithParam<LexCase> {};

TEST_P(TokenKinds, AreRecognised) {
  auto toks = Lexer::tokenize(GetParam().source);
  std::vector<Tok> kinds;
  for (const auto& t : toks)
    if (t.kind != Tok::End) kinds.push_back(t.kind);
  EXPECT_EQ(kinds, GetParam().kinds) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(Table, TokenKinds, ::testing::ValuesIn(kTokenKinds));

// The kind decides which one of text, ival and fval is compared; the other two are fillers.
struct LiteralCase {
  const char* source;
  Tok kind;
  const char* text;
  int64_t ival;
  double fval;
};

// Quoted parts and character codes that touch form one string, so #$41'B'#67 is ABC, and #20013 is
// a Unicode code point returned as UTF-8. A decimal number stays an integer up to INT64_MAX and
// becomes a float beyond it.
const LiteralCase kLiterals[] = {
    {"'it''s'", Tok::StrLit, "it's", 0, 0},
    {"''", Tok::StrLit, "", 0, 0},
    {"#13#10", Tok::StrLit, "\r\n", 0, 0},
    {"'a'#9'b'", Tok::StrLit, "a\tb", 0, 0},
    {"#$41'B'#67", Tok::StrLit, "ABC", 0, 0},
    {"#20013", Tok::StrLit, "中", 0, 0},
    {"'中文'", Tok::StrLit, "中文", 0, 0},
    {"$FF", Tok::IntLit, "", 255, 0},
    {"$7fffffffffffffff", Tok::IntLit, "", INT64_MAX, 0},
    {"12345678901", Tok::IntLit, "", 12345678901LL, 0},
    {"3.25", Tok::FloatLit, "", 0, 3.25},
    {"1e3", Tok::FloatLit, "", 0, 1000},
    {"2.5E-2", Tok::FloatLit, "", 0, 0.025},
    {"18446744073709551615", Tok::FloatLit, "", 0, 18446744073709551615.0},
    {"99999999999999999999999", Tok::FloatLit, "", 0, 1e23},
    {"9223372036854775807", Tok::IntLit, "", INT64_MAX, 0},
};

class Literals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literals, DecodeTheirValue) {
  const LiteralCase& c = GetParam();
  auto toks = Lexer::tokenize(c.source);
  // One literal and End: a string split into two tokens fails here, before any value is compared.
  ASSERT_EQ(toks.size(), 2u) << c.source;
  EXPECT_EQ(toks[0].kind, c.kind);
  if (c.kind == Tok::StrLit) {
    EXPECT_EQ(toks[0].text, c.text);
  } else if (c.kind == Tok::IntLit) {
    EXPECT_EQ(toks[0].ival, c.ival);
  } else {
    EXPECT_DOUBLE_EQ(toks[0].fval, c.fval);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Literals, ::testing::ValuesIn(kLiterals));

TEST(Positions, EveryTokenHasLineAndColumn) {
  auto toks = Lexer::tokenize("begin\n  x := 'a';\n\t{c}\n  y\nend.");
  std::vector<std::pair<int, int>> pos;
  for (const auto& t : toks) pos.emplace_back(t.pos.line, t.pos.col);
  std::vector<std::pair<int, int>> want = {{1, 1}, {2, 3}, {2, 5}, {2, 8}, {2, 11}, {4, 3}, {5, 1}, {5, 4}, {5, 5}};
  EXPECT_EQ(pos, want);
}

struct BadCase {
  const char* source;
  int line, col;
  const char* message;
};

// The position is where the faulty token begins, not where the trouble is noticed: the unclosed
// string in the first row is reported at its quote, column 6. 1114112 is one more than the highest
// Unicode code point. Unlike a decimal number, a hexadecimal one that is too large is an error and
// does not become a float.
const BadCase kBadTokens[] = {
    {"x := 'open", 1, 6, "Unterminated string"},
    {"'a\nb'", 1, 1, "Unterminated string"},
    {"(* never", 1, 1, "Unterminated comment"},
    {"\n  { never", 2, 3, "Unterminated comment"},
    {"x := $", 1, 6, "Hexadecimal digit expected"},
    {"#", 1, 1, "Invalid character code"},
    {"#1114112", 1, 1, "Invalid character code"},
    {"x ! y", 1, 3, "Illegal character '!'"},
    {"$1FFFFFFFFFFFFFFFF", 1, 1, "Integer constant too large"},
};

class BadTokens : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTokens, FailWithPosition) {
  const BadCase& c = GetParam();
  try {
    Lexer::tokenize(c.source);
    // Reached only when the bad source was accepted without an exception.
    FAIL() << c.source;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), c.message) << c.source;
    EXPECT_EQ(e.line(), c.line) << c.source;
    EXPECT_EQ(e.column(), c.col) << c.source;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadTokens, ::testing::ValuesIn(kBadTokens));

}  // namespace
