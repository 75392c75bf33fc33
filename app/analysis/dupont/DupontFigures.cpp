/*
 * Pairs stored cells with diagram fields by position and formats the resulting numbers for the
 * labels. PairDupontFigures accepts only names from DupontFieldNames, and its map is what the
 * diagram later formats field by field through DupontLabelText.
 */
#include "DupontFigures.h"

#include <algorithm>

#include "NumberFormat.h"
#include "Strings.h"

namespace fis::analysis {

const std::vector<std::string>& DupontFieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 's'; ++c) n.emplace_back(1, c);
    const std::pair<char, int> numbered[] = {{'n', 6}, {'o', 6}, {'p', 5}, {'q', 4}, {'r', 3}, {'s', 2}};
    for (const auto& [c, count] : numbered)
      for (int i = 1; i <= count; ++i) n.push_back(std::string(1, c) + std::to_string(i));
    return n;
  }();
  return names;
}

std::map<std::string, double> PairDupontFigures(std::vector<DupontCell> cells, std::vector<DupontRelation> relations) {
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.entryId < b.entryId; });
  std::stable_sort(relations.begin(), relations.end(), [](const auto& a, const auto& b) { return a.xh < b.xh; });
  const auto& known = DupontFieldNames();
  std::map<std::string, double> out;
  // Stops at the shorter list. A row with an unknown name still uses up its cell, so the pairs
  // after it do not shift; if two rows name one field, the later cell wins.
  for (size_t i = 0; i < cells.size() && i < relations.size(); ++i) {
    const std::string name = text::lowerAscii(text::trim(relations[i].fieldName));
    if (std::find(known.begin(), known.end(), name) != known.end()) out[name] = cells[i].value;
  }
  // Set after the loop, so it also replaces a value that a relation row gave to f.
  out["f"] = 1;
  return out;
}

std::string DupontNumberText(double value) { return text::formatNumber("#,##0.00;; ", value); }

std::string DupontLabelText(const std::string& field, double value) {
  const std::string f = text::lowerAscii(field);
  if (f == "f") return DupontNumberText(value * 100) + "%";
  if (f == "a" || f == "b" || f == "c" || f == "d" || f == "g") return DupontNumberText(value) + "%";
  return DupontNumberText(value);
}

}  // namespace fis::analysis
