// The windows of the program's areas, registered with the launcher at start.
#include "ChartFrame.h"
#include "FDataFileDr.h"
#include "FrmStruts.h"
#include "FwhCompany.h"
#include "PeriodWindows.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  reports::registerLinkWindows();
  app::registerListForms();
  app::registerChartFrames();
  analysis::registerPeriodWindows();
}

}  // namespace fis
