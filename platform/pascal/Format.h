// Delphi's Format, FormatFloat and FloatToStr rules, shared by the run-time library and the
// exception constructors.
#pragma once

#include <string>

#include "Variant.h"

namespace fis::pascal {

// Format(fmt, args): args is a Variant array (the script's [a, b, ...]) or a single value.
// Directives %d %u %s %f %g %e %n %m %x %p with index, width and precision ("%*.*d", "%-8s").
std::string formatText(const std::string& fmt, const com::Variant& args);
std::string formatFloat(const std::string& pattern, double value);  // FormatFloat
std::string floatToStr(double value);                               // FloatToStr
// Write/WriteLn of a real: " 1.5000000000000000E+000", or with a width w the shorter form.
std::string pascalRealText(double value, int width = -1, int decimals = -1);

}  // namespace fis::pascal
