/*
 * Checks TScriptParams with two sets of values, one filling the folder and classification items
 * and one the step items, and compares the array's bounds, its written items and those that must
 * stay empty.
 */
#include <gtest/gtest.h>

#include "ScriptParams.h"

namespace fis::analysis {
namespace {

using com::Variant;

TEST(ScriptParams, ItemsByWriter) {
  ScriptParamValues tax;
  tax.year = 2006, tax.quarter = 4, tax.month = 12, tax.periodMode = 0;
  tax.baseYear = 2006, tax.baseQuarter = 1, tax.baseMonth = 1;
  tax.outputFolder = "/tmp/out/";
  tax.industry = "0101 农业";
  tax.size = "大型企业";
  tax.templ = "NS-001|纳税评估";
  ScriptParamValues evaluation;
  evaluation.year = 2007, evaluation.periodMode = 2;
  evaluation.stepAnswer = "A";
  evaluation.companyName = "示范公司";
  evaluation.stepData = Variant(std::string());
  evaluation.step = 3;
  // Zero is a value, not an absence: the optional is set, so item 25 must read "0" instead of
  // staying empty.
  evaluation.qualitative = 0;
  struct Case {
    const char* name;
    ScriptParamValues values;
    std::vector<std::pair<int, std::string>> items;  // index, expected text ("" = empty)
  };
  const std::vector<Case> cases = {
      {"tax assessment", tax,
       {{0, "scnn"}, {1, "001"}, {2, "2006"}, {3, "4"}, {4, "12"}, {5, "0"}, {6, "2006"}, {7, "1"}, {8, "1"},
        {9, "0"}, {10, ""}, {11, ""}, {12, "/tmp/out"}, {13, "0101 农业"}, {14, "大型企业"},
        {15, "NS-001|纳税评估"}, {20, ""}, {24, ""}, {25, ""}}},
      {"evaluation step", evaluation,
       {{5, "2"}, {9, "0"}, {10, "A"}, {11, "示范公司"}, {12, ""}, {24, "3"}, {25, "0"}}},
  };
  for (const auto& c : cases) {
    const Variant p = TScriptParams(c.values);
    ASSERT_TRUE(p.isArray()) << c.name;
    EXPECT_EQ(p.lowBound(), 0) << c.name;
    EXPECT_EQ(p.highBound(), 26) << c.name;
    for (const auto& [i, want] : c.items) {
      const Variant& v = p.at(i);
      // Apart from item 20, an expected "" means the item was never written, so the Variant itself
      // must be empty, not just its text.
      if (want.empty() && i != 20)
        EXPECT_TRUE(v.isEmpty()) << c.name << " item " << i;
      else
        EXPECT_EQ(v.toStringOr(""), want) << c.name << " item " << i;
    }
    // The text comparison would also pass for a string "0", so the integer type is checked
    // separately.
    EXPECT_EQ(p.at(9).kind(), com::VarKind::Int32) << c.name;
    // No field writes to these indexes.
    for (int i : {16, 17, 18, 19, 21, 22, 23, 26}) EXPECT_TRUE(p.at(i).isEmpty()) << c.name << " item " << i;
  }
}

}  // namespace
}  // namespace fis::analysis
