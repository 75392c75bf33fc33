#include "ScriptTypes.h"

namespace fis::pascal {

const char* stypeName(SType st) {
  switch (st) {
    case SType::Variant: return "Variant";
    case SType::Integer: return "Integer";
    case SType::Int64: return "Int64";
    case SType::Float: return "Double";
    case SType::Currency: return "Currency";
    case SType::String: return "string";
    case SType::Boolean: return "Boolean";
    case SType::Date: return "TDateTime";
    case SType::Object: return "TObject";
    case SType::Array: return "array";
  }
  return "Variant";
}

bool isOrdinalType(SType st) { return st == SType::Integer || st == SType::Int64 || st == SType::Boolean; }
bool isNumericType(SType st) {
  return st == SType::Integer || st == SType::Int64 || st == SType::Float || st == SType::Currency;
}

TypeP TypeDesc::variant() { return of(SType::Variant); }

namespace {
TypeP simple(SType st, const char* name, bool dynamic = false) {
  auto t = std::make_shared<TypeDesc>();
  t->st = st;
  t->name = name;
  t->dynamic = dynamic;
  return t;
}
}  // namespace

TypeP TypeDesc::of(SType st) {
  static const TypeP table[] = {
      simple(SType::Variant, "Variant"),
      simple(SType::Integer, "Integer"),
      simple(SType::Int64, "Int64"),
      simple(SType::Float, "Double"),
      simple(SType::Currency, "Currency"),
      simple(SType::String, "string"),
      simple(SType::Boolean, "Boolean"),
      simple(SType::Date, "TDateTime"),
      simple(SType::Object, "TObject"),
      simple(SType::Array, "array", true),
  };
  return table[static_cast<int>(st)];
}

}  // namespace fis::pascal
