// A field definition: what a data packet, a delta packet and a client dataset know of a column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FieldType.h"

namespace fis::dataset {

struct FieldDef {
  std::string name{};
  FieldType type = FieldType::Unknown;
  int32_t size = 0;       // characters of a string field, bytes of a bytes field, else 0
  int32_t precision = 0;  // digits of a BCD field
  int32_t scale = 0;      // decimals of a BCD field
  bool required = false;
  bool readOnly = false;
  bool autoIncrement = false;  // filled by the database (identity, generator); an AutoInc type implies it
  // Provider flags: how the resolver uses the field.
  bool inKey = false;     // a key field: in the WHERE of updates and deletes in key mode
  bool inWhere = true;    // in the WHERE of updates and deletes in where-all mode
  bool inUpdate = true;   // written by INSERT and UPDATE

  bool isAutoIncrement() const { return autoIncrement || type == FieldType::AutoInc; }
  bool operator==(const FieldDef&) const = default;
};

using FieldDefs = std::vector<FieldDef>;

// Index of the field of that name (compared without regard to ASCII case), or -1.
int findFieldIndex(const FieldDefs& defs, std::string_view name);

// Splits a field list at ";" (and ","), trimming blanks and dropping empty items.
std::vector<std::string> splitFieldList(std::string_view list);

}  // namespace fis::dataset
