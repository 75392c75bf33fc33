// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"
#include "FwhCompany.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
  reports::registerLinkWindows();
}

}  // namespace fis
