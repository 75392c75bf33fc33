// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FrmStruts.h"
#include "FProof.h"
#include "FReportDelete.h"
#include "FReportEdit.h"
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
  reports::registerArchiveWindows();
  reports::registerTotalWindows();
}

}  // namespace fis
