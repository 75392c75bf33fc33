#include "Variant.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Dispatch.h"

namespace fis::com {

namespace {

// Callers depend on [[noreturn]]: several switch cases and the end of toBytes() call this with no
// return statement after it.
[[noreturn]] void castError(VarKind from, const char* to) {
  throw VariantError(std::string("Could not convert variant of type (") + varKindName(from) +
                     ") into type (" + to + ")");
}

// The message has to begin with "Overflow", since toInt32() tells range errors from cast errors by
// that word.
[[noreturn]] void overflowError(VarKind from, const char* to) {
  throw VariantError(std::string("Overflow while converting variant of type (") + varKindName(from) +
                     ") into type (" + to + ")");
}

// Delphi rounds a float to an integer variant with banker's rounding.
double roundHalfEven(double d) { return std::nearbyint(d); }

int64_t doubleToInt64(double d, VarKind from, const char* to, double lo, double hi) {
  // NaN needs its own test: both range comparisons below are false for it, and casting it to an
  // integer is undefined.
  if (std::isnan(d)) castError(from, to);
  double r = roundHalfEven(d);
  if (r < lo || r > hi) overflowError(from, to);
  return static_cast<int64_t>(r);
}

std::string currencyToString(Currency c) {
  int64_t v = c.scaled;
  bool neg = v < 0;
  // Adding 1 before negating avoids overflow for the smallest int64_t, which has no positive
  // counterpart. For -12500: -(-12499) + 1 = 12500.
  uint64_t u = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  std::string s = std::to_string(u / 10000);
  unsigned frac = static_cast<unsigned>(u % 10000);
  // Trailing zeros go, and a whole amount gets no point: scaled -12500 has the fraction 2500, so
  // ".2500" becomes ".25" and the result is "-1.25". The trimming loop ends because frac is not
  // zero.
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%04u", frac);
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return neg ? "-" + s : s;
}

}  // namespace

// These names appear in the texts of castError() and overflowError(). A value outside the enum
// gives "Unknown".
const char* varKindName(VarKind k) {
  switch (k) {
    case VarKind::Empty: return "Empty";
    case VarKind::Null: return "Null";
    case VarKind::Bool: return "Boolean";
    case VarKind::Int32: return "Integer";
    case VarKind::Int64: return "Int64";
    case VarKind::Double: return "Double";
    case VarKind::Currency: return "Currency";
    case VarKind::Date: return "Date";
    case VarKind::String: return "String";
    case VarKind::Bytes: return "Array Byte";
    case VarKind::Array: return "Array Variant";
    case VarKind::Dispatch: return "Dispatch";
  }
  return "Unknown";
}

Currency Currency::fromDouble(double d) {
  // The amount is kept in ten-thousandths, with ties going to the even one: 0.03125 gives 312.5,
  // stored as 312, which is 0.0312.
  double s = roundHalfEven(d * 10000.0);
  if (std::isnan(s) || s < -9.2233720368547758e18 || s > 9.2233720368547748e18)
    throw VariantError("Overflow while converting variant of type (Double) into type (Currency)");
  return Currency{static_cast<int64_t>(s)};
}

Variant::Variant(DispatchPtr d) : v_(std::move(d)) {}

Variant Variant::null() {
  Variant v;
  v.v_ = NullTag{};
  return v;
}

Variant Variant::array(int32_t low, int32_t high) {
  // high == low - 1 is allowed and makes an empty array. The arithmetic is 64-bit because high -
  // low can exceed int32_t.
  if (static_cast<int64_t>(high) < static_cast<int64_t>(low) - 1)
    throw VariantError("Invalid variant array bounds");
  auto a = std::make_shared<VarArray>();
  a->low = low;
  // Both bounds are inclusive: array(0, 3) gets four default-constructed items.
  a->items.resize(static_cast<size_t>(static_cast<int64_t>(high) - low + 1));
  Variant v;
  v.v_ = std::move(a);
  return v;
}

Variant Variant::arrayOf(std::vector<Variant> items, int32_t low) {
  // Three items from low 1 give the bounds 1..3. The upper bound must fit int32_t, as highBound()
  // returns it in that type.
  const int64_t high = static_cast<int64_t>(low) + static_cast<int64_t>(items.size()) - 1;
  if (high > INT32_MAX || high < INT32_MIN)
    throw VariantError("Invalid variant array bounds");
  auto a = std::make_shared<VarArray>();
  a->low = low;
  a->items = std::move(items);
  Variant v;
  v.v_ = std::move(a);
  return v;
}

// With the extra slot, highBound() equals the number of items passed in: two items give 2.
Variant Variant::counted(std::vector<Variant> items) {
  items.emplace_back();  // slot n: bounds 0..n
  return arrayOf(std::move(items), 0);
}

bool Variant::isNumeric() const {
  switch (kind()) {
    case VarKind::Int32: case VarKind::Int64: case VarKind::Double: case VarKind::Currency:
      return true;
    default:
      return false;
  }
}

std::string Variant::toString() const {
  switch (kind()) {
    case VarKind::Empty: return "";
    case VarKind::Null: castError(kind(), "String");
    case VarKind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case VarKind::Int32: return std::to_string(std::get<int32_t>(v_));
    case VarKind::Int64: return std::to_string(std::get<int64_t>(v_));
    case VarKind::Double: return formatFloatGeneral(std::get<double>(v_));
    case VarKind::Currency: return currencyToString(std::get<Currency>(v_));
    case VarKind::Date: return dateTimeToString(std::get<DateTime>(v_).days);
    case VarKind::String: return std::get<std::string>(v_);
    default: castError(kind(), "String");
  }
}

// The way to get text from a value that may be Null, for which toString() raises. Empty also
// yields nullText here, not "".
std::string Variant::toStringOr(std::string_view nullText) const {
  if (isEmptyOrNull()) return std::string(nullText);
  return toString();
}

int64_t Variant::toInt64() const {
  // The limits are -2^63 and the largest double below 2^63. 2^63 itself does not fit int64_t, so a
  // cast from it would be undefined.
  constexpr double lo = -9.2233720368547758e18, hi = 9.2233720368547748e18;
  switch (kind()) {
    case VarKind::Empty: return 0;
    case VarKind::Bool: return std::get<bool>(v_) ? -1 : 0;
    case VarKind::Int32: return std::get<int32_t>(v_);
    case VarKind::Int64: return std::get<int64_t>(v_);
    case VarKind::Double: return doubleToInt64(std::get<double>(v_), kind(), "Int64", lo, hi);
    case VarKind::Currency: return doubleToInt64(std::get<Currency>(v_).toDouble(), kind(), "Int64", lo, hi);
    case VarKind::Date: return doubleToInt64(std::get<DateTime>(v_).days, kind(), "Int64", lo, hi);
    case VarKind::String: {
      const std::string& s = std::get<std::string>(v_);
      int64_t i;
      // Whole numbers are tried first because a double cannot hold every int64_t: 9007199254740993
      // would turn into 9007199254740992. Other numeric text is rounded, so "2.5" gives 2.
      if (parseInt64(s, i)) return i;
      double d;
      if (parseFloat(s, d)) return doubleToInt64(d, kind(), "Int64", lo, hi);
      castError(kind(), "Int64");
    }
    default: castError(kind(), "Int64");
  }
}

int32_t Variant::toInt32() const {
  if (kind() == VarKind::Int32) return std::get<int32_t>(v_);
  if (kind() == VarKind::Null || kind() == VarKind::Array || kind() == VarKind::Bytes ||
      kind() == VarKind::Dispatch)
    castError(kind(), "Integer");
  int64_t i;
  try {
    i = toInt64();
  } catch (const VariantError& e) {
    // Raises the error again with Integer as the target, since toInt64() names Int64. A double of
    // 1e30 fails there already, while 3e9 passes it and is stopped by the range check below.
    if (std::string(e.what()).rfind("Overflow", 0) == 0) overflowError(kind(), "Integer");
    castError(kind(), "Integer");
  }
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
    overflowError(kind(), "Integer");
  return static_cast<int32_t>(i);
}

double Variant::toDouble() const {
  switch (kind()) {
    case VarKind::Empty: return 0;
    case VarKind::Bool: return std::get<bool>(v_) ? -1 : 0;
    case VarKind::Int32: return std::get<int32_t>(v_);
    // Above 2^53 in size, an integer may be rounded to a neighbouring double.
    case VarKind::Int64: return static_cast<double>(std::get<int64_t>(v_));
    case VarKind::Double: return std::get<double>(v_);
    case VarKind::Currency: return std::get<Currency>(v_).toDouble();
    case VarKind::Date: return std::get<DateTime>(v_).days;
    case VarKind::String: {
      double d;
      if (parseFloat(std::get<std::string>(v_), d)) return d;
      castError(kind(), "Double");
    }
    default: castError(kind(), "Double");
  }
}

bool Variant::toBool() const {
  switch (kind()) {
    case VarKind::Empty: return false;
    case VarKind::Bool: return std::get<bool>(v_);
    case VarKind::Int32: case VarKind::Int64: case VarKind::Double: case VarKind::Currency:
    case VarKind::Date:
      return toDouble() != 0;
    case VarKind::String: {
      const std::string& s = std::get<std::string>(v_);
      // The words are tried before the number, so the "True" and "False" made by toString() read
      // back. Numeric text counts as true unless it is zero.
      if (sameTextAscii(s, "true")) return true;
      if (sameTextAscii(s, "false")) return false;
      double d;
      if (parseFloat(s, d)) return d != 0;
      castError(kind(), "Boolean");
    }
    default: castError(kind(), "Boolean");
  }
}

Currency Variant::toCurrency() const {
  switch (kind()) {
    case VarKind::Currency: return std::get<Currency>(v_);
    // Widened before multiplying: 2147483647 * 10000 would overflow int32_t.
    case VarKind::Int32: return Currency{static_cast<int64_t>(std::get<int32_t>(v_)) * 10000};
    case VarKind::Int64: {
      int64_t i = std::get<int64_t>(v_);
      // 922337203685477 * 10000 still fits int64_t; one more would overflow.
      if (i > 922337203685477 || i < -922337203685477) overflowError(kind(), "Currency");
      return Currency{i * 10000};
    }
    case VarKind::Null: case VarKind::Array: case VarKind::Bytes: case VarKind::Dispatch:
      castError(kind(), "Currency");
    // Empty, Bool, Double, Date and String go through a double, so True becomes -1.
    default: return Currency::fromDouble(toDouble());
  }
}

DateTime Variant::toDate() const {
  switch (kind()) {
    case VarKind::Date: return std::get<DateTime>(v_);
    case VarKind::String: {
      double d;
      if (parseDateTime(std::get<std::string>(v_), d)) return DateTime{d};
      castError(kind(), "Date");
    }
    case VarKind::Null: case VarKind::Array: case VarKind::Bytes: case VarKind::Dispatch:
      castError(kind(), "Date");
    // Numbers are taken as a count of days, so Empty becomes day 0.
    default: return DateTime{toDouble()};
  }
}

// Gives a reference to the stored bytes without converting; toBytes() returns a copy and also
// accepts arrays.
const Bytes& Variant::asBytes() const {
  if (kind() != VarKind::Bytes) castError(kind(), "Array Byte");
  return std::get<Bytes>(v_);
}

Bytes Variant::toBytes() const {
  if (kind() == VarKind::Bytes) return std::get<Bytes>(v_);
  if (kind() == VarKind::Array) {
    Bytes out;
    for (const Variant& item : arr().items) {
      // Elements convert like any variant, so text "65" gives the byte 65, while 256 or -1 is an
      // overflow. An empty array gives empty bytes.
      int32_t b = item.toInt32();
      if (b < 0 || b > 255) overflowError(item.kind(), "Byte");
      out.push_back(static_cast<uint8_t>(b));
    }
    return out;
  }
  castError(kind(), "Array Byte");
}

DispatchPtr Variant::toDispatch() const {
  // Empty stands for no object; Null still raises.
  if (kind() == VarKind::Empty) return nullptr;
  if (kind() != VarKind::Dispatch) castError(kind(), "Dispatch");
  return std::get<DispatchPtr>(v_);
}

const std::string& Variant::str() const {
  if (kind() != VarKind::String) castError(kind(), "String");
  return std::get<std::string>(v_);
}

const VarArray& Variant::arr() const {
  if (kind() != VarKind::Array) throw VariantError("Variant is not an array");
  return *std::get<std::shared_ptr<VarArray>>(v_);
}

VarArray& Variant::arrMut() {
  if (kind() != VarKind::Array) throw VariantError("Variant is not an array");
  auto& p = std::get<std::shared_ptr<VarArray>>(v_);
  // Copy on write: a holder that shares the array gets its own before changing it. The clone is
  // shallow, so nested arrays stay shared until they are changed through their own arrMut().
  if (p.use_count() > 1) p = std::make_shared<VarArray>(*p);
  return *p;
}

int32_t Variant::lowBound() const { return arr().low; }
int32_t Variant::highBound() const { return arr().high(); }

const Variant& Variant::at(int32_t index) const {
  const VarArray& a = arr();
  // Subtracts in 64 bits, as index - low can exceed int32_t. With low 1, index 3 is slot 2.
  int64_t i = static_cast<int64_t>(index) - a.low;
  if (i < 0 || i >= static_cast<int64_t>(a.items.size())) throw VariantError("Variant array index out of bounds");
  return a.items[static_cast<size_t>(i)];
}

// Use the reference before copying this variant: a copy shares the array, and a later write
// through the old reference would show in both.
Variant& Variant::atMut(int32_t index) {
  VarArray& a = arrMut();
  int64_t i = static_cast<int64_t>(index) - a.low;
  if (i < 0 || i >= static_cast<int64_t>(a.items.size())) throw VariantError("Variant array index out of bounds");
  return a.items[static_cast<size_t>(i)];
}

bool Variant::operator==(const Variant& o) const {
  // No conversion takes place: an Int32 1 and a Double 1 are unequal.
  if (kind() != o.kind()) return false;
  // Arrays compare by bounds and content; comparing v_ would only compare the shared pointers, as
  // it does for Dispatch objects.
  if (kind() == VarKind::Array) {
    const VarArray& a = arr();
    const VarArray& b = o.arr();
    return a.low == b.low && a.items == b.items;
  }
  return v_ == o.v_;
}

// Handles the kinds that toString() refuses, so that a log line can be made from any kind, nested
// arrays included.
std::string Variant::debugString() const {
  switch (kind()) {
    case VarKind::Empty: return "Empty";
    case VarKind::Null: return "Null";
    case VarKind::Bytes: return "<" + std::to_string(std::get<Bytes>(v_).size()) + " bytes>";
    case VarKind::Dispatch: {
      auto d = std::get<DispatchPtr>(v_);
      return d ? "<object " + d->className() + ">" : "<nil>";
    }
    case VarKind::Array: {
      std::string s = "[";
      const VarArray& a = arr();
      for (size_t i = 0; i < a.items.size(); ++i) {
        if (i) s += ", ";
        s += a.items[i].debugString();
      }
      return s + "]";
    }
    default: return toString();
  }
}

}  // namespace fis::com
