/*
 * Compiles a filter text into a tree and computes that tree for one record at a time. The text is
 * cut into tokens, a recursive-descent parser with one method per precedence level links them into
 * read-only nodes, and an evaluator walks the nodes against a row. Field names become column
 * indexes while parsing, so the rows evaluated later must have their values in the order of the
 * field definitions used then. Parsing raises errors, while a failure during evaluation gives
 * Null. Null means unknown throughout, and a record with an unknown result does not match.
 */
#include "FilterExpression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DatabaseError.h"
#include "FieldValue.h"
#include "Strings.h"

namespace fis::dataset {

using com::Variant;
using com::VarKind;

enum class Op { Const, Field, Not, Neg, And, Or, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div, IsNull, In, Func };
enum class Fn { Upper, Lower, Trim, TrimLeft, TrimRight, Substring, Year, Month, Day };

// One node type serves every operation, and `op` decides which of the other members count. A node
// is filled while its parser method still holds it as non-const and is read-only once it is linked
// into the tree.
struct FilterExpression::Node {
  Op op = Op::Const;
  Variant value;      // Const
  int field = -1;     // Field
  bool negate = false;  // IS NOT NULL, NOT IN
  Fn fn = Fn::Upper;
  // Operands in the order of the text. For In, args[0] is the tested value and the rest is the
  // list; for Func they are the call's arguments.
  std::vector<std::shared_ptr<const Node>> args;
  int height = 1;  // levels of the subtree below and including this node
};

using NodePtr = std::shared_ptr<const FilterExpression::Node>;

namespace {

// ---- lexer ----
enum class Tok { End, Name, Text, Number, LParen, RParen, Comma, Oper };

// `pos` is the zero-based offset of the token's first character and serves only for error
// messages.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // name (upper-cased copy in `upper`), text literal, number or operator
  std::string upper;
  // Set for [name] and "name". Such a name is not taken for a keyword, constant or function, so
  // [Null] refers to a field.
  bool quotedName = false;
  size_t pos = 0;
};

// `pos` counts from zero and the message from one, so an error at the first character reads
// "position 1".
[[noreturn]] void syntaxError(const std::string& what, size_t pos) {
  throw DatabaseError("Filter expression: " + what + " at position " + std::to_string(pos + 1));
}

// Evaluating and freeing the tree recurse once per level, and parsing once per bracket,
// sign or NOT: deeper texts are refused before they can run out of stack.
constexpr int kMaxHeight = 1000;
constexpr int kMaxNesting = 256;

// Counts one open level for as long as the object lives, so the depth falls again on a return as
// well as on an exception. The check comes before the increment: when the constructor throws, no
// destructor runs and the count must still be unchanged.
class Nesting {
 public:
  Nesting(int& depth, size_t pos) : depth_(depth) {
    if (depth_ >= kMaxNesting) syntaxError("nested too deeply", pos);
    ++depth_;
  }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& depth_;
};

// Bytes from 0x80 up count as letters, so names with accented or multi-byte characters need no
// brackets. The parameter is unsigned because the character class functions are undefined for
// negative values.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// Digits, '$' and '#' may follow in a plain name but not begin it; a name that begins with one
// needs brackets or double quotes.
bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// The result ends with an End token placed at the length of the text. The parser relies on this
// sentinel, so even a blank text gives one token.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (true) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    Token t;
    t.pos = i;
    if (i >= s.size()) {
      out.push_back(t);
      return out;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\'') {
      t.kind = Tok::Text;
      ++i;
      while (true) {
        if (i >= s.size()) syntaxError("unterminated text", t.pos);
        if (s[i] == '\'') {
          // A doubled quote stands for one quote inside the text: 'O''Neil' gives O'Neil. It has
          // to be tested before a single quote is taken as the end.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            t.text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += s[i++];
      }
    } else if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      // A quoted name runs to the first closing character. There is no escape, so a name cannot
      // contain the character that closes it.
      size_t end = s.find(close, i + 1);
      if (end == std::string_view::npos) syntaxError("unterminated field name", t.pos);
      t.kind = Tok::Name;
      t.quotedName = true;
      t.text = std::string(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      t.kind = Tok::Number;
      // Digits and points are gathered without counting the points. A text such as 1.2.3 becomes
      // one token and is left for parsePrimary to judge as a whole.
      size_t j = i;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      // The exponent is taken only if a digit follows it and its optional sign. "1e+5" is one
      // number, whereas "2em" gives the number 2 and then the name em.
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      t.text = std::string(s.substr(i, j - i));
      i = j;
    } else if (isNameStart(c)) {
      t.kind = Tok::Name;
      size_t j = i;
      while (j < s.size() && isNameChar(static_cast<unsigned char>(s[j]))) ++j;
      t.text = std::string(s.substr(i, j - i));
      i = j;
    } else if (c == '(') {
      t.kind = Tok::LParen, ++i;
    } else if (c == ')') {
      t.kind = Tok::RParen, ++i;
    } else if (c == ',') {
      t.kind = Tok::Comma, ++i;
    } else {
      // The two-character operators must come first, because the first match wins: with "<" ahead
      // of "<=", the text "a <= 1" would be cut into "<" and "=".
      static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "+", "-", "*", "/"};
      bool found = false;
      for (const char* op : ops) {
        std::string_view o(op);
        if (s.substr(i, o.size()) == o) {
          t.kind = Tok::Oper;
          t.text = std::string(o);
          i += o.size();
          found = true;
          break;
        }
      }
      if (!found) syntaxError(std::string("unexpected character '") + static_cast<char>(c) + "'", i);
    }
    t.upper = text::upperAscii(t.text);
    out.push_back(std::move(t));
  }
}

// ---- parser ----
class Parser {
 public:
  // The field definitions are held by reference and must outlive the parser. The finished tree
  // keeps only indexes, so it does not refer to them.
  Parser(std::string_view text, const FieldDefs& fields) : toks_(tokenize(text)), fields_(fields) {}

  // A complete expression must use up the text. Whatever the grammar could not continue with, such
  // as the 2 in "a = 1 2", is reported here.
  NodePtr parseAll() {
    NodePtr n = parseOr();
    if (peek().kind != Tok::End) syntaxError("unexpected '" + peek().text + "'", peek().pos);
    return n;
  }

 private:
  // Looking beyond the last token gives the End token again, so callers may look ahead without a
  // check of their own.
  const Token& peek(size_t ahead = 0) const { return toks_[std::min(p_ + ahead, toks_.size() - 1)]; }
  // Stays on the End token once it is reached. The returned reference remains valid during the
  // parse because the token list does not change after construction.
  const Token& take() { return toks_[p_ < toks_.size() - 1 ? p_++ : p_]; }
  bool isWord(const Token& t, const char* w) const { return t.kind == Tok::Name && !t.quotedName && t.upper == w; }
  bool isOper(const Token& t, const char* o) const { return t.kind == Tok::Oper && t.text == o; }
  void expect(Tok k, const char* what) {
    if (peek().kind != k) syntaxError(std::string("expected ") + what, peek().pos);
    take();
  }

  // Builds a node that needs nothing but its operation and arguments. Nodes with further members
  // are filled by hand and passed to sealed directly.
  NodePtr make(Op op, std::vector<NodePtr> args) {
    auto n = std::make_shared<FilterExpression::Node>();
    n->op = op;
    n->args = std::move(args);
    return sealed(std::move(n));
  }
  // Sets the height of a node whose arguments are complete.
  NodePtr sealed(std::shared_ptr<FilterExpression::Node> n) {
    // Leaves have height 1, and a chain leans to the left, so each further operand adds a level
    // without any nesting in the parser. A sum of 1000 plain terms has height 1000 and passes; one
    // more term is refused.
    for (const auto& a : n->args) n->height = std::max(n->height, a->height + 1);
    if (n->height > kMaxHeight) syntaxError("nested too deeply", peek().pos);
    return n;
  }

  // The loosest level. The loop makes "a OR b OR c" into (a OR b) OR c, and each operand is a
  // whole AND chain.
  NodePtr parseOr() {
    NodePtr left = parseAnd();
    while (isWord(peek(), "OR")) {
      take();
      left = make(Op::Or, {left, parseAnd()});
    }
    return left;
  }
  NodePtr parseAnd() {
    NodePtr left = parseNot();
    while (isWord(peek(), "AND")) {
      take();
      left = make(Op::And, {left, parseNot()});
    }
    return left;
  }
  // NOT sits above the comparisons, so "not a = 1" negates the comparison and not the field.
  // Repeated NOTs recurse, which is why they count as nesting.
  NodePtr parseNot() {
    if (isWord(peek(), "NOT")) {
      Nesting nest(depth_, take().pos);
      return make(Op::Not, {parseNot()});
    }
    return parseComparison();
  }
  // Takes at most one comparison, IS or IN after the operand. In "a < b < c" the second "<" is
  // left over and parseAll refuses it.
  NodePtr parseComparison() {
    NodePtr left = parseAdditive();
    const Token& t = peek();
    static const struct {
      const char* text;
      Op op;
    } cmps[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
    for (const auto& c : cmps)
      if (isOper(t, c.text)) {
        take();
        return make(c.op, {left, parseAdditive()});
      }
    if (isWord(t, "IS")) {
      take();
      bool neg = false;
      if (isWord(peek(), "NOT")) take(), neg = true;
      if (!isWord(peek(), "NULL")) syntaxError("expected NULL", peek().pos);
      take();
      auto n = std::make_shared<FilterExpression::Node>();
      n->op = Op::IsNull;
      n->negate = neg;
      n->args = {left};
      return sealed(std::move(n));
    }
    // After an operand, NOT belongs to this level only when IN comes next, which takes a look at
    // two tokens before either is consumed.
    bool notIn = isWord(t, "NOT") && isWord(peek(1), "IN");
    if (isWord(t, "IN") || notIn) {
      take();
      if (notIn) take();
      expect(Tok::LParen, "'('");
      auto n = std::make_shared<FilterExpression::Node>();
      n->op = Op::In;
      n->negate = notIn;
      n->args.push_back(left);
      // The list needs at least one item: for "IN ()" the first parseAdditive meets the closing
      // bracket and raises an error.
      do {
        n->args.push_back(parseAdditive());
      } while (peek().kind == Tok::Comma && (take(), true));
      expect(Tok::RParen, "')'");
      return sealed(std::move(n));
    }
    return left;
  }
  // Operators of this level are grouped from the left, so 10 - 3 - 2 is (10 - 3) - 2 = 5.
  NodePtr parseAdditive() {
    NodePtr left = parseTerm();
    while (isOper(peek(), "+") || isOper(peek(), "-")) {
      Op op = take().text == "+" ? Op::Add : Op::Sub;
      left = make(op, {left, parseTerm()});
    }
    return left;
  }
  NodePtr parseTerm() {
    NodePtr left = parseUnary();
    while (isOper(peek(), "*") || isOper(peek(), "/")) {
      Op op = take().text == "*" ? Op::Mul : Op::Div;
      left = make(op, {left, parseUnary()});
    }
    return left;
  }
  // The minus binds tighter than * and /, so -a * b is (-a) * b, and it may be repeated. A plus
  // leaves no node and must be followed directly by a primary, so "+-1" is refused while "-+1" is
  // accepted.
  NodePtr parseUnary() {
    if (isOper(peek(), "-")) {
      Nesting nest(depth_, take().pos);
      return make(Op::Neg, {parseUnary()});
    }
    if (isOper(peek(), "+")) take();
    return parsePrimary();
  }
  NodePtr parsePrimary() {
    const Token& t = peek();
    auto n = std::make_shared<FilterExpression::Node>();
    switch (t.kind) {
      case Tok::Text:
        n->value = Variant(take().text);
        return n;
      case Tok::Number: {
        std::string num = take().text;
        int64_t i = 0;
        double d = 0;
        // A whole number is kept as Int32 if it fits and as Int64 otherwise, so 2147483648 is an
        // Int64. Numbers with a point or exponent, and whole ones that parseInt64 refuses, are
        // tried as Double.
        if (num.find_first_of(".eE") == std::string::npos && com::parseInt64(num, i))
          n->value = (i >= INT32_MIN && i <= INT32_MAX) ? Variant(static_cast<int32_t>(i)) : Variant(i);
        else if (com::parseFloat(num, d))
          n->value = Variant(d);
        else
          syntaxError("bad number '" + num + "'", t.pos);
        return n;
      }
      // Brackets only steer the grouping and leave no node. A bracketed literal therefore still
      // counts as a constant in the partial compare.
      case Tok::LParen: {
        Nesting nest(depth_, take().pos);
        NodePtr inner = parseOr();
        expect(Tok::RParen, "')'");
        return inner;
      }
      case Tok::Name:
        return parseName();
      default:
        syntaxError(t.kind == Tok::End ? "unexpected end" : "unexpected '" + t.text + "'", t.pos);
    }
  }
  // The order of the tests matters: constants first, then a name with a bracket behind it as a
  // function, then the reserved words, and last the fields. A field that shares its name with a
  // constant or reserved word can be reached only in quoted form.
  NodePtr parseName() {
    Token t = take();
    auto n = std::make_shared<FilterExpression::Node>();
    if (!t.quotedName) {
      if (t.upper == "NULL") return n->value = Variant::null(), n;
      if (t.upper == "TRUE") return n->value = Variant(true), n;
      if (t.upper == "FALSE") return n->value = Variant(false), n;
      if (peek().kind == Tok::LParen) return parseFunction(t);
      static const char* reserved[] = {"AND", "OR", "NOT", "IS", "IN"};
      for (const char* r : reserved)
        if (t.upper == r) syntaxError("unexpected '" + t.text + "'", t.pos);
    }
    int f = findFieldIndex(fields_, t.text);
    if (f < 0) throw DatabaseError("Field '" + t.text + "' not found");
    n->op = Op::Field;
    n->field = f;
    return n;
  }
  // The argument counts are checked here so that the evaluator can index the arguments without
  // looking. Each function has at least one, and SUBSTRING has two or three.
  NodePtr parseFunction(const Token& name) {
    static const struct {
      const char* name;
      Fn fn;
      size_t minArgs, maxArgs;
    } fns[] = {{"UPPER", Fn::Upper, 1, 1},         {"LOWER", Fn::Lower, 1, 1},
               {"TRIM", Fn::Trim, 1, 1},           {"TRIMLEFT", Fn::TrimLeft, 1, 1},
               {"TRIMRIGHT", Fn::TrimRight, 1, 1}, {"SUBSTRING", Fn::Substring, 2, 3},
               {"YEAR", Fn::Year, 1, 1},           {"MONTH", Fn::Month, 1, 1},
               {"DAY", Fn::Day, 1, 1}};
    for (const auto& f : fns) {
      if (name.upper != f.name) continue;
      Nesting nest(depth_, take().pos);  // (
      auto n = std::make_shared<FilterExpression::Node>();
      n->op = Op::Func;
      n->fn = f.fn;
      if (peek().kind != Tok::RParen) {
        do {
          // Arguments start again at the loosest level, so an argument may be any expression, even
          // a condition.
          n->args.push_back(parseOr());
        } while (peek().kind == Tok::Comma && (take(), true));
      }
      expect(Tok::RParen, "')'");
      if (n->args.size() < f.minArgs || n->args.size() > f.maxArgs)
        syntaxError("wrong number of arguments for " + name.text, name.pos);
      return sealed(std::move(n));
    }
    syntaxError("unknown function '" + name.text + "'", name.pos);
  }

  std::vector<Token> toks_;
  size_t p_ = 0;
  int depth_ = 0;  // brackets, signs and NOTs open while parsing
  const FieldDefs& fields_;
};

// ---- evaluation ----
using Node = FilterExpression::Node;

// Lives for one evaluation and refers to the caller's row and options without copying them. The
// methods change no state; each returns its value, with Null for unknown.
struct Evaluator {
  const Row& row;
  const FilterOptions& opt;

  // Unknown counts as not true. Callers that must tell unknown from false test for Null
  // themselves.
  static bool truth(const Variant& v) { return !v.isEmptyOrNull() && v.toBool(); }

  static bool isNumberKind(VarKind k) {
    return k == VarKind::Int32 || k == VarKind::Int64 || k == VarKind::Double || k == VarKind::Currency;
  }

  // Brings a text to the kind of the other operand when it reads as one.
  static Variant coerce(const Variant& text, const Variant& other) {
    // Only a text is ever converted, and one that does not read as the other kind comes back
    // unchanged. Against an Int32, '12' becomes the Double 12 and 'abc' stays a text.
    if (!text.isString()) return text;
    if (isNumberKind(other.kind())) {
      double d;
      if (com::parseFloat(text.str(), d)) return Variant(d);
    } else if (other.kind() == VarKind::Date) {
      double d;
      if (com::parseDateTime(text.str(), d)) return Variant::fromDate(d);
    } else if (other.kind() == VarKind::Bool) {
      if (text::sameText(text.str(), "true")) return Variant(true);
      if (text::sameText(text.str(), "false")) return Variant(false);
    }
    return text;
  }

  // Numbers, dates and Booleans can be compared with one another, and texts with texts. Of the
  // remaining pairs only those of equal kind can; the callers compare the others as texts.
  static bool comparable(const Variant& a, const Variant& b) {
    auto num = [](VarKind k) { return isNumberKind(k) || k == VarKind::Date || k == VarKind::Bool; };
    return (a.isString() && b.isString()) || (num(a.kind()) && num(b.kind())) || a.kind() == b.kind();
  }

  Variant compare(Op op, const Node& n) const {
    Variant a = eval(*n.args[0]), b = eval(*n.args[1]);
    if (a.isEmptyOrNull() || b.isEmptyOrNull()) return Variant::null();
    a = coerce(a, b);
    // At most one of the two calls changes anything. If the first has turned `a` into a number,
    // date or Boolean, `b` was not a text to begin with.
    b = coerce(b, a);
    // Partial compare: "= 'ab*'" tests the beginning of the text.
    if ((op == Op::Eq || op == Op::Ne) && !opt.noPartialCompare && n.args[1]->op == Op::Const &&
        a.isString() && b.isString() && !b.str().empty() && b.str().back() == '*') {
      // For 'ab*' the prefix is "ab": "abc" is cut to "ab" and matches, while "a" is too short and
      // does not. A lone '*' matches every text that is not Null. Only a constant on the right
      // gets here, so an asterisk in a field's value is an ordinary character.
      std::string prefix = b.str().substr(0, b.str().size() - 1);
      std::string head = a.str().substr(0, std::min(a.str().size(), prefix.size()));
      bool eq = head.size() == prefix.size() && compareValues(Variant(head), Variant(prefix), opt.caseInsensitive) == 0;
      return Variant(op == Op::Eq ? eq : !eq);
    }
    if (!comparable(a, b)) {
      a = Variant(a.toStringOr());
      b = Variant(b.toStringOr());
    }
    int c = compareValues(a, b, opt.caseInsensitive);
    switch (op) {
      case Op::Eq: return Variant(c == 0);
      case Op::Ne: return Variant(c != 0);
      case Op::Lt: return Variant(c < 0);
      case Op::Gt: return Variant(c > 0);
      case Op::Le: return Variant(c <= 0);
      default: return Variant(c >= 0);
    }
  }

  Variant arithmetic(Op op, const Node& n) const {
    Variant a = eval(*n.args[0]), b = eval(*n.args[1]);
    if (a.isEmptyOrNull() || b.isEmptyOrNull()) return Variant::null();
    // Two texts are joined before any conversion is tried, so '1' + '2' is '12'. With a number on
    // one side the text is read as a number: '2' + 3 gives the Double 5.
    if (op == Op::Add && a.isString() && b.isString()) return Variant(a.str() + b.str());
    a = coerce(a, b);
    b = coerce(b, a);
    bool date = a.kind() == VarKind::Date || b.kind() == VarKind::Date;
    double x, y;
    // A value without a numeric form makes only this operation unknown. If the exception left this
    // method, evaluate would turn the whole expression to Null, even where the other side of an OR
    // is true.
    try {
      x = a.kind() == VarKind::Date ? a.toDate().days : a.toDouble();
      y = b.kind() == VarKind::Date ? b.toDate().days : b.toDouble();
    } catch (const std::exception&) {
      return Variant::null();
    }
    // Whole numbers stay whole; a result beyond 64 bits is taken as a floating-point number.
    bool ints = (a.kind() == VarKind::Int32 || a.kind() == VarKind::Int64) &&
                (b.kind() == VarKind::Int32 || b.kind() == VarKind::Int64);
    switch (op) {
      case Op::Add:
        if (int64_t r; ints && !__builtin_add_overflow(a.toInt64(), b.toInt64(), &r)) return Variant(r);
        return date ? Variant::fromDate(x + y) : Variant(x + y);
      case Op::Sub:
        if (int64_t r; ints && !__builtin_sub_overflow(a.toInt64(), b.toInt64(), &r)) return Variant(r);
        // A date less a number of days is a date. A date less a date is the number of days between
        // them, as a Double.
        return (a.kind() == VarKind::Date && b.kind() != VarKind::Date) ? Variant::fromDate(x - y) : Variant(x - y);
      case Op::Mul:
        if (int64_t r; ints && !__builtin_mul_overflow(a.toInt64(), b.toInt64(), &r)) return Variant(r);
        return Variant(x * y);
      default:
        // Division by zero is unknown. Other quotients are floating-point even for whole operands,
        // so 7 / 2 is 3.5.
        if (y == 0) return Variant::null();
        return Variant(x / y);
    }
  }

  // A Null first argument gives Null at once, before any further argument is evaluated.
  Variant function(const Node& n) const {
    Variant a = eval(*n.args[0]);
    if (a.isEmptyOrNull()) return Variant::null();
    switch (n.fn) {
      case Fn::Upper: return Variant(text::upperAscii(a.toString()));
      case Fn::Lower: return Variant(text::lowerAscii(a.toString()));
      case Fn::Trim: return Variant(text::trim(a.toString()));
      case Fn::TrimLeft: {
        std::string s = a.toString();
        size_t i = s.find_first_not_of(" \t\r\n");
        // A text of blanks alone has no first character to keep, and substr with npos would raise
        // an exception.
        return Variant(i == std::string::npos ? std::string() : s.substr(i));
      }
      case Fn::TrimRight: {
        std::string s = a.toString();
        size_t i = s.find_last_not_of(" \t\r\n");
        return Variant(i == std::string::npos ? std::string() : s.substr(0, i + 1));
      }
      // Positions count from 1 and in bytes: SUBSTRING('abcdef', 2, 3) is 'bcd'. A start below 1
      // is moved to 1 without shortening the length, so SUBSTRING('abc', 0, 2) is 'ab'.
      case Fn::Substring: {
        std::string s = a.toString();
        Variant st = eval(*n.args[1]);
        if (st.isEmptyOrNull()) return Variant::null();
        int64_t start = st.toInt64();
        int64_t len = static_cast<int64_t>(s.size());
        if (n.args.size() > 2) {
          Variant l = eval(*n.args[2]);
          if (l.isEmptyOrNull()) return Variant::null();
          len = l.toInt64();
        }
        if (start < 1) start = 1;
        // This must precede substr, which raises for a start beyond the end and would take a
        // negative length as a huge one. A length that reaches past the end is cut by substr
        // itself.
        if (len < 0 || start > static_cast<int64_t>(s.size())) return Variant(std::string());
        return Variant(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len)));
      }
      // YEAR, MONTH and DAY share this branch. A text that does not read as a date gives Null;
      // other kinds go through toDate.
      default: {
        double d;
        if (a.isString()) {
          if (!com::parseDateTime(a.str(), d)) return Variant::null();
        } else {
          d = a.toDate().days;
        }
        int y, m, day;
        com::decodeDate(d, y, m, day);
        return Variant(static_cast<int32_t>(n.fn == Fn::Year ? y : n.fn == Fn::Month ? m : day));
      }
    }
  }

  Variant eval(const Node& n) const {
    switch (n.op) {
      case Op::Const: return n.value;
      // A row shorter than the field list gives Null for the fields it lacks.
      case Op::Field: return n.field < static_cast<int>(row.size()) ? row[n.field] : Variant::null();
      case Op::Not: {
        Variant v = eval(*n.args[0]);
        return v.isEmptyOrNull() ? Variant::null() : Variant(!truth(v));
      }
      case Op::Neg: {
        Variant v = eval(*n.args[0]);
        if (v.isEmptyOrNull()) return Variant::null();
        if (v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64) return Variant(-v.toInt64());
        double d;
        // A text is tested first so that one that is not a number gives Null here without raising
        // an exception.
        if (v.isString() && !com::parseFloat(v.str(), d)) return Variant::null();
        return Variant(-v.toDouble());
      }
      // False outweighs unknown: Null AND false is false, and Null AND true is Null. A false left
      // side settles the result, and the right side is then not evaluated.
      case Op::And: {
        Variant a = eval(*n.args[0]);
        if (!a.isEmptyOrNull() && !truth(a)) return Variant(false);
        Variant b = eval(*n.args[1]);
        if (!b.isEmptyOrNull() && !truth(b)) return Variant(false);
        if (a.isEmptyOrNull() || b.isEmptyOrNull()) return Variant::null();
        return Variant(true);
      }
      // The mirror of And: true outweighs unknown, so Null OR true is true and Null OR false is
      // Null.
      case Op::Or: {
        Variant a = eval(*n.args[0]);
        if (truth(a)) return Variant(true);
        Variant b = eval(*n.args[1]);
        if (truth(b)) return Variant(true);
        if (a.isEmptyOrNull() || b.isEmptyOrNull()) return Variant::null();
        return Variant(false);
      }
      case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge:
        return compare(n.op, n);
      case Op::Add: case Op::Sub: case Op::Mul: case Op::Div:
        return arithmetic(n.op, n);
      case Op::IsNull: {
        bool isNull = eval(*n.args[0]).isEmptyOrNull();
        return Variant(n.negate ? !isNull : isNull);
      }
      // Works like a chain of equality tests, without the partial compare. 1 IN (1, NULL) is true,
      // but 5 IN (1, NULL) is unknown because the Null might be the match; NOT IN is unknown there
      // as well.
      case Op::In: {
        Variant a = eval(*n.args[0]);
        if (a.isEmptyOrNull()) return Variant::null();
        bool unknown = false;
        for (size_t i = 1; i < n.args.size(); ++i) {
          Variant b = eval(*n.args[i]);
          if (b.isEmptyOrNull()) {
            unknown = true;
            continue;
          }
          // The tested value is converted afresh from `a` for each item, since the items of one
          // list may differ in kind.
          Variant x = coerce(a, b), y = coerce(b, a);
          if (!comparable(x, y)) x = Variant(x.toStringOr()), y = Variant(y.toStringOr());
          if (compareValues(x, y, opt.caseInsensitive) == 0) return Variant(!n.negate);
        }
        return unknown ? Variant::null() : Variant(n.negate);
      }
      case Op::Func:
        return function(n);
    }
    return Variant::null();
  }
};

}  // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
// The expression moved from keeps no tree and from then on accepts every record.
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

FilterExpression FilterExpression::parse(std::string_view text, const FieldDefs& fields) {
  FilterExpression e;
  // Without a tree, acceptsAll is true and evaluate answers true without looking at the row.
  if (text::trim(text).empty()) return e;
  Parser p(text, fields);
  e.root_ = p.parseAll();
  return e;
}

Variant FilterExpression::evaluate(const Row& values, const FilterOptions& options) const {
  if (!root_) return Variant(true);
  Evaluator ev{values, options};
  try {
    return ev.eval(*root_);
  } catch (const std::exception&) {
    return Variant::null();  // a value that cannot take part (a text in arithmetic) leaves the record out
  }
}

// False and Null both leave the record out, so a filter and its NOT can both reject the same
// record.
bool FilterExpression::matches(const Row& values, const FilterOptions& options) const {
  Variant v = evaluate(values, options);
  return Evaluator::truth(v);
}

}  // namespace fis::dataset
