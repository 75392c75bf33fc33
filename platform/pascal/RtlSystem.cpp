// System and Math routines: strings, ordinals, arithmetic, random numbers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "Exceptions.h"
#include "Ordinals.h"
#include "Rtl.h"
#include "Strings.h"
#include "VariantOps.h"

namespace fis::pascal {

namespace {

// Registers the script-callable text, ordinal, set, random and math routines with a Library, as
// lambdas over a list of Variant arguments. addSystemRoutines is the way in and calls
// addMathRoutines itself. A routine reads its arguments from the list and returns a Variant; one
// declared with refParam writes the changed value back into that slot and returns an empty
// Variant. Errors found here leave through fail as a ScriptException carrying a Pascal exception
// class name. The random generator is the only state kept between calls, one per thread.
[[noreturn]] void fail(const char* cls, const std::string& msg) { throw ScriptException(cls, msg); }

std::string textOf(const Variant& v) { return v.isEmpty() ? std::string() : v.toString(); }

// Tests the lower limit first. Callers pass lo <= hi, which holds because they have already
// brought the index into range.
int64_t clampIndex(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Keeps integers in the narrow kind while they fit: 2147483647 comes back as Int32, 2147483648 as
// Int64.
Variant intVariant(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
  return Variant(v);
}

// Booleans count as integral, so Abs, Sqr, Round and Min take the integer path for them and do not
// go through Double.
bool isIntegral(const Variant& v) {
  return v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64 || v.kind() == VarKind::Bool;
}

// Turns the silent NaN and infinity of C++ arithmetic into script exceptions; Exp(1000), for
// instance, overflows to infinity and raises EOverflow.
double checkedFloat(double r) {
  if (std::isnan(r)) fail("EInvalidOp", "Invalid floating point operation");
  if (std::isinf(r)) fail("EOverflow", "Floating point overflow");
  return r;
}

int64_t toInt64Checked(double r) {
  // The upper limit is 2^63 and is itself refused, because INT64_MAX has no exact double. The
  // lower limit, -2^63, is exact and allowed. The test must come before the cast, which is
  // undefined for values out of range.
  if (std::isnan(r) || r >= 9.2233720368547758e18 || r < -9.2233720368547758e18)
    fail("EInvalidOp", "Invalid floating point operation");
  return static_cast<int64_t>(r);
}

std::mt19937_64& rng() {
  // The fixed seed makes Random repeat the same sequence on each new thread until Randomize is
  // called on that thread.
  thread_local std::mt19937_64 g(0x5eed5eedULL);
  return g;
}

// The most items SetLength gives an array, all dimensions together.
constexpr double kMaxArrayItems = 10000000;

// Resizes a (possibly nested) array to the given lengths, keeping existing items.
Variant resized(const Variant& a, const VariantList& lens, size_t k) {
  // Works on dimension k and recurses for the next one. Lengths 2 and 3 give two arrays of three
  // items; an item that is not yet an array is replaced by a fresh one, and items beyond the new
  // length are dropped.
  int64_t n = lens[k].toInt64();
  if (n < 0) n = 0;
  if (n > kMaxArrayItems) fail("EOutOfMemory", "Out of memory: array of " + std::to_string(n) + " items");
  std::vector<Variant> items;
  if (a.isArray()) items = a.arr().items;
  items.resize(static_cast<size_t>(n));
  if (k + 1 < lens.size())
    for (auto& it : items) it = resized(it, lens, k + 1);
  return Variant::arrayOf(std::move(items), 0);
}

// Inc, Dec, Succ, Pred: a character moves to the next code point, a Boolean to the other value,
// a number by `by` (widening to Int64 rather than overflowing).
Variant ordinalStep(const Variant& v, int64_t by) {
  if (v.isString()) {
    // Text counts as an ordinal only when it is a single character; longer text raises an error
    // and is not added to as a number.
    if (!isCharValue(v)) fail("EConvertError", "An ordinal value is expected, not the text '" + v.str() + "'");
    return ordinalValue(OrdKind::Char, ordinalOf(v) + by);
  }
  // Only the parity of the step matters. The test is against 0 and not 1 because the remainder can
  // be negative: False stepped by -1 gives -1 % 2 = -1, which is True.
  if (v.kind() == VarKind::Bool) return Variant(((v.toBool() ? 1 : 0) + by) % 2 != 0);
  // An unassigned variable counts as 0, so Inc on it gives 1.
  return binaryOp(BinOp::Add, v.isEmpty() ? Variant(int32_t{0}) : v, intVariant(by));
}

// Val(S, V, Code): the number S spells, read the way V's type reads numbers; Code is 0, or the
// 1-based position of the first character that does not fit (V is then 0).
struct ValResult {
  Variant value;
  int32_t code = 0;
};

// Reads the text left to right with i as the cursor and stops at the first character that breaks
// the format. For "12a" as an integer, i stops at 2 and the code is 3.
ValResult valOf(const std::string& s, bool integral) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // Kept so that the floating-point branch can hand parseFloat the number with its sign but
  // without the leading spaces.
  size_t start = i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  auto bad = [](size_t at) { return ValResult{Variant(int32_t{0}), static_cast<int32_t>(at + 1)}; };
  if (integral) {
    int base = 10;
    if (i < s.size() && s[i] == '$') {
      base = 16;
      ++i;
    }
    size_t digits = i;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
      int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
              : base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])) ? std::tolower(s[i]) - 'a' + 10 : -1;
      if (d < 0) break;
      // Tests before multiplying, so v never wraps: it rejects just those digits for which v *
      // base + d would pass UINT64_MAX.
      if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return bad(i);
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // Fails when there are no digits at all, as in "" or "-", and when something follows the
    // digits, trailing spaces included.
    if (i == digits || i < s.size()) return bad(i);
    // Decimal text must fit a signed 64-bit value, and the negative side reaches one further:
    // 9223372036854775808 fails with code 19, its last digit, while the same digits after a minus
    // sign pass. Hexadecimal may fill all 64 bits, so $FFFFFFFFFFFFFFFF reads as -1.
    if (base == 10 && v > (neg ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX))) return bad(i - 1);
    // Negates while still unsigned, because the magnitude 2^63 has no positive signed counterpart.
    int64_t r = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return {intVariant(r), 0};
  }
  size_t mant = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  // At least one digit is needed around the point: ".5" and "5." get past this test, a lone "."
  // fails at the point itself.
  if (i == mant || (i == mant + 1 && s[mant] == '.')) return bad(i == mant ? i : mant);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t ed = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // An exponent mark needs digits after it. "1e" reports 3, the position just past the text.
    if (i == ed) return bad(e - 1 < ed ? ed : e);
  }
  if (i < s.size()) return bad(i);
  double d = 0;
  if (!com::parseFloat(s.substr(start, i - start), d)) return bad(start);
  return {Variant(d), 0};
}

}  // namespace

std::string utf8Char(uint32_t cp) {
  std::string out;
  text::appendUtf8(out, cp);
  return out;
}

// Decodes the leading UTF-8 character and sets `single` when it is the whole text. Bytes C3 A9
// give (3 << 6) | 0x29 = 233. Empty text gives 0 with `single` false.
uint32_t firstCodePoint(const std::string& s, bool& single) {
  single = false;
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  // The high bits of the lead byte give the sequence length. An invalid lead byte, or a sequence
  // cut short by the end of the text, is taken as one byte with its raw value, so the loop below
  // never reads past the end.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (n > s.size()) n = 1;
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  single = s.size() == n;
  return cp;
}

void addSystemRoutines(Library& lib) {
  addExceptionClasses(lib);
  lib.addConstant("MaxInt", Variant(int32_t{2147483647}));
  lib.addConstant("MaxLongInt", Variant(int32_t{2147483647}));
  lib.addConstant("Pi", Variant(M_PI));
  lib.addConstant("sLineBreak", Variant("\n"));

  // Text length is in bytes of the UTF-8 string, and Copy, Pos, Delete and Insert use the same
  // unit. A character outside ASCII therefore takes several positions, though Ord treats it as
  // one.
  lib.addFunction("Length", 1, [](VariantList& a) {
    const Variant& v = a[0];
    if (v.isArray()) return Variant(static_cast<int32_t>(v.arr().items.size()));
    if (v.isEmpty()) return Variant(int32_t{0});
    return Variant(static_cast<int32_t>(v.toString().size()));
  });
  lib.addFunction("Copy", 2, 3, [](VariantList& a) -> Variant {
    int64_t index = a[1].toInt64();
    int64_t count = a.size() > 2 ? a[2].toInt64() : INT32_MAX;
    if (a[0].isArray()) {
      const auto& items = a[0].arr().items;
      int64_t n = static_cast<int64_t>(items.size());
      // Arrays are indexed from 0 here, text from 1. A start past the end becomes n and so gives
      // an empty array; the result has low bound 0.
      int64_t from = clampIndex(index, 0, n);
      int64_t len = clampIndex(count, 0, n - from);
      return Variant::arrayOf(std::vector<Variant>(items.begin() + from, items.begin() + from + len), 0);
    }
    std::string s = textOf(a[0]);
    int64_t n = static_cast<int64_t>(s.size());
    // A start below 1 moves to 1 without shortening the count: Copy('abcdef', -2, 3) gives 'abc'.
    if (index < 1) index = 1;
    if (index > n || count <= 0) return Variant(std::string());
    // The count is limited by what remains, not by adding it to the index, so a huge count cannot
    // overflow. For 'hello' from 4 with count 10, two bytes remain and the result is 'lo'.
    int64_t len = clampIndex(count, 0, n - index + 1);
    return Variant(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(len)));
  });
  lib.addFunction("Pos", 2, 3, [](VariantList& a) {
    std::string sub = textOf(a[0]), s = textOf(a[1]);
    int64_t from = a.size() > 2 ? a[2].toInt64() : 1;
    // Empty search text is never found, and a start outside the text gives 0 and no error.
    if (sub.empty() || from < 1 || from > static_cast<int64_t>(s.size())) return Variant(int32_t{0});
    size_t p = s.find(sub, static_cast<size_t>(from - 1));
    return Variant(p == std::string::npos ? int32_t{0} : static_cast<int32_t>(p + 1));
  });
  lib.addProcedure("Delete", 3, [](VariantList& a) {
    std::string s = textOf(a[0]);
    int64_t index = a[1].toInt64(), count = a[2].toInt64();
    int64_t n = static_cast<int64_t>(s.size());
    // An index outside the text, or a count of 0 or less, deletes nothing. Otherwise the count is
    // cut to the remaining bytes: Delete from 'hello' at 2, count 3, leaves 'ho'.
    if (index >= 1 && index <= n && count > 0)
      s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(clampIndex(count, 0, n - index + 1)));
    a[0] = Variant(std::move(s));
    return Variant();
  }, refParam(0));
  lib.addProcedure("Insert", 3, [](VariantList& a) {
    std::string sub = textOf(a[0]), s = textOf(a[1]);
    // Positions outside the text are pulled to its ends, so 0 inserts at the front and 99 in a
    // short text appends.
    int64_t index = clampIndex(a[2].toInt64(), 1, static_cast<int64_t>(s.size()) + 1);
    s.insert(static_cast<size_t>(index - 1), sub);
    a[1] = Variant(std::move(s));
    return Variant();
  }, refParam(1));
  lib.addProcedure("SetLength", 2, -1, [](VariantList& a) {
    // Only a variable already holding text is resized as text, padded with spaces; anything else,
    // an unassigned variable included, becomes an array.
    if (a[0].isString()) {
      std::string s = a[0].str();
      int64_t n = a[1].toInt64();
      if (n < 0) n = 0;
      checkResultSize(static_cast<double>(n));
      s.resize(static_cast<size_t>(n), ' ');
      a[0] = Variant(std::move(s));
      return Variant();
    }
    VariantList lens(a.begin() + 1, a.end());
    // The product is kept as a double so that several large lengths cannot wrap round to a small
    // integer and pass the limit.
    double total = 1;
    for (const auto& l : lens) total *= static_cast<double>(std::max<int64_t>(l.toInt64(), 0));
    if (total > kMaxArrayItems) fail("EOutOfMemory", "Out of memory: array of " + com::formatFloatGeneral(total) + " items");
    a[0] = resized(a[0], lens, 0);
    return Variant();
  }, refParam(0));
  lib.addProcedure("Inc", 1, 2, [](VariantList& a) {
    a[0] = ordinalStep(a[0], a.size() > 1 ? a[1].toInt64() : 1);
    return Variant();
  }, refParam(0));
  lib.addProcedure("Dec", 1, 2, [](VariantList& a) {
    a[0] = ordinalStep(a[0], a.size() > 1 ? -a[1].toInt64() : -1);
    return Variant();
  }, refParam(0));
  lib.addProcedure("Include", 2, [](VariantList& a) {
    // Sets are held as arrays, so the element is wrapped in a one-item array before the set
    // operation.
    a[0] = setUnion(a[0], Variant::arrayOf({a[1]}, 0));
    return Variant();
  }, refParam(0));
  lib.addProcedure("Exclude", 2, [](VariantList& a) {
    a[0] = setDifference(a[0], Variant::arrayOf({a[1]}, 0));
    return Variant();
  }, refParam(0));
  lib.addFunction("Chr", 1, [](VariantList& a) {
    int64_t n = a[0].toInt64();
    if (n < 0 || n > 0x10FFFF) fail("ERangeError", "Range check error: Chr(" + std::to_string(n) + ")");
    return Variant(utf8Char(static_cast<uint32_t>(n)));
  });
  lib.addFunction("Ord", 1, [](VariantList& a) -> Variant {
    const Variant& v = a[0];
    if (v.kind() == VarKind::Bool) return Variant(int32_t{v.toBool() ? 1 : 0});
    if (v.isString()) {
      bool single = false;
      uint32_t cp = firstCodePoint(v.str(), single);
      // Ord refuses empty and longer text, and does not quietly take the first character.
      if (!single) fail("EConvertError", "Ord needs one character, not '" + v.str() + "'");
      return Variant(static_cast<int32_t>(cp));
    }
    return intVariant(v.toInt64());
  });
  lib.addFunction("Succ", 1, [](VariantList& a) { return ordinalStep(a[0], 1); });
  lib.addFunction("Pred", 1, [](VariantList& a) { return ordinalStep(a[0], -1); });
  // Together with Low this lets a loop run over arrays by their own bounds and over text from 1 to
  // its byte length; empty text gives 0 against 1, so the loop body is skipped.
  lib.addFunction("High", 1, [](VariantList& a) {
    if (a[0].isArray()) return Variant(a[0].highBound());
    return Variant(static_cast<int32_t>(textOf(a[0]).size()));
  });
  lib.addFunction("Low", 1, [](VariantList& a) {
    if (a[0].isArray()) return Variant(a[0].lowBound());
    return Variant(int32_t{1});
  });
  lib.addProcedure("Val", 3, [](VariantList& a) {
    std::string text = textOf(a[0]);
    VarKind k = a[1].kind();
    // The kind V holds at the time of the call decides how the text is read, so it is taken before
    // V is overwritten.
    bool integral = k == VarKind::Int32 || k == VarKind::Int64;
    ValResult r = valOf(text, integral);
    // An untyped variable takes an integer when the text is one, else a number.
    if (!integral && k != VarKind::Double && k != VarKind::Currency && r.code == 0) {
      // '12' was first read as the Double 12 and is replaced by the integer 12; '1.5' fails here
      // at the point and stays a Double.
      ValResult asInt = valOf(text, true);
      if (asInt.code == 0) r = asInt;
    }
    if (integral && r.code == 0 && k == VarKind::Int32) {
      int64_t n = r.value.toInt64();
      // valOf accepts the full 64-bit range, so an Int32 target needs its own test: '3000000000'
      // gives 0 with code 10, the length of the text.
      if (n < INT32_MIN || n > INT32_MAX) r = {Variant(int32_t{0}), static_cast<int32_t>(text.size())};
    }
    // A failed read carries an Int32 zero, so the conversion keeps a floating-point V from turning
    // into an integer.
    if (k == VarKind::Double || k == VarKind::Currency) r.value = Variant(r.code ? 0.0 : r.value.toDouble());
    a[1] = r.value;
    a[2] = Variant(r.code);
    return Variant();
  }, refParam(1) | refParam(2));
  {
    // Str(X, S), Str(X:8:2, S): S becomes what Write would print for X.
    HostFunction str;
    str.name = "Str";
    str.minArgs = str.maxArgs = 2;
    str.isProcedure = true;
    str.writeArgs = true;
    str.byRef = refParam(1);
    str.fn = [](VariantList& a) {
      // Nothing is formatted here, so any width and decimals must already be applied to X when
      // this runs.
      a[1] = Variant(a[0].toString());
      return Variant();
    };
    lib.addFunction(std::move(str));
  }
  lib.addFunction("Concat", 1, -1, [](VariantList& a) {
    std::string out;
    for (const auto& v : a) {
      // Tests the size before each append, so a result that is too long is stopped before it is
      // built.
      checkResultSize(static_cast<double>(out.size() + textOf(v).size()));
      out += textOf(v);
    }
    return Variant(std::move(out));
  });
  lib.addFunction("Hi", 1, [](VariantList& a) { return Variant(static_cast<int32_t>((a[0].toInt64() >> 8) & 0xFF)); });
  lib.addFunction("Lo", 1, [](VariantList& a) { return Variant(static_cast<int32_t>(a[0].toInt64() & 0xFF)); });
  lib.addFunction("Swap", 1, [](VariantList& a) {
    int64_t x = a[0].toInt64();
    // Exchanges the two lowest bytes and keeps the higher bits: $51234 becomes $53412.
    return intVariant((x & ~int64_t{0xFFFF}) | ((x & 0xFF) << 8) | ((x >> 8) & 0xFF));
  });
  lib.addFunction("Odd", 1, [](VariantList& a) { return Variant((a[0].toInt64() & 1) != 0); });
  lib.addFunction("Assigned", 1, [](VariantList& a) { return Variant(!isNil(a[0]) && !a[0].isNull()); });
  lib.addProcedure("FreeAndNil", 1, [](VariantList& a) {
    // onFree must run while the slot still holds the object, since overwriting the slot may drop
    // the last reference. Objects that are not ScriptObject are just released.
    if (a[0].isDispatch())
      if (auto* so = dynamic_cast<ScriptObject*>(a[0].toDispatch().get())) so->onFree();
    a[0] = Variant(com::DispatchPtr());
    return Variant();
  }, refParam(0));
  lib.addFunction("UpCase", 1, [](VariantList& a) {
    std::string s = textOf(a[0]);
    // The cast to unsigned char is required: toupper is undefined for the negative values a plain
    // char can have. The whole text is converted, not just its first character.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Variant(s);
  });
  lib.addProcedure("Randomize", 0, [](VariantList&) {
    // Reseeds the calling thread's generator only.
    rng().seed(std::random_device{}());
    return Variant();
  });
  lib.addFunction("Random", 0, 1, [](VariantList& a) -> Variant {
    if (a.empty()) return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(rng()));
    int64_t n = a[0].toInt64();
    // The distribution needs its lower bound not above its upper one, so 0 and negative limits are
    // answered here. Both bounds are inclusive, hence n - 1 below.
    if (n <= 0) return Variant(int32_t{0});
    return intVariant(std::uniform_int_distribution<int64_t>(0, n - 1)(rng()));
  });
  addMathRoutines(lib);
  lib.resultType(SType::Boolean, {"Odd", "Assigned"});
  lib.resultType(SType::Integer, {"Length", "Pos", "Ord", "High", "Low"});
  lib.resultType(SType::String, {"Copy", "Chr", "UpCase", "Concat"});
  lib.resultType(SType::Integer, {"Hi", "Lo"});
}

void addMathRoutines(Library& lib) {
  // Registers a function of one number with a Float result. Its result goes through checkedFloat,
  // so the lambdas below need their own tests only where the exception class should differ or be
  // explicit.
  auto real = [&lib](const char* name, double (*fn)(double)) {
    HostFunction f;
    f.name = name;
    f.minArgs = f.maxArgs = 1;
    f.resultType = SType::Float;
    f.fn = [fn](VariantList& a) { return Variant(checkedFloat(fn(a[0].toDouble()))); };
    lib.addFunction(std::move(f));
  };
  real("Sqrt", [](double x) {
    if (x < 0) fail("EInvalidOp", "Invalid floating point operation");
    return std::sqrt(x);
  });
  real("Exp", [](double x) { return std::exp(x); });
  real("Ln", [](double x) {
    // Without this test log(0) would give minus infinity, which checkedFloat reports as EOverflow
    // and not as a division by zero.
    if (x == 0) fail("EZeroDivide", "Floating point division by zero");
    if (x < 0) fail("EInvalidOp", "Invalid floating point operation");
    return std::log(x);
  });
  real("Log10", [](double x) {
    if (x <= 0) fail("EInvalidOp", "Invalid floating point operation");
    return std::log10(x);
  });
  real("Sin", [](double x) { return std::sin(x); });
  real("Cos", [](double x) { return std::cos(x); });
  real("Tan", [](double x) { return std::tan(x); });
  real("ArcTan", [](double x) { return std::atan(x); });
  real("Int", [](double x) { return std::trunc(x); });
  // The fraction keeps the sign of x: -2.75 gives -0.75, matching Int, which gives -2.
  real("Frac", [](double x) { return x - std::trunc(x); });

  lib.addFunction("Abs", 1, [](VariantList& a) -> Variant {
    if (isIntegral(a[0])) {
      int64_t x = a[0].toInt64();
      // An Int64 argument keeps its kind even when small, while an Int32 widens if needed:
      // Abs(-2147483648) is 2147483648 as Int64.
      return a[0].kind() == VarKind::Int64 ? Variant(x < 0 ? -x : x) : intVariant(x < 0 ? -x : x);
    }
    return Variant(std::fabs(a[0].toDouble()));
  });
  lib.addFunction("Sqr", 1, [](VariantList& a) -> Variant {
    if (isIntegral(a[0])) return binaryOp(BinOp::Mul, a[0], a[0]);
    double x = a[0].toDouble();
    return Variant(checkedFloat(x * x));
  });
  lib.addFunction("Round", 1, [](VariantList& a) -> Variant {
    // Integers are returned untouched, since a trip through Double would lose digits above 2^53.
    if (isIntegral(a[0])) return a[0];
    return intVariant(toInt64Checked(std::nearbyint(a[0].toDouble())));  // ties to even
  });
  lib.addFunction("Trunc", 1, [](VariantList& a) -> Variant {
    if (isIntegral(a[0])) return a[0];
    return intVariant(toInt64Checked(std::trunc(a[0].toDouble())));
  });
  lib.addFunction("Ceil", 1, [](VariantList& a) { return intVariant(toInt64Checked(std::ceil(a[0].toDouble()))); });
  lib.addFunction("Floor", 1, [](VariantList& a) { return intVariant(toInt64Checked(std::floor(a[0].toDouble()))); });
  HostFunction power;
  power.name = "Power";
  power.minArgs = power.maxArgs = 2;
  power.resultType = SType::Float;
  power.fn = [](VariantList& a) {
    double b = a[0].toDouble(), e = a[1].toDouble();
    // pow would return infinity here and be reported as an overflow. A negative base with a
    // fractional exponent gives NaN, which checkedFloat raises as EInvalidOp.
    if (b == 0 && e < 0) fail("EZeroDivide", "Floating point division by zero");
    return Variant(checkedFloat(std::pow(b, e)));
  };
  lib.addFunction(std::move(power));
  auto minmax = [&lib](const char* name, bool wantMin) {
    lib.addFunction(name, 2, [wantMin](VariantList& a) -> Variant {
      int c = compareValues(a[0], a[1]);
      // On a tie the first argument wins. Unless both arguments are integral the result becomes a
      // Double, so Min(2, 3.5) gives 2 as a Double.
      const Variant& r = wantMin ? (c <= 0 ? a[0] : a[1]) : (c >= 0 ? a[0] : a[1]);
      if (isIntegral(a[0]) && isIntegral(a[1])) return r;
      return Variant(r.toDouble());
    });
  };
  minmax("Min", true);
  minmax("Max", false);
  // Marks the four as having a result typed like their arguments, by copying the registered entry
  // and adding it again under the same name. This must come after their registration, because the
  // pointer from findFunction is used directly.
  for (const char* n : {"Abs", "Sqr", "Min", "Max"}) {
    HostFunction f = *lib.findFunction(n);
    f.resultLikeArgs = true;
    lib.addFunction(std::move(f));
  }
  lib.resultType(SType::Int64, {"Round", "Trunc", "Ceil", "Floor"});
}

}  // namespace fis::pascal
