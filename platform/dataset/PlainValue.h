// A value of a row handed to DataPacketWriter::putRow by a source that holds no Variant (a
// query's message buffer): its kind and its bits, text and bytes by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FieldValue.h"

namespace fis::dataset {

struct PlainValue {
  enum class Kind : uint8_t { Null, Int32, Int64, Bool, Double, Currency, Date, Text, Bytes };
  Kind kind = Kind::Null;
  union {
    int32_t i32;
    int64_t i64;  // Int64; Currency scaled by 10000
    bool b;
    double d;  // Double; Date as an OLE day number
  };
  const void* data = nullptr;  // Text (UTF-8), Bytes: valid until putRow returns
  size_t size = 0;

  PlainValue() : i64(0) {}
  void setNull() { kind = Kind::Null; }
  void setInt32(int32_t v) { kind = Kind::Int32; i32 = v; }
  void setInt64(int64_t v) { kind = Kind::Int64; i64 = v; }
  void setBool(bool v) { kind = Kind::Bool; b = v; }
  void setDouble(double v) { kind = Kind::Double; d = v; }
  void setCurrency(int64_t scaled) { kind = Kind::Currency; i64 = scaled; }
  void setDate(double oleDays) { kind = Kind::Date; d = oleDays; }
  void setText(std::string_view s) { kind = Kind::Text; data = s.data(); size = s.size(); }
  void setBytes(const void* p, size_t n) { kind = Kind::Bytes; data = p; size = n; }
  std::string_view text() const { return {static_cast<const char*>(data), size}; }
};

// The kinds of PlainValue a field takes as they are (a bit per kind): with no check, and after
// the range check of the field's type.
struct PlainRule {
  uint16_t asIs = 0;
  uint16_t checked = 0;
  FieldType type{};
  // i32 for an Int32 value, d for a Double or Date one.
  bool takes(PlainValue::Kind k, int32_t i32, double d) const {
    const uint16_t bit = static_cast<uint16_t>(1u << static_cast<unsigned>(k));
    if (asIs & bit) return true;
    if (!(checked & bit)) return false;
    if (k == PlainValue::Kind::Int32) return int32InFieldRange(type, i32);
    if (k == PlainValue::Kind::Date) return dateInFieldRange(type, d);
    return doubleInFieldRange(type, d);
  }
};

}  // namespace fis::dataset
