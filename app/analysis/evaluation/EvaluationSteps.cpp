/*
 * Takes an evaluation from a template row to a split answer without needing a window. The row
 * supplies the script text and the grid area, and the user's choices become one parameter set that
 * is kept through all three steps. Step 1 fills the caller's dataset, step 2 receives that dataset
 * back, and step 3 receives the qualitative rows plus step 2's text. An Empty answer at any step
 * ends the sequence.
 */
#include "EvaluationSteps.h"

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "MessageService.h"
#include "TestTemplates.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {

using com::Variant;

namespace {
constexpr int kPacketTextSize = 255;

// A missing field and a null one both give -1, so a stored 0 stays distinct from "no value".
int areaNumber(dataset::ClientDataSet& ds, const char* field) {
  dataset::Field* f = ds.findField(field);
  if (!f || f->isNull()) return -1;
  return f->asInteger();
}

std::string textOf(dataset::ClientDataSet& ds, const char* field) {
  dataset::Field* f = ds.findField(field);
  return f && !f->isNull() ? f->asString() : std::string();
}
}  // namespace

std::string QualitativeNameSql(const std::string& number) {
  return "select * from vx_testTemp  where FtempNumber=" + app::QuotedSql(number);
}

EvaluationTemplate ReadEvaluationTemplate(const std::string& number, const std::string& industryCode) {
  EvaluationTemplate t;
  t.number = number;
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, TestTemplateRowSql(number, industryCode));
  // Without a row only the number is set: found stays false and the area numbers stay -1, which
  // BuildQualitativeData treats as no area.
  if (!ds.active() || ds.isEmpty()) return t;
  ds.first();
  t.found = true;
  t.calcScript = app::BlobFieldToStr(ds, "Fscripter_c");
  t.wordScript = app::BlobFieldToStr(ds, "Fscripter_W");
  t.qualitativeName = text::trim(textOf(ds, "FQualitativeName"));
  t.note = textOf(ds, "Fnote");
  t.startRow = areaNumber(ds, "FstartRow");
  t.endRow = areaNumber(ds, "FendRow");
  t.colCount = areaNumber(ds, "FcolCount");
  return t;
}

QualitativeData BuildQualitativeData(const sheet::SheetModel& grid, int startRow, int endRow, int colCount) {
  QualitativeData q;
  // An end row below a valid start row passes this test and gives a packet with fields but no
  // rows, with flag 1.
  if (startRow < 0 || endRow < 0 || colCount <= 0) {
    q.packet = Variant(std::string());
    return q;
  }
  dataset::ClientDataSet ds;
  for (int c = 1; c <= colCount; ++c)
    ds.fieldDefs().push_back({.name = "Fv" + std::to_string(c), .type = dataset::FieldType::String,
                              .size = kPacketTextSize});
  ds.createDataSet();
  for (int r = startRow; r <= endRow; ++r) {
    ds.append();
    // Grid columns count from 1 here and dataset fields from 0, so column 1 goes to Fv1 at index
    // 0. Rows 3 to 5 with colCount 2 give three records of two fields.
    for (int c = 1; c <= colCount; ++c) ds.field(c - 1).setAsString(grid.displayText(r, c).toStdString());
    ds.post();
  }
  // Folds the appended rows into the base data, so the packet carries them as plain rows and not
  // as pending inserts.
  ds.mergeChangeLog();
  q.packet = ds.data();
  q.flag = 1;
  return q;
}

EvaluationAnswer SplitAnswer(const std::string& answer) {
  // Only the first bar splits: "85|good|stable" gives score "85" and conclusion "good|stable".
  const size_t bar = answer.find('|');
  if (bar == std::string::npos) return {"", answer};
  return {answer.substr(0, bar), answer.substr(bar + 1)};
}

ScriptParamValues EvaluationValues(const EvaluationChoice& c) {
  ScriptParamValues v;
  v.company = kEvaluationCompany;
  v.year = v.baseYear = c.year;
  v.quarter = v.baseQuarter = c.quarter;
  v.month = v.baseMonth = c.month;
  v.periodMode = c.periodMode;
  v.industry = c.industry;
  v.size = c.size;
  v.templ = c.item;
  return v;
}

Variant WordRunVector(const EvaluationChoice& c, const std::string& companyName, const std::string& folder,
                      const QualitativeData& q) {
  ScriptParamValues v = EvaluationValues(c);
  v.companyName = companyName;
  v.outputFolder = folder;
  v.stepData = q.packet;
  v.step = 1;
  v.qualitative = q.flag;
  return TScriptParams(v);
}

Variant RunStepScript(const std::string& script, const Variant& params) {
  return app::RunScript(app::session().DataObj, script, params, false, false, 0);
}

// Answer is written only after step 3, so a false return leaves the caller's value as it was,
// while indicators may already hold step 1's rows.
bool RunEvaluationSteps(const std::string& script, const EvaluationChoice& c,
                        const std::function<QualitativeData()>& qualitative, dataset::ClientDataSet& indicators,
                        EvaluationAnswer& answer, const StepRunner& run) {
  ScriptParamValues v = EvaluationValues(c);
  v.step = 1;
  // A step the client declined to repeat answers Empty: the run ends there.
  const Variant rows = run(script, TScriptParams(v));
  if (rows.isEmpty()) return false;
  try {
    indicators.setData(rows);
  } catch (const std::exception& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
  v.step = 2;
  v.stepData = indicators.active() ? indicators.data() : Variant::null();
  const Variant second = run(script, TScriptParams(v));
  if (second.isEmpty()) return false;
  // The step 2 text stays in v beside the new stepData, so step 3 sees both.
  v.stepAnswer = second.toStringOr();
  v.step = 3;
  // The grid is read only now, after two successful steps; without a callback step 3 gets an empty
  // text and flag 0.
  const QualitativeData q = qualitative ? qualitative() : QualitativeData{Variant(std::string()), 0};
  v.stepData = q.packet;
  v.qualitative = q.flag;
  const Variant third = run(script, TScriptParams(v));
  if (third.isEmpty()) return false;
  answer = SplitAnswer(third.toStringOr());
  return true;
}

QColor IndicatorRowColor(const Variant& typeName) {
  if (typeName.isEmptyOrNull()) return {};
  int type = 0;
  try {
    // Text that is no number throws here and ends as the invalid colour, like an unknown type.
    type = typeName.toInt32();
  } catch (const std::exception&) {
    return {};
  }
  switch (type) {
    case 1: return QColor(0xFF, 0xFF, 0xFF);
    case 2: return QColor(0xEF, 0xED, 0xF1);
    case 3: return QColor(0xFA, 0xF7, 0xAF);
    default: return {};
  }
}

}  // namespace fis::analysis
