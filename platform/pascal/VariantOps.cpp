/*
 * Carries out the script's operators on Variants whose kinds are known only at run time. binaryOp
 * passes each operator to arith, logic, shift or the comparison functions; these mostly reduce the
 * operands to a Cls and choose integer, floating, currency, date or text handling from the pair. A
 * Null operand makes arithmetic, logic and shifts yield Null, whereas comparisons give Null a
 * place in the order. Operands that do not fit raise a RuntimeFault carrying the name of a script
 * exception class.
 */
#include "VariantOps.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Dispatch.h"
#include "ScriptError.h"

namespace fis::pascal {

namespace {

// Operand classes that the operators branch on. Other gathers the remaining kinds, such as arrays
// and objects, which have no arithmetic here.
enum class Cls : uint8_t { Empty, Null, Bool, Int, Int64, Float, Cur, Date, Str, Other };

Cls classify(const Variant& v) {
  switch (v.kind()) {
    case VarKind::Empty: return Cls::Empty;
    case VarKind::Null: return Cls::Null;
    case VarKind::Bool: return Cls::Bool;
    case VarKind::Int32: return Cls::Int;
    case VarKind::Int64: return Cls::Int64;
    case VarKind::Double: return Cls::Float;
    case VarKind::Currency: return Cls::Cur;
    case VarKind::Date: return Cls::Date;
    case VarKind::String: return Cls::Str;
    default: return Cls::Other;
  }
}

// Empty counts as integral, so Empty + 5 takes the integer path and not the floating one.
bool integral(Cls c) { return c == Cls::Empty || c == Cls::Bool || c == Cls::Int || c == Cls::Int64; }

[[noreturn]] void invalidOp(BinOp op, const Variant& a, const Variant& b) {
  throw RuntimeFault("EVariantError", std::string("Invalid variant operation: (") + com::varKindName(a.kind()) +
                                          ") " + binOpText(op) + " (" + com::varKindName(b.kind()) + ")");
}

// A numeric view of an operand: strings convert as StrToFloat does.
double numberOf(const Variant& v) {
  if (v.kind() == VarKind::String) {
    double d = 0;
    // Text that is no number raises a fault; it does not count as zero.
    if (!com::parseFloat(v.str(), d))
      throw RuntimeFault("EVariantTypeCastError",
                         "Could not convert variant of type (String) into type (Double)");
    return d;
  }
  return v.toDouble();
}

// Narrows to Int32 when the value fits, unless an operand was Int64. So 2147483647 + 1 becomes the
// Int64 2147483648, while an Int64 operand keeps even a small result Int64.
Variant intResult(int64_t r, bool wide) {
  if (!wide && r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int32_t>(r));
  return Variant(r);
}

Variant integerArith(BinOp op, const Variant& a, const Variant& b) {
  bool wide = a.kind() == VarKind::Int64 || b.kind() == VarKind::Int64;
  int64_t x = a.toInt64();
  int64_t y = b.toInt64();
  int64_t r = 0;
  switch (op) {
    case BinOp::Add:
      // Results beyond 64 bits wrap modulo 2^64 and raise no fault. The wrapped value is computed
      // unsigned because signed overflow is undefined.
      if (__builtin_add_overflow(x, y, &r)) r = static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
      break;
    case BinOp::Sub:
      if (__builtin_sub_overflow(x, y, &r)) r = static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y));
      break;
    case BinOp::Mul:
      if (__builtin_mul_overflow(x, y, &r)) r = static_cast<int64_t>(static_cast<uint64_t>(x) * static_cast<uint64_t>(y));
      break;
    case BinOp::IntDiv:
    case BinOp::Mod:
      if (y == 0) throw RuntimeFault("EDivByZero", "Division by zero");
      // Dividing the lowest int64 by -1 overflows and can trap the processor, so -1 is handled by
      // an unsigned negation, with remainder 0. Other divisors truncate toward zero: -7 div 2 is
      // -3 and -7 mod 2 is -1.
      if (y == -1) r = op == BinOp::Mod ? 0 : static_cast<int64_t>(0 - static_cast<uint64_t>(x));
      else r = op == BinOp::Mod ? x % y : x / y;
      break;
    default: break;
  }
  return intResult(r, wide);
}

// Chooses the result kind from the operand classes. A date plus or minus a number stays a date,
// but date minus date is a plain Double count of days. Currency survives unless the other operand
// is Float: Currency 1.5 times Int32 2 is Currency 3, times Double 2 it is Double 3.
Variant floatResult(double r, Cls ca, Cls cb, BinOp op) {
  if (ca == Cls::Date || cb == Cls::Date) {
    bool dateMinusDate = op == BinOp::Sub && ca == Cls::Date && cb == Cls::Date;
    if ((op == BinOp::Add || op == BinOp::Sub) && !dateMinusDate) return Variant::fromDate(r);
    return Variant(r);
  }
  if ((ca == Cls::Cur || cb == Cls::Cur) && ca != Cls::Float && cb != Cls::Float)
    return Variant(com::Currency::fromDouble(r));
  return Variant(r);
}

Variant arith(BinOp op, const Variant& a, const Variant& b) {
  Cls ca = classify(a), cb = classify(b);
  // Tested before Other, so Null + array is Null and not a fault.
  if (ca == Cls::Null || cb == Cls::Null) return Variant::null();
  if (ca == Cls::Other || cb == Cls::Other) invalidOp(op, a, b);
  // Joins only when at least one side is text and the other is text or Empty. '2' + 3 falls
  // through to the numeric path and gives the Double 5.
  if (op == BinOp::Add && (ca == Cls::Str || cb == Cls::Str) && (ca == Cls::Str || ca == Cls::Empty) &&
      (cb == Cls::Str || cb == Cls::Empty)) {
    if (ca == Cls::Empty) return b;
    if (cb == Cls::Empty) return a;
    // Checked before the reserve below, so an oversized text fails as a script exception without
    // the memory being requested.
    if (a.str().size() + b.str().size() > kMaxTextBytes)
      throw RuntimeFault("EOutOfMemory", "Out of memory: a text of " + std::to_string(a.str().size() + b.str().size()) +
                                             " bytes is larger than a script may build");
    std::string s;
    s.reserve(a.str().size() + b.str().size());
    s += a.str();
    s += b.str();
    return Variant(std::move(s));
  }
  if (op == BinOp::IntDiv || op == BinOp::Mod) {
    if (integral(ca) && integral(cb)) return integerArith(op, a, b);
    // A float operand of div/mod is rounded to an integer, as a Variant does it.
    int64_t x = (ca == Cls::Str) ? static_cast<int64_t>(std::nearbyint(numberOf(a))) : a.toInt64();
    // nearbyint rounds halves to even in the default rounding mode, so '2.5' becomes 2 and '7.5'
    // becomes 8.
    int64_t y = (cb == Cls::Str) ? static_cast<int64_t>(std::nearbyint(numberOf(b))) : b.toInt64();
    // Both operands are wrapped as Int64, which makes the result Int64 even when it is small.
    return integerArith(op, Variant(x), Variant(y));
  }
  if (op == BinOp::Divide) {
    double x = numberOf(a), y = numberOf(b);
    // Tested before dividing, so no infinity or NaN arises from a zero divisor: 0 / 0 raises
    // EInvalidOp and 5 / 0 raises EZeroDivide.
    if (y == 0) {
      if (x == 0 || std::isnan(x)) throw RuntimeFault("EInvalidOp", "Invalid floating point operation");
      throw RuntimeFault("EZeroDivide", "Floating point division by zero");
    }
    // Dates are passed as Float so that a quotient is never a date. Two integers also give a
    // Double here: 6 / 2 is 3.0.
    Variant r = floatResult(x / y, ca == Cls::Date ? Cls::Float : ca, cb == Cls::Date ? Cls::Float : cb, op);
    return r;
  }
  // Only Add, Sub and Mul get this far. Integers stay out of the double path below, which would
  // lose digits beyond 2^53.
  if (integral(ca) && integral(cb)) return integerArith(op, a, b);
  double x = numberOf(a), y = numberOf(b);
  double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
  return floatResult(r, ca, cb, op);
}

Variant logic(BinOp op, const Variant& a, const Variant& b) {
  Cls ca = classify(a), cb = classify(b);
  // Null wins whatever the other side holds: False and Null is Null, not False.
  if (ca == Cls::Null || cb == Cls::Null) return Variant::null();
  // Boolean logic needs at least one Boolean, with Empty allowed as the partner. Two Empties, or a
  // Boolean with an integer, are combined bit by bit below.
  if ((ca == Cls::Bool || ca == Cls::Empty) && (cb == Cls::Bool || cb == Cls::Empty) &&
      (ca == Cls::Bool || cb == Cls::Bool)) {
    bool x = a.toBool(), y = b.toBool();
    return Variant(op == BinOp::And ? (x && y) : op == BinOp::Or ? (x || y) : (x != y));
  }
  if (ca == Cls::Other || cb == Cls::Other || ca == Cls::Float || cb == Cls::Float) invalidOp(op, a, b);
  bool wide = ca == Cls::Int64 || cb == Cls::Int64;
  int64_t x = a.toInt64(), y = b.toInt64();
  int64_t r = op == BinOp::And ? (x & y) : op == BinOp::Or ? (x | y) : (x ^ y);
  return intResult(r, wide);
}

// The left operand alone sets the width: 64 bits for Int64, otherwise 32, and the result is never
// widened. Bits move as unsigned, so shr fills with zeros: an Int32 -1 shr 28 is 15.
Variant shift(BinOp op, const Variant& a, const Variant& b) {
  Cls ca = classify(a);
  if (ca == Cls::Null || classify(b) == Cls::Null) return Variant::null();
  int64_t n = b.toInt64();
  if (ca == Cls::Int64) {
    uint64_t x = static_cast<uint64_t>(a.toInt64());
    unsigned s = static_cast<unsigned>(n & 63);
    return Variant(static_cast<int64_t>(op == BinOp::Shl ? x << s : x >> s));
  }
  uint32_t x = static_cast<uint32_t>(a.toInt32());
  // Masking keeps the count below the width, as C++ requires. 1 shl 33 therefore shifts by 1 and
  // gives 2.
  unsigned s = static_cast<unsigned>(n & 31);
  return Variant(static_cast<int32_t>(op == BinOp::Shl ? x << s : x >> s));
}

int cmpNum(double x, double y) { return x < y ? -1 : x > y ? 1 : 0; }

}  // namespace

// Raises ERangeError when arrays lie too deep; the outermost array counts as depth 1. The pending
// list holds pointers into v, so v must not change during the walk.
void checkNesting(const Variant& v) {
  if (!v.isArray()) return;
  // Depth first with a stack of our own, stopping as soon as the limit is passed.
  std::vector<std::pair<const com::VarArray*, int>> todo{{&v.arr(), 1}};
  while (!todo.empty()) {
    // Copies the entry, because pop_back destroys the original.
    auto [a, depth] = todo.back();
    todo.pop_back();
    if (depth > kMaxArrayNesting)
      throw RuntimeFault("ERangeError", "Variant arrays nested more than " + std::to_string(kMaxArrayNesting) + " deep");
    for (const auto& item : a->items)
      if (item.isArray()) todo.emplace_back(&item.arr(), depth + 1);
  }
}

const char* binOpText(BinOp op) {
  // Indexed by the value of BinOp, so the texts must stand in the order of its enumerators.
  static const char* const names[] = {"+", "-", "*", "/", "div", "mod", "and", "or", "xor",
                                      "shl", "shr", "=", "<>", "<", "<=", ">", ">="};
  return names[static_cast<int>(op)];
}

bool isNil(const Variant& v) {
  if (v.isEmpty()) return true;
  return v.isDispatch() && v.toDispatch() == nullptr;
}

// Returns -1, 0 or 1, and raises a fault for operands that have no order.
int compareValues(const Variant& a, const Variant& b) {
  Cls ca = classify(a), cb = classify(b);
  if (ca == Cls::Int && cb == Cls::Int) {
    int32_t x = a.toInt32(), y = b.toInt32();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Null maps to 0 and anything else to 1: Null against 5 gives 0 - 1 = -1, and Null against Null
  // gives 0.
  if (ca == Cls::Null || cb == Cls::Null) return (ca == Cls::Null ? 0 : 1) - (cb == Cls::Null ? 0 : 1);
  if (ca == Cls::Str && cb == Cls::Str) {
    // Compares character codes, so case matters and 'B' sorts before 'a'.
    int r = a.str().compare(b.str());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  // Empty equals the empty text and sorts before longer ones.
  if (ca == Cls::Empty && cb == Cls::Str) return b.str().empty() ? 0 : -1;
  if (ca == Cls::Str && cb == Cls::Empty) return a.str().empty() ? 0 : 1;
  // Such values can be found equal but not ordered, so a mismatch raises a fault.
  if (ca == Cls::Other || cb == Cls::Other) {
    if (a == b) return 0;
    throw RuntimeFault("EVariantError", std::string("Invalid variant operation: cannot compare (") +
                                            com::varKindName(a.kind()) + ") with (" +
                                            com::varKindName(b.kind()) + ")");
  }
  // Compared as int64, because doubles would make 9007199254740993 and 9007199254740992 equal.
  if (integral(ca) && integral(cb)) {
    int64_t x = a.toInt64(), y = b.toInt64();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Text against a number compares by value, so '10' is greater than 9; text that is no number
  // raises a fault.
  return cmpNum(numberOf(a), numberOf(b));
}

// Objects are equal by identity. nil matches Empty or another nil object, and an object against a
// plain value is False without a fault.
bool valuesEqual(const Variant& a, const Variant& b) {
  if (a.isDispatch() || b.isDispatch()) {
    if (isNil(a) || isNil(b)) return isNil(a) && isNil(b);
    if (!a.isDispatch() || !b.isDispatch()) return false;
    return a.toDispatch() == b.toDispatch();
  }
  // Arrays bypass compareValues, which would raise a fault for unequal arrays where False is
  // wanted.
  if (a.isArray() || b.isArray()) return a == b;
  return compareValues(a, b) == 0;
}

// Turns a failed comparison into False: 'abc' against 5 raises in valuesEqual but is merely
// different here.
bool sameValue(const Variant& a, const Variant& b) {
  try {
    return valuesEqual(a, b);
  } catch (...) {
    return false;
  }
}

Variant binaryOp(BinOp op, const Variant& a, const Variant& b) {
  switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul:
      // Two Int32 operands skip classification. Their sum or product always fits int64, and
      // intResult widens when needed: 50000 * 50000 gives the Int64 2500000000.
      if (a.kind() == VarKind::Int32 && b.kind() == VarKind::Int32) {
        int64_t x = a.toInt32(), y = b.toInt32();
        int64_t r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        return intResult(r, false);
      }
      if ((a.kind() == VarKind::Int64 || a.kind() == VarKind::Int32) &&
          (b.kind() == VarKind::Int64 || b.kind() == VarKind::Int32))
        return integerArith(op, a, b);
      return arith(op, a, b);
    case BinOp::Divide:
    case BinOp::IntDiv:
    case BinOp::Mod: return arith(op, a, b);
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor: return logic(op, a, b);
    case BinOp::Shl:
    case BinOp::Shr: return shift(op, a, b);
    case BinOp::Eq: return Variant(valuesEqual(a, b));
    case BinOp::Ne: return Variant(!valuesEqual(a, b));
    case BinOp::Lt:
    case BinOp::Le:
    case BinOp::Gt:
    case BinOp::Ge: {
      if (a.isNull() || b.isNull()) {
        // Null sorts first; Null against Null is equal.
      }
      // With Null this still yields a Boolean: Null < 5 is True.
      int c = compareValues(a, b);
      bool r = op == BinOp::Lt ? c < 0 : op == BinOp::Le ? c <= 0 : op == BinOp::Gt ? c > 0 : c >= 0;
      return Variant(r);
    }
  }
  return Variant();
}

Variant negate(const Variant& a) {
  switch (a.kind()) {
    case VarKind::Null: return a;
    case VarKind::Empty: return Variant(int32_t{0});
    case VarKind::Int32: {
      int32_t x = a.toInt32();
      // The negated value, 2147483648, does not fit Int32, so the result widens to Int64.
      if (x == INT32_MIN) return Variant(-static_cast<int64_t>(x));
      return Variant(-x);
    }
    // Negated unsigned, so the lowest int64 wraps to itself without undefined overflow.
    case VarKind::Int64: return Variant(static_cast<int64_t>(0 - static_cast<uint64_t>(a.toInt64())));
    // Flips the sign of the scaled integer directly, avoiding a rounding trip through double.
    case VarKind::Currency: return Variant(com::Currency{-a.toCurrency().scaled});
    case VarKind::Date: return Variant::fromDate(-a.toDate().days);
    case VarKind::String: return Variant(-numberOf(a));
    case VarKind::Double: return Variant(-a.toDouble());
    case VarKind::Bool: return Variant(-static_cast<int32_t>(a.toInt32()));
    default:
      throw RuntimeFault("EVariantError", std::string("Invalid variant operation: -(") +
                                              com::varKindName(a.kind()) + ")");
  }
}

Variant logicalNot(const Variant& a) {
  switch (a.kind()) {
    case VarKind::Bool: return Variant(!a.toBool());
    case VarKind::Null: return a;
    // Integers are inverted bit by bit: not 5 is -6.
    case VarKind::Int32: return Variant(~a.toInt32());
    case VarKind::Int64: return Variant(~a.toInt64());
    // Empty behaves as the integer 0, whose inverted bits are -1.
    case VarKind::Empty: return Variant(int32_t{-1});
    case VarKind::String: return Variant(!a.toBool());
    default:
      throw RuntimeFault("EVariantError", std::string("Invalid variant operation: not (") +
                                              com::varKindName(a.kind()) + ")");
  }
}

bool truthOf(const Variant& v) {
  if (v.kind() == VarKind::Bool) return v.toBool();
  return v.toBool();
}

}  // namespace fis::pascal
