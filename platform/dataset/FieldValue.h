// Field values: which Variant kind a field type keeps, the conversion of an assigned value into
// that kind, and the ordering used by indexes, Locate and filters.
#pragma once

#include <cmath>

#include "FieldDef.h"
#include "Variant.h"

namespace fis::dataset {

// How a field type stores its value in memory and in packets.
enum class StorageClass : uint8_t {
  Int32, Int64, Bool, Double, Currency, Date, String, Bytes,
  Any,  // any Variant except a Dispatch (variant, ADT, array and the other object types)
};

StorageClass storageClassOf(FieldType t);

// The value converted to the kind the field keeps. Empty and Null give Null. Raises
// DatabaseError naming the field when the value cannot be converted.
com::Variant normalizeValue(const FieldDef& def, const com::Variant& v);

// True when `v` already has the kind `def` keeps (Null allowed); packets are checked with it.
bool hasStorageKind(const FieldDef& def, const com::Variant& v);

// True when `v` is exactly what normalizeValue would give (so it can be stored as it is).
bool isNormalized(const FieldDef& def, const com::Variant& v);
// For a value that has its field's storage kind: whether the field's range allows it.
bool inFieldRange(const FieldDef& def, const com::Variant& v);
// The same by the value's class: a Date field keeps whole days, a Time field a part of one,
// SmallInt and Word their ranges, Float and FMTBcd finite numbers.
inline bool dateInFieldRange(FieldType t, double days) {
  if (t == FieldType::Date) return days == std::trunc(days);
  if (t == FieldType::Time) return days >= 0 && days < 1;
  return true;
}
inline bool int32InFieldRange(FieldType t, int32_t v) {
  if (t == FieldType::SmallInt) return v >= -32768 && v <= 32767;
  if (t == FieldType::Word) return v >= 0 && v <= 65535;
  return true;
}
inline bool doubleInFieldRange(FieldType t, double v) {
  return (t != FieldType::Float && t != FieldType::FMTBcd) || std::isfinite(v);
}

// Three-way comparison of two values of one field: Null first, then by value; strings
// byte-wise, or ignoring ASCII and Latin case when caseInsensitive.
int compareValues(const com::Variant& a, const com::Variant& b, bool caseInsensitive = false);

}  // namespace fis::dataset
