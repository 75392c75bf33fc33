// The windows of the program's areas, registered with the launcher at start.
#include "FDataFileDr.h"

namespace fis {

void registerProgramWindows() {
  reports::registerBackupWindows();
}

}  // namespace fis
