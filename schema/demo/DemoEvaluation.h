// The demo's comprehensive-evaluation content: the efficacy-coefficient template GX-001 (its
// calculation and Word scripts), the display template of its qualitative report GX-DXPJ and the
// judge template A-Test-001's script.
#pragma once

#include <map>
#include <string>

#include "DbConnection.h"

namespace fis::schema {

// GX-001's calculation script: step 1 scores the template's indicators of the stored BALANCE
// and PROFIT (60 + 40 x (value - 不允许值) / (满意值 - 不允许值), within 0..100, weighted),
// step 2 answers the weighted quantitative score, step 3 adds the qualitative grades (80 / 20)
// and answers "score|conclusion".
std::string demoEvaluationScript();
// GX-001's Word script: the same scores written as "<folder>\GX-001.doc" through "Word.Application".
std::string demoEvaluationWordScript();
// A-Test-001's judge script: its indicators, weights and scales as "<folder>\A-Test-001.doc".
std::string demoJudgeScript();
// .xlsx bytes of GX-DXPJ 定性评价表: three qualitative items in rows 3-5, their grades in column 2
// and their mean below.
std::string demoQualitativeTemplate();

// EVAL_SCRIPT_C, EVAL_SCRIPT_W, EVAL_SCRIPT_JUDGE and DISP_DXPJ_1.
void addDemoEvaluationValues(std::map<std::string, dbx::Variant>& values);

}  // namespace fis::schema
