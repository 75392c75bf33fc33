// Variants: Null, Unassigned, type tests and Variant arrays.
#include "Rtl.h"
#include "VariantOps.h"

namespace fis::pascal {

namespace {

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
    case VarKind::String: return 0x0008;
    case VarKind::Bytes: return 0x2011;
    case VarKind::Array: return 0x200C;
    case VarKind::Dispatch: return 0x0009;
  }
  return 0;
}

Variant asType(const Variant& v, int32_t code) {
  switch (code & 0x0FFF) {
    case 0x0000: return Variant();
    case 0x0001: return Variant::null();
    case 0x0002:
    case 0x0003:
    case 0x0010:
    case 0x0011:
    case 0x0012: return Variant(v.toInt32());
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

void checkDim(const VariantList& a) {
  if (a.size() > 1 && a[1].toInt32() != 1) fail("EVariantError", "Variant array bounds error: only one dimension");
}

const Variant& arrayArg(const Variant& v) {
  if (!v.isArray()) fail("EVariantError", std::string("Variant is not an array: (") + com::varKindName(v.kind()) + ")");
  return v;
}

}  // namespace

void addVariantRoutines(Library& lib) {
  for (const auto& row : kVarTypes) lib.addConstant(row.name, Variant(row.code));
  lib.addReadOnly("Null", [] { return Variant::null(); });
  lib.addReadOnly("Unassigned", [] { return Variant(); });
  lib.addReadOnly("EmptyParam", [] { return Variant(); });
  lib.addFunction("VarIsNull", 1, [](VariantList& a) { return Variant(a[0].isNull()); });
  lib.addFunction("VarIsEmpty", 1, [](VariantList& a) { return Variant(a[0].isEmpty()); });
  lib.addFunction("VarIsClear", 1, [](VariantList& a) { return Variant(a[0].isEmpty()); });
  lib.addFunction("VarIsArray", 1, [](VariantList& a) { return Variant(a[0].isArray()); });
  lib.addFunction("VarIsNumeric", 1, [](VariantList& a) { return Variant(a[0].isNumeric()); });
  lib.addFunction("VarIsStr", 1, [](VariantList& a) { return Variant(a[0].isString()); });
  lib.addFunction("VarIsType", 2, [](VariantList& a) { return Variant(varTypeOf(a[0]) == a[1].toInt32()); });
  lib.addFunction("VarType", 1, [](VariantList& a) { return Variant(varTypeOf(a[0])); });
  lib.addFunction("VarAsType", 2, [](VariantList& a) { return asType(a[0], a[1].toInt32()); });
  lib.addFunction("VarToStr", 1, [](VariantList& a) { return Variant(a[0].toStringOr("")); });
  lib.addFunction("VarToStrDef", 2, [](VariantList& a) {
    return Variant(a[0].isEmptyOrNull() ? a[1].toStringOr("") : a[0].toString());
  });
  lib.addFunction("VarArrayCreate", 2, [](VariantList& a) {
    const Variant& b = arrayArg(a[0]);
    const auto& items = b.arr().items;
    if (items.size() != 2) fail("EVariantError", "VarArrayCreate: one pair of bounds is expected");
    int64_t lo = items[0].toInt64(), hi = items[1].toInt64();
    if (hi < lo - 1 || hi - lo > 50000000 || lo < INT32_MIN || hi >= INT32_MAX)
      fail("EVariantError", "Variant array bounds error: " + std::to_string(lo) + ".." + std::to_string(hi));
    return Variant::array(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
  });
  lib.addFunction("VarArrayOf", 1, [](VariantList& a) {
    if (a[0].isArray()) return Variant::arrayOf(a[0].arr().items, 0);
    return Variant::arrayOf({a[0]}, 0);
  });
  lib.addFunction("VarArrayLowBound", 2, [](VariantList& a) {
    checkDim(a);
    return Variant(arrayArg(a[0]).lowBound());
  });
  lib.addFunction("VarArrayHighBound", 2, [](VariantList& a) {
    checkDim(a);
    return Variant(arrayArg(a[0]).highBound());
  });
  lib.addFunction("VarArrayDimCount", 1, [](VariantList& a) { return Variant(int32_t{a[0].isArray() ? 1 : 0}); });
  lib.addProcedure("VarArrayRedim", 2, [](VariantList& a) {
    Variant& v = a[0];
    arrayArg(v);
    int64_t hi = a[1].toInt64();
    int32_t lo = v.lowBound();
    if (hi < lo - 1 || hi - lo > 50000000 || hi >= INT32_MAX) fail("EVariantError", "Variant array bounds error");
    auto& items = v.arrMut().items;
    items.resize(static_cast<size_t>(hi - lo + 1));
    return Variant();
  }, refParam(0));
  lib.resultType(SType::Boolean, {"VarIsNull", "VarIsEmpty", "VarIsClear", "VarIsArray", "VarIsNumeric", "VarIsStr", "VarIsType"});
  lib.resultType(SType::Integer, {"VarType", "VarArrayLowBound", "VarArrayHighBound", "VarArrayDimCount"});
  lib.resultType(SType::String, {"VarToStr", "VarToStrDef"});
}

}  // namespace fis::pascal
