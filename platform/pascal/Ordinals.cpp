/*
 * Converts between script values and ordinal numbers, and does set algebra on Variant arrays. Set
 * operands are read through membersOf, and the operations that build a set end in setOf, which
 * sorts and removes duplicates. Subset and equality tests rest on setHas, a linear search, so they
 * don't depend on member order. setOp maps a script operator to the matching function. Nothing
 * here changes its operands.
 */
#include "Ordinals.h"

#include <algorithm>

#include "Rtl.h"
#include "ScriptError.h"

namespace fis::pascal {

namespace {

// An empty Variant counts as the empty set, while a scalar raises. The result is a reference, so
// functions that build a new set copy the members first.
const std::vector<Variant>& membersOf(const Variant& v) {
  static const std::vector<Variant> none;
  if (v.isEmpty()) return none;
  if (!v.isArray()) throw RuntimeFault("EInvalidCast", std::string("A set is expected, not a value of type (") +
                                                           com::varKindName(v.kind()) + ")");
  return v.arr().items;
}

bool less(const Variant& a, const Variant& b) { return compareValues(a, b) < 0; }

Variant fromSorted(std::vector<Variant> items) { return Variant::arrayOf(std::move(items), 0); }

}  // namespace

bool isCharValue(const Variant& v) {
  if (!v.isString() || v.str().empty()) return false;
  bool single = false;
  firstCodePoint(v.str(), single);
  return single;
}

// Booleans give 0 or 1, an empty Variant gives 0, and a text gives the code point of its single
// character, so 'A' gives 65.
int64_t ordinalOf(const Variant& v) {
  switch (v.kind()) {
    case VarKind::Bool: return v.toBool() ? 1 : 0;
    case VarKind::Int32:
    case VarKind::Int64: return v.toInt64();
    case VarKind::Empty: return 0;
    case VarKind::String: {
      bool single = false;
      uint32_t cp = firstCodePoint(v.str(), single);
      if (!single) throw RuntimeFault("EConvertError", "An ordinal value is expected, not the text '" + v.str() + "'");
      return cp;
    }
    default:
      throw RuntimeFault("EInvalidCast", std::string("An ordinal value is expected, not a value of type (") +
                                             com::varKindName(v.kind()) + ")");
  }
}

Variant ordinalValue(OrdKind kind, int64_t n) {
  switch (kind) {
    case OrdKind::Char:
      // The bounds are the Unicode code point range, and the check must precede the cast to
      // uint32_t, which would wrap a negative number.
      if (n < 0 || n > 0x10FFFF) throw RuntimeFault("ERangeError", "Range check error: character " + std::to_string(n));
      return Variant(utf8Char(static_cast<uint32_t>(n)));
    case OrdKind::Boolean: return Variant(n != 0);
    default:
      // The narrowest integer kind is chosen: 2147483647 stays Int32, 2147483648 becomes Int64.
      if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
      return Variant(n);
  }
}

Variant setOf(const Variant& members) {
  std::vector<Variant> items = membersOf(members);
  // std::unique drops only neighbouring equals, so sorting has to come first: [3, 1, 3] becomes
  // [1, 3, 3], then [1, 3].
  std::stable_sort(items.begin(), items.end(), less);
  items.erase(std::unique(items.begin(), items.end(), [](const Variant& a, const Variant& b) { return valuesEqual(a, b); }),
              items.end());
  return fromSorted(std::move(items));
}

bool setHas(const Variant& set, const Variant& member) {
  for (const auto& m : membersOf(set))
    if (sameValue(m, member)) return true;
  return false;
}

Variant setUnion(const Variant& a, const Variant& b) {
  std::vector<Variant> items = membersOf(a);
  for (const auto& m : membersOf(b)) items.push_back(m);
  return setOf(fromSorted(std::move(items)));
}

Variant setDifference(const Variant& a, const Variant& b) {
  std::vector<Variant> items;
  for (const auto& m : membersOf(a))
    if (!setHas(b, m)) items.push_back(m);
  return setOf(fromSorted(std::move(items)));
}

Variant setIntersection(const Variant& a, const Variant& b) {
  std::vector<Variant> items;
  for (const auto& m : membersOf(a))
    if (setHas(b, m)) items.push_back(m);
  return setOf(fromSorted(std::move(items)));
}

bool setSubset(const Variant& a, const Variant& b) {
  for (const auto& m : membersOf(a))
    if (!setHas(b, m)) return false;
  return true;
}

bool setEqual(const Variant& a, const Variant& b) { return setSubset(a, b) && setSubset(b, a); }

Variant setOp(BinOp op, const Variant& a, const Variant& b) {
  switch (op) {
    case BinOp::Add: return setUnion(a, b);
    case BinOp::Sub: return setDifference(a, b);
    case BinOp::Mul: return setIntersection(a, b);
    case BinOp::Eq: return Variant(setEqual(a, b));
    case BinOp::Ne: return Variant(!setEqual(a, b));
    case BinOp::Le: return Variant(setSubset(a, b));
    // a >= b is answered as b <= a, hence the swapped operands.
    case BinOp::Ge: return Variant(setSubset(b, a));
    default: throw RuntimeFault("EInvalidOp", std::string("Operator '") + binOpText(op) + "' does not apply to sets");
  }
}

}  // namespace fis::pascal
