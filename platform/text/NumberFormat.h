// Cell number formats and the number reading of cell texts.
#pragma once

#include <string>
#include <string_view>

namespace fis::text {

// `format` is either a printf format with one floating or integer conversion ("%.2f", "%g",
// "%10.3e", "%d", with any literal text around it and "%%"), or a FormatFloat pattern in which
// "%" multiplies by 100 ("0.00", "#,##0.00;-0.00", "0.00%"). An empty format gives the general
// text with fifteen significant digits.
std::string formatNumber(const std::string& format, double value);
// True when `format` reads as a printf format (as formatNumber would take it).
bool isPrintfFormat(const std::string& format);

// Reads a cell text as a number: blanks around it and thousands separators "," are dropped, "."
// is the decimal point whatever the process locale, an exponent is allowed ("1,234.50",
// " -2e3 ", "+.5"). False, leaving out untouched, for anything else (an empty text included).
bool readNumber(std::string_view text, double& out);

}  // namespace fis::text
