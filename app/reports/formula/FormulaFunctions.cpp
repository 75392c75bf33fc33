// The built-in functions of the cell formula language, as one table.
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "FormulaCall.h"
#include "NumberFormat.h"
#include "Variant.h"

namespace fis::reports::formula_detail {

namespace {

constexpr double kPi = std::numbers::pi;
// The date-time serials that name a day from 0001-01-01 to 9999-12-31.
constexpr double kMinDate = -693593.0, kMaxDate = 2958466.0;

// Handlers answer a Value, so this and txt() wrap a plain double or QString. The language has no
// boolean of its own: truth() turns one into 1 or 0, the same numbers that TRUE and FALSE give.
Value num(double v) { return Value::of(v); }
Value txt(const QString& t) { return Value::of(t); }
double truth(bool b) { return b ? 1.0 : 0.0; }

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4. ROUND, CEILING, FACT and RAND all
// round through here.
double nearest(double x) { return std::nearbyint(x); }  // halves to the even number

// The clock is read once, so the day and the time come from the same instant even at midnight. The
// whole part is the day and the fraction the time, which is why TODAY can simply take the floor.
double oleNow() {
  QDateTime now = QDateTime::currentDateTime();
  QDate d = now.date();
  QTime t = now.time();
  return com::encodeDate(d.year(), d.month(), d.day()) + com::encodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

// The parts of a date-time argument; error 3 when it names no valid day.
void dateParts(Call& c, int& y, int& m, int& d) {
  double x = c.num(0);
  // Written as a negated test so that NaN fails too. The upper bound is excluded because times on
  // the last day lie between 2958465 and 2958466.
  if (!(x >= kMinDate && x < kMaxDate)) c.fail(3);
  com::decodeDate(x, y, m, d);
  if (y <= 0) c.fail(3);
}

// dateParts() is called only for its range check, so HOUR, MINUTE and SECOND fail for the same
// values as YEAR. The milliseconds are split off and dropped, not rounded into the seconds.
void timeParts(Call& c, int& h, int& n, int& s) {
  int y, m, d, ms;
  dateParts(c, y, m, d);
  com::decodeTime(c.num(0), h, n, s, ms);
}

// Σx, Σx² and n of a numeric list.
struct Sums {
  double sum = 0, squares = 0, n = 0;
  // An empty list leaves all three at 0, so callers that divide by n must check the size first.
  explicit Sums(const std::vector<double>& v) {
    for (double x : v) {
      sum += x;
      squares += x * x;
    }
    n = static_cast<double>(v.size());
  }
  // nΣx² − (Σx)², never below 0 (rounding can take it a little under for equal values)
  double spread() const { return std::max(0.0, n * squares - sum * sum); }
};

// Characters of a text, counted as code points.
int length(const QString& t) { return static_cast<int>(t.toUcs4().size()); }
// Works on code points, so a character stored as a surrogate pair is never split. `from` counts
// from 0; a start past the end gives an empty text and a count that is too long is shortened.
QString cut(const QString& t, int from, int count) {
  QList<uint> u = t.toUcs4();
  if (from < 0) from = 0;
  if (count <= 0 || from >= u.size()) return QString();
  count = std::min<int>(count, static_cast<int>(u.size()) - from);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData() + from), count);
}

// Makes a character count of a number argument: 2.9 gives 2, while zero, negatives and NaN give 0.
// The cap keeps the cast within int.
int countOf(double x) {
  double t = std::trunc(x);
  if (!(t > 0)) return 0;
  return t > 1e9 ? 1000000000 : static_cast<int>(t);
}

// The texts of a range's cells, column by column.
QStringList rangeTexts(Call& c, const Range& r) {
  QStringList out;
  // MATCH and LOOKUP depend on this order. In a range of 2 rows and 2 columns, the lower left cell
  // is item 2 and the upper right cell is item 3.
  for (int col = r.left; col <= r.right; ++col)
    for (int row = r.top; row <= r.bottom; ++row) out << c.cellText(row, col);
  return out;
}

// A range given as criterion stands for its top left cell. Every double quote is removed, not just
// an enclosing pair, so that a leading operator is the first character matchesCriterion() sees.
QString criterionText(Call& c, const Item& it) {
  QString v = it.isRange ? c.cellText(it.range.top, it.range.left) : c.textOf(it.value);
  return v.remove(u'"');
}

// Rebuilds the call as text, so ACCT with the argument 1001,01 is handed over as "ACCT(1001,01)".
// Both ways to fail throw FormulaEntryError instead of using Call::fail(), so they leave the
// calculation and do not become a formula error.
Value entryCall(Call& c, const char* name) {
  QString arg = c.text(0);
  arg.remove(QChar(0));
  if (!c.entry()) throw FormulaEntryError("No formula entry for " + std::string(name));
  QString answer = c.entry()->evaluateFormula(QString::fromLatin1(name) + u'(' + arg + u')');
  double v = 0;
  // The entry answers text, but the cell function must give a number; an answer that does not
  // parse stops the recalculation instead of counting as 0.
  if (!com::parseFloat(answer.toStdString(), v))
    throw FormulaEntryError("'" + answer.toStdString() + "' is not a valid floating point value");
  return num(v);
}

// The shape of a row decides which list of the Call its handler may read. `count` matters for
// Fixed only; handlers of the list shapes check their sizes themselves. In this table code 7
// reports a wrong number or kind of arguments and code 3 a value outside the function's domain.
// Names must be upper case and unique, since findFunction() looks them up exactly.
const FunctionDef kFunctions[] = {
    // constants and the cell
    {"PI", Shape::None, 0, [](Call&) { return num(kPi); }},
    {"E", Shape::None, 0, [](Call&) { return num(std::numbers::e); }},
    {"TRUE", Shape::None, 0, [](Call&) { return num(1); }},
    {"FALSE", Shape::None, 0, [](Call&) { return num(0); }},
    {"TODAY", Shape::None, 0, [](Call&) { return num(std::floor(oleNow())); }},
    {"NOW", Shape::None, 0, [](Call&) { return num(oleNow()); }},
    {"ROW", Shape::None, 0, [](Call& c) { return num(c.row()); }},
    {"COL", Shape::None, 0, [](Call& c) { return num(c.column()); }},
    // trigonometry
    {"SIN", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       // From 2^63 upwards in magnitude the answer is 0 instead of a sine; COS has the same limit.
       return num(std::fabs(x) >= 0x1p63 ? 0 : std::sin(x));
     }},
    {"COS", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       return num(std::fabs(x) >= 0x1p63 ? 0 : std::cos(x));
     }},
    {"TAN", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       if (std::cos(x) == 0) c.fail(3);
       return num(std::sin(x) / std::cos(x));
     }},
    {"COTAN", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       // The sine is the divisor below; it is 0 at x = 0, for example.
       if (std::sin(x) == 0) c.fail(3);
       return num(std::cos(x) / std::sin(x));
     }},
    {"ATAN", Shape::Fixed, 1, [](Call& c) { return num(std::atan(c.num(0))); }},
    {"ACOTAN", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       if (x == 0) c.fail(3);
       // Taking the arctangent of the reciprocal keeps the sign of x: 1 gives π/4 and -1 gives
       // -π/4. Zero has no reciprocal and has already failed.
       return num(std::atan(1 / x));
     }},
    {"ASIN", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       // The negated test also turns NaN away.
       if (!(std::fabs(x) <= 1)) c.fail(3);
       // At 1 and -1 the root below is 0 and would be a divisor, so π/2 with the sign of x is
       // answered directly.
       if (std::fabs(x) == 1) return num(x * kPi / 2);
       return num(std::atan(x / std::sqrt(1 - x * x)));
     }},
    {"ACOS", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       if (!(std::fabs(x) <= 1)) c.fail(3);
       // Zero would be the divisor in the quotient below.
       if (x == 0) return num(kPi / 2);
       return num(std::atan(std::sqrt(1 - x * x) / x));
     }},
    {"SINH", Shape::Fixed, 1, [](Call& c) { return num(std::sinh(c.num(0))); }},
    {"COSH", Shape::Fixed, 1, [](Call& c) { return num(std::cosh(c.num(0))); }},
    {"TANH", Shape::Fixed, 1, [](Call& c) { return num(std::tanh(c.num(0))); }},
    {"COTANH", Shape::Fixed, 1,
     [](Call& c) {
       double x = c.num(0);
       if (x == 0) c.fail(3);
       return num(1 / std::tanh(x));
     }},
    // exponentials and logarithms
    {"EXP", Shape::Fixed, 1, [](Call& c) { return num(std::exp(c.num(0))); }},
    {"LN", Shape::Fixed, 1,
     [](Call& c) {
       // Zero, negatives and NaN all fail here, before the logarithm; LOG10 and LOG2 use the same
       // test.
       if (!(c.num(0) > 0)) c.fail(3);
       return num(std::log(c.num(0)));
     }},
    {"LOG10", Shape::Fixed, 1,
     [](Call& c) {
       if (!(c.num(0) > 0)) c.fail(3);
       return num(std::log10(c.num(0)));
     }},
    {"LOG2", Shape::Fixed, 1,
     [](Call& c) {
       if (!(c.num(0) > 0)) c.fail(3);
       return num(std::log2(c.num(0)));
     }},
    // arithmetic
    {"ABS", Shape::Fixed, 1, [](Call& c) { return num(std::fabs(c.num(0))); }},
    {"SQR", Shape::Fixed, 1, [](Call& c) { return num(c.num(0) * c.num(0)); }},
    {"CUBE", Shape::Fixed, 1, [](Call& c) { return num(c.num(0) * c.num(0) * c.num(0)); }},
    {"CHS", Shape::Fixed, 1, [](Call& c) { return num(-c.num(0)); }},
    {"SQRT", Shape::Fixed, 1,
     [](Call& c) {
       if (!(c.num(0) > 0)) c.fail(3);
       return num(std::sqrt(c.num(0)));
     }},
    {"INT", Shape::Fixed, 1, [](Call& c) { return num(std::trunc(c.num(0))); }},
    {"TRUNC", Shape::Fixed, 1, [](Call& c) { return num(std::trunc(c.num(0))); }},
    {"FRAC", Shape::Fixed, 1, [](Call& c) { return num(c.num(0) - std::trunc(c.num(0))); }},
    {"ROUND", Shape::Fixed, 1, [](Call& c) { return num(nearest(c.num(0))); }},
    {"CEILING", Shape::Fixed, 2,
     [](Call& c) {
       double s = c.num(1);
       if (s == 0) c.fail(3);
       // Answers the multiple of s nearest to the first argument, which can lie below it: with a
       // step of 5, 7 gives 5 and 8 gives 10.
       return num(s * nearest(c.num(0) / s));
     }},
    {"FACT", Shape::Fixed, 1,
     [](Call& c) {
       // The argument is rounded before use, so 4.6 is taken as 5 and gives 120.
       double n = nearest(c.num(0));
       // NaN would pass the next test and skip the loop, giving 1.
       if (std::isnan(n)) c.fail(3);
       if (n > 170) c.fail(3);  // beyond the double range
       double f = 1;
       for (int i = 2; i <= n; ++i) f *= i;
       return num(f);
     }},
    {"RAND", Shape::Fixed, 1,
     [](Call& c) {
       // Answers a whole number from 0 to n - 1. For n = 6, a draw of 0.5 gives 3.
       double n = nearest(c.num(0));
       if (!(n > 0)) return num(0);
       // Above 2^53 a double no longer holds every whole number, so n - 1 might not differ from n.
       if (n > 0x1p53) n = 0x1p53;
       std::uniform_real_distribution<double> u(0, 1);
       // The minimum covers a product that rounds up to n itself.
       return num(std::min(n - 1, std::floor(u(c.random()) * n)));
     }},
    {"RADIANS", Shape::Fixed, 1, [](Call& c) { return num(std::fmod(c.num(0), 360.0) * kPi / 180); }},
    {"DEGREES", Shape::Fixed, 1, [](Call& c) { return num(std::fmod(c.num(0), 2 * kPi) * 180 / kPi); }},
    // dates and times
    {"YEAR", Shape::Fixed, 1,
     [](Call& c) {
       int y, m, d;
       dateParts(c, y, m, d);
       return num(y);
     }},
    {"MONTH", Shape::Fixed, 1,
     [](Call& c) {
       int y, m, d;
       dateParts(c, y, m, d);
       return num(m);
     }},
    {"DAY", Shape::Fixed, 1,
     [](Call& c) {
       int y, m, d;
       dateParts(c, y, m, d);
       return num(d);
     }},
    {"WEEKDAY", Shape::Fixed, 1,
     [](Call& c) {
       int y, m, d;
       dateParts(c, y, m, d);
       long long day = static_cast<long long>(std::floor(c.num(0)));  // day 0, 1899-12-30, a Saturday
       // Sunday is 1 and Saturday 7: day 0 gives (0 + 6) % 7 + 1 = 7, and day 1 gives 1. The inner
       // + 7 is for days before 1899-12-30, whose remainder is negative in C++: day -1 becomes 6
       // and answers 6, a Friday.
       return num(static_cast<double>(((day % 7 + 7) % 7 + 6) % 7 + 1));
     }},
    {"HOUR", Shape::Fixed, 1,
     [](Call& c) {
       int h, n, s;
       timeParts(c, h, n, s);
       return num(h);
     }},
    {"MINUTE", Shape::Fixed, 1,
     [](Call& c) {
       int h, n, s;
       timeParts(c, h, n, s);
       return num(n);
     }},
    {"SECOND", Shape::Fixed, 1,
     [](Call& c) {
       int h, n, s;
       timeParts(c, h, n, s);
       return num(s);
     }},
    // comparisons and logic
    {"EQ", Shape::Fixed, 2, [](Call& c) { return num(truth(c.num(0) == c.num(1))); }},
    {"LT", Shape::Fixed, 2, [](Call& c) { return num(truth(c.num(0) > c.num(1))); }},
    {"ST", Shape::Fixed, 2, [](Call& c) { return num(truth(c.num(0) < c.num(1))); }},
    {"CHOOSE", Shape::Fixed, 3, [](Call& c) { return c.num(0) == 0 ? c.args[1] : c.args[2]; }},
    {"POWER", Shape::NumberList, 0,
     [](Call& c) {
       // As a number list, base and exponent may also come from one range of two cells, so their
       // number is checked here.
       if (c.numbers.size() != 2) c.fail(7);
       double x = c.numbers[0], y = c.numbers[1];
       if (x < 0) c.fail(3);
       // A zero base answers 0 for every exponent, without asking std::pow.
       return num(x == 0 ? 0 : std::pow(x, y));
     }},
    {"AND", Shape::NumberList, 0,
     [](Call& c) {
       // Every number but 0 counts as true here, whereas OR, NOR, XOR and NOT look for exactly 1:
       // AND of 2 is 1, OR of 2 is 0. An empty list gives 1.
       return num(truth(std::none_of(c.numbers.begin(), c.numbers.end(), [](double x) { return x == 0; })));
     }},
    {"NAND", Shape::NumberList, 0,
     [](Call& c) {
       return num(truth(std::any_of(c.numbers.begin(), c.numbers.end(), [](double x) { return x == 0; })));
     }},
    {"OR", Shape::NumberList, 0,
     [](Call& c) { return num(truth(std::count(c.numbers.begin(), c.numbers.end(), 1.0) > 0)); }},
    {"NOR", Shape::NumberList, 0,
     [](Call& c) { return num(truth(std::count(c.numbers.begin(), c.numbers.end(), 1.0) == 0)); }},
    {"XOR", Shape::NumberList, 0,
     [](Call& c) { return num(truth(std::count(c.numbers.begin(), c.numbers.end(), 1.0) == 1)); }},
    {"NOT", Shape::Fixed, 1, [](Call& c) { return num(truth(c.num(0) != 1)); }},
    // statistics
    {"SUM", Shape::NumberList, 0, [](Call& c) { return num(Sums(c.numbers).sum); }},
    {"PRODUCT", Shape::NumberList, 0,
     [](Call& c) {
       // An empty list therefore answers 1.
       double p = 1;
       for (double x : c.numbers) p *= x;
       return num(p);
     }},
    {"AVERAGE", Shape::NumberList, 0,
     [](Call& c) {
       // Without numbers the mean would be 0 / 0.
       if (c.numbers.empty()) c.fail(7);
       Sums s(c.numbers);
       return num(s.sum / s.n);
     }},
    {"MIN", Shape::NumberList, 0,
     [](Call& c) { return num(c.numbers.empty() ? 0 : *std::min_element(c.numbers.begin(), c.numbers.end())); }},
    {"MAX", Shape::NumberList, 0,
     [](Call& c) { return num(c.numbers.empty() ? 0 : *std::max_element(c.numbers.begin(), c.numbers.end())); }},
    {"STDEV", Shape::NumberList, 0,
     [](Call& c) {
       // With fewer than two numbers the divisor n(n - 1) is 0.
       if (c.numbers.size() < 2) c.fail(7);
       Sums s(c.numbers);
       // For 2, 4 and 6 the spread is 3 * 56 - 12² = 24; divided by 3 * 2 that is 4, the answer of
       // VAR, and its root 2 is the answer here.
       return num(std::sqrt(s.spread() / (s.n * (s.n - 1))));
     }},
    {"VAR", Shape::NumberList, 0,
     [](Call& c) {
       if (c.numbers.size() < 2) c.fail(7);
       Sums s(c.numbers);
       return num(s.spread() / (s.n * (s.n - 1)));
     }},
    {"STDEVP", Shape::NumberList, 0,
     [](Call& c) {
       if (c.numbers.empty()) c.fail(7);
       Sums s(c.numbers);
       // Divides by n² where STDEV divides by n(n - 1), so a single number is allowed and gives 0.
       return num(std::sqrt(s.spread() / (s.n * s.n)));
     }},
    {"DEVSQ", Shape::NumberList, 0,
     [](Call& c) {
       if (c.numbers.empty()) return num(0);
       // Goes over the list twice, first for the mean and then for the squared distances: 2, 4 and
       // 6 have the mean 4 and give 4 + 0 + 4 = 8.
       double mean = Sums(c.numbers).sum / static_cast<double>(c.numbers.size()), d = 0;
       for (double x : c.numbers) d += (x - mean) * (x - mean);
       return num(d);
     }},
    {"COUNT", Shape::TextList, 0,
     [](Call& c) {
       // Only receives the parsed number; what counts is whether readNumber() accepts the text.
       double v = 0;
       return num(static_cast<double>(std::count_if(
           c.texts.begin(), c.texts.end(), [&](const QString& t) { return text::readNumber(t.toStdString(), v); })));
     }},
    {"COUNTA", Shape::TextList, 0,
     [](Call& c) {
       // A text of blanks is not empty and is counted. COUNTBLANK counts exactly the texts left
       // out here.
       return num(static_cast<double>(
           std::count_if(c.texts.begin(), c.texts.end(), [](const QString& t) { return !t.isEmpty(); })));
     }},
    {"COUNTBLANK", Shape::TextList, 0,
     [](Call& c) {
       return num(static_cast<double>(
           std::count_if(c.texts.begin(), c.texts.end(), [](const QString& t) { return t.isEmpty(); })));
     }},
    {"COUNTIF", Shape::TextList, 0,
     [](Call& c) {
       if (c.texts.isEmpty()) c.fail(7);
       // The last text is the criterion and those before it are the items, so the loop stops one
       // short. A criterion alone gives 0.
       QString criterion = c.texts.last();
       double n = 0;
       for (qsizetype i = 0; i + 1 < c.texts.size(); ++i)
         if (matchesCriterion(c.texts[i], criterion)) ++n;
       return num(n);
     }},
    // texts
    {"TRIM", Shape::Fixed, 1,
     [](Call& c) {
       QString t = c.text(0);
       // Strips every character up to the blank in code order, tabs and line breaks included, from
       // both ends; those inside the text stay.
       qsizetype b = 0, e = t.size();
       while (b < e && t[b].unicode() <= u' ') ++b;
       while (e > b && t[e - 1].unicode() <= u' ') --e;
       return txt(t.mid(b, e - b));
     }},
    {"UPPER", Shape::Fixed, 1, [](Call& c) { return txt(c.text(0).toUpper()); }},
    {"LOWER", Shape::Fixed, 1, [](Call& c) { return txt(c.text(0).toLower()); }},
    {"LEN", Shape::Fixed, 1, [](Call& c) { return num(length(c.text(0))); }},
    {"SEARCH", Shape::TextList, 0,
     [](Call& c) {
       if (c.texts.size() != 2) c.fail(7);
       // indexOf() finds an empty text at the start, which would answer 1.
       if (c.texts[0].isEmpty()) return num(0);
       qsizetype at = c.texts[1].indexOf(c.texts[0]);
       // indexOf() counts UTF-16 units, so the text before the match is measured again in code
       // points. The position counts from 1: "lo" in "hello" is at index 3 and answers 4; 0 means
       // not found.
       return num(at < 0 ? 0 : length(c.texts[1].left(at)) + 1);
     }},
    {"LEFT", Shape::Fixed, 2, [](Call& c) { return txt(cut(c.text(0), 0, countOf(c.num(1)))); }},
    {"RIGHT", Shape::Fixed, 2,
     [](Call& c) {
       QString t = c.text(0);
       // Limiting n to the length keeps the start from going negative. For "hello" and 2 the cut
       // starts at 3 and gives "lo".
       int n = std::min(countOf(c.num(1)), length(t));
       return txt(cut(t, length(t) - n, n));
     }},
    {"MID", Shape::Fixed, 3,
     [](Call& c) {
       double start = std::trunc(c.num(1));
       // Catches NaN as well as starts too large for the cast to int below.
       if (!(start <= 1e9)) return txt(QString());
       // The start counts from 1. One below 1 is taken as 1 and does not shorten the count, so
       // "hello" from 0 for 2 gives "he".
       return txt(cut(c.text(0), std::max(1, static_cast<int>(std::max(start, -1e9))) - 1, countOf(c.num(2))));
     }},
    {"CONCATENATE", Shape::TextList, 0, [](Call& c) { return txt(c.texts.join(QString())); }},
    {"SUBSTITUTE", Shape::TextList, 0,
     [](Call& c) {
       if (c.texts.size() != 3) c.fail(7);
       // Replacing an empty text would insert the new one around every character.
       if (c.texts[1].isEmpty()) return txt(c.texts[0]);
       // Non-overlapping occurrences, left to right, in one pass over the original text.
       QString t = c.texts[0];
       return txt(t.replace(c.texts[1], c.texts[2]));
     }},
    // lookups
    {"MATCH", Shape::Items, 0,
     [](Call& c) {
       if (c.items.size() != 3 || !c.items[1].isRange) c.fail(7);
       QString criterion = criterionText(c, c.items[0]);
       QStringList cells = rangeTexts(c, c.items[1].range);
       // The first match wins; its position counts from 1 in the order of rangeTexts(), and -1
       // means none.
       for (qsizetype i = 0; i < cells.size(); ++i)
         if (matchesCriterion(cells[i], criterion)) return num(static_cast<double>(i + 1));
       return num(-1);
     }},
    {"LOOKUP", Shape::Items, 0,
     [](Call& c) {
       if (c.items.size() != 3 || !c.items[1].isRange || !c.items[2].isRange) c.fail(7);
       QString criterion = criterionText(c, c.items[0]);
       // Keys and values are paired by their position in these lists, so the two ranges need not
       // have the same shape. A match beyond the end of the values gives an empty text.
       QStringList keys = rangeTexts(c, c.items[1].range), values = rangeTexts(c, c.items[2].range);
       for (qsizetype i = 0; i < keys.size(); ++i)
         if (matchesCriterion(keys[i], criterion)) return txt(i < values.size() ? values[i] : QString());
       return txt(QString());
     }},
    {"INDEX", Shape::Items, 0,
     [](Call& c) {
       if (c.items.size() != 3 || !c.items[0].isRange || c.items[1].isRange || c.items[2].isRange) c.fail(7);
       const Range& r = c.items[0].range;
       // The column comes before the row, both counted from 1 within the range. With the range's
       // top at 4 and left at 2, column 2 and row 3 read the cell at row 6, column 3.
       double col = std::trunc(c.numOf(c.items[1].value)), row = std::trunc(c.numOf(c.items[2].value));
       // Checked as doubles before the casts below, so NaN and huge numbers fail here.
       if (!(col >= 1 && col <= r.columns() && row >= 1 && row <= r.rows())) c.fail(3);
       return txt(c.cellText(r.top + static_cast<int>(row) - 1, r.left + static_cast<int>(col) - 1));
     }},
    // ledger and report values through the formula entry
    {"ACCT", Shape::Entry, 1, [](Call& c) { return entryCall(c, "ACCT"); }},
    {"GETT", Shape::Entry, 1, [](Call& c) { return entryCall(c, "GETT"); }},
};

}  // namespace

const FunctionDef* findFunction(const QString& name) {
  // Built at the first call and kept. The pointers lead into the static table, so they stay valid
  // and the caller does not free them.
  static const QHash<QString, const FunctionDef*> byName = [] {
    QHash<QString, const FunctionDef*> h;
    for (const FunctionDef& f : kFunctions) h.insert(QString::fromLatin1(f.name), &f);
    return h;
  }();
  return byName.value(name, nullptr);
}

int functionCount() { return static_cast<int>(std::size(kFunctions)); }

}  // namespace fis::reports::formula_detail
