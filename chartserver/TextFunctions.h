// The small text helpers that report scripts call on CoExpTrans: replacement, the interval
// test for grading values, spreadsheet cell references and the n-th piece of a text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fis::pellow {

// A text that should be a number is not (the message is the run-time's:
// "'1B' is not a valid integer value").
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside a list ("List index out of bounds (-1)").
class ListIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// StrToInt for a 32-bit integer: optional sign and decimal digits; raises ConversionError.
int32_t strToInt(std::string_view text);

// Every occurrence of `from` replaced by `to`, case-sensitive; an empty `from` changes nothing.
std::string replaceText(std::string_view s, std::string_view from, std::string_view to);

// 1 when `value` lies in the interval written in `range` ("[10,20)", "(~,5]", "[20,10]"),
// else 0. Never raises.
int32_t judgeRange(std::string_view range, std::string_view value);

// Cell references on text of the system code page: "AB12" has column 28 and row 12.
int32_t xlsColumn(std::string_view cellCode);
int32_t xlsRow(std::string_view cellCode);  // raises ConversionError for "A1B"

// Piece `order` (from 1) of the pieces of `s` that end with `sep`; " " when there are fewer
// pieces; ListIndexError for an order below 1.
std::string anyPiece(std::string_view s, std::string_view sep, int32_t order);

}  // namespace fis::pellow
