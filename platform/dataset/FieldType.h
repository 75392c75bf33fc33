// Field data types of the dataset layer, in the order whose ordinals travel as field-type
// codes (GetFieldsType, data packets, script constants).
#pragma once

#include <cstdint>

namespace fis::dataset {

enum class FieldType : uint8_t {
  Unknown = 0, String = 1, SmallInt = 2, Integer = 3, Word = 4, Boolean = 5, Float = 6,
  Currency = 7, BCD = 8, Date = 9, Time = 10, DateTime = 11, Bytes = 12, VarBytes = 13,
  AutoInc = 14, Blob = 15, Memo = 16, Graphic = 17, FmtMemo = 18, ParadoxOle = 19,
  DBaseOle = 20, TypedBinary = 21, Cursor = 22, FixedChar = 23, WideString = 24,
  LargeInt = 25, ADT = 26, Array = 27, Reference = 28, DataSet = 29, OraBlob = 30,
  OraClob = 31, Variant = 32, Interface = 33, IDispatch = 34, Guid = 35, TimeStamp = 36,
  FMTBcd = 37,
};
constexpr int kFieldTypeCount = 38;

// The script-visible names ("ftString", ...) in code order.
const char* fieldTypeName(FieldType t);
inline bool isBlobType(FieldType t) {
  return (t >= FieldType::Blob && t <= FieldType::TypedBinary) || t == FieldType::OraBlob ||
         t == FieldType::OraClob;
}
inline bool isStringType(FieldType t) {
  return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::WideString ||
         t == FieldType::Guid;
}

}  // namespace fis::dataset
