/*
 * Turns script text into a flat list of tokens closed by one End token, and gives token kinds the
 * wording that messages use. One index runs over the text in a single pass: blanks and comments
 * are skipped, the position is noted, and the first character then picks the routine that reads
 * the token. These routines share the index and the line counters, so each has to leave the index
 * just past what it used. Malformed text ends the pass with a syntax ScriptError, so a caller gets
 * a complete list or none.
 */
#include "Lexer.h"

#include <cctype>
#include <cmath>
#include <unordered_map>

#include "ScriptError.h"
#include "Strings.h"
#include "Dispatch.h"

namespace fis::pascal {

namespace {

// The table is read both ways: text to kind when scanning, kind to text when naming a token. The
// texts must be lower case, because the scanner lowers a word before looking it up.
struct KeywordEntry {
  const char* text;
  Tok kind;
};

// Words reserved by the language. "on", "out" and "forward" are directives that the parser
// reads by text, so scripts may still use them as names.
const KeywordEntry kKeywords[] = {
    {"and", Tok::KwAnd},         {"array", Tok::KwArray},   {"as", Tok::KwAs},
    {"begin", Tok::KwBegin},     {"case", Tok::KwCase},     {"const", Tok::KwConst},
    {"div", Tok::KwDiv},         {"do", Tok::KwDo},         {"downto", Tok::KwDownto},
    {"else", Tok::KwElse},       {"end", Tok::KwEnd},       {"except", Tok::KwExcept},
    {"finally", Tok::KwFinally}, {"for", Tok::KwFor},       {"function", Tok::KwFunction},
    {"if", Tok::KwIf},           {"in", Tok::KwIn},         {"is", Tok::KwIs},
    {"mod", Tok::KwMod},         {"nil", Tok::KwNil},       {"not", Tok::KwNot},
    {"of", Tok::KwOf},           {"or", Tok::KwOr},         {"procedure", Tok::KwProcedure},
    {"program", Tok::KwProgram}, {"raise", Tok::KwRaise},   {"record", Tok::KwRecord},
    {"repeat", Tok::KwRepeat},   {"set", Tok::KwSet},       {"shl", Tok::KwShl},
    {"shr", Tok::KwShr},         {"then", Tok::KwThen},     {"to", Tok::KwTo},
    {"try", Tok::KwTry},         {"type", Tok::KwType},     {"unit", Tok::KwUnit},
    {"until", Tok::KwUntil},     {"uses", Tok::KwUses},     {"var", Tok::KwVar},
    {"while", Tok::KwWhile},     {"with", Tok::KwWith},     {"xor", Tok::KwXor},
};

// Built from the table on the first call and shared afterwards; initialisation of a function-local
// static is thread-safe in C++.
const std::unordered_map<std::string, Tok>& keywordMap() {
  static const std::unordered_map<std::string, Tok> m = [] {
    std::unordered_map<std::string, Tok> r;
    for (const auto& k : kKeywords) r.emplace(k.text, k.kind);
    return r;
  }();
  return m;
}

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one token. The parameter is
// unsigned because the cctype functions are undefined for negative values.
bool isIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// #nnn literals above 127 name Unicode characters.
using text::appendUtf8;

// Keeps a view of the text, not a copy, so the source has to outlive the run. The index is not
// reset, which makes an instance good for one run.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      skipBlanks();
      Token t;
      // Taken after the blanks and before scanning, so messages point at the token's first
      // character; the End token gets the position just past the last text.
      t.pos = {line_, col()};
      if (i_ >= s_.size()) {
        t.kind = Tok::End;
        out.push_back(std::move(t));
        return out;
      }
      scanToken(t);
      out.push_back(std::move(t));
    }
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  int line_ = 1;
  size_t lineStart_ = 0;

  // Counts from 1 and in bytes: a two-byte UTF-8 letter earlier on the line moves the column by 2.
  int col() const { return static_cast<int>(i_ - lineStart_) + 1; }
  // Returns NUL past the end, so lookahead needs no bounds test. A NUL byte in the text looks the
  // same, hence loops that must tell them apart compare the index with the size.
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }

  // Must not be called at the end of the text, as it reads the current byte. Lines are counted at
  // the line feed, so CR LF counts once.
  void advance() {
    if (s_[i_] == '\n') {
      ++line_;
      lineStart_ = i_ + 1;
    }
    ++i_;
  }

  [[noreturn]] void fail(const std::string& msg, SourcePos pos) {
    throw ScriptError(ScriptError::Kind::Syntax, msg, pos);
  }

  // Blanks and comments may alternate, so the loop goes round until neither is found. Comments do
  // not nest: the first closing mark ends one.
  void skipBlanks() {
    for (;;) {
      while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) advance();
      if (i_ >= s_.size()) return;
      // Remembered so that an unterminated comment is reported where it opens, not at the end of
      // the text.
      SourcePos start{line_, col()};
      if (peek() == '/' && peek(1) == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') advance();
      } else if (peek() == '{') {
        while (i_ < s_.size() && s_[i_] != '}') advance();
        if (i_ >= s_.size()) fail("Unterminated comment", start);
        advance();
      } else if (peek() == '(' && peek(1) == '*') {
        // Both opening characters are passed before the search for the end, otherwise "(*)" would
        // close itself with its own star.
        advance();
        advance();
        while (i_ < s_.size() && !(s_[i_] == '*' && peek(1) == ')')) advance();
        if (i_ >= s_.size()) fail("Unterminated comment", start);
        advance();
        advance();
      } else {
        return;
      }
    }
  }

  // Expects at least one character left. Each branch consumes something or throws, which is what
  // lets the loop in run() finish.
  void scanToken(Token& t) {
    unsigned char c = static_cast<unsigned char>(peek());
    if (isIdentStart(c)) return scanIdent(t);
    if (std::isdigit(c)) return scanNumber(t);
    if (c == '$') return scanHex(t);
    if (c == '\'' || c == '#') return scanString(t);
    scanSymbol(t);
  }

  void scanIdent(Token& t) {
    size_t start = i_;
    while (i_ < s_.size() && isIdentChar(static_cast<unsigned char>(s_[i_]))) advance();
    t.text = std::string(s_.substr(start, i_ - start));
    // Lowers the lookup key alone; the token keeps the spelling of the script.
    auto it = keywordMap().find(com::asciiLower(t.text));
    t.kind = it == keywordMap().end() ? Tok::Ident : it->second;
  }

  void scanNumber(Token& t) {
    size_t start = i_;
    bool isFloat = false;
    while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
    // "1..5" is a range, not a float.
    if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
      isFloat = true;
      advance();
      while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
    }
    if (peek() == 'e' || peek() == 'E') {
      // An "e" counts as an exponent only with a digit after it or after its sign. For "2else" the
      // index returns to the "e", giving 2 and then the keyword. Setting the index directly is
      // fine here, since no line feed was passed.
      size_t save = i_;
      advance();
      if (peek() == '+' || peek() == '-') advance();
      if (std::isdigit(static_cast<unsigned char>(peek()))) {
        isFloat = true;
        while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
      } else {
        i_ = save;
      }
    }
    std::string text(s_.substr(start, i_ - start));
    if (isFloat) {
      t.kind = Tok::FloatLit;
      t.fval = std::strtod(text.c_str(), nullptr);
      return;
    }
    t.kind = Tok::IntLit;
    uint64_t v = 0;
    bool wide = false;
    for (char ch : text) {
      uint64_t d = static_cast<uint64_t>(ch - '0');
      // Tests before multiplying, so v cannot overflow. With v = 922337203685477580 a next digit 7
      // still fits, as the limit is (INT64_MAX - 7) / 10, the same number; a digit 8 lowers the
      // limit by one and marks the constant as wide.
      if (v > (static_cast<uint64_t>(INT64_MAX) - d) / 10) wide = true;
      else v = v * 10 + d;
    }
    if (wide) {
      t.kind = Tok::FloatLit;  // as Pascal does with a constant beyond Int64
      t.fval = std::strtod(text.c_str(), nullptr);
      return;
    }
    t.ival = static_cast<int64_t>(v);
  }

  void scanHex(Token& t) {
    advance();
    size_t start = i_;
    uint64_t v = 0;
    while (std::isxdigit(static_cast<unsigned char>(peek()))) {
      // Sixteen digits fill 64 bits; a seventeenth is refused even if the leading ones are zero.
      if (i_ - start >= 16) fail("Integer constant too large", t.pos);
      char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
      v = v * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : ch - 'a' + 10);
      advance();
    }
    if (i_ == start) fail("Hexadecimal digit expected", t.pos);
    t.kind = Tok::IntLit;
    // The bit pattern is kept, so $FFFFFFFFFFFFFFFF becomes -1 while $80000000 stays 2147483648.
    t.ival = static_cast<int64_t>(v);
  }

  // Quoted parts and character codes that touch are joined into one token: 'a'#13'b' gives three
  // characters. Anything else, a blank included, ends it.
  void scanString(Token& t) {
    t.kind = Tok::StrLit;
    for (;;) {
      if (peek() == '\'') {
        SourcePos start{line_, col()};
        advance();
        for (;;) {
          if (i_ >= s_.size() || s_[i_] == '\n' || s_[i_] == '\r') fail("Unterminated string", start);
          if (s_[i_] == '\'') {
            // A doubled quote stands for one quote and the string goes on, so '''' is a string
            // holding a single quote.
            if (peek(1) == '\'') {
              t.text += '\'';
              advance();
              advance();
              continue;
            }
            advance();
            break;
          }
          t.text += s_[i_];
          advance();
        }
      } else if (peek() == '#') {
        SourcePos start{line_, col()};
        advance();
        uint32_t cp = 0;
        size_t digits = 0;
        if (peek() == '$') {
          advance();
          while (std::isxdigit(static_cast<unsigned char>(peek()))) {
            char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
            cp = cp * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : ch - 'a' + 10);
            advance();
            // Stops after seven hex digits, or eight decimal ones below, which keeps cp within 32
            // bits before the range test.
            if (++digits > 6) break;
          }
        } else {
          while (std::isdigit(static_cast<unsigned char>(peek()))) {
            cp = cp * 10 + static_cast<uint32_t>(peek() - '0');
            advance();
            if (++digits > 7) break;
          }
        }
        if (digits == 0 || cp > 0x10FFFF) fail("Invalid character code", start);
        appendUtf8(t.text, cp);
      } else {
        return;
      }
    }
  }

  // Looks one character ahead and prefers the longer symbol, so "<=" is not split into "<" and
  // "=". Comment openers do not get here, because skipBlanks() has removed them.
  void scanSymbol(Token& t) {
    char c = peek();
    char n = peek(1);
    auto two = [&](Tok k) {
      advance();
      advance();
      t.kind = k;
    };
    auto one = [&](Tok k) {
      advance();
      t.kind = k;
    };
    switch (c) {
      case '+': return one(Tok::Plus);
      case '-': return one(Tok::Minus);
      case '*': return one(Tok::Star);
      case '/': return one(Tok::Slash);
      case '=': return one(Tok::Eq);
      case '(': return one(Tok::LParen);
      case ')': return one(Tok::RParen);
      case '[': return one(Tok::LBracket);
      case ']': return one(Tok::RBracket);
      case ',': return one(Tok::Comma);
      case ';': return one(Tok::Semi);
      case '^': return one(Tok::Caret);
      case '@': return one(Tok::At);
      case ':': return n == '=' ? two(Tok::Assign) : one(Tok::Colon);
      case '.': return n == '.' ? two(Tok::DotDot) : one(Tok::Dot);
      case '<':
        if (n == '=') return two(Tok::Le);
        if (n == '>') return two(Tok::Ne);
        return one(Tok::Lt);
      case '>': return n == '=' ? two(Tok::Ge) : one(Tok::Gt);
      default: break;
    }
    // Unprintable bytes are shown by number, so a NUL byte reads as '#0'.
    std::string shown = std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                                    : "#" + std::to_string(static_cast<unsigned char>(c));
    fail("Illegal character '" + shown + "'", t.pos);
  }
};

}  // namespace

// A new Scanner for each call means that no state is carried from one text to the next.
std::vector<Token> Lexer::tokenize(std::string_view source) { return Scanner(source).run(); }

std::string tokenName(Tok t) {
  switch (t) {
    case Tok::End: return "end of file";
    case Tok::Ident: return "identifier";
    case Tok::IntLit: return "integer constant";
    case Tok::FloatLit: return "real constant";
    case Tok::StrLit: return "string constant";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Assign: return "':='";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Le: return "'<='";
    case Tok::Gt: return "'>'";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semi: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    case Tok::Caret: return "'^'";
    case Tok::At: return "'@'";
    default: break;
  }
  // Keywords are found by kind in the same table the scanner uses, so a new entry there needs no
  // case above.
  for (const auto& k : kKeywords)
    if (k.kind == t) return std::string("'") + k.text + "'";
  return "token";
}

}  // namespace fis::pascal
