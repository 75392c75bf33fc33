// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FGetTaxReport.h"
#include "FoutTemp.h"
#include "FProof.h"
#include "FReportEdit.h"
#include "FReportInput.h"
#include "FwhCompany.h"
#include "FrmStruts.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  reports::registerVerifyWindows();
  reports::registerReportInputWindows();
  reports::registerReportEditWindows();
  analysis::registerTaxReadWindows();
  analysis::registerFormatExportWindows();
}

}  // namespace fis
