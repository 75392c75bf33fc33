// Declared types of script variables, parameters and results. Every value is held as a
// Variant; a declared type decides how a value converts when it is stored, and lets the parser
// reject what Pascal rejects (a string stored into an Integer variable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fis::pascal {

class ClassInfo;

enum class SType : uint8_t {
  Variant, Integer, Int64, Float, Currency, String, Boolean, Date, Object, Array, Record, Set,
};

// How the values of an ordinal type are held: integers and enumerations as integers, Char as a
// text of one character, Boolean as a Boolean.
enum class OrdKind : uint8_t { None, Integer, Char, Enum, Boolean };

struct TypeDesc;
using TypeP = std::shared_ptr<const TypeDesc>;

struct TypeDesc {
  SType st = SType::Variant;
  std::string name;                 // as Pascal names it in messages ("Integer", "string")
  const ClassInfo* cls = nullptr;   // Object: the class, or nullptr for any object
  // Array: static bounds (dynamic arrays have none) and the item type. Set: elem is the
  // member type.
  bool dynamic = false;
  bool open = false;  // an open array parameter: any array arrives with bounds 0..n-1
  int32_t low = 0, high = -1;
  TypeP elem;
  OrdKind indexKind = OrdKind::Integer;  // Char and Boolean indexes are turned into ordinals
  // Ordinal types: how values are held, the range, and for enumerations the names.
  OrdKind ord = OrdKind::None;
  int64_t ordLow = 0, ordHigh = -1;
  std::shared_ptr<const std::vector<std::string>> enumNames;
  // Record: the fields in declaration order.
  struct Field {
    std::string name;
    TypeP type;
  };
  std::vector<Field> fields;
  int fieldIndex(const std::string& name) const;  // -1: no such field

  static TypeP variant();
  static TypeP of(SType st);  // the shared descriptor of a simple type
};

const char* stypeName(SType st);
bool isOrdinalType(SType st);
bool isNumericType(SType st);

}  // namespace fis::pascal
