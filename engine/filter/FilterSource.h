// What the filter asks of the table it filters: the fields by name while parsing, and the
// current record's field values while evaluating.
#pragma once

#include <optional>
#include <string_view>

#include "FilterValue.h"

namespace fis::engine {

struct FilterField {
  int index = -1;
  FieldType type = FieldType::Unknown;
  bool isBlob = false;
};

class FilterFields {
 public:
  virtual ~FilterFields() = default;
  // The field named `name` (letter case ignored), or nullopt when the table has none.
  virtual std::optional<FilterField> findField(std::string_view name) const = 0;
};

class FilterRecord {
 public:
  virtual ~FilterRecord() = default;
  // The field's value in the current record; a text may point into the record buffer. A blob
  // field gives its bytes as a text.
  virtual FilterValue fieldValue(int index) const = 0;
};

// Filter options: bit 0 ignores letter case, bit 1 turns off the partial compare of "*".
enum FilterOption : int { foCaseInsensitive = 1, foNoPartialCompare = 2 };

}  // namespace fis::engine
