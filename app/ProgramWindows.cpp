// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FCWZBindex.h"
#include "FEditAndCacu.h"
#include "FduponAnalysis.h"
#include "FrmStruts.h"
#include "FwhCompany.h"
#include "PeriodWindows.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  analysis::registerPeriodWindows();
  analysis::registerCalculationWindow();
  analysis::registerIndicatorWindow();
  analysis::registerDupontWindow();
}

}  // namespace fis
