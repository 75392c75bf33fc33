/*
 * Packs the values a window has filled in into the positional Variant array its script reads,
 * writing an optional item only when it holds a value.
 */
#include "ScriptParams.h"

namespace fis::analysis {

using com::Variant;

Variant TScriptParams(const ScriptParamValues& v) {
  Variant p = Variant::array(0, kScriptParamsHigh);
  auto& a = p.arrMut().items;
  auto i32 = [](int x) { return Variant(static_cast<int32_t>(x)); };
  a[0] = Variant(std::string("scnn"));
  a[1] = Variant(v.company);
  a[2] = i32(v.year);
  a[3] = i32(v.quarter);
  a[4] = i32(v.month);
  a[5] = i32(v.periodMode);
  a[6] = i32(v.baseYear);
  a[7] = i32(v.baseQuarter);
  a[8] = i32(v.baseMonth);
  a[9] = i32(0);
  if (v.stepAnswer) a[10] = Variant(*v.stepAnswer);
  if (v.companyName) a[11] = Variant(*v.companyName);
  if (v.outputFolder) {
    // Trailing slashes and backslashes are stripped, but the loop stops at one character:
    // "/tmp/out/" becomes "/tmp/out", while a lone "/" stays as it is.
    std::string f = *v.outputFolder;
    while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    a[12] = Variant(f);
  }
  if (v.industry) a[13] = Variant(*v.industry);
  if (v.size) a[14] = Variant(*v.size);
  if (v.templ) a[15] = Variant(*v.templ);
  if (v.stepData) a[20] = *v.stepData;
  if (v.step) a[24] = i32(*v.step);
  if (v.qualitative) a[25] = i32(*v.qualitative);
  return p;
}

}  // namespace fis::analysis
