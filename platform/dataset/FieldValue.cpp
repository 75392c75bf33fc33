/*
 * Decides in which form each field type is stored, brings values into that form and orders two
 * values. The mapping from type to storage class is the base: normalizing turns Empty into Null,
 * lets a value already in its stored form through, and converts the rest by storage class. The
 * quick test for "already in form" and the conversion must agree, since a value that passes the
 * test is stored without being converted. Comparison needs no field definition and goes by the
 * kinds of the two values alone.
 */
#include "FieldValue.h"

#include <cmath>
#include <cstring>

#include "DatabaseError.h"

namespace fis::dataset {

using com::Variant;
using com::VarKind;

StorageClass storageClassOf(FieldType t) {
  switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
      return StorageClass::Int32;
    case FieldType::LargeInt:
      return StorageClass::Int64;
    case FieldType::Boolean:
      return StorageClass::Bool;
    // FMTBcd is held as a Double, while BCD below shares the Currency form.
    case FieldType::Float:
    case FieldType::FMTBcd:
      return StorageClass::Double;
    case FieldType::Currency:
    case FieldType::BCD:
      return StorageClass::Currency;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
      return StorageClass::Date;
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Guid:
    case FieldType::OraClob:
      return StorageClass::String;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::ParadoxOle:
    case FieldType::DBaseOle:
    case FieldType::TypedBinary:
    case FieldType::OraBlob:
      return StorageClass::Bytes;
    default:
      // Types not listed, such as Variant or Array, keep whatever kind the value came in.
      return StorageClass::Any;
  }
}

namespace {

[[noreturn]] void badValue(const FieldDef& def, const Variant& v, const char* why = nullptr) {
  std::string msg = "'" + v.toStringOr("") + "' is not a valid value for field '" + def.name + "'";
  if (why && *why) msg += std::string(": ") + why;
  throw DatabaseError(msg);
}

// Both bounds are allowed values. The message shows the number after conversion, not the text it
// may have come from.
void checkRange(const FieldDef& def, const Variant& v, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high)
    throw DatabaseError(std::to_string(value) + " is not a valid value for field '" + def.name +
                        "'. The allowed range is " + std::to_string(low) + " to " +
                        std::to_string(high));
  (void)v;
}

Variant convert(const FieldDef& def, const Variant& v) {
  switch (storageClassOf(def.type)) {
    case StorageClass::Int32: {
      // Read as 64 bits so that the range is tested before narrowing: 70000 for a SmallInt field
      // raises an error, where a plain cast to 16 bits would give 4464.
      int64_t i = v.toInt64();
      if (def.type == FieldType::SmallInt) checkRange(def, v, i, -32768, 32767);
      else if (def.type == FieldType::Word) checkRange(def, v, i, 0, 65535);
      else checkRange(def, v, i, INT32_MIN, INT32_MAX);
      return Variant(static_cast<int32_t>(i));
    }
    case StorageClass::Int64:
      return Variant(v.toInt64());
    case StorageClass::Bool:
      return Variant(v.toBool());
    case StorageClass::Double: {
      double d = v.toDouble();
      // Infinity and NaN are refused here, and the error names the field.
      if (!std::isfinite(d)) badValue(def, v, "not a finite number");
      return Variant(d);
    }
    case StorageClass::Currency:
      return Variant(v.toCurrency());
    case StorageClass::Date: {
      double d = v.toDate().days;
      if (!std::isfinite(d)) badValue(def, v, "not a date");
      // A Date field drops the time of day, so 45000.75 becomes 45000. A Time field keeps only the
      // fraction, without its sign: 45000.75 gives 0.75 and -1.25 gives 0.25, because OLE dates
      // count the time forward even on days before day 0.
      if (def.type == FieldType::Date) d = std::trunc(d);
      else if (def.type == FieldType::Time) d = std::fabs(d - std::trunc(d));
      return Variant::fromDate(d);
    }
    case StorageClass::String:
      if (v.kind() == VarKind::Bytes) {
        const auto& b = v.asBytes();
        // The bytes become characters one for one, with no change of encoding.
        return Variant(std::string(b.begin(), b.end()));
      }
      return Variant(v.toString());
    case StorageClass::Bytes:
      if (v.isString()) {
        const auto& s = v.str();
        return Variant(com::Bytes(s.begin(), s.end()));
      }
      return Variant(v.toBytes());
    case StorageClass::Any:
      // Objects are the one kind refused here; hasStorageKind turns them away as well, so they
      // always reach this error.
      if (v.isDispatch()) badValue(def, v, "objects cannot be stored");
      return v;
  }
  return v;
}

}  // namespace

Variant normalizeValue(const FieldDef& def, const Variant& v) {
  // Empty becomes Null before anything else, so a normalized value is never Empty. A delta relies
  // on that difference: Empty there means "not assigned".
  if (v.isEmptyOrNull()) return Variant::null();
  if (isNormalized(def, v)) return v;
  try {
    return convert(def, v);
  } catch (const DatabaseError&) {
    // Errors from badValue and checkRange already name the field, so they pass unchanged; wrapping
    // them would repeat the message.
    throw;
  } catch (const std::exception& e) {
    badValue(def, v, e.what());
  }
}

bool isNormalized(const FieldDef& def, const Variant& v) {
  if (v.isNull()) return true;
  return hasStorageKind(def, v) && inFieldRange(def, v);
}

bool inFieldRange(const FieldDef& def, const Variant& v) {
  switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Word: return int32InFieldRange(def.type, v.toInt32());
    case FieldType::Date:
    case FieldType::Time: return dateInFieldRange(def.type, v.toDate().days);
    case FieldType::Float:
    case FieldType::FMTBcd: return doubleInFieldRange(def.type, v.toDouble());
    // For the remaining types the right kind is enough: an Integer field, for example, takes any
    // Int32.
    default: return true;
  }
}

bool hasStorageKind(const FieldDef& def, const Variant& v) {
  if (v.isNull()) return true;
  switch (storageClassOf(def.type)) {
    case StorageClass::Int32: return v.kind() == VarKind::Int32;
    case StorageClass::Int64: return v.kind() == VarKind::Int64;
    case StorageClass::Bool: return v.kind() == VarKind::Bool;
    case StorageClass::Double: return v.kind() == VarKind::Double;
    case StorageClass::Currency: return v.kind() == VarKind::Currency;
    case StorageClass::Date: return v.kind() == VarKind::Date;
    case StorageClass::String: return v.kind() == VarKind::String;
    case StorageClass::Bytes: return v.kind() == VarKind::Bytes;
    // Empty is refused so that it does not count as normalized.
    case StorageClass::Any: return !v.isEmpty() && !v.isDispatch();
  }
  return false;
}

namespace {

bool isNumberKind(VarKind k) {
  return k == VarKind::Bool || k == VarKind::Int32 || k == VarKind::Int64 || k == VarKind::Double ||
         k == VarKind::Currency || k == VarKind::Date;
}

// Folds only the ASCII letters, and to upper case. This affects the order too: "a" folds to 65 and
// sorts before "_" at 95, while a case-sensitive comparison puts 97 after 95.
int foldCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

int compareText(const std::string& a, const std::string& b, bool ci) {
  if (!ci) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = foldCase(static_cast<unsigned char>(a[i])), y = foldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With an equal common part the shorter text comes first: "ab" before "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareValues(const Variant& a, const Variant& b, bool caseInsensitive) {
  bool an = a.isEmptyOrNull(), bn = b.isEmptyOrNull();
  // Null and Empty are equal to each other and sort before every other value.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  VarKind ka = a.kind(), kb = b.kind();
  if (ka == VarKind::String && kb == VarKind::String) return compareText(a.str(), b.str(), caseInsensitive);
  if (isNumberKind(ka) && isNumberKind(kb)) {
    bool ia = ka == VarKind::Int32 || ka == VarKind::Int64, ib = kb == VarKind::Int32 || kb == VarKind::Int64;
    // Compared as integers because a double cannot tell all large ones apart: 9007199254740992 and
    // 9007199254740993 would come out equal.
    if (ia && ib) return cmp(a.toInt64(), b.toInt64());
    // Compares the scaled integers, so no rounding to double takes part.
    if (ka == VarKind::Currency && kb == VarKind::Currency) return cmp(a.toCurrency().scaled, b.toCurrency().scaled);
    // Mixed number kinds meet as doubles, a Date as its day number: Int32 2 against Double 2.5
    // gives -1.
    double x = ka == VarKind::Date ? a.toDate().days : a.toDouble();
    double y = kb == VarKind::Date ? b.toDate().days : b.toDouble();
    return cmp(x, y);
  }
  if (ka == VarKind::Bytes && kb == VarKind::Bytes) return cmp(a.asBytes(), b.asBytes());
  // Different kinds that are not both numbers are not converted: the string "10" and the integer
  // 10 are ordered by the numbers of their kinds, whatever they hold.
  if (ka != kb) return cmp(static_cast<int>(ka), static_cast<int>(kb));
  if (ka == VarKind::Array) {
    const auto& x = a.arr().items;
    const auto& y = b.arr().items;
    // The first differing item decides; if none differs, the shorter array comes first, so [1, 2]
    // stands before [1, 2, 0].
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (int c = compareValues(x[i], y[i], caseInsensitive)) return c;
    return cmp(x.size(), y.size());
  }
  // Values of one kind that has no ordering above count as equal.
  return 0;
}

}  // namespace fis::dataset
