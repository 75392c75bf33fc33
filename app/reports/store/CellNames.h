// Cell names of stored reports and templates: column letters (A = 1 ... Z = 26, AA = 27)
// followed by the row number, rows and columns counted from 1 as in the grid.
#pragma once

#include <string>
#include <string_view>

namespace fis::reports {

// The letters before the first digit, upper-cased, read in base 26 with A = 1. A name without
// a digit, or beginning with one, gives the code of its upper-cased first character minus 64
// ("C" 3, "3" -13); an empty name gives 0.
int CellColumn(std::string_view cellName);
// The text from the first digit to the end as a number; 0 when there is no digit or that text
// is not a number.
int CellRow(std::string_view cellName);
// Column letters and the row number: (27, 3) "AA3".
std::string CellName(int column, int row);
// The letters of a column (1 "A", 27 "AA"); empty for a column below 1.
std::string ColumnLetter(int column);

// A well-formed cell name: letters then digits, nothing else (blanks around it allowed), with
// column and row from 1. Answers false for anything else.
bool ParseCellName(std::string_view cellName, int& column, int& row);

}  // namespace fis::reports
