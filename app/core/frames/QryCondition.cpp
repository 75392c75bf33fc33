/*
 * Turns the rows of a query form into SQL text: either a chain of join, column, operator and value
 * terms, or a comma-separated argument list. BuildQryCondition walks the rows in order, sorts the
 * column type into a group and sends the texts it uses through sqlValue, which picks the parser
 * for that group. An empty string from a parser means the text does not fit, and the first such
 * row ends the build with a warning instead of partial SQL. Numbers and dates are rewritten by
 * their parsers, so they enter the SQL in a normal form and not as typed.
 */
#include "QryCondition.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "Strings.h"

namespace fis::app {

const char* const kQryJoinCaptions[6] = {"", "且", "或", "且非", "或非", "隐藏"};
// Entries pair by index with kQryJoinCaptions. The first and the last value are both empty, so the
// value alone does not tell those two items apart.
const char* const kQryJoinValues[6] = {"", "And", " Or ", "And Not", " Or  Not", ""};
const char* const kQryOpCaptions[6] = {"匹配", "等于", "大于", "小于", "包括", "之间"};
// Indexed by the operator number; BuildQryCondition tests 0, 1, 2, 4 and 5 literally, so
// reordering this table means changing those tests too.
const char* const kQryOpSql[6] = {" like ", " = ", " >= ", " <= ", " in (", " between "};

using dataset::FieldType;

QryTypeGroup QryTypeGroupOf(FieldType t) {
  switch (t) {
    case FieldType::String: case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Memo:
    case FieldType::FmtMemo: case FieldType::FixedChar: case FieldType::WideString:
      return QryTypeGroup::Text;
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime: case FieldType::TimeStamp:
      return QryTypeGroup::DateTime;
    case FieldType::Boolean:
      return QryTypeGroup::Boolean;
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt: case FieldType::Word:
    case FieldType::AutoInc:
      return QryTypeGroup::Integer;
    default:
      // Types not listed above, such as Float and BCD, are checked as numbers.
      return QryTypeGroup::Number;
  }
}

namespace {

bool digitsAt(const std::string& s, size_t& i) {
  const size_t start = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i > start;
}

// The blanks around the literal keep the result non-empty even for an empty value, so the empty()
// tests that signal a rejected value never fire for quoted text.
std::string quoted(const std::string& v) { return " " + dbx::Dialect::quote(text::trim(v)) + " "; }

// Empty items are kept: "1,,2" gives "1", "" and "2", and in a numeric group the empty one then
// fails its check.
std::vector<std::string> items(const std::string& v) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = v.find(',', start);
    out.push_back(text::trim(v.substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

const char* warningOf(QryTypeGroup g) {
  switch (g) {
    case QryTypeGroup::Integer: return "内容需输入整数类型！";
    case QryTypeGroup::DateTime: return "内容需输入日期类型！";
    default: return "内容需输入数值类型！";
  }
}

// One value as SQL text for its group; "" when it does not fit.
std::string sqlValue(QryTypeGroup g, const std::string& v, bool dateOnly) {
  switch (g) {
    case QryTypeGroup::Integer: return QryIntegerText(text::trim(v));
    case QryTypeGroup::Number: return QryNumberText(text::trim(v));
    case QryTypeGroup::DateTime: {
      const std::string d = QryDateText(text::trim(v), dateOnly);
      return d.empty() ? d : " '" + d + "' ";
    }
    default: return quoted(v);
  }
}

}  // namespace

std::string QryIntegerText(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digitsAt(s, i) || i != s.size()) return {};
  long long n = 0;
  // from_chars takes no leading '+', so it is skipped; s[0] exists because a digit was found
  // above. "+007" becomes "7", and a value beyond long long gives "".
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return {};
  return std::to_string(n);
}

std::string QryNumberText(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool whole = digitsAt(s, i);
  bool frac = false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    frac = digitsAt(s, i);
  }
  // Digits on one side of the point are enough: ".5" and "5." pass, "." does not.
  if (!whole && !frac) return {};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digitsAt(s, i)) return {};
  }
  if (i != s.size()) return {};
  double d = 0;
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, s.data() + s.size(), d);
  if (r.ec != std::errc()) return {};
  char buf[64];
  // Without a format argument to_chars writes the shortest text that reads back as the same
  // double, so "+1.50" becomes "1.5" and "100000" becomes "1e+05".
  const auto w = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, w.ptr);
}

std::string QryDateText(const std::string& s, bool dateOnly) {
  int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0, used = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) != 3) return {};
  if (y < 1 || m < 1 || m > 12 || d < 1) return {};
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return {};
  std::string rest = s.substr(used);
  bool time = false;
  if (!rest.empty()) {
    int used2 = 0;
    // used2 is set after the minutes and again after the seconds, so it shows whether all of the
    // text was consumed. "12:30" gives n = 2 and used2 = 5, which fits; "12:30:" also stops at 5
    // but is 6 long and is rejected.
    const int n = std::sscanf(rest.c_str(), " %2d:%2d%n:%2d%n", &hh, &nn, &used2, &ss, &used2);
    if (n < 2 || static_cast<size_t>(used2) != rest.size() || hh > 23 || nn > 59 || ss > 59 || hh < 0 || nn < 0 || ss < 0)
      return {};
    time = true;
  }
  char buf[64];
  // With dateOnly a time must still be valid, but it is dropped from the answer.
  if (time && !dateOnly)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

bool QryIsEmptyDate(const std::string& v) {
  for (char c : v)
    if (std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

QryCondResult BuildQryCondition(const std::vector<QryCondRow>& rows, bool procedureMode, const dbx::Dialect& dialect) {
  QryCondResult res;
  std::string out;
  for (const QryCondRow& r : rows) {
    // The second step keeps negative codes in 0..99 as well: 106 gives 6 and -95 gives 5.
    const int kind = ((r.DataType % 100) + 100) % 100;
    const QryTypeGroup g = QryTypeGroupOf(r.FieldType);
    const bool dateEditor = kind == 5;
    if (procedureMode) {
      // Every parameter keeps its place: an empty value stands as NULL.
      std::string v = "NULL";
      const bool empty = text::trim(r.Value1).empty() || ((dateEditor || g == QryTypeGroup::DateTime) && QryIsEmptyDate(r.Value1));
      if (!empty) {
        v = sqlValue(g, r.Value1, dateEditor);
        if (v.empty()) return {false, {}, r.Caption + warningOf(g)};
        v = text::trim(v);
      }
      // Each argument brings a leading comma and the first is cut off after the loop: integer
      // values "5", "" and "7" give ",5,NULL,7", then "5,NULL,7".
      out += "," + v;
      continue;
    }
    if (!r.Active || text::trim(r.Value1).empty()) continue;
    // A cleared check box adds no term at all, rather than a test for 0.
    if (kind == 6 && r.Value1 != "1") continue;
    if ((dateEditor || g == QryTypeGroup::DateTime) && QryIsEmptyDate(r.Value1)) continue;
    int op = (r.Op >= 0 && r.Op <= 5) ? r.Op : 0;
    std::string v1 = kind == 6 ? "1" : r.Value1;
    if (kind == 6) op = 1;
    std::string value1, value2;
    const bool isQuoted = g == QryTypeGroup::Text || g == QryTypeGroup::DateTime || g == QryTypeGroup::Boolean;
    if (op == 4) {
      for (const std::string& it : items(v1)) {
        std::string q = sqlValue(g, it, dateEditor);
        if (q.empty()) return {false, {}, r.Caption + warningOf(g)};
        value1 += (value1.empty() ? "" : ",") + text::trim(q);
      }
    } else {
      value1 = sqlValue(g, v1, dateEditor);
      if (value1.empty()) return {false, {}, r.Caption + warningOf(g)};
    }
    // "between" without a second value is a lower bound only.
    if (op == 5 && (text::trim(r.Value2).empty() || (g == QryTypeGroup::DateTime && QryIsEmptyDate(r.Value2)))) op = 2;
    if (op == 5) {
      value2 = sqlValue(g, r.Value2, dateEditor);
      if (value2.empty()) return {false, {}, r.Caption + warningOf(g)};
    }
    // The date editor's literal has no time part, so the column expression comes from the dialect
    // instead of the bare field name.
    const std::string left = dateEditor ? dialect.dateText(r.FieldID) : r.FieldID;
    std::string opSql = kQryOpSql[op];
    // A pattern match needs a quoted literal, so on integer and number columns operator 0 becomes
    // " = ".
    if (op == 0 && !isQuoted) opSql = kQryOpSql[1];
    std::string term;
    if (op == 4)
      term = left + " in (" + value1 + ")";
    else if (op == 5)
      term = left + " between " + text::trim(value1) + " and " + text::trim(value2);
    else
      term = left + opSql + text::trim(value1);
    // The first term also starts with its join word, so the text has to follow an existing
    // condition: one integer row gives " And F1 = 5".
    const std::string join = text::trim(r.Join).empty() ? std::string(" And ") : " " + r.Join + " ";
    out += join + term;
  }
  if (procedureMode) {
    if (!out.empty()) out.erase(0, 1);
    out = text::trim(out);
  }
  res.text = out;
  return res;
}

}  // namespace fis::app
