// The computation of an industry's indicators: each indicator's script runs on the Pascal
// engine with `cds` (the indicator dataset, on the indicator being computed) and
// `getvalue`(formula text), then every row is graded and its deviation measured.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "ClientDataSet.h"

namespace fis::analysis {

// The script a new indicator starts with (lines separated by LF CR, as stored).
std::string DefaultIndicatorScript();

// The indicators of an industry, in Fxh order.
std::string IndicatorLibrarySql(const std::string& industry);
constexpr const char* kIndicatorTargetSql = "select * from zq_indexLib where 1=2";

// A script that failed: the engine's message with its line, and the indicator it belongs to.
class IndicatorScriptFailure : public std::runtime_error {
 public:
  IndicatorScriptFailure(const std::string& indicator, const std::string& message, int line);
  const std::string& indicator() const { return indicator_; }
  int line() const { return line_; }

 private:
  std::string indicator_;
  int line_;
};

using GetValueFn = std::function<std::string(const std::string& formula)>;

// Runs `script` with cds bound to the dataset's current record and getvalue answering `getValue`;
// a pending edit the script leaves is posted. Raises IndicatorScriptFailure.
void RunIndicatorScript(dataset::ClientDataSet& cds, const std::string& script, const GetValueFn& getValue);

// Every indicator's Fscripter in turn (the dataset's order), then fResult and fdegreen of each
// row. The first failing script ends the run.
void ComputeIndicators(dataset::ClientDataSet& cds, const GetValueFn& getValue);

// Fid 1..n in the dataset's order.
void RenumberIndicators(dataset::ClientDataSet& cds);

}  // namespace fis::analysis
