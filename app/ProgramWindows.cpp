// The windows of the program's areas, registered with the launcher at start.
#include "ChartFrame.h"
#include "FDataFileDr.h"
#include "FDfMain.h"
#include "FCWZBindex.h"
#include "FDfWordReport.h"
#include "FEditAndCacu.h"
#include "FtestGrade.h"
#include "FduponAnalysis.h"
#include "FrmStruts.h"
#include "FamularReadData.h"
#include "FGetTaxReport.h"
#include "FTestTax.h"
#include "FoutTemp.h"
#include "FProof.h"
#include "FReportEdit.h"
#include "FReportDelete.h"
#include "FReportTotal.h"
#include "FReportInput.h"
#include "FZqWord.h"
#include "FwhCompany.h"
#include "PeriodWindows.h"
#include "ScriptRuns.h"
#include "StartUp.h"

namespace fis {

// Calls the register function of each area in turn. An area whose windows belong to this start
// sequence needs its call in this list as well as its include above. FinishScriptRuns is handed
// over as a function, so it does its work when the session ends and not during this call.
void registerProgramWindows() {
  // Quitting with background report runs under way: ask, then wait for them (or cancel them).
  app::setBeforeSessionEnd(analysis::FinishScriptRuns);
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  app::registerChartFrames();
  analysis::registerPeriodWindows();
  reports::registerVerifyWindows();
  reports::registerReportInputWindows();
  reports::registerReportEditWindows();
  reports::registerFormulaFetchWindows();
  analysis::registerTaxReadWindows();
  analysis::registerFormatExportWindows();
  analysis::registerCalculationWindow();
  analysis::registerIndicatorWindow();
  // Gives the launcher the name TFduponAnalysis together with a function that creates the dialog.
  // No DuPont window or diagram exists after this call; the dialog is built when that function
  // runs.
  analysis::registerDupontWindow();
  reports::registerArchiveWindows();
  reports::registerTotalWindows();
  analysis::registerTemplateEditorWindow();
  analysis::registerWordReportWindows();
  reports::registerDesignerWindows();
  analysis::registerEvaluationWindows();
  analysis::registerTaxAssessmentWindow();
}

}  // namespace fis
