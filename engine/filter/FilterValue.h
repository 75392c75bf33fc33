// A value as the filter evaluator sees it: a field-type number and the value in the stored
// form of the database file (text as GBK bytes; a date as its day number; a time as
// milliseconds since midnight; a date and time as a double of day number x 86400000 plus
// milliseconds). A text may point into a caller's record buffer instead of owning a copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/FieldType.h"

namespace fis::engine {

using fis::dataset::FieldType;

enum class ValueClass { Numeric, Text, Temporal, Boolean, Other };

ValueClass valueClassOf(FieldType t);
bool isIntegerType(FieldType t);  // 16-bit, 32-bit, unsigned, automatic number, 64-bit
bool isFloatType(FieldType t);    // floating-point and currency

class FilterValue {
 public:
  FilterValue() = default;
  FilterValue(const FilterValue& o);
  FilterValue(FilterValue&& o) noexcept;
  FilterValue& operator=(const FilterValue& o);
  FilterValue& operator=(FilterValue&& o) noexcept;

  static FilterValue ofBool(bool b);
  static FilterValue ofInt(FieldType type, int64_t v);   // integers, date, time
  static FilterValue ofFloat(FieldType type, double v);  // float, currency, date and time
  static FilterValue ofText(FieldType type, std::string text);
  // Points at bytes the caller keeps alive while the value is used.
  static FilterValue ofTextView(FieldType type, std::string_view text);

  FieldType type() const { return type_; }
  ValueClass valueClass() const { return valueClassOf(type_); }
  bool asBool() const { return b_; }
  int64_t asInt() const { return i_; }
  double asFloat() const { return f_; }
  std::string_view text() const { return owns_ ? std::string_view(owned_) : view_; }

  // Numeric value as a double whatever the numeric type.
  double numeric() const;
  // A temporal value as milliseconds on the date-and-time scale.
  double moment() const;

 private:
  FieldType type_ = FieldType::Unknown;
  bool b_ = false;
  int64_t i_ = 0;
  double f_ = 0;
  bool owns_ = false;
  std::string owned_;
  std::string_view view_;
};

}  // namespace fis::engine
