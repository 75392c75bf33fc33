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

TypeP TypeDesc::of(SType st) {
  static const TypeP table[] = {
      std::make_shared<TypeDesc>(TypeDesc{SType::Variant, "Variant"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Integer, "Integer"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Int64, "Int64"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Float, "Double"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Currency, "Currency"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::String, "string"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Boolean, "Boolean"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Date, "TDateTime"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Object, "TObject"}),
      std::make_shared<TypeDesc>(TypeDesc{SType::Array, "array", nullptr, true}),
  };
  return table[static_cast<int>(st)];
}

}  // namespace fis::pascal
