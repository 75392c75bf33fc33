// The figures of the DuPont diagram: stored cells paired with the diagram fields they feed, and
// the texts the labels show.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fis::analysis {

// The diagram's value fields, in the order of the print dataset's columns.
const std::vector<std::string>& DupontFieldNames();

struct DupontCell {
  int entryId = 0;  // fentryid
  double value = 0;
};
struct DupontRelation {
  int xh = 0;  // Fxh
  std::string fieldName;
};

// Pairs the n-th cell (by entry id) with the n-th relation row (by Fxh). Cells beyond the last
// relation row are dropped; field names are trimmed and compared without case; unknown names
// are dropped. The field f is then set to 1.
std::map<std::string, double> PairDupontFigures(std::vector<DupontCell> cells, std::vector<DupontRelation> relations);

// "#,##0.00;; ": 1234.5 "1,234.50", -1234.5 "-1,234.50", 0 " ".
std::string DupontNumberText(double value);
// A label's text: a, b, c, d and g with "%", f times 100 with "%", the rest the number alone.
std::string DupontLabelText(const std::string& field, double value);

}  // namespace fis::analysis
