/*
 * Translates between cell names such as "AB12" and column and row numbers. CellColumn and CellRow
 * each read one half of a name and still answer for malformed input, while ParseCellName accepts
 * only letters followed by digits and leaves the letters to CellColumn. CellName is the way back,
 * built on ColumnLetter.
 */
#include "CellNames.h"

#include <limits>

#include "text/Strings.h"

namespace fis::reports {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Digits only, as a number that fits; false otherwise.
bool digitsValue(std::string_view s, int& out) {
  if (s.empty()) return false;
  long long v = 0;
  for (char c : s) {
    if (!isDigit(c)) return false;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v stays far inside long long however long the text is:
    // "2147483648" is refused at its last digit.
    if (v > std::numeric_limits<int>::max()) return false;
  }
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int CellColumn(std::string_view name) {
  if (name.empty()) return 0;
  const size_t digit = name.find_first_of("0123456789");
  if (digit == std::string_view::npos || digit == 0) return upper(name[0]) - 64;
  long long result = 0;
  for (size_t i = 0; i < digit; ++i) {
    result = result * 26 + (upper(name[i]) - 64);
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return 0;
  }
  return static_cast<int>(result);
}

int CellRow(std::string_view name) {
  const size_t digit = name.find_first_of("0123456789");
  if (digit == std::string_view::npos) return 0;
  int row = 0;
  return digitsValue(name.substr(digit), row) ? row : 0;
}

std::string ColumnLetter(int column) {
  std::string letters;
  while (column > 0) {
    // There is no zero digit, so one is taken off before dividing: 52 gives 25, "Z", then 51 / 26
    // = 1, "A", hence "AZ".
    const int d = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + d));
    column = (column - 1) / 26;
  }
  return letters;
}

std::string CellName(int column, int row) { return ColumnLetter(column) + std::to_string(row); }

bool ParseCellName(std::string_view name, int& column, int& row) {
  const std::string t = text::trim(std::string(name));
  size_t i = 0;
  while (i < t.size() && isLetter(t[i])) ++i;
  // "ZZZZZZ" is column 321272406, which still fits an int.
  if (i == 0 || i > 6) return false;  // six letters reach far beyond any sheet
  int r = 0;
  if (!digitsValue(std::string_view(t).substr(i), r) || r < 1) return false;
  const int c = CellColumn(t);
  if (c < 1) return false;
  // Written only after both halves passed, so a refused name leaves the caller's values alone.
  column = c;
  row = r;
  return true;
}

}  // namespace fis::reports
