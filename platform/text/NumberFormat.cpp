/*
 * Turns cell values into text and cell texts into numbers. formatNumber uses general notation for
 * an empty format, snprintf for a format that findConversion accepts, and formatFloat for any
 * other, so no unchecked format reaches snprintf. Formatting through snprintf and reading through
 * strtod both run under a CNumericLocale, which fixes the decimal point.
 */
#include "NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "FloatFormat.h"
#include "Strings.h"

namespace fis::text {

namespace {

// The one conversion of a printf format: where it starts and ends and its letter.
struct Conversion {
  // A half-open range from the "%" to just past the letter: "%.2f kg" gives 0 and 4.
  size_t begin = 0, end = 0;
  char letter = 0;
};

// Finds the single conversion; false when there is none, more than one, or one we do not take
// (such as %s, %n or %p, which a format text from a file must never reach printf with).
bool findConversion(const std::string& f, Conversion& c) {
  bool found = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    if (found) return false;
    size_t j = i + 1;
    while (j < f.size() && std::string_view("-+ #0").find(f[j]) != std::string_view::npos) ++j;
    // Width may have three digits and precision two. A further digit is no accepted letter, so
    // "%1000d" is refused here and then taken as a pattern.
    size_t digits = 0;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9' && digits < 3) ++j, ++digits;
    if (j < f.size() && f[j] == '.') {
      ++j;
      digits = 0;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9' && digits < 2) ++j, ++digits;
    }
    if (j >= f.size() || std::string_view("feEgGdi").find(f[j]) == std::string_view::npos) return false;
    c = {i, j + 1, f[j]};
    found = true;
    i = j;
  }
  return found;
}

}  // namespace

bool isPrintfFormat(const std::string& format) {
  Conversion c;
  return findConversion(format, c);
}

std::string formatNumber(const std::string& format, double value) {
  if (format.empty()) return generalText(value, 15);
  Conversion c;
  if (!findConversion(format, c)) return formatFloat(format, value, true);
  CNumericLocale cLocale;
  std::string conversion = format.substr(c.begin, c.end - c.begin);
  char buf[512];
  if (c.letter == 'd' || c.letter == 'i') {
    double r = std::nearbyint(value);
    // The limit lies just under the largest long long, beyond which the cast is undefined. NaN,
    // infinities and larger values print as 0.
    long long n = std::isfinite(r) && std::fabs(r) < 9.2e18 ? static_cast<long long>(r) : 0;
    // The argument is a long long, so "%5d" becomes "%5lld".
    conversion.insert(conversion.size() - 1, "ll");
    std::snprintf(buf, sizeof buf, conversion.c_str(), n);
  } else {
    std::snprintf(buf, sizeof buf, conversion.c_str(), value);
  }
  std::string out;
  // The text around the conversion never goes through snprintf, so "%%" is reduced to "%" here.
  auto literal = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      out += format[i];
      if (format[i] == '%' && i + 1 < to && format[i + 1] == '%') ++i;
    }
  };
  literal(0, c.begin);
  out += buf;
  literal(c.end, format.size());
  return out;
}

bool readNumber(std::string_view text, double& out) {
  std::string s;
  for (char ch : trim(text))
    if (ch != ',') s += ch;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
    if (expDigits == 0) return false;
    i = j;
  }
  // strtod would also take "inf", "nan" and hexadecimal; this scan refuses them first.
  if (i != s.size()) return false;
  CNumericLocale cLocale;
  out = std::strtod(s.c_str(), nullptr);
  return true;
}

}  // namespace fis::text
