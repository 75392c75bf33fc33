/*
 * Finds a field by name with a linear scan in which the first match wins, and splits a text list
 * of field names.
 */
#include "FieldDef.h"

#include "Strings.h"

namespace fis::dataset {


int findFieldIndex(const FieldDefs& defs, std::string_view name) {
  for (size_t i = 0; i < defs.size(); ++i)
    if (text::sameText(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> splitFieldList(std::string_view list) {
  std::vector<std::string> out;
  size_t start = 0;
  // Runs one step past the last character so that the final item is closed like the others: "A;
  // B,,C" gives A, B and C.
  for (size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ';' || list[i] == ',') {
      std::string_view item = list.substr(start, i - start);
      while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
      if (!item.empty()) out.emplace_back(item);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace fis::dataset
