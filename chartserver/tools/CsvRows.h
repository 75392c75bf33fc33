// Chart rows from a UTF-8 CSV file: a header line of field names, then one line per row.
// Fields may be quoted with "..." ("" inside stands for one quote). Every value is text.
#pragma once

#include <string>
#include <vector>


namespace fis::pellow {

struct CsvTable {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

// Raises std::runtime_error with the line number for a row of the wrong width or an
// unterminated quote.
CsvTable parseCsv(const std::string& text);

}  // namespace fis::pellow
