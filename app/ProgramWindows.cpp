// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FrmStruts.h"
#include "FwhCompany.h"
#include "PeriodWindows.h"
#include "ScriptRuns.h"
#include "StartUp.h"

namespace fis {

void registerProgramWindows() {
  // Quitting with background report runs under way: ask, then wait for them (or cancel them).
  app::setBeforeSessionEnd(analysis::FinishScriptRuns);
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  analysis::registerPeriodWindows();
}

}  // namespace fis
