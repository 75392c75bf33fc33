/*
 * Turns numbers and script values into text, chiefly through formatText, which scans a format
 * string from left to right. Plain characters are copied; a directive is parsed, takes an
 * argument, is converted by its type letter and padded to its width. Two positions move along: one
 * in the format string and one in the argument list, which an index resets and a star also
 * advances. A directive that does not fit its argument raises EConvertError. The digit work for
 * real numbers is left to the text helpers.
 */
#include "Format.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "FloatFormat.h"
#include "Host.h"

namespace fis::pascal {

namespace {

using com::Variant;
using com::VarKind;

using text::fixedText;
using text::generalText;
std::string sciText(double v, int frac, int expDigits, bool plusSign = true, int significant = 15) {
  return text::scientificText(v, frac, expDigits, plusSign, significant);
}

[[noreturn]] void badFormat(const std::string& fmt) {
  throw ScriptException("EConvertError", "Format '" + fmt + "' invalid or incompatible with argument");
}

// Real numbers are refused, not rounded: %d with 1.5 raises EConvertError, while the string '12'
// is parsed and accepted.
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
  // Eight characters are fixed: sign or blank, first digit, point, and E with its sign and three
  // digits. Width 12 thus leaves 4 decimals, as in ' 1.5000E+000'; a very small width still keeps
  // 1.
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
        // Checked at each digit, so v stays far below the int limit however long the run of digits
        // is.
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
    // A number here may be an index or a width, and only a following colon tells. For '%5d' the
    // scan goes back and reads 5 again as the width; '%1:s' sets next to 1, so the second argument
    // is used and later directives go on from the third. The digit test keeps a star out, since
    // trying it would use up an argument.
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
      // A point without digits gives precision 0, which differs from no point at all (-1, the
      // type's default).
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
        // The magnitude is negated as unsigned, so even the smallest int64 has a valid one. The
        // sign goes on after zero padding: -5 with precision 3 runs from '5' to '005' to '-005'.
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
        // A negative Int32 shows its 32-bit pattern: -1 gives FFFFFFFF, not sixteen digits. Only
        // an Int64 keeps all 64 bits.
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
        // Precision counts all digits, so one is taken off for the digit before the point: '%.3e'
        // asks for 2 decimals.
        int p = prec < 0 ? 15 : std::max(2, std::min(prec, 18));
        s = sciText(floatArg(a, fmt), p - 1, 3);
        break;
      }
      case 'g': s = generalText(floatArg(a, fmt), prec < 0 ? 15 : prec); break;
      default: badFormat(fmt);
    }
    // Width is a minimum: longer text is not cut.
    if (width > 0 && static_cast<int>(s.size()) < width) {
      size_t pad = static_cast<size_t>(width) - s.size();
      if (left) s.append(pad, ' ');
      else s.insert(0, pad, ' ');
    }
    out += s;
  }
  return out;
}

std::string formatFloat(const std::string& pattern, double value) { return text::formatFloat(pattern, value); }

}  // namespace fis::pascal
