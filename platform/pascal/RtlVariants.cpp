// Variants: Null, Unassigned, type tests and Variant arrays.
#include "Rtl.h"
#include "VariantOps.h"

namespace fis::pascal {

namespace {

// Gives scripts the Variant routines: the type codes, Null and Unassigned, tests, conversions,
// comparison, and arrays with bounds of their own. addVariantRoutines registers them with a
// Library, and the helpers before it do the work. Codes go two ways, from a value through
// varTypeOf and to a value through asType. Array routines check their argument with arrayArg, then
// walk or build nested arrays, one level per dimension. No state is kept between calls, and errors
// raised here leave through fail as ScriptException.
[[noreturn]] void fail(const char* cls, const std::string& msg) { throw ScriptException(cls, msg); }

// Variant type codes as scripts compare them.
struct VarTypeRow {
  const char* name;
  int32_t code;
};
const VarTypeRow kVarTypes[] = {
    {"varEmpty", 0x0000},    {"varNull", 0x0001},   {"varSmallint", 0x0002}, {"varInteger", 0x0003},
    {"varSingle", 0x0004},   {"varDouble", 0x0005}, {"varCurrency", 0x0006}, {"varDate", 0x0007},
    {"varOleStr", 0x0008},   {"varDispatch", 0x0009}, {"varError", 0x000A},  {"varBoolean", 0x000B},
    {"varVariant", 0x000C},  {"varUnknown", 0x000D}, {"varShortInt", 0x0010}, {"varByte", 0x0011},
    {"varWord", 0x0012},     {"varLongWord", 0x0013}, {"varInt64", 0x0014},  {"varString", 0x0100},
    {"varUString", 0x0102},  {"varAny", 0x0101},     {"varTypeMask", 0x0FFF}, {"varArray", 0x2000},
    {"varByRef", 0x4000},
};

// Maps the kind a value is held in to a single code, so narrower Pascal types cannot be told apart
// afterwards: integers report varInteger or varInt64.
int32_t varTypeOf(const Variant& v) {
  switch (v.kind()) {
    case VarKind::Empty: return 0x0000;
    case VarKind::Null: return 0x0001;
    case VarKind::Bool: return 0x000B;
    case VarKind::Int32: return 0x0003;
    case VarKind::Int64: return 0x0014;
    case VarKind::Double: return 0x0005;
    case VarKind::Currency: return 0x0006;
    case VarKind::Date: return 0x0007;
    // Text has this one code, so comparing VarType with varString ($0100) or varUString ($0102)
    // gives False.
    case VarKind::String: return 0x0008;
    // The array flag $2000 joined with the item type: $0011 for bytes here, $000C for Variants
    // below.
    case VarKind::Bytes: return 0x2011;
    case VarKind::Array: return 0x200C;
    case VarKind::Dispatch: return 0x0009;
  }
  return 0;
}

Variant asType(const Variant& v, int32_t code) {
  // The mask drops the array and by-reference flags, so $200C is handled as $000C and returns the
  // value as it is.
  switch (code & 0x0FFF) {
    case 0x0000: return Variant();
    case 0x0001: return Variant::null();
    case 0x0002:
    case 0x0003:
    case 0x0010:
    case 0x0011:
    // There is no integer kind narrower than Int32, so the small integer codes share it.
    case 0x0012: return Variant(v.toInt32());
    // An unsigned 32-bit value can reach 4294967295, beyond Int32, so varLongWord goes to Int64.
    case 0x0013:
    case 0x0014: return Variant(v.toInt64());
    case 0x0004:
    case 0x0005: return Variant(v.toDouble());
    case 0x0006: return Variant(v.toCurrency());
    case 0x0007: return Variant(v.toDate());
    case 0x0008:
    case 0x0100:
    case 0x0102: return Variant(v.toString());
    case 0x000B: return Variant(v.toBool());
    case 0x000C: return v;
    default: fail("EVariantError", "Invalid variant type: " + std::to_string(code));
  }
}

// Returns the same reference it was given, so a check can be chained with the access; the result
// lives only as long as the argument.
const Variant& arrayArg(const Variant& v) {
  if (!v.isArray()) fail("EVariantError", std::string("Variant is not an array: (") + com::varKindName(v.kind()) + ")");
  return v;
}

// A Variant array of several dimensions is held as arrays of arrays, one level per dimension,
// each level's items all arrays with the same bounds.
int32_t dimCount(const Variant& v) {
  if (!v.isArray()) return 0;
  const auto& items = v.arr().items;
  // An empty array counts as one dimension, because there is no item to show a further level.
  if (items.empty() || !items[0].isArray()) return 1;
  // Items with differing bounds make this a plain array of arrays: [[1, 2], [3, 4]] has 2
  // dimensions, [[1, 2], [3]] has 1.
  int32_t lo = items[0].lowBound(), hi = items[0].highBound();
  for (const auto& it : items)
    if (!it.isArray() || it.lowBound() != lo || it.highBound() != hi) return 1;
  return 1 + dimCount(items[0]);
}

// The array of dimension `dim` (1-based): the first item of each level above it.
const Variant& dimension(const VariantList& a) {
  const Variant& v = arrayArg(a[0]);
  int64_t dim = a.size() > 1 ? a[1].toInt64() : 1;
  // Also protects the walk below: dimCount counts a further level only when the current one has a
  // first item that is an array, so items[0] exists at each step.
  if (dim < 1 || dim > dimCount(v)) fail("EVariantError", "Variant array bounds error: no dimension " + std::to_string(dim));
  const Variant* p = &v;
  for (int64_t d = 1; d < dim; ++d) p = &p->arr().items[0];
  return *p;
}

// The most items VarArrayCreate makes in all.
constexpr int64_t kMaxVarArrayItems = 10000000;

// Builds level k and recurses for the rest. Bounds (0, 1) and (1, 3) give two arrays of three
// items, the inner ones starting at 1. The caller must have validated the bounds, since the size
// and the narrowing of lo rely on it; hi = lo - 1 gives no items.
Variant createArray(const std::vector<std::pair<int64_t, int64_t>>& bounds, size_t k) {
  auto [lo, hi] = bounds[k];
  std::vector<Variant> items(static_cast<size_t>(hi - lo + 1));
  if (k + 1 < bounds.size())
    for (auto& it : items) it = createArray(bounds, k + 1);
  return Variant::arrayOf(std::move(items), static_cast<int32_t>(lo));
}

}  // namespace

void addVariantRoutines(Library& lib) {
  for (const auto& row : kVarTypes) lib.addConstant(row.name, Variant(row.code));
  lib.addReadOnly("Null", [] { return Variant::null(); });
  lib.addReadOnly("Unassigned", [] { return Variant(); });
  // The same value as Unassigned, so a script cannot tell the two apart.
  lib.addReadOnly("EmptyParam", [] { return Variant(); });
  lib.addFunction("VarIsNull", 1, [](VariantList& a) { return Variant(a[0].isNull()); });
  lib.addFunction("VarIsEmpty", 1, [](VariantList& a) { return Variant(a[0].isEmpty()); });
  // Answers exactly as VarIsEmpty does; Null is not clear.
  lib.addFunction("VarIsClear", 1, [](VariantList& a) { return Variant(a[0].isEmpty()); });
  lib.addFunction("VarIsArray", 1, [](VariantList& a) { return Variant(a[0].isArray()); });
  lib.addFunction("VarIsNumeric", 1, [](VariantList& a) { return Variant(a[0].isNumeric()); });
  lib.addFunction("VarIsStr", 1, [](VariantList& a) { return Variant(a[0].isString()); });
  lib.addFunction("VarIsType", 2, [](VariantList& a) { return Variant(varTypeOf(a[0]) == a[1].toInt32()); });
  lib.addFunction("VarType", 1, [](VariantList& a) { return Variant(varTypeOf(a[0])); });
  lib.addFunction("VarAsType", 2, [](VariantList& a) { return asType(a[0], a[1].toInt32()); });
  lib.addFunction("VarToStr", 1, [](VariantList& a) { return Variant(a[0].toStringOr("")); });
  lib.addFunction("VarToStrDef", 2, [](VariantList& a) {
    // The default replaces only Unassigned and Null. Empty text is a value and stays empty.
    return Variant(a[0].isEmptyOrNull() ? a[1].toStringOr("") : a[0].toString());
  });
  lib.addFunction("VarArrayCreate", 2, [](VariantList& a) {
    const auto& items = arrayArg(a[0]).arr().items;
    if (items.empty() || items.size() % 2 != 0)
      fail("EVariantError", "VarArrayCreate: pairs of bounds are expected, one per dimension");
    // Limits how deep createArray recurses. The item total cannot do this, since dimensions of a
    // single item, such as 0..0, leave the product at 1 however many there are.
    if (items.size() > 2 * 64) fail("EVariantError", "VarArrayCreate: too many dimensions");
    std::vector<std::pair<int64_t, int64_t>> bounds;
    double total = 1;
    for (size_t i = 0; i < items.size(); i += 2) {
      int64_t lo = items[i].toInt64(), hi = items[i + 1].toInt64();
      // The first two tests hold both bounds within 32 bits, so the subtractions after them cannot
      // overflow. An upper bound one below the lower is allowed and means an empty dimension.
      if (lo < INT32_MIN || hi >= INT32_MAX || hi < lo - 1 || hi - lo >= kMaxVarArrayItems)
        fail("EVariantError", "Variant array bounds error: " + std::to_string(lo) + ".." + std::to_string(hi));
      total *= static_cast<double>(hi - lo + 1);
      bounds.emplace_back(lo, hi);
    }
    if (total > kMaxVarArrayItems) fail("EOutOfMemory", "Out of memory: a Variant array of " + com::formatFloatGeneral(total) + " items");
    return createArray(bounds, 0);
  });
  lib.addFunction("VarArrayOf", 1, [](VariantList& a) {
    // An array argument is rebuilt with low bound 0 whatever its own was; any other value becomes
    // a one-item array.
    Variant r = a[0].isArray() ? Variant::arrayOf(a[0].arr().items, 0) : Variant::arrayOf({a[0]}, 0);
    checkNesting(r);
    return r;
  });
  lib.addFunction("VarArrayLowBound", 2, [](VariantList& a) { return Variant(dimension(a).lowBound()); });
  lib.addFunction("VarArrayHighBound", 2, [](VariantList& a) { return Variant(dimension(a).highBound()); });
  lib.addFunction("VarArrayDimCount", 1, [](VariantList& a) { return Variant(dimCount(a[0])); });
  lib.addFunction("VarArrayRef", 1, [](VariantList& a) { return Variant(arrayArg(a[0])); });
  lib.addFunction("VarIsOrdinal", 1, [](VariantList& a) {
    VarKind k = a[0].kind();
    return Variant(k == VarKind::Int32 || k == VarKind::Int64 || k == VarKind::Bool);
  });
  lib.addFunction("VarIsFloat", 1, [](VariantList& a) {
    VarKind k = a[0].kind();
    // Dates count as floating point here, along with Currency.
    return Variant(k == VarKind::Double || k == VarKind::Currency || k == VarKind::Date);
  });
  lib.addFunction("VarToDateTime", 1, [](VariantList& a) { return Variant(a[0].toDate()); });
  lib.addFunction("VarFromDateTime", 1, [](VariantList& a) { return Variant(a[0].toDate()); });
  // VarCompareValue gives a TVariantRelationship.
  lib.addConstant("vrEqual", Variant(int32_t{0}));
  lib.addConstant("vrLessThan", Variant(int32_t{1}));
  lib.addConstant("vrGreaterThan", Variant(int32_t{2}));
  lib.addConstant("vrNotEqual", Variant(int32_t{3}));
  lib.addFunction("VarCompareValue", 2, [](VariantList& a) {
    // Unassigned and Null are settled by kind and never reach compareValues: Null against Null is
    // equal, Null against Unassigned is vrNotEqual.
    if (a[0].isEmptyOrNull() || a[1].isEmptyOrNull())
      return Variant(int32_t{a[0].kind() == a[1].kind() ? 0 : 3});
    int c = compareValues(a[0], a[1]);
    // compareValues gives a sign, which is turned into the vr constants above: below 0 becomes 1,
    // above 0 becomes 2.
    return Variant(int32_t{c == 0 ? 0 : c < 0 ? 1 : 2});
  });
  lib.addFunction("VarSameValue", 2, [](VariantList& a) {
    // Follows the same rule as VarCompareValue, so the two agree on Null and Unassigned.
    if (a[0].isEmptyOrNull() || a[1].isEmptyOrNull()) return Variant(a[0].kind() == a[1].kind());
    return Variant(compareValues(a[0], a[1]) == 0);
  });
  lib.addProcedure("VarArrayRedim", 2, [](VariantList& a) {
    Variant& v = a[0];
    // Called only for its check; it raises before the bounds are read if the argument is not an
    // array.
    arrayArg(v);
    int64_t hi = a[1].toInt64();
    // The low bound never changes, so only the upper end moves: an array starting at 1 and given 5
    // ends up with five items.
    int32_t lo = v.lowBound();
    if (hi < static_cast<int64_t>(lo) - 1 || hi - lo >= kMaxVarArrayItems || hi >= INT32_MAX) fail("EVariantError", "Variant array bounds error");
    auto& items = v.arrMut().items;
    // Items past the new end are dropped and added ones are Unassigned; an upper bound one below
    // the low bound empties the array.
    items.resize(static_cast<size_t>(hi - lo + 1));
    return Variant();
  }, refParam(0));
  lib.resultType(SType::Boolean, {"VarIsOrdinal", "VarIsFloat", "VarSameValue"});
  lib.resultType(SType::Integer, {"VarCompareValue"});
  lib.resultType(SType::Boolean, {"VarIsNull", "VarIsEmpty", "VarIsClear", "VarIsArray", "VarIsNumeric", "VarIsStr", "VarIsType"});
  lib.resultType(SType::Integer, {"VarType", "VarArrayLowBound", "VarArrayHighBound", "VarArrayDimCount"});
  lib.resultType(SType::String, {"VarToStr", "VarToStrDef"});
}

}  // namespace fis::pascal
