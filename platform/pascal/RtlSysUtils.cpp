// SysUtils: text, number conversion and formatting routines.
#include <algorithm>
#include <cmath>

#include "Exceptions.h"
#include "Format.h"
#include "Rtl.h"
#include "Strings.h"

namespace fis::pascal {

namespace {

// Marked noreturn so that functions with a result can end in this call without a return statement
// after it, as StrToBool does.
[[noreturn]] void fail(const char* cls, const std::string& msg) { throw ScriptException(cls, msg); }

std::string textOf(const Variant& v) { return v.isEmptyOrNull() ? std::string() : v.toString(); }

// Control characters count as blanks along with the space. The cast matters where char is signed:
// bytes from 0x80 up, as in UTF-8 text, would be negative and get trimmed away.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  // For a text of nothing but blanks i equals the size, for which substr gives an empty string.
  return s.substr(i);
}

std::string trimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && isBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// Compares byte by byte in upper case and returns the first difference, or the difference in
// length when one text begins with the other: "abc" and "ABD" give -1, "ab" and "abcd" give -2.
// Callers should rely on the sign and on zero, not on the amount.
int compareText(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::toupper(static_cast<unsigned char>(a[i]));
    int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int compareStr(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Unsigned values put bytes from 0x80 up after ASCII, whether or not char is signed. Case
    // counts here, so "a" against "B" gives 97 - 66 = 31.
    int x = static_cast<unsigned char>(a[i]);
    int y = static_cast<unsigned char>(b[i]);
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Keeps results in the ordinary 32-bit integer where they fit: 2147483647 stays an Int32,
// 2147483648 becomes an Int64.
Variant intVariant(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(v);
}

// Parses with 64 bits for both StrToInt and StrToInt64. StrToInt therefore returns an Int64 for a
// larger number instead of failing.
int64_t strToInt(const Variant& v) {
  std::string s = textOf(v);
  int64_t r = 0;
  if (!com::parseInt64(s, r)) fail("EConvertError", "'" + s + "' is not a valid integer value");
  return r;
}

double strToFloat(const Variant& v) {
  // A value that is already a number skips the detour through text, so nothing depends on how it
  // would be printed.
  if (v.isNumeric()) return v.toDouble();
  std::string s = textOf(v);
  double r = 0;
  if (!com::parseFloat(s, r)) fail("EConvertError", "'" + s + "' is not a valid floating point value");
  return r;
}

// rfReplaceAll = 1, rfIgnoreCase = 2 as values of the flags set.
int replaceFlags(const Variant& flags) {
  // A set arrives as an array whose items are combined, so [rfReplaceAll, rfIgnoreCase] gives 3; a
  // plain number is used as it is.
  int r = 0;
  if (flags.isArray()) {
    for (const auto& f : flags.arr().items) r |= f.toInt32();
  } else if (!flags.isEmpty()) {
    r = flags.toInt32();
  }
  return r;
}

std::string stringReplace(const std::string& s, const std::string& from, const std::string& to, int flags) {
  // An empty search text would be found at pos again and again without moving it, and replacing
  // all would never end.
  if (from.empty()) return s;
  bool all = flags & 1, ignoreCase = flags & 2;
  // The search runs on upper-case copies while the output is cut from s, so the other text keeps
  // its case. This works as long as upperAscii keeps the length, which makes an offset in hay
  // valid in s.
  std::string hay = ignoreCase ? text::upperAscii(s) : s;
  std::string needle = ignoreCase ? text::upperAscii(from) : from;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = hay.find(needle, pos);
    if (hit == std::string::npos) break;
    // With "aXbx", "x" replaced by "-" and both flags, the hits are at 1 and 3: "a" and "-" are
    // added, then "b" and "-", giving "a-b-".
    out.append(s, pos, hit - pos);
    out += to;
    // Continues after the match in the source. Inserted text is not searched again, so replacing
    // "a" by "aa" comes to an end.
    pos = hit + from.size();
    if (!all) break;
  }
  // Adds the rest after the last hit, or the whole text if there was none. pos may equal the size
  // here, which append allows.
  out.append(s, pos, std::string::npos);
  return out;
}

std::string upper(const std::string& s) { return text::upperAscii(s); }
std::string lower(const std::string& s) { return text::lowerAscii(s); }

// Collects the digits from the lowest up and reverses them at the end. digits is a minimum: 255
// with 4 gives "00FF", while a longer number is never cut.
std::string hexDigits(uint64_t v, int digits) {
  static const char* hex = "0123456789ABCDEF";
  // Tested before any padding is allocated, so a script can't ask for a huge string through the
  // width.
  if (digits > kMaxHexDigits) fail("ERangeError", "IntToHex: " + std::to_string(digits) + " digits is too many");
  std::string s;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    s.push_back(hex[v & 15]);
    v >>= 4;
  } while (v);
  // Compared as signed numbers, so a zero or negative width just means no padding.
  if (static_cast<int>(s.size()) < digits) s.append(static_cast<size_t>(digits) - s.size(), '0');
  return std::string(s.rbegin(), s.rend());
}

void textFn(Library& lib, const char* name, std::string (*fn)(const std::string&)) {
  HostFunction f;
  f.name = name;
  f.minArgs = f.maxArgs = 1;
  f.resultType = SType::String;
  f.fn = [fn](VariantList& a) { return Variant(fn(textOf(a[0]))); };
  lib.addFunction(std::move(f));
}

}  // namespace

void addSysUtilsRoutines(Library& lib) {
  // These values are the bits that stringReplace tests and must stay in step with it.
  lib.addConstant("rfReplaceAll", Variant(int32_t{1}));
  lib.addConstant("rfIgnoreCase", Variant(int32_t{2}));
  lib.addConstant("PathDelim", Variant("/"));

  textFn(lib, "Trim", [](const std::string& s) { return trimLeft(trimRight(s)); });
  textFn(lib, "TrimLeft", trimLeft);
  textFn(lib, "TrimRight", trimRight);
  textFn(lib, "UpperCase", upper);
  textFn(lib, "LowerCase", lower);
  textFn(lib, "AnsiUpperCase", upper);
  textFn(lib, "AnsiLowerCase", lower);
  // Quotes inside the text are doubled, so It's becomes 'It''s' with the outer quotes included.
  textFn(lib, "QuotedStr", [](const std::string& s) { return "'" + text::replaceAll(s, "'", "''") + "'"; });
  lib.addFunction("AnsiQuotedStr", 2, [](VariantList& a) {
    std::string q = textOf(a[1]).substr(0, 1);
    std::string s = textOf(a[0]);
    return Variant(q + text::replaceAll(s, q, q + q) + q);
  });
  lib.addFunction("CompareText", 2, [](VariantList& a) { return Variant(compareText(textOf(a[0]), textOf(a[1]))); });
  lib.addFunction("AnsiCompareText", 2, [](VariantList& a) {
    int c = compareText(textOf(a[0]), textOf(a[1]));
    // Reduces the difference to -1, 0 or 1, whereas CompareText passes it on as computed.
    return Variant(int32_t{c < 0 ? -1 : c > 0 ? 1 : 0});
  });
  lib.addFunction("CompareStr", 2, [](VariantList& a) { return Variant(compareStr(textOf(a[0]), textOf(a[1]))); });
  lib.addFunction("AnsiCompareStr", 2, [](VariantList& a) {
    int c = compareStr(textOf(a[0]), textOf(a[1]));
    return Variant(int32_t{c < 0 ? -1 : c > 0 ? 1 : 0});
  });
  lib.addFunction("SameText", 2, [](VariantList& a) { return Variant(compareText(textOf(a[0]), textOf(a[1])) == 0); });
  lib.addFunction("AnsiSameText", 2, [](VariantList& a) { return Variant(compareText(textOf(a[0]), textOf(a[1])) == 0); });
  lib.addFunction("AnsiSameStr", 2, [](VariantList& a) { return Variant(textOf(a[0]) == textOf(a[1])); });
  lib.addFunction("AnsiPos", 2, [](VariantList& a) {
    std::string sub = textOf(a[0]), s = textOf(a[1]);
    // find would report an empty text at position 0, which would become 1; it has to count as not
    // found. Positions start at 1 and count bytes: "b" in "abc" gives 2, no match gives 0.
    size_t p = sub.empty() ? std::string::npos : s.find(sub);
    return Variant(p == std::string::npos ? int32_t{0} : static_cast<int32_t>(p + 1));
  });
  lib.addFunction("StringReplace", 4, [](VariantList& a) {
    return Variant(stringReplace(textOf(a[0]), textOf(a[1]), textOf(a[2]), replaceFlags(a[3])));
  });
  lib.addFunction("StringOfChar", 2, [](VariantList& a) {
    int64_t n = a[1].toInt64();
    std::string c = textOf(a[0]);
    if (n <= 0 || c.empty()) return Variant(std::string());
    // The size is computed as a double, because the product of two 64-bit numbers could overflow
    // before the test sees it. The test has to come before reserve. The text to repeat may have
    // several bytes, so its length counts too.
    checkResultSize(static_cast<double>(n) * static_cast<double>(c.size()));
    std::string out;
    out.reserve(static_cast<size_t>(n) * c.size());
    for (int64_t i = 0; i < n; ++i) out += c;
    return Variant(out);
  });
  lib.addFunction("IntToStr", 1, [](VariantList& a) { return Variant(std::to_string(a[0].toInt64())); });
  lib.addFunction("IntToHex", 2, [](VariantList& a) {
    int64_t v = a[0].toInt64();
    // The width follows the argument's type: -1 as an Int32 gives FFFFFFFF, as an Int64 sixteen F.
    // Without the 32-bit cast the sign extension would show up in the result.
    uint64_t u = a[0].kind() == VarKind::Int64 ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
    return Variant(hexDigits(u, a[1].toInt32()));
  });
  lib.addFunction("StrToInt", 1, [](VariantList& a) { return intVariant(strToInt(a[0])); });
  lib.addFunction("StrToInt64", 1, [](VariantList& a) { return Variant(strToInt(a[0])); });
  lib.addFunction("StrToIntDef", 2, [](VariantList& a) {
    int64_t r = 0;
    // The default is returned untouched, whatever its type; StrToInt64Def converts its default to
    // an Int64 instead.
    if (a[0].isEmptyOrNull() || !com::parseInt64(textOf(a[0]), r)) return a[1];
    return intVariant(r);
  });
  lib.addFunction("StrToInt64Def", 2, [](VariantList& a) {
    int64_t r = 0;
    if (a[0].isEmptyOrNull() || !com::parseInt64(textOf(a[0]), r)) return Variant(a[1].toInt64());
    return Variant(r);
  });
  lib.addFunction("TryStrToInt", 2, [](VariantList& a) {
    int64_t r = 0;
    // Here a number outside 32 bits counts as a failure, unlike in StrToInt, which returns it as
    // an Int64.
    bool ok = com::parseInt64(textOf(a[0]), r) && r >= INT32_MIN && r <= INT32_MAX;
    // The second parameter is passed by reference, as refParam(1) declares. It is written only on
    // success, so the script's variable otherwise keeps its value.
    if (ok) a[1] = Variant(static_cast<int32_t>(r));
    return Variant(ok);
  }, refParam(1));
  lib.addFunction("FloatToStr", 1, [](VariantList& a) { return Variant(floatToStr(a[0].toDouble())); });
  lib.addFunction("CurrToStr", 1, [](VariantList& a) { return Variant(floatToStr(a[0].toCurrency().toDouble())); });
  HostFunction s2f;
  s2f.name = "StrToFloat";
  s2f.minArgs = s2f.maxArgs = 1;
  s2f.resultType = SType::Float;
  s2f.fn = [](VariantList& a) { return Variant(strToFloat(a[0])); };
  lib.addFunction(s2f);
  lib.addFunction("StrToCurr", 1, [](VariantList& a) { return Variant(com::Currency::fromDouble(strToFloat(a[0]))); });
  lib.addFunction("StrToFloatDef", 2, [](VariantList& a) {
    double r = 0;
    // Numbers are returned directly, as in strToFloat; only other values are parsed, and Empty,
    // Null or unreadable text gives the default.
    if (a[0].isNumeric()) return Variant(a[0].toDouble());
    if (a[0].isEmptyOrNull() || !com::parseFloat(textOf(a[0]), r)) return Variant(a[1].toDouble());
    return Variant(r);
  });
  lib.addFunction("TryStrToFloat", 2, [](VariantList& a) {
    double r = 0;
    bool ok = com::parseFloat(textOf(a[0]), r);
    if (ok) a[1] = Variant(r);
    return Variant(ok);
  }, refParam(1));
  lib.addFunction("Format", 2, [](VariantList& a) { return Variant(formatText(textOf(a[0]), a[1])); });
  lib.addFunction("FormatFloat", 2, [](VariantList& a) { return Variant(formatFloat(textOf(a[0]), a[1].toDouble())); });
  lib.addFunction("FloatToStrF", 4, [](VariantList& a) {
    // Format 0 general, 1 exponent, 2 fixed, 3 number.
    // Precision and digits beyond what a Double holds print the same as 18.
    int fmt = a[1].toInt32();
    // Clamped as a 64-bit number before narrowing, so a negative or huge argument ends at 0 or 18
    // and can't wrap.
    int prec = static_cast<int>(std::clamp<int64_t>(a[2].toInt64(), 0, 18));
    int digits = static_cast<int>(std::clamp<int64_t>(a[3].toInt64(), 0, 18));
    double v = a[0].toDouble();
    // Exponent and general format use the precision, fixed and number format use the digits:
    // format 2 with 2 digits builds "%.2f". A format number other than 1, 2 or 3 is treated as
    // general.
    std::string directive = fmt == 1 ? "%." + std::to_string(prec) + "e"
                     : fmt == 2 ? "%." + std::to_string(digits) + "f"
                     : fmt == 3 ? "%." + std::to_string(digits) + "n"
                                : "%." + std::to_string(prec) + "g";
    return Variant(formatText(directive, Variant(v)));
  });
  lib.addConstant("ffGeneral", Variant(int32_t{0}));
  lib.addConstant("ffExponent", Variant(int32_t{1}));
  lib.addConstant("ffFixed", Variant(int32_t{2}));
  lib.addConstant("ffNumber", Variant(int32_t{3}));
  lib.addFunction("BoolToStr", 1, 2, [](VariantList& a) {
    bool b = a[0].toBool();
    bool words = a.size() > 1 && a[1].toBool();
    // Words are given only on request; by default True is "-1" and False is "0".
    return Variant(words ? (b ? "True" : "False") : (b ? "-1" : "0"));
  });
  lib.addFunction("StrToBool", 1, [](VariantList& a) {
    // Trimming and upper case make " yes " match. Text that is none of the four words is tried as
    // a number, where "0.0" is False and "2" is True.
    std::string s = text::upperAscii(trimLeft(trimRight(textOf(a[0]))));
    if (s == "TRUE" || s == "YES") return Variant(true);
    if (s == "FALSE" || s == "NO") return Variant(false);
    double d = 0;
    if (com::parseFloat(s, d)) return Variant(d != 0);
    // The message quotes the argument as it was passed, not the trimmed upper-case copy.
    fail("EConvertError", "'" + textOf(a[0]) + "' is not a valid boolean value");
  });
  // The explicit result type is needed: the body never returns, so it would be deduced as void and
  // not fit a host function.
  lib.addProcedure("Abort", 0, [](VariantList&) -> Variant { fail("EAbort", "Operation aborted"); });
  lib.addFunction("IsValidIdent", 1, [](VariantList& a) {
    std::string s = textOf(a[0]);
    // The empty test comes first so that s[0] is read only when there is one. The first character
    // can't be a digit; the loop then allows digits in the rest.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return Variant(false);
    for (char c : s)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return Variant(false);
    return Variant(true);
  });
  lib.addFunction("TryStrToInt64", 2, [](VariantList& a) {
    int64_t r = 0;
    bool ok = com::parseInt64(textOf(a[0]), r);
    if (ok) a[1] = Variant(r);
    return Variant(ok);
  }, refParam(1));
  lib.addFunction("AnsiDequotedStr", 2, [](VariantList& a) {
    std::string s = textOf(a[0]), q = textOf(a[1]);
    // Text that doesn't begin with the quote character, or is too short to hold a pair, is
    // returned as it is.
    if (q.empty() || s.size() < 2 || s[0] != q[0]) return Variant(s);
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
      if (s[i] == q[0]) {
        // A doubled quote stands for one and its second half is skipped; a single one closes the
        // text. 'It''s' gives It's, and what follows the closing quote is dropped.
        if (i + 1 < s.size() && s[i + 1] == q[0]) {
          out += q[0];
          ++i;
          continue;
        }
        break;
      }
      out += s[i];
    }
    // The loop stops on the closing quote with i still inside the text, so reaching the end means
    // that none was found.
    if (i >= s.size()) return Variant(s);  // no closing quote: unchanged
    return Variant(std::move(out));
  });
  textFn(lib, "StrPas", [](const std::string& s) { return s; });
  textFn(lib, "WideUpperCase", upper);
  textFn(lib, "WideLowerCase", lower);
  textFn(lib, "AdjustLineBreaks", [](const std::string& s) {
    // Every CR, LF and CR LF becomes the platform's line break.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r') {
        out += '\n';
        // Skips the LF of a CR LF pair, which would otherwise give two line breaks: "a\r\nb\rc"
        // becomes "a\nb\nc".
        if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      } else {
        out += s[i];
      }
    }
    return out;
  });
  // Counts bytes, so a character outside ASCII in UTF-8 text adds more than one.
  lib.addFunction("StrLen", 1, [](VariantList& a) { return Variant(static_cast<int32_t>(textOf(a[0]).size())); });
  lib.addFunction("LastDelimiter", 2, [](VariantList& a) {
    std::string delims = textOf(a[0]), s = textOf(a[1]);
    // Looks for any one character of delims, not for the whole text: "/." in "a/b.c" finds the dot
    // at index 3 and returns 4. No match or no delimiters gives 0.
    size_t p = delims.empty() ? std::string::npos : s.find_last_of(delims);
    return Variant(p == std::string::npos ? int32_t{0} : static_cast<int32_t>(p + 1));
  });
  lib.resultType(SType::Integer, {"StrLen", "LastDelimiter"});
  lib.resultType(SType::String, {"AnsiDequotedStr"});
  lib.resultType(SType::Boolean, {"SameText", "AnsiSameText", "AnsiSameStr", "TryStrToInt", "TryStrToFloat",
                                   "StrToBool", "IsValidIdent", "TryStrToInt64"});
  lib.resultType(SType::Integer, {"CompareText", "AnsiCompareText", "CompareStr", "AnsiCompareStr", "AnsiPos"});
  lib.resultType(SType::String, {"IntToStr", "IntToHex", "FloatToStr", "Format", "FormatFloat", "StringReplace",
                                  "StringOfChar", "AnsiQuotedStr", "BoolToStr", "FloatToStrF", "CurrToStr"});
  lib.resultType(SType::Float, {"StrToFloatDef"});
  // Date and file routines are registered from here, so a caller that sets up this unit gets them
  // without further calls.
  addDateRoutines(lib);
  addFileRoutines(lib);
}

}  // namespace fis::pascal
