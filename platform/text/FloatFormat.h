// Number-to-text rules shared by the script run-time and the spreadsheet grid: fixed,
// scientific and general notation rounded from fifteen significant digits, and FormatFloat
// patterns ("0.00", "#,##0.00;-0.00", "###,##0.00;-###,##0.00; ").
#pragma once

#include <string>

namespace fis::text {

// Fixed notation with `decimals` digits after the point and at least minInt integer digits.
std::string fixedText(double v, int decimals, bool thousands = false, int minInt = 1);
// d.ddddE+XXX with `frac` digits after the point and at least expDigits exponent digits.
std::string scientificText(double v, int frac, int expDigits, bool plusSign = true, int significant = 15);
// General notation with `precision` significant digits, as FloatToStr.
std::string generalText(double v, int precision);

// A FormatFloat pattern: up to three sections (positive;negative;zero) separated by ";", "0" a
// mandatory digit, "#" an optional one, "," thousands separators, "." the point, "E+00"
// exponents, quoted literals. An empty section uses the positive one. With percentScales an
// unquoted "%" in the chosen section multiplies the value by 100 (the grid's formats); without
// it "%" is a literal character like any other.
std::string formatFloat(const std::string& pattern, double value, bool percentScales = false);

}  // namespace fis::text
