// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FCWZBindex.h"
#include "FEditAndCacu.h"
#include "FduponAnalysis.h"
#include "FrmStruts.h"
#include "FamularReadData.h"
#include "FGetTaxReport.h"
#include "FoutTemp.h"
#include "FProof.h"
#include "FReportEdit.h"
#include "FReportDelete.h"
#include "FReportTotal.h"
#include "FReportInput.h"
#include "FwhCompany.h"
#include "PeriodWindows.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  analysis::registerPeriodWindows();
  reports::registerVerifyWindows();
  reports::registerReportInputWindows();
  reports::registerReportEditWindows();
  reports::registerFormulaFetchWindows();
  analysis::registerTaxReadWindows();
  analysis::registerFormatExportWindows();
  analysis::registerCalculationWindow();
  analysis::registerIndicatorWindow();
  analysis::registerDupontWindow();
  reports::registerArchiveWindows();
  reports::registerTotalWindows();
}

}  // namespace fis
