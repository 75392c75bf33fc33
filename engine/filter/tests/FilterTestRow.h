// A small table row for filter tests: named, typed fields with values in stored form.
#pragma once

#include <string>
#include <vector>

#include "filter/FilterSource.h"
#include "filter/GbkText.h"

namespace fis::engine::test {

// The type is the one given when the field was first set; replacing the value later does not
// change it.
struct TestField {
  std::string name;
  FieldType type;
  FilterValue value;
};

// Acts as both field list and record. The index handed out by findField is the position in
// fields_, which stays valid because fields are only appended.
class TestRow : public FilterFields, public FilterRecord {
 public:
  // Matches the name exactly, whereas findField ignores ASCII letter case: setting "fstate" after
  // "FState" adds a second field that lookups do not reach. Returns the row so that calls can be
  // chained.
  TestRow& set(std::string name, FilterValue v) {
    for (auto& f : fields_)
      if (f.name == name) {
        f.value = std::move(v);
        return *this;
      }
    // Read before v is moved into the new field.
    FieldType t = v.type();
    fields_.push_back({std::move(name), t, std::move(v)});
    return *this;
  }
  std::optional<FilterField> findField(std::string_view name) const override {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (gbk::upper(fields_[i].name) == gbk::upper(name))
        return FilterField{static_cast<int>(i), fields_[i].type,
                           valueClassOf(fields_[i].type) == ValueClass::Text &&
                               fields_[i].type >= FieldType::Blob &&
                               fields_[i].type <= FieldType::TypedBinary};
    return std::nullopt;
  }
  // An index outside the list, negative ones included, makes at() throw.
  FilterValue fieldValue(int index) const override {
    const FilterValue& v = fields_.at(static_cast<size_t>(index)).value;
    if (v.valueClass() == ValueClass::Text) return FilterValue::ofTextView(v.type(), v.text());
    return v;
  }

 private:
  std::vector<TestField> fields_;
};

inline FilterValue str(std::string s) { return FilterValue::ofText(FieldType::String, std::move(s)); }
inline FilterValue i32(int64_t v) { return FilterValue::ofInt(FieldType::Integer, v); }

}  // namespace fis::engine::test
