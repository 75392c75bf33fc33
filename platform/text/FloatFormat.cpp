/*
 * Formats doubles as fixed, scientific, general or pattern-driven text. Values are first turned
 * into a string of decimal digits with a point position, and rounding is done on those digits, not
 * in binary. formatFloat splits its pattern into sections at semicolons, picks one by the sign of
 * the value or by its rounding to zero, parses it into a Pattern and hands that to applyPattern.
 * The fixed and general forms and formatFloat return NAN, INF or -INF before any digits are made.
 */
#include "FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fis::text {

namespace {

// |v| as decimal digits: value = 0.d1d2d3... * 10^point. Fifteen significant digits by
// default, the precision the run-time rounds from (half away from zero on these digits), so
// that 2.675 formats as 2.68 as a person expects.
struct Decimal {
  std::string digits;
  // 1234 has point 4, and 0.05 has digits starting with 5 and point -1.
  int point = 0;
  bool negative = false;
};

// The value must be finite and significant at least 1, since the code below relies on the shape of
// the %e output.
Decimal toDecimal(double v, int significant = 15) {
  Decimal d;
  // Negative zero counts as plain zero and gets no minus sign.
  d.negative = std::signbit(v) && v != 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
  d.digits.push_back(buf[0]);
  // buf[1] is the decimal separator and is skipped, so it doesn't matter which character the
  // locale puts there. With one significant digit nothing is appended.
  d.digits.append(buf + 2, static_cast<size_t>(significant - 1));
  const char* e = std::strchr(buf, 'e');
  // %e puts one digit before the separator and Decimal none, hence the extra 1: 2.675e+00 gives
  // point 1.
  d.point = (e ? std::atoi(e + 1) : 0) + 1;
  if (v == 0) d.point = 1;
  return d;
}

// Keeps `keep` digits (counted from the first), rounding half up.
void roundDigits(Decimal& d, int keep) {
  // Missing digits are not filled in here; digitAt reads them as zeros.
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The first digit lies beyond the rounding place, so the value is under half a unit and becomes
  // zero: 0.05 to no decimals has keep -1. With keep 0 the first digit still decides, so 0.5
  // becomes 1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
  if (i < 0) {
    // The carry ran through all kept digits. 9.99 to one decimal keeps "99", which turns into "00"
    // and then "100" with point 2, that is 10.0.
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
  } else {
    ++d.digits[static_cast<size_t>(i)];
  }
}

char digitAt(const Decimal& d, int idx) {
  // Positions before the first digit count as zeros too: with point -1, the first decimal of 0.05
  // is index -1.
  return idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(idx)] : '0';
}

// No digits at all is also zero, which is how roundDigits leaves a value that vanished.
bool allZero(const Decimal& d) {
  for (char c : d.digits)
    if (c != '0') return false;
  return true;
}

std::string groupThousands(const std::string& intPart) {
  std::string out;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    out += intPart[static_cast<size_t>(i)];
    // Digits still to come; a comma goes in when they form whole groups of three, so 1234567 gets
    // one after the 1 and one after the 4. The input must have no sign.
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

}  // namespace

std::string fixedText(double v, int decimals, bool thousands, int minInt) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  Decimal d = toDecimal(v);
  // The digits before the point plus the decimals wanted: 2.675 with two decimals keeps three
  // digits, and the 5 after them rounds up to 2.68.
  roundDigits(d, d.point + decimals);
  std::string ip;
  for (int i = 0; i < d.point; ++i) ip += digitAt(d, i);
  // Zero has "0" as its integer digit, which is removed here, so minInt alone decides: 0.5 with
  // two decimals is ".50" for minInt 0 and "0.50" for minInt 1.
  size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? "" : ip.substr(nz);
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  std::string fp;
  for (int k = 0; k < decimals; ++k) fp += digitAt(d, d.point + k);
  bool zero = allZero(d);
  // The sign is chosen after rounding, so -0.001 with two decimals gives no "-0.00".
  std::string out = (d.negative && !zero) ? "-" : "";
  out += thousands ? groupThousands(ip) : ip;
  if (decimals > 0) out += "." + fp;
  return out;
}

std::string scientificText(double v, int frac, int expDigits, bool plusSign, int significant) {
  Decimal d = toDecimal(v, significant);
  bool zero = v == 0;
  roundDigits(d, frac + 1);
  // Read after rounding, because a carry moves the point: 9.99 with one decimal becomes 1.0 with
  // exponent 1.
  int exp = zero ? 0 : d.point - 1;
  std::string out = d.negative ? "-" : "";
  out += digitAt(d, 0);
  if (frac > 0) {
    out += '.';
    for (int k = 1; k <= frac; ++k) out += digitAt(d, k);
  }
  out += 'E';
  if (exp < 0) out += '-';
  else if (plusSign) out += '+';
  std::string e = std::to_string(exp < 0 ? -exp : exp);
  while (static_cast<int>(e.size()) < expDigits) e.insert(e.begin(), '0');
  return out + e;
}

std::string generalText(double v, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  if (precision < 1) precision = 1;
  // A precision above 15 adds nothing, since toDecimal supplies 15 digits here.
  if (precision > 18) precision = 18;
  Decimal d = toDecimal(v);
  roundDigits(d, precision);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) return "0";
  std::string sign = d.negative ? "-" : "";
  int n = static_cast<int>(d.digits.size());
  // Too large for the precision or too small gives the exponent form: 0.00001234 has point -4 and
  // stays fixed, while 0.000001234 becomes 1.234E-6.
  if (d.point > precision || d.point < -4) {
    std::string m(1, d.digits[0]);
    if (n > 1) m += "." + d.digits.substr(1);
    int exp = d.point - 1;
    return sign + m + "E" + (exp < 0 ? "-" : "") + std::to_string(exp < 0 ? -exp : exp);
  }
  std::string out;
  if (d.point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
  } else if (d.point >= n) {
    // Trailing zeros were stripped above and are put back up to the point: 1200 has digits "12"
    // and point 4.
    out = d.digits + std::string(static_cast<size_t>(d.point - n), '0');
  } else {
    out = d.digits.substr(0, static_cast<size_t>(d.point)) + "." + d.digits.substr(static_cast<size_t>(d.point));
  }
  return sign + out;
}

namespace {

// One section of a FormatFloat pattern.
struct Pattern {
  std::string prefix, suffix;
  // Counts the "0" marks before the point; a "#" there demands no digit.
  int minInt = 0;
  // Decimals that are shown even when zero, and the most that are shown: "0.0#" gives 1 and 2.
  int minFrac = 0, maxFrac = 0;
  bool point = false;
  bool thousands = false;
  bool exponent = false;
  bool expPlus = false;
  char expChar = 'E';
  int expDigits = 0;
  bool percent = false;  // an unquoted "%": the value is shown times 100
};

std::vector<std::string> splitSections(const std::string& f) {
  // Starts with one section, so the caller can use the first without a check.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
      // Quotes stay in the text because parsePattern still needs them; here they only keep a
      // quoted semicolon from splitting.
      out.back() += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out.back() += c;
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

Pattern parsePattern(const std::string& s, bool percentScales) {
  Pattern p;
  bool seenDigit = false;
  bool afterPoint = false;
  // Literal text goes to the prefix until the first digit mark or point, and to the suffix from
  // then on.
  std::string* lit = &p.prefix;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      size_t j = s.find(c, i + 1);
      // A quote that is never closed runs to the end of the section.
      if (j == std::string::npos) j = s.size();
      *lit += s.substr(i + 1, j - i - 1);
      i = j;
      continue;
    }
    if (!p.exponent && (c == '0' || c == '#')) {
      seenDigit = true;
      lit = &p.suffix;
      // Text between digit marks is dropped; what follows the last mark remains as the suffix.
      p.suffix.clear();
      if (afterPoint) {
        ++p.maxFrac;
        // The last "0" sets the minimum, so "0.#0" demands two decimals.
        if (c == '0') p.minFrac = p.maxFrac;
      } else if (c == '0') {
        ++p.minInt;
      }
      continue;
    }
    if (!p.exponent && c == '.' && !afterPoint) {
      afterPoint = true;
      p.point = true;
      lit = &p.suffix;
      continue;
    }
    if (!p.exponent && c == ',' && seenDigit && !afterPoint) {
      p.thousands = true;
      continue;
    }
    // An E counts as an exponent only with a sign right after it; otherwise it is literal text.
    if (!p.exponent && seenDigit && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.exponent = true;
      p.expChar = c;
      p.expPlus = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++p.expDigits;
        ++i;
      }
      // The loop's own ++i then lands on the first character after the exponent zeros.
      --i;
      p.suffix.clear();
      lit = &p.suffix;
      continue;
    }
    // A quoted percent sign was consumed by the quote branch and doesn't scale. The sign itself is
    // still printed as text.
    if (c == '%' && percentScales) p.percent = true;
    *lit += c;
  }
  if (!seenDigit) {
    p.suffix.clear();
  }
  return p;
}

std::string applyPattern(const Pattern& p, double v, bool withSign) {
  std::string body;
  if (p.exponent) {
    int intDigits = std::max(1, p.minInt);
    Decimal d = toDecimal(v);
    int exp = v == 0 ? 0 : d.point - intDigits;
    roundDigits(d, intDigits + p.maxFrac);
    // Taken again because rounding may have carried. With "00.0E+0", 1234 keeps three digits and
    // has exponent 4 - 2, giving 12.3E+2.
    if (v != 0) exp = d.point - intDigits;
    std::string ip, fp;
    for (int i = 0; i < intDigits; ++i) ip += digitAt(d, i);
    for (int k = 0; k < p.maxFrac; ++k) fp += digitAt(d, intDigits + k);
    while (static_cast<int>(fp.size()) > p.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    body = ip + (fp.empty() ? "" : "." + fp) + p.expChar;
    body += exp < 0 ? "-" : (p.expPlus ? "+" : "");
    std::string e = std::to_string(exp < 0 ? -exp : exp);
    while (static_cast<int>(e.size()) < p.expDigits) e.insert(e.begin(), '0');
    body += e;
  } else {
    // Made without sign, padding or grouping, which are added below once the optional decimals are
    // trimmed.
    std::string t = fixedText(std::fabs(v), p.maxFrac, false, 0);
    std::string ip = t, fp;
    size_t dot = t.find('.');
    if (dot != std::string::npos) {
      ip = t.substr(0, dot);
      fp = t.substr(dot + 1);
    }
    while (static_cast<int>(fp.size()) > p.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    while (static_cast<int>(ip.size()) < p.minInt) ip.insert(ip.begin(), '0');
    // Grouping comes after padding, so "0,000" shows 12 as 0,012.
    if (p.thousands) ip = groupThousands(ip);
    body = ip + (fp.empty() ? "" : "." + fp);
  }
  // The minus goes before the prefix: -5 with "$0" is "-$5".
  return (withSign && v < 0 ? "-" : "") + p.prefix + body + p.suffix;
}

}  // namespace

std::string formatFloat(const std::string& pattern, double value, bool percentScales) {
  if (pattern.empty()) return generalText(value, 15);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  std::vector<std::string> sections = splitSections(pattern);
  const std::string* sec = &sections[0];
  bool sign = true;
  // An empty second section is ignored, and negative values use the first with a minus sign.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    sec = &sections[1];
    // The section shows the sign in its own way: "0;(0)" turns -5 into (5).
    sign = false;
  }
  Pattern p = parsePattern(*sec, percentScales);
  // Scaled before the zero test and the rounding, so both see the number that will be shown.
  if (p.percent) value *= 100;
  // A value that rounds to zero takes the third section.
  if (sections.size() >= 3 && !sections[2].empty()) {
    // Tests with the decimals the section shows, so 0.004 with "0.00;;-" gives "-". Exponent
    // patterns can show tiny values, hence 18 decimals for them.
    std::string t = fixedText(std::fabs(value), p.exponent ? 18 : p.maxFrac);
    bool zero = t.find_first_not_of("0.") == std::string::npos;
    // Zero has no integer digits of its own, so a section of plain text prints just that text.
    if (zero) return applyPattern(parsePattern(sections[2], percentScales), 0, false);
  }
  if (!sign) return applyPattern(p, std::fabs(value), false);
  return applyPattern(p, value, true);
}

}  // namespace fis::text
