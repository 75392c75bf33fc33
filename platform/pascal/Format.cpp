#include "Format.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Host.h"

namespace fis::pascal {

namespace {

using com::Variant;
using com::VarKind;

// |v| as decimal digits: value = 0.d1d2d3... * 10^point. Fifteen significant digits by
// default, the precision the run-time rounds from (half away from zero on these digits), so
// that 2.675 formats as 2.68 as a person expects.
struct Decimal {
  std::string digits;
  int point = 0;
  bool negative = false;
};

Decimal toDecimal(double v, int significant = 15) {
  Decimal d;
  d.negative = std::signbit(v) && v != 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(v));
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, static_cast<size_t>(significant - 1));
  const char* e = std::strchr(buf, 'e');
  d.point = (e ? std::atoi(e + 1) : 0) + 1;
  if (v == 0) d.point = 1;
  return d;
}

// Keeps `keep` digits (counted from the first), rounding half up.
void roundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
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
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
  } else {
    ++d.digits[static_cast<size_t>(i)];
  }
}

char digitAt(const Decimal& d, int idx) {
  return idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(idx)] : '0';
}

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
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

// Fixed notation with `decimals` digits after the point; minInt integer digits at least.
std::string fixedText(double v, int decimals, bool thousands = false, int minInt = 1) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  Decimal d = toDecimal(v);
  roundDigits(d, d.point + decimals);
  std::string ip;
  for (int i = 0; i < d.point; ++i) ip += digitAt(d, i);
  size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? "" : ip.substr(nz);
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  std::string fp;
  for (int k = 0; k < decimals; ++k) fp += digitAt(d, d.point + k);
  bool zero = allZero(d);
  std::string out = (d.negative && !zero) ? "-" : "";
  out += thousands ? groupThousands(ip) : ip;
  if (decimals > 0) out += "." + fp;
  return out;
}

// d.ddddE+XXX with `frac` digits after the point and at least expDigits exponent digits.
std::string sciText(double v, int frac, int expDigits, bool plusSign = true, int significant = 15) {
  Decimal d = toDecimal(v, significant);
  bool zero = v == 0;
  roundDigits(d, frac + 1);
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

// General notation with `precision` significant digits, as FloatToStr.
std::string generalText(double v, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  Decimal d = toDecimal(v);
  roundDigits(d, precision);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) return "0";
  std::string sign = d.negative ? "-" : "";
  int n = static_cast<int>(d.digits.size());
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
    out = d.digits + std::string(static_cast<size_t>(d.point - n), '0');
  } else {
    out = d.digits.substr(0, static_cast<size_t>(d.point)) + "." + d.digits.substr(static_cast<size_t>(d.point));
  }
  return sign + out;
}

[[noreturn]] void badFormat(const std::string& fmt) {
  throw ScriptException("EConvertError", "Format '" + fmt + "' invalid or incompatible with argument");
}

int64_t integerArg(const Variant& v, const std::string& fmt) {
  switch (v.kind()) {
    case VarKind::Int32:
    case VarKind::Int64:
    case VarKind::Bool:
    case VarKind::Empty: return v.toInt64();
    case VarKind::String: {
      int64_t r = 0;
      if (com::parseInt64(v.str(), r)) return r;
      badFormat(fmt);
    }
    default: badFormat(fmt);
  }
}

double floatArg(const Variant& v, const std::string& fmt) {
  switch (v.kind()) {
    case VarKind::Int32:
    case VarKind::Int64:
    case VarKind::Double:
    case VarKind::Currency:
    case VarKind::Date:
    case VarKind::Empty: return v.toDouble();
    case VarKind::String: {
      double r = 0;
      if (com::parseFloat(v.str(), r)) return r;
      badFormat(fmt);
    }
    default: badFormat(fmt);
  }
}

std::string hexText(uint64_t x) {
  static const char* digits = "0123456789ABCDEF";
  if (x == 0) return "0";
  std::string s;
  while (x) {
    s.insert(s.begin(), digits[x & 15]);
    x >>= 4;
  }
  return s;
}

}  // namespace

std::string floatToStr(double value) { return generalText(value, 15); }

std::string pascalRealText(double v, int width, int decimals) {
  if (decimals >= 0) return fixedText(v, decimals);
  if (std::isnan(v)) return "Nan";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  int frac = 16;
  if (width > 0) frac = std::max(1, std::min(16, width - 8));
  std::string s = sciText(v, frac, 3, true, 17);
  return v < 0 || std::signbit(v) ? s : " " + s;
}

std::string formatText(const std::string& fmt, const Variant& argsIn) {
  VariantList args;
  if (argsIn.isArray()) args = argsIn.arr().items;
  else if (!argsIn.isEmpty()) args.push_back(argsIn);
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    size_t start = i++;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    auto takeNumber = [&](int& v) -> bool {
      if (i < fmt.size() && fmt[i] == '*') {
        ++i;
        if (next >= args.size()) throw ScriptException("EConvertError", "No argument for format '" + fmt + "'");
        v = static_cast<int>(integerArg(args[next++], fmt));
        return true;
      }
      bool any = false;
      v = 0;
      while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) {
        v = v * 10 + (fmt[i++] - '0');
        if (v > 100000) badFormat(fmt);
        any = true;
      }
      return any;
    };
    int n = 0;
    bool left = false;
    int width = -1, prec = -1;
    // [index:][-][width][.prec]type
    size_t save = i;
    bool digits = i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]));
    if (digits && takeNumber(n) && i < fmt.size() && fmt[i] == ':') {
      ++i;
      next = static_cast<size_t>(n);
    } else {
      i = save;
    }
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int w = 0;
    if (takeNumber(w)) width = w;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      int pr = 0;
      takeNumber(pr);
      prec = pr;
    }
    if (i >= fmt.size()) badFormat(fmt);
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i++])));
    if (next >= args.size()) throw ScriptException("EConvertError", "No argument for format '" + fmt.substr(start, i - start) + "'");
    const Variant& a = args[next++];
    std::string s;
    switch (type) {
      case 'd':
      case 'u': {
        int64_t x = integerArg(a, fmt);
        bool neg = x < 0 && type == 'd';
        uint64_t mag = type == 'u' ? static_cast<uint64_t>(static_cast<uint32_t>(x))
                                   : neg ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
        if (type == 'u' && (x > UINT32_MAX || x < 0)) mag = static_cast<uint64_t>(x);
        s = std::to_string(mag);
        if (prec > 0 && static_cast<int>(s.size()) < prec) s.insert(0, static_cast<size_t>(prec) - s.size(), '0');
        if (neg) s.insert(s.begin(), '-');
        break;
      }
      case 'x': {
        int64_t x = integerArg(a, fmt);
        s = hexText(a.kind() == VarKind::Int64 ? static_cast<uint64_t>(x) : static_cast<uint32_t>(x));
        if (prec > 0 && static_cast<int>(s.size()) < prec) s.insert(0, static_cast<size_t>(prec) - s.size(), '0');
        break;
      }
      case 's':
        if (a.isNumeric() || a.kind() == VarKind::Bool || a.kind() == VarKind::Date || a.isString() || a.isEmpty() ||
            a.isNull())
          s = a.isNull() ? "" : a.toString();
        else
          badFormat(fmt);
        if (prec >= 0 && static_cast<int>(s.size()) > prec) s.resize(static_cast<size_t>(prec));
        break;
      case 'f': s = fixedText(floatArg(a, fmt), prec < 0 ? 2 : std::min(prec, 18)); break;
      case 'n': s = fixedText(floatArg(a, fmt), prec < 0 ? 2 : std::min(prec, 18), true); break;
      case 'm': s = fixedText(floatArg(a, fmt), prec < 0 ? 2 : std::min(prec, 18), true); break;
      case 'e': {
        int p = prec < 0 ? 15 : std::max(2, std::min(prec, 18));
        s = sciText(floatArg(a, fmt), p - 1, 3);
        break;
      }
      case 'g': s = generalText(floatArg(a, fmt), prec < 0 ? 15 : prec); break;
      default: badFormat(fmt);
    }
    if (width > 0 && static_cast<int>(s.size()) < width) {
      size_t pad = static_cast<size_t>(width) - s.size();
      if (left) s.append(pad, ' ');
      else s.insert(0, pad, ' ');
    }
    out += s;
  }
  return out;
}

namespace {

// One section of a FormatFloat pattern.
struct Pattern {
  std::string prefix, suffix;
  int minInt = 0;
  int minFrac = 0, maxFrac = 0;
  bool point = false;
  bool thousands = false;
  bool exponent = false;
  bool expPlus = false;
  char expChar = 'E';
  int expDigits = 0;
};

std::vector<std::string> splitSections(const std::string& f) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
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

Pattern parsePattern(const std::string& s) {
  Pattern p;
  bool seenDigit = false;
  bool afterPoint = false;
  std::string* lit = &p.prefix;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      size_t j = s.find(c, i + 1);
      if (j == std::string::npos) j = s.size();
      *lit += s.substr(i + 1, j - i - 1);
      i = j;
      continue;
    }
    if (!p.exponent && (c == '0' || c == '#')) {
      seenDigit = true;
      lit = &p.suffix;
      p.suffix.clear();
      if (afterPoint) {
        ++p.maxFrac;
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
    if (!p.exponent && seenDigit && (c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.exponent = true;
      p.expChar = c;
      p.expPlus = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++p.expDigits;
        ++i;
      }
      --i;
      p.suffix.clear();
      lit = &p.suffix;
      continue;
    }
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
    std::string t = fixedText(std::fabs(v), p.maxFrac, false, 0);
    std::string ip = t, fp;
    size_t dot = t.find('.');
    if (dot != std::string::npos) {
      ip = t.substr(0, dot);
      fp = t.substr(dot + 1);
    }
    while (static_cast<int>(fp.size()) > p.minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    while (static_cast<int>(ip.size()) < p.minInt) ip.insert(ip.begin(), '0');
    if (p.thousands) ip = groupThousands(ip);
    body = ip + (fp.empty() ? "" : "." + fp);
  }
  return (withSign && v < 0 ? "-" : "") + p.prefix + body + p.suffix;
}

}  // namespace

std::string formatFloat(const std::string& pattern, double value) {
  if (pattern.empty()) return floatToStr(value);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  std::vector<std::string> sections = splitSections(pattern);
  const std::string* sec = &sections[0];
  bool sign = true;
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
    sec = &sections[1];
    sign = false;
  }
  Pattern p = parsePattern(*sec);
  // A value that rounds to zero takes the third section.
  if (sections.size() >= 3 && !sections[2].empty()) {
    std::string t = fixedText(std::fabs(value), p.exponent ? 18 : p.maxFrac);
    bool zero = t.find_first_not_of("0.") == std::string::npos;
    if (zero) return applyPattern(parsePattern(sections[2]), 0, false);
  }
  if (!sign) return applyPattern(p, std::fabs(value), false);
  return applyPattern(p, value, true);
}

}  // namespace fis::pascal
