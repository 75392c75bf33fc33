/*
 * Builds, copies and reads the typed values of filter evaluation and sorts field types into
 * classes for the type rules. Each factory sets the type and the member that holds the content,
 * and numeric and moment pick the member by that type, so the two must agree. A text is either
 * owned or a view of the caller's bytes, and copying a view does not copy those bytes.
 */
#include "FilterValue.h"

#include <utility>

namespace fis::engine {

ValueClass valueClassOf(FieldType t) {
  switch (t) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word:
    case FieldType::AutoInc: case FieldType::LargeInt: case FieldType::Float:
    case FieldType::Currency:
      return ValueClass::Numeric;
    // Blob types count as Text because a record gives their bytes as a text. A type not listed in
    // this switch becomes Other, which the operators' type rules refuse.
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString:
    case FieldType::Guid: case FieldType::Blob: case FieldType::Memo: case FieldType::Graphic:
    case FieldType::FmtMemo: case FieldType::ParadoxOle: case FieldType::DBaseOle:
    case FieldType::TypedBinary: case FieldType::OraBlob: case FieldType::OraClob:
      return ValueClass::Text;
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
      return ValueClass::Temporal;
    case FieldType::Boolean:
      return ValueClass::Boolean;
    default:
      return ValueClass::Other;
  }
}

bool isIntegerType(FieldType t) {
  return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word ||
         t == FieldType::AutoInc || t == FieldType::LargeInt;
}

bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Currency; }

// Copying view_ as it stands is enough: text() makes its view of owned_ anew on each call, so no
// copy points into another value's string.
FilterValue::FilterValue(const FilterValue& o)
    : type_(o.type_), b_(o.b_), i_(o.i_), f_(o.f_), owns_(o.owns_), owned_(o.owned_),
      view_(o.view_) {}

FilterValue::FilterValue(FilterValue&& o) noexcept
    : type_(o.type_), b_(o.b_), i_(o.i_), f_(o.f_), owns_(o.owns_),
      owned_(std::move(o.owned_)), view_(o.view_) {}

FilterValue& FilterValue::operator=(const FilterValue& o) {
  if (this != &o) {
    type_ = o.type_; b_ = o.b_; i_ = o.i_; f_ = o.f_; owns_ = o.owns_;
    owned_ = o.owned_; view_ = o.view_;
  }
  return *this;
}

FilterValue& FilterValue::operator=(FilterValue&& o) noexcept {
  type_ = o.type_; b_ = o.b_; i_ = o.i_; f_ = o.f_; owns_ = o.owns_;
  owned_ = std::move(o.owned_); view_ = o.view_;
  return *this;
}

FilterValue FilterValue::ofBool(bool b) {
  FilterValue v;
  v.type_ = FieldType::Boolean;
  v.b_ = b;
  return v;
}

// The type must be one that is read from i_: a 5 stored here as Float would come back from
// numeric() as 0.
FilterValue FilterValue::ofInt(FieldType type, int64_t x) {
  FilterValue v;
  v.type_ = type;
  v.i_ = x;
  return v;
}

FilterValue FilterValue::ofFloat(FieldType type, double x) {
  FilterValue v;
  v.type_ = type;
  v.f_ = x;
  return v;
}

FilterValue FilterValue::ofText(FieldType type, std::string text) {
  FilterValue v;
  v.type_ = type;
  v.owns_ = true;
  v.owned_ = std::move(text);
  return v;
}

FilterValue FilterValue::ofTextView(FieldType type, std::string_view text) {
  FilterValue v;
  v.type_ = type;
  v.view_ = text;
  return v;
}

// Doubles hold integers exactly up to 2^53; larger LargeInt values may be rounded.
double FilterValue::numeric() const {
  return isFloatType(type_) ? f_ : static_cast<double>(i_);
}

// Day number 2 becomes 172800000. A Time has no day and lands on day 0, and a DateTime is already
// on this scale.
double FilterValue::moment() const {
  switch (type_) {
    case FieldType::Date: return static_cast<double>(i_) * 86400000.0;
    case FieldType::Time: return static_cast<double>(i_);
    default: return f_;
  }
}

}  // namespace fis::engine
