// The parameter vector that report and evaluation windows hand to scripts next to the script
// context: a Variant array of bounds 0..26 whose unwritten items stay empty.
#pragma once

#include <optional>
#include <string>

#include "com/Variant.h"

namespace fis::analysis {

struct ScriptParamValues {
  std::string company = "001";
  int year = 0, quarter = 1, month = 1;
  int periodMode = 0;  // 0 month, 1 quarter, 2 year
  int baseYear = 0, baseQuarter = 1, baseMonth = 1;
  std::optional<std::string> stepAnswer;    // 10
  std::optional<std::string> companyName;   // 11
  std::optional<std::string> outputFolder;  // 12, a trailing separator is dropped
  std::optional<std::string> industry;      // 13
  std::optional<std::string> size;          // 14
  std::optional<std::string> templ;         // 15
  std::optional<com::Variant> stepData;     // 20
  std::optional<int> step;                  // 24
  std::optional<int> qualitative;           // 25
};

constexpr int kScriptParamsHigh = 26;

com::Variant TScriptParams(const ScriptParamValues& v);

}  // namespace fis::analysis
