// The comprehensive evaluation without its window: the template row, the parameter vectors of
// the three calculation steps and of the Word run, the split of the final answer, the
// qualitative data taken from the grid, and the three synchronous script runs.
#pragma once

#include <QColor>
#include <functional>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "ScriptParams.h"
#include "SheetModel.h"
#include "com/Variant.h"

namespace fis::analysis {

inline constexpr const char* kEvaluationType = "功效系数评价法";
inline constexpr const char* kEvaluationCompany = "001";

// The row the qualitative grid is read from (by number alone).
std::string QualitativeNameSql(const std::string& number);

// What the window uses of a template row; the three area numbers are -1 when empty.
struct EvaluationTemplate {
  bool found = false;
  std::string number, calcScript, wordScript, qualitativeName, note;
  int startRow = -1, endRow = -1, colCount = -1;
};
EvaluationTemplate ReadEvaluationTemplate(const std::string& number, const std::string& industryCode);

// The qualitative data of step 3 and the Word run: item 20 and the flag of item 25.
struct QualitativeData {
  com::Variant packet;  // a data packet, or an empty text when there is no area
  int flag = 0;
};
// Fields Fv1..FvN (N = colCount) of text, one row per grid row startRow..endRow, each the text
// the grid shows in that cell (empty past the grid). A start or end row that is empty (-1), or
// a column count below 1 (a packet needs a field), means no area.
QualitativeData BuildQualitativeData(const sheet::SheetModel& grid, int startRow, int endRow, int colCount);

// The final answer "score|conclusion" split at its first "|": no "|" gives an empty score and
// the whole text as conclusion.
struct EvaluationAnswer {
  std::string score, conclusion;
};
EvaluationAnswer SplitAnswer(const std::string& answer);

// The window's choices a run reads.
struct EvaluationChoice {
  int year = 2006, quarter = 1, month = 1;
  int periodMode = 2;              // 2 year, 1 quarter, 0 month
  std::string industry = "0000 全行业";  // item 13
  std::string size = "全行业";     // item 14
  std::string item;                // item 15: the checked "<number>|<name>"
};
// Items 0-9 (company "001", the base period equal to the current one), 13, 14 and 15.
ScriptParamValues EvaluationValues(const EvaluationChoice& c);
// The Word run: items 0-9, 11 the name, 12 the folder, 13-15, 20 and 25 the qualitative data,
// 24 = 1.
com::Variant WordRunVector(const EvaluationChoice& c, const std::string& companyName, const std::string& folder,
                           const QualitativeData& q);

// Runs one step synchronously through the session's script host; replaceable for tests of the
// step logic alone. The default is app::RunScript with the session's data-access object.
using StepRunner = std::function<com::Variant(const std::string& script, const com::Variant& params)>;
com::Variant RunStepScript(const std::string& script, const com::Variant& params);

// The three steps. Step 1's packet goes into `indicators`; a failing step shows its error
// (through the data-access client, or the dataset's message when step 1's answer is no
// packet) and ends the run: false then, later steps not run.
bool RunEvaluationSteps(const std::string& script, const EvaluationChoice& c,
                        const std::function<QualitativeData()>& qualitative, dataset::ClientDataSet& indicators,
                        EvaluationAnswer& answer, const StepRunner& run = RunStepScript);

// The background of an indicator row by its FtypeName: 1 white, 2 $F1EDEF, 3 $AFF7FA (Delphi
// colours are $BBGGRR); invalid (unchanged) for other and empty values.
QColor IndicatorRowColor(const com::Variant& typeName);

}  // namespace fis::analysis
