/*
 * Runs each indicator's script with the caller's dataset bound to it, then grades the rows in a
 * second pass that begins only after every script has succeeded. A script hands its result back by
 * writing to the dataset's fields, so the grading loop picks the values up from there and not from
 * a return value. Both whole-dataset functions position by 1-based record number and, when they
 * complete on a dataset with rows, finish on the first one.
 */
#include "IndicatorRun.h"

#include "IndicatorGrade.h"
#include "Rtl.h"
#include "Scripter.h"

namespace fis::analysis {

std::string DefaultIndicatorScript() {
  return "jv:=cds.FieldByName('Fformular').asstring;\n\r"
         "xx:= StrToFloat(getvalue(jv));\n\r"
         "cds.edit;\n\r"
         "cds.FieldByName('Fvalue').asfloat:= xx;";
}

std::string IndicatorLibrarySql(const std::string& industry) {
  std::string q;
  for (char c : industry) q += c == '\'' ? std::string("''") : std::string(1, c);
  return "select * from zq_indexLib where FvocationNumber='" + q + "'";
}

IndicatorScriptFailure::IndicatorScriptFailure(const std::string& indicator, const std::string& message, int line)
    : std::runtime_error(indicator + "：" + message), indicator_(indicator), line_(line) {}

void RunIndicatorScript(dataset::ClientDataSet& cds, const std::string& script, const GetValueFn& getValue) {
  pascal::Scripter engine;
  const com::Variant ref = pascal::ClientDataSetReference(cds);
  engine.host().addVariable("cds", [ref] { return ref; }, {});
  engine.host().addFunction("getvalue", 1, [&getValue](com::VariantList& a) {
    return com::Variant(getValue(a[0].isEmptyOrNull() ? std::string() : a[0].toString()));
  });
  // Read before the script runs, because a script may move the cursor and a failure must name the
  // indicator it started on.
  const std::string name = cds.findField("FName") ? cds.fieldByName("FName").asString() : std::string();
  try {
    engine.loadSource(script);
    engine.run();
  } catch (const pascal::ScriptError& e) {
    // The failure path settles the pending edit too, so the exception does not leave the caller's
    // dataset in edit state.
    cds.checkBrowseMode();
    throw IndicatorScriptFailure(name, e.what(), e.line());
  }
  cds.checkBrowseMode();
}

void ComputeIndicators(dataset::ClientDataSet& cds, const GetValueFn& getValue) {
  const int n = cds.recordCount();
  for (int i = 1; i <= n; ++i) {
    // Positioned anew for each pass, so a script that moved the cursor does not shift the next
    // one.
    cds.setRecNo(i);
    RunIndicatorScript(cds, cds.fieldByName("Fscripter").asString(), getValue);
  }
  for (int i = 1; i <= n; ++i) {
    cds.setRecNo(i);
    // For example, a value of 40 against a standard of 50 stores a deviation of -20.
    const double v = cds.fieldByName("FValue").asFloat();
    cds.edit();
    cds.fieldByName("fResult")
        .setAsInteger(GradeIndicator(v, cds.fieldByName("fRedYellow").asFloat(), cds.fieldByName("fYellowGreen").asFloat()));
    cds.fieldByName("fdegreen").setAsFloat(IndicatorDeviation(v, cds.fieldByName("Fstandard").asFloat()));
    cds.post();
  }
  if (n > 0) cds.first();
}

void RenumberIndicators(dataset::ClientDataSet& cds) {
  const int n = cds.recordCount();
  for (int i = 1; i <= n; ++i) {
    cds.setRecNo(i);
    cds.edit();
    cds.fieldByName("Fid").setAsInteger(i);
    cds.post();
  }
  if (n > 0) cds.first();
}

}  // namespace fis::analysis
