// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FCWZBindex.h"
#include "FEditAndCacu.h"
#include "FduponAnalysis.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  analysis::registerCalculationWindow();
  analysis::registerIndicatorWindow();
  analysis::registerDupontWindow();
}

}  // namespace fis
