// Declared types of script variables, parameters and results. Every value is held as a
// Variant; a declared type decides how a value converts when it is stored, and lets the parser
// reject what Pascal rejects (a string stored into an Integer variable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fis::pascal {

class ClassInfo;

enum class SType : uint8_t {
  Variant, Integer, Int64, Float, Currency, String, Boolean, Date, Object, Array,
};

struct TypeDesc;
using TypeP = std::shared_ptr<const TypeDesc>;

struct TypeDesc {
  SType st = SType::Variant;
  std::string name;                 // as Pascal names it in messages ("Integer", "string")
  const ClassInfo* cls = nullptr;   // Object: the class, or nullptr for any object
  // Array: static bounds (dynamic arrays have none) and the item type.
  bool dynamic = false;
  int32_t low = 0, high = -1;
  TypeP elem;

  static TypeP variant();
  static TypeP of(SType st);  // the shared descriptor of a simple type
};

const char* stypeName(SType st);
bool isOrdinalType(SType st);
bool isNumericType(SType st);

}  // namespace fis::pascal
