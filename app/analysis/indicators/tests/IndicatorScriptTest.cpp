// Indicator scripts on the Pascal engine with cds bound to a dataset the host owns and getvalue
// answered by a stand-in for the formula evaluation.
#include <gtest/gtest.h>

#include <map>

#include "IndicatorGrade.h"
#include "IndicatorRun.h"

namespace fis::analysis {
namespace {

using dataset::FieldType;

// Builds an empty in-memory dataset with the fields the run reads and writes. The default script
// assigns Fvalue while the field is declared FValue, so the tests also depend on field lookup
// ignoring case.
void makeLibrary(dataset::ClientDataSet& cds) {
  const std::pair<const char*, FieldType> fields[] = {
      {"FName", FieldType::String},     {"Fxh", FieldType::Integer},       {"Fid", FieldType::Integer},
      {"Fformular", FieldType::String}, {"Fscripter", FieldType::Memo},    {"FValue", FieldType::Float},
      {"Fstandard", FieldType::Float},  {"fRedYellow", FieldType::Float},  {"fYellowGreen", FieldType::Float},
      {"fResult", FieldType::Integer},  {"fdegreen", FieldType::Float},
  };
  for (const auto& [name, type] : fields) {
    dataset::FieldDef d;
    d.name = name;
    d.type = type;
    if (type == FieldType::String) d.size = 200;
    cds.fieldDefs().push_back(d);
  }
  cds.createDataSet();
}

void addIndicator(dataset::ClientDataSet& cds, const char* name, int xh, const char* formula, double standard, double ry,
                  double yg, const std::string& script = DefaultIndicatorScript()) {
  cds.append();
  cds.fieldByName("FName").setAsString(name);
  cds.fieldByName("Fxh").setAsInteger(xh);
  // A value outside 1..n, so the later check of Fid can pass only if RenumberIndicators wrote it.
  cds.fieldByName("Fid").setAsInteger(-100);
  cds.fieldByName("Fformular").setAsString(formula);
  cds.fieldByName("Fscripter").setAsString(script);
  cds.fieldByName("Fstandard").setAsFloat(standard);
  cds.fieldByName("fRedYellow").setAsFloat(ry);
  cds.fieldByName("fYellowGreen").setAsFloat(yg);
  cds.post();
}

// Rows are added in the order 2, 1, 3 and indexed on Fxh, so the run must follow the index. F2
// answers 40 against a standard of 50, which gives -20, and with bounds 70 and 60 a low value is
// green. F1 answers 6 against 5, giving 20, and 0.8 lies below the red bound of 1.
TEST(IndicatorScripts, TheDefaultScriptStoresTheFormulasValueInTheHostsDataset) {
  dataset::ClientDataSet cds;
  makeLibrary(cds);
  addIndicator(cds, "资产负债率", 2, "F2", 50, 70, 60);
  addIndicator(cds, "总资产净利率", 1, "F1", 5, 3, 5);
  addIndicator(cds, "总资产周转率", 3, "F3", 1.2, 1, 1.5);
  cds.setIndexFieldNames("Fxh");
  const std::map<std::string, std::string> values = {{"F1", "6"}, {"F2", "40"}, {"F3", "0.8"}};
  std::vector<std::string> asked;
  // Recording the formulas proves that each script passed its own row's Fformular, once and in
  // order; at() throws on an unexpected one.
  ComputeIndicators(cds, [&](const std::string& f) {
    asked.push_back(f);
    return values.at(f);
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"F1", "F2", "F3"}));  // in Fxh order
  const struct {
    double value;
    int grade;
    double deviation;
  } want[] = {{6, kGradeGreen, 20}, {40, kGradeGreen, -20}, {0.8, kGradeRed, (0.8 - 1.2) * 100 / 1.2}};
  for (int i = 0; i < 3; ++i) {
    cds.setRecNo(i + 1);
    EXPECT_DOUBLE_EQ(cds.fieldByName("FValue").asFloat(), want[i].value) << i;
    EXPECT_EQ(cds.fieldByName("fResult").asInteger(), want[i].grade) << i;
    // Compared with a tolerance because the third deviation, about -33.33, has no exact binary
    // form.
    EXPECT_NEAR(cds.fieldByName("fdegreen").asFloat(), want[i].deviation, 1e-9) << i;
  }
  RenumberIndicators(cds);
  for (int i = 1; i <= 3; ++i) {
    cds.setRecNo(i);
    EXPECT_EQ(cds.fieldByName("Fid").asInteger(), i);
  }
}

TEST(IndicatorScripts, ScriptsReachTheDatasetAndReportTheirLine) {
  const struct {
    const char* name;
    std::string script;
    double value;  // FValue afterwards
    int errorLine;  // 0: none
  } cases[] = {
      {"moves and writes back", "cds.edit;\n\rcds.FieldByName('FValue').AsFloat := cds.FieldByName('Fstandard').AsFloat * 2;", 100, 0},
      {"a pending edit is posted", "cds.Edit;\n\rcds.FieldValues['FValue'] := 7;", 7, 0},
      {"getvalue of the formula", "cds.edit; cds.FieldByName('FValue').asfloat := StrToFloat(getvalue('x')) + 1;", 13.5, 0},
      {"an exception names its line", "cds.edit;\n\r\n\rraise Exception.Create('kaputt');", 0, 3},
      {"an unknown field", "x := cds.FieldByName('Nope').AsFloat;", 0, 1},
  };
  for (const auto& c : cases) {
    // A new dataset for each case, so a value or pending edit from one script cannot satisfy the
    // next.
    dataset::ClientDataSet cds;
    makeLibrary(cds);
    addIndicator(cds, "甲", 1, "x", 50, 1, 2);
    try {
      RunIndicatorScript(cds, c.script, [](const std::string&) { return std::string("12.5"); });
      // Reached only when nothing was thrown, so a case that expects an error fails here if the
      // script succeeds.
      EXPECT_EQ(c.errorLine, 0) << c.name;
    } catch (const IndicatorScriptFailure& e) {
      EXPECT_EQ(e.line(), c.errorLine) << c.name << ": " << e.what();
      EXPECT_EQ(e.indicator(), "甲");
    }
    // Checked after failures as well: the raise case leaves an edit open, and RunIndicatorScript
    // must still end it. Its FValue was not assigned and reads as 0.
    EXPECT_EQ(cds.state(), dataset::DataSetState::Browse) << c.name;
    EXPECT_DOUBLE_EQ(cds.fieldByName("FValue").asFloat(), c.value) << c.name;
  }
}

}  // namespace
}  // namespace fis::analysis
