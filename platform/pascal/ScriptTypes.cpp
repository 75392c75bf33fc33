/*
 * Gives each SType its Pascal name and one shared, immutable TypeDesc, and finds record fields by
 * name. The descriptors are built together on the first call of of() and handed out as shared
 * pointers, so equal requests yield the same object.
 */
#include "ScriptTypes.h"

#include <cctype>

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
    case SType::Record: return "record";
    case SType::Set: return "set";
  }
  // Reached only by a value outside the enumeration, since each SType has its case above.
  return "Variant";
}

bool isOrdinalType(SType st) { return st == SType::Integer || st == SType::Int64 || st == SType::Boolean; }
bool isNumericType(SType st) {
  return st == SType::Integer || st == SType::Int64 || st == SType::Float || st == SType::Currency;
}

int TypeDesc::fieldIndex(const std::string& n) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i].name;
    if (f.size() != n.size()) continue;
    bool same = true;
    // The sizes already match, so n[k] is in range. The unsigned char casts matter because tolower
    // is undefined for negative values.
    for (size_t k = 0; k < f.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(f[k])) == std::tolower(static_cast<unsigned char>(n[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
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
  // Rows must follow the order of SType, whose value is the index: Float is 3 and picks "Double".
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
      simple(SType::Record, "record"),
      simple(SType::Set, "set"),
  };
  return table[static_cast<int>(st)];
}

}  // namespace fis::pascal
