// Text forms of numbers and dates, with the results a Delphi program expects.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Strings.h"
#include "Variant.h"

namespace fis::com {

namespace {
constexpr double kOleEpochDays = 693594;
constexpr double kLastDay = 3652059;  // 9999-12-31 in the same count  // days from 0001-01-01 (day 1) to 1899-12-30 in Delphi's count

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month indexes the table, so callers must pass 1 to 12.
int daysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
}  // namespace

std::string formatFloatGeneral(double d, int precision) {
  if (std::isnan(d)) return "NAN";
  if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
  // Also catches negative zero, which would otherwise keep its sign.
  if (d == 0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  char buf[64];
  {
    // Forces "." as the decimal point. Under a comma locale the comma would stay among the digits,
    // since the loop below drops only the point.
    text::CNumericLocale c;
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, d);
  }
  // buf: [-]d.ddddde[+-]xx
  std::string s(buf);
  size_t e = s.find('e');
  // Taken from the printed text, so it includes any carry from rounding: 9.6 at precision 1 prints
  // as 1e+01 and gives 1, not 0.
  int exp10 = std::atoi(s.c_str() + e + 1);
  std::string mant = s.substr(0, e);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // At precision 15, 1e14 is written out in full and 1e15 becomes 1E15; 0.00001 stays plain and
  // 0.000001 becomes 1E-6.
  if (exp10 >= precision || exp10 < -5) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp10);
  } else if (exp10 < 0) {
    // For 0.0025 the exponent is -3, so two zeros go before the digits 25.
    out = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
  } else {
    size_t intLen = static_cast<size_t>(exp10) + 1;
    if (digits.size() <= intLen) {
      // Puts back zeros stripped above: 1500 has digits 15 and needs four places.
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  }
  return neg ? "-" + out : out;
}

// Checks the whole syntax before calling strtod, which by itself would also take "inf", "nan" and
// hex forms. "5." and ".5" pass, "." does not. Use out only when the result is true.
bool parseFloat(std::string_view text, double& out) {
  std::string_view s = trimSpaces(text);
  if (s.empty()) return false;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t ed = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++ed;
    if (ed == 0) return false;
    i = j;
  }
  if (i != s.size()) return false;
  // strtod needs a terminated string, which a view does not promise.
  std::string copy(s);
  char* end = nullptr;
  text::CNumericLocale c;
  out = std::strtod(copy.c_str(), &end);
  // The finite check refuses numbers too large for a double, such as 1E999, which strtod returns
  // as infinity.
  return end && *end == '\0' && std::isfinite(out);
}

// Leading blanks are skipped, but a trailing one fails the digit loop. The sign comes before the
// hex prefix, so -$10 gives -16.
bool parseInt64(std::string_view text, int64_t& out) {
  std::string_view s = text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (s.empty()) return false;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  unsigned __int128 v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Stops long texts early. As v is at most 2^64 before each step, the next multiplication
    // cannot overflow 128 bits. The value 2^64 itself passes here and is refused by the range
    // checks below.
    if (v > (static_cast<unsigned __int128>(1) << 64)) return false;
  }
  if (base == 16 && !neg && v <= UINT64_MAX) {
    out = static_cast<int64_t>(static_cast<uint64_t>(v));  // $FFFFFFFFFFFFFFFF is -1, as in Delphi
    return true;
  }
  if (neg) {
    // The negative side reaches one further, to -9223372036854775808. Its magnitude does not fit
    // int64_t, hence the negation in 128 bits.
    if (v > static_cast<unsigned __int128>(INT64_MAX) + 1) return false;
    out = static_cast<int64_t>(-static_cast<__int128>(v));
  } else {
    if (v > INT64_MAX) return false;
    out = static_cast<int64_t>(v);
  }
  return true;
}

bool tryEncodeDate(int year, int month, int day, double& out) {
  // The month test must come before daysInMonth, which indexes by it. On failure out is left
  // untouched.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return false;
  int y = year - 1;
  // Days in the full years before this one, with their leap days. For 1900-01-01 that is 693595;
  // adding day 1 and subtracting the epoch gives 2.
  long days = y * 365L + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
  days += day;
  out = static_cast<double>(days) - kOleEpochDays;
  return true;
}

double encodeDate(int year, int month, int day) {
  double d;
  if (!tryEncodeDate(year, month, day, d)) throw VariantError("Invalid argument to date encode");
  return d;
}

void decodeDate(double oleDays, int& year, int& month, int& day) {
  // Day 1 is 0001-01-01, the last day 9999-12-31; a day number outside (or not a number, as a
  // packet or frame may carry) decodes to 0-0-0.
  const double first = std::floor(oleDays) + kOleEpochDays;
  // Written as a negated range so that NaN, which fails every comparison, also lands here. It also
  // keeps the cast to long in range.
  if (!(first >= 1 && first <= kLastDay)) {
    year = month = day = 0;
    return;
  }
  long n = static_cast<long>(first);
  // Zero-based from here on: whole 400-, 100-, 4- and 1-year blocks are taken off in turn.
  long d = n - 1;
  long y400 = d / 146097;
  d %= 146097;
  long y100 = d / 36524;
  // The last day of a 400-year block divides to 4. For 2000-12-31 d is 146096, and without the
  // clamp the date would fall in the next year.
  if (y100 == 4) y100 = 3;
  d -= y100 * 36524;
  long y4 = d / 1461;
  d %= 1461;
  long y1 = d / 365;
  // The same case for the last day of a leap year: 1460 / 365 is 4.
  if (y1 == 4) y1 = 3;
  d -= y1 * 365;
  year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  month = 1;
  while (d >= daysInMonth(year, month)) {
    d -= daysInMonth(year, month);
    ++month;
  }
  day = static_cast<int>(d) + 1;
}

double encodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw VariantError("Invalid argument to time encode");
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

void decodeTime(double oleDays, int& hour, int& minute, int& second, int& msec) {
  // Infinity and NaN have no usable fraction, and lround has no defined result for them.
  if (!std::isfinite(oleDays)) {
    hour = minute = second = msec = 0;
    return;
  }
  double frac = std::fabs(oleDays - std::trunc(oleDays));
  // Rounds to the nearest millisecond, because most times are not exact as binary fractions and
  // cutting off could lose one.
  long ms = std::lround(frac * 86400000.0);
  // Rounding can reach a full day, which would give hour 24; it is held at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

// Day 0 with a time prints the time alone: 0.5 gives "12:00:00", 2.5 gives "1900-01-01 12:00:00"
// and exactly 0 gives "1899-12-30". Milliseconds are not printed but do count as a time.
std::string dateTimeToString(double oleDays) {
  int y, m, d, hh, nn, ss, ms;
  decodeDate(oleDays, y, m, d);
  decodeTime(oleDays, hh, nn, ss, ms);
  char buf[64];
  bool hasTime = hh || nn || ss || ms;
  if (std::floor(oleDays) == 0 && hasTime) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hh, nn, ss);
  } else if (hasTime) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, nn, ss);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  }
  return buf;
}

bool parseDateTime(std::string_view text, double& out) {
  std::string s(trimSpaces(text));
  int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0, ms = 0, n = 0;
  char sep1 = 0, sep2 = 0;
  double date = 0, time = 0;
  size_t pos = 0;
  // A time such as "10:20:30" also fills all five fields; the separator test sends it on with pos
  // still 0. The %n stores how many characters were read and is not counted in the 5.
  if (std::sscanf(s.c_str(), "%d%c%d%c%d%n", &y, &sep1, &m, &sep2, &d, &n) == 5 &&
      (sep1 == '-' || sep1 == '/' || sep1 == '.') && sep2 == sep1) {
    if (!tryEncodeDate(y, m, d, date)) return false;
    pos = static_cast<size_t>(n);
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
    if (pos == s.size()) {
      out = date;
      return true;
    }
  }
  std::string rest = s.substr(pos);
  n = 0;
  int got = std::sscanf(rest.c_str(), "%d:%d%n", &hh, &nn, &n);
  if (got != 2) return false;
  size_t p = static_cast<size_t>(n);
  if (p < rest.size() && rest[p] == ':') {
    int n2 = 0;
    if (std::sscanf(rest.c_str() + p + 1, "%d%n", &ss, &n2) != 1) return false;
    p += 1 + static_cast<size_t>(n2);
    if (p < rest.size() && rest[p] == '.') {
      int n3 = 0;
      if (std::sscanf(rest.c_str() + p + 1, "%d%n", &ms, &n3) != 1) return false;
      p += 1 + static_cast<size_t>(n3);
    }
  }
  // Text left after the time makes the whole parse fail.
  if (p != rest.size()) return false;
  // encodeTime checks the ranges by raising; here that becomes false, so "25:00" is simply
  // refused.
  try {
    time = encodeTime(hh, nn, ss, ms);
  } catch (const VariantError&) {
    return false;
  }
  // A text with no date leaves date at 0, so "06:00" gives 0.25.
  out = date + time;
  return true;
}

}  // namespace fis::com
