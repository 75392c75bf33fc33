/*
 * Evaluates a formula while parsing it, without building a tree. setFormula turns the text into a
 * blank-free working copy plus a map back to the original positions, and must run before
 * calculate. From calculate, control descends through the grammar from expression to factor, each
 * level consuming characters at the shared cursor pos_ and returning a finished Value. Words
 * become cell reads through source_ or function calls that collect their arguments first. An error
 * is thrown as a Failure from whatever depth it occurs and is caught in calculate, which records
 * it with its original position.
 */
#include "GridFormula.h"

#include <cmath>
#include <cstdio>

#include "FormulaCall.h"
#include "NumberFormat.h"
#include "Strings.h"
#include "Variant.h"

namespace fis::reports {

using formula_detail::Call;
using formula_detail::Failure;
using formula_detail::FunctionDef;
using formula_detail::Item;
using formula_detail::Range;
using formula_detail::Shape;
using formula_detail::Value;

namespace {

// Bounds the recursion so that deep nesting ends in error 14 instead of exhausting the stack. A
// parenthesis costs one level, an exponent one, and a function argument two: one for the call and
// one for the argument's own expression.
constexpr int kMaxDepth = 1000;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "%g", with 0 as the empty text.
QString generalNumberText(double v) {
  if (v == 0) return QString();
  text::CNumericLocale cLocale;
  char buf[64];
  // "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06" when a number is used as a
  // text.
  std::snprintf(buf, sizeof buf, "%g", v);
  return QString::fromLatin1(buf);
}

}  // namespace

TGridFormula::TGridFormula(FormulaEntry* entry) : entry_(entry), random_(std::random_device{}()) {}

TGridFormula::~TGridFormula() = default;

// Drops blanks outside quotes and records where each kept character came from. For "1 + FOO(2)"
// the working text is "1+FOO(2)" and map_ starts 0, 2, 4, so an error at working index 2 is
// reported at position 5.
void TGridFormula::setFormula(const QString& text) {
  formula_ = text;
  work_.clear();
  map_.clear();
  bool quote = false;
  for (int i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == u'"') quote = !quote;
    if (!quote && (c == u' ' || c == u'\t')) continue;
    work_ += c;
    map_.push_back(i);
  }
  // The extra entry lets an error at the end of the text be mapped: "SIN(1" fails at working index
  // 5, which gives position 6. It also keeps map_ from being empty for an empty formula, which the
  // clamp in calculate relies on.
  map_.push_back(static_cast<int>(text.size()));
}

// Characters that end a word. ":", "!" and the quote are absent, so "A1:B5" is read as one word
// and split later. The comma ends a word only when it separates arguments; with a decimal comma it
// belongs to numbers.
bool TGridFormula::isDelimiter(QChar c) const {
  static const QString withComma = QStringLiteral(" %()*+,-/;=\\^");
  static const QString withoutComma = QStringLiteral(" %()*+-/;=\\^");
  return (decimalComma_ ? withoutComma : withComma).contains(c);
}

bool TGridFormula::isSeparator(QChar c) const { return c == u';' || (!decimalComma_ && c == u','); }

void TGridFormula::fail(int code, int at, const QString& name) const { throw Failure{code, at, name}; }

// Pair each successful call with a --depth_. A thrown failure skips the decrements, which does no
// harm because calculate starts again from zero.
void TGridFormula::enter() {
  if (++depth_ > kMaxDepth) fail(14, pos_);
}

bool TGridFormula::calculate(const sheet::CellSource& source, double& number, QString& text, bool& isText) {
  source_ = &source;
  pos_ = 0;
  depth_ = 0;
  error_ = {};
  number = 0;
  text.clear();
  isText = false;
  try {
    // A formula beginning with ";" is worth 0 and is not parsed at all.
    Value v = work_.startsWith(u';') ? Value::of(0.0) : expression();
    if (v.isText) {
      v.text.remove(QChar(0));
      // An empty text result is reported as a number, with isText left false.
      if (!v.text.isEmpty()) {
        text = v.text;
        isText = true;
        return true;
      }
      number = textNumber(v.text);
      return true;
    }
    number = v.number == 0 ? 0.0 : v.number;  // no negative zero ("-0.00")
    return true;
  } catch (const Failure& f) {
    // Clamp first, since the index must lie inside map_; then go from the 0-based working index to
    // the 1-based original position. In "1/0" the operator is at index 1, reported as 2.
    int at = f.at < 0 ? 0 : std::min<int>(f.at, static_cast<int>(map_.size()) - 1);
    error_ = {f.code, map_[static_cast<size_t>(at)] + 1, f.name};
    if (onError) onError(error_, row_, column_);
    return false;
  }
}

sheet::CellValue TGridFormula::calculate(const QString& formula, int row, int column, const sheet::CellSource& source) {
  setFormula(formula);
  setCell(row, column);
  double n = 0;
  QString t;
  bool isText = false;
  if (!calculate(source, n, t, isText)) return sheet::CellValue::ofError(error_.code, error_.position, error_.name);
  return isText ? sheet::CellValue::ofText(t) : sheet::CellValue::ofNumber(n);
}

void TGridFormula::beginRecalculation(const sheet::CellSource& source) {
  // The entry receives the literal calls found by a plain text scan, before any formula is parsed
  // here. Without an entry both recalculation hooks do nothing.
  if (entry_) entry_->beginRecalculation(literalEntryCalls(source.formulaTexts()));
}

void TGridFormula::endRecalculation() {
  if (entry_) entry_->endRecalculation();
}

// Scans the raw texts without parsing them. Acct( "1001" ) is listed as ACCT(1001), once however
// often it occurs, in order of first appearance. A call with a computed argument, such as
// ACCT(A1), is left out.
QStringList TGridFormula::literalEntryCalls(const QStringList& formulas) {
  QStringList out;
  for (const QString& f : formulas) {
    bool quote = false;
    for (int i = 0; i < f.size(); ++i) {
      if (f[i] == u'"') quote = !quote;
      if (quote) continue;
      QString head = f.mid(i, 4).toUpper();
      if (head != u"ACCT" && head != u"GETT") continue;
      // A preceding letter, digit or "$" means the four letters are the tail of a longer word.
      if (i > 0 && (f[i - 1].isLetterOrNumber() || f[i - 1] == u'$')) continue;
      int j = i + 4;
      while (j < f.size() && f[j] == u' ') ++j;
      if (j >= f.size() || f[j] != u'(') continue;
      ++j;
      while (j < f.size() && f[j] == u' ') ++j;
      if (j >= f.size() || f[j] != u'"') continue;
      int close = f.indexOf(u'"', j + 1);
      if (close < 0) continue;
      int k = close + 1;
      while (k < f.size() && f[k] == u' ') ++k;
      if (k >= f.size() || f[k] != u')') continue;
      QString arg = f.mid(j + 1, close - j - 1);
      arg.remove(QChar(0));
      QString call = head + u'(' + arg + u')';
      if (!out.contains(call)) out << call;
      // Jumps to the closing parenthesis, so the argument's two quotes, already consumed here, do
      // not flip the quote state.
      i = k;
    }
  }
  return out;
}

// ---- grammar

Value TGridFormula::expression() {
  enter();
  Value left = term();
  while (peek() == u'+' || peek() == u'-') {
    QChar op = peek();
    ++pos_;
    Value right = term();
    // Operands are converted only once an operator is met, so a lone text passes up through all
    // levels unchanged.
    double a = toNumber(left), b = toNumber(right);
    left = Value::of(op == u'+' ? a + b : a - b);
  }
  --depth_;
  return left;
}

// "%" is a binary remainder with the rank of "*" and "/", not a percent sign. 7.9%-2.1 cuts the
// operands to 7 and -2 and gives 1; the result takes the sign of the left operand.
Value TGridFormula::term() {
  Value left = power();
  while (peek() == u'*' || peek() == u'/' || peek() == u'%') {
    QChar op = peek();
    // Keeps the operator's index, because the right operand moves pos_ on before a zero divisor
    // can be noticed.
    int at = pos_++;
    Value right = power();
    double a = toNumber(left), b = toNumber(right);
    if (op == u'*') {
      left = Value::of(a * b);
    } else if (op == u'/') {
      if (b == 0) fail(2, at);
      left = Value::of(a / b);
    } else {
      // The remainder of the operands cut toward zero to 64-bit integers.
      double ta = std::trunc(a), tb = std::trunc(b);
      if (tb == 0) fail(2, at);
      constexpr double kLimit = 9223372036854775808.0;  // 2^63
      // Casting a double outside the 64-bit range is undefined, so this must precede the casts.
      // The negated comparisons also catch NaN, for which a plain ">=" would be false.
      if (!(std::fabs(ta) < kLimit) || !(std::fabs(tb) < kLimit)) fail(3, at);
      auto ia = static_cast<int64_t>(ta), ib = static_cast<int64_t>(tb);
      left = Value::of(ib == -1 ? 0.0 : static_cast<double>(ia % ib));
    }
  }
  return left;
}

// The exponent is read by a recursive call, which makes "^" group from the right: 2^3^2 is 2^9, or
// 512. This recursion does not pass through expression, so it counts its own depth.
Value TGridFormula::power() {
  Value base = signedFactor();
  if (peek() != u'^') return base;
  ++pos_;
  enter();
  Value exponent = power();
  --depth_;
  double x = toNumber(base), y = toNumber(exponent);
  // Zero is settled first because its logarithm is minus infinity. 0^0 gives 1 and 0 to another
  // power gives 0.
  if (x == 0) return Value::of(y == 0 ? 1.0 : 0.0);
  double sign = x < 0 ? -1.0 : 1.0;
  // The logarithm needs a positive argument, so the power is taken of the absolute value and the
  // base's sign is put back: -2^3 gives -8.
  return Value::of(sign * std::exp(y * std::log(std::fabs(x))));
}

// Takes at most one sign, so "2*-3" is accepted while "--3" ends in error 14 in factor. Either
// sign turns a text into a number, the plus included.
Value TGridFormula::signedFactor() {
  if (peek() == u'-') {
    ++pos_;
    return Value::of(-toNumber(factor()));
  }
  if (peek() == u'+') {
    ++pos_;
    return Value::of(toNumber(factor()));
  }
  return factor();
}

// Chooses the rule from the next character alone. At the end of the text peek gives a null
// character, which matches no branch and ends in error 14, as an empty formula does.
Value TGridFormula::factor() {
  QChar c = peek();
  if (c == u'(') {
    ++pos_;
    Value v = expression();
    if (peek() != u')') fail(10, pos_);
    ++pos_;
    return v;
  }
  if (isAsciiDigit(c) || c == (decimalComma_ ? u',' : u'.')) return number();
  if (c == u'"') return quoted();
  if (c.isLetter() || c == u'$') return word();
  fail(14, pos_);
}

Value TGridFormula::number() {
  // With a decimal comma "1.234,5" is read as 1234.5. Otherwise the comma is a delimiter, so
  // "1,234" stops after the 1 and leaves the comma to the argument list.
  QChar point = decimalComma_ ? u',' : u'.', group = decimalComma_ ? u'.' : u',';
  QString digits;
  while (pos_ < work_.size()) {
    QChar c = work_[pos_];
    if (isAsciiDigit(c))
      digits += c;
    else if (c == point)
      digits += u'.';
    else if (c == group && !isDelimiter(c)) {
      // a thousands separator, dropped
    } else {
      break;
    }
    ++pos_;
  }
  if ((peek() == u'E' || peek() == u'e') && !digits.isEmpty()) {
    // An "E" without digits after it is not an exponent; the cursor goes back so that the letter
    // and sign stay unread.
    int save = pos_;
    QString exp = QStringLiteral("E");
    ++pos_;
    if (peek() == u'+' || peek() == u'-') exp += work_[pos_++];
    bool any = false;
    while (isAsciiDigit(peek())) {
      exp += work_[pos_++];
      any = true;
    }
    if (any)
      digits += exp;
    else
      pos_ = save;
  }
  if (digits.startsWith(u'.')) digits.prepend(u'0');
  double v = 0;
  if (!text::readNumber(digits.toStdString(), v)) v = 0;
  return Value::of(v);
}

Value TGridFormula::quoted() {
  int close = work_.indexOf(u'"', pos_ + 1);
  // A missing closing quote is no error: the text runs to the end of the formula, and the clamp
  // below keeps pos_ within it.
  if (close < 0) close = static_cast<int>(work_.size());
  QString t = work_.mid(pos_ + 1, close - pos_ - 1);
  pos_ = std::min<int>(close + 1, static_cast<int>(work_.size()));
  return Value::of(t);
}

QString TGridFormula::readWord() const {
  int end = pos_;
  while (end < work_.size() && !isDelimiter(work_[end])) ++end;
  return work_.mid(pos_, end - pos_);
}

// A cell reference: A1 style with optional "$", R1C1 style, or a named cell.
bool TGridFormula::reference(const QString& w, int at, int& row, int& column) {
  // Answers false when no form matches, which lets word try a function name instead. A word that
  // does match but lies outside the grid throws error 4.
  QString u = w.toUpper();
  int i = 0, n = static_cast<int>(u.size());
  auto letters = [&](int& count) {
    int col = 0;
    count = 0;
    while (i < n && u[i] >= u'A' && u[i] <= u'Z' && count < 3) {
      col = 26 * col + (u[i].unicode() - u'A' + 1);  // A 1 ... Z 26, AA 27
      ++i;
      ++count;
    }
    return col;
  };
  auto digits = [&](bool& any) {
    long long v = 0;
    any = false;
    while (i < n && isAsciiDigit(u[i])) {
      // Stops accumulating at nine digits, so the value fits an int however long the digit run is.
      // The remaining digits are still consumed.
      if (v < 100000000) v = v * 10 + (u[i].unicode() - u'0');
      ++i;
      any = true;
    }
    return static_cast<int>(v);
  };
  bool found = false;
  int r = 0, c = 0;
  // A1 style: one or two letters, AA following Z.
  {
    i = 0;
    if (i < n && u[i] == u'$') ++i;
    int count = 0;
    c = letters(count);
    if (count >= 1 && count <= 2) {
      if (i < n && u[i] == u'$') ++i;
      bool any = false;
      r = digits(any);
      found = any && i == n;
    }
  }
  // R1C1 style.
  if (!found && u.startsWith(u'R')) {
    // Reached only when the A1 form failed, so "R2" alone is column R, row 2, while "R2C3" is row
    // 2, column 3.
    i = 1;
    bool anyRow = false, anyColumn = false;
    r = digits(anyRow);
    if (anyRow && i < n && u[i] == u'C') {
      ++i;
      c = digits(anyColumn);
      found = anyColumn && i == n;
    }
  }
  if (!found) {
    // The name is looked up as written, not in upper case.
    if (!source_->namedCell(w, r, c)) return false;
  }
  if (r < 1 || c < 1 || r > source_->rowCount() || c > source_->columnCount()) fail(4, at);
  row = r;
  column = c;
  return true;
}

Value TGridFormula::word() {
  int at = pos_;
  QString w = readWord();
  int bang = w.indexOf(u'!');
  if (bang >= 0) fail(6, at, w.left(bang));  // no other grids are attached
  if (w.contains(u':')) fail(14, at);        // a range outside a function's arguments
  int r = 0, c = 0;
  // Cells are tried before functions, so a named cell hides a function of the same name.
  if (reference(w, at, r, c)) {
    pos_ += static_cast<int>(w.size());
    return cellValue(r, c);
  }
  pos_ += static_cast<int>(w.size());
  return callFunction(w.toUpper(), at);
}

// Looks ahead without moving pos_. A word with "!" counts as a range too, so that range can report
// the unknown grid.
bool TGridFormula::atRange() const {
  QChar c = peek();
  if (!c.isLetter() && c != u'$') return false;
  QString w = readWord();
  return w.contains(u':') || w.contains(u'!');
}

Range TGridFormula::range() {
  int at = pos_;
  QString w = readWord();
  int bang = w.indexOf(u'!');
  if (bang >= 0) fail(6, at, w.left(bang));
  int colon = w.indexOf(u':');
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  // Both ends may use any reference form and come in either order: B5:A1 is sorted into rows 1 to
  // 5 and columns 1 to 2.
  if (!reference(w.left(colon), at, r1, c1) || !reference(w.mid(colon + 1), at + colon + 1, r2, c2)) fail(14, at);
  pos_ += static_cast<int>(w.size());
  return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

Item TGridFormula::argumentItem() {
  Item it;
  // A range has to be the whole argument. In "A1:B2+1" the "+" is neither a separator nor ")", so
  // callFunction raises error 10.
  if (atRange()) {
    it.isRange = true;
    it.range = range();
  } else {
    it.value = expression();
  }
  return it;
}

Value TGridFormula::callFunction(const QString& name, int at) {
  const FunctionDef* def = formula_detail::findFunction(name);
  if (!def) fail(13, at, name);
  Call call(*this, at);
  // Functions without arguments may be written with or without an empty pair of parentheses.
  if (def->shape == Shape::None) {
    if (peek() == u'(') {
      ++pos_;
      if (peek() != u')') fail(10, pos_);
      ++pos_;
    }
    return def->run(call);
  }
  if (peek() != u'(') fail(9, pos_);
  ++pos_;
  enter();
  // The number of arguments is set by the definition: one too few fails with 11 at the missing
  // separator, one too many with 10 where ")" was due.
  if (def->shape == Shape::Fixed || def->shape == Shape::Entry) {
    int count = def->shape == Shape::Entry ? 1 : def->count;
    for (int i = 0; i < count; ++i) {
      call.args.push_back(expression());
      if (i + 1 < count) {
        if (!isSeparator(peek())) fail(11, pos_);
        ++pos_;
      }
    }
    if (peek() != u')') fail(10, pos_);
    ++pos_;
  } else {
    std::vector<Item> items;
    if (peek() == u')') {
      ++pos_;
    } else {
      for (;;) {
        items.push_back(argumentItem());
        if (isSeparator(peek())) {
          ++pos_;
          continue;
        }
        if (peek() != u')') fail(10, pos_);
        ++pos_;
        break;
      }
    }
    // Ranges are expanded only after the list has been parsed to its ")", so a syntax error in a
    // later argument comes before these cell reads. Shape::Items hands ranges over unexpanded.
    for (Item& it : items) {
      if (def->shape == Shape::Items) {
        call.items.push_back(std::move(it));
        continue;
      }
      if (!it.isRange) {
        if (def->shape == Shape::NumberList)
          call.numbers.push_back(toNumber(it.value));
        else
          call.texts << toText(it.value);
        continue;
      }
      // Column by column, top to bottom within a column.
      for (int c = it.range.left; c <= it.range.right; ++c)
        for (int r = it.range.top; r <= it.range.bottom; ++r) {
          // Blank cells are not skipped: each adds a 0 to the numbers, and so does a text that is
          // no number.
          if (def->shape == Shape::NumberList)
            call.numbers.push_back(toNumber(cellValue(r, c)));
          else
            call.texts << cellText(r, c);
        }
    }
  }
  --depth_;
  return def->run(call);
}

// ---- values

bool TGridFormula::readCellNumber(const QString& t, double& v) const {
  // With a decimal comma "1.234,5" becomes "1234.5" before it is read.
  QString s = t.trimmed();
  if (decimalComma_) {
    s.remove(u'.');  // thousands separators
    s.replace(u',', u'.');
  }
  return text::readNumber(s.toStdString(), v);
}

double TGridFormula::textNumber(const QString& t) const {
  double v = 0;
  return readCellNumber(t, v) ? v : 0;
}

double TGridFormula::toNumber(const Value& v) const { return v.isText ? textNumber(v.text) : v.number; }

QString TGridFormula::toText(const Value& v) const { return v.isText ? v.text : generalNumberText(v.number); }

// A referenced cell: its calculated value, else its text read as a date, a time, a number or a
// text.
Value TGridFormula::cellValue(int row, int column) const {
  // A value that is neither number nor text falls through to the cell's own text.
  sheet::CellValue cv = source_->cellValue(row, column);
  if (cv.kind == sheet::CellValue::Kind::Number) return Value::of(cv.number);
  if (cv.kind == sheet::CellValue::Kind::Text) return Value::of(cv.text);
  QString t = source_->cellText(row, column);
  qsizetype slashes = t.count(u'/'), colons = t.count(u':');
  // Two slashes, or colons without a slash, mark a date or time, such as 2006/1/31 or 12:30. Such
  // a text counts as 0 when it cannot be parsed. With one slash, "1/2" goes on to the number test.
  if ((slashes == 2) || (colons > 0 && slashes == 0)) {
    double d = 0;
    if (!com::parseDateTime(t.toStdString(), d)) d = 0;
    return Value::of(d);
  }
  if (t.trimmed().isEmpty()) return Value::of(0.0);
  double v = 0;
  if (readCellNumber(t, v)) return Value::of(v);
  return Value::of(t);
}

// Unlike cellValue, keeps an uncalculated cell's text as it stands, so a date is not turned into a
// number. A calculated 0 becomes the empty text.
QString TGridFormula::cellText(int row, int column) const {
  sheet::CellValue cv = source_->cellValue(row, column);
  if (cv.kind == sheet::CellValue::Kind::Number) return generalNumberText(cv.number);
  if (cv.kind == sheet::CellValue::Kind::Text) return cv.text;
  return source_->cellText(row, column);
}

}  // namespace fis::reports
