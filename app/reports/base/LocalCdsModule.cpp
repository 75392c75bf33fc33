// The lookup data module joins the program's data modules, right after the form metadata.
#include "DataModules.h"
#include "LocalCds.h"

namespace {
const bool registered = fis::app::RegisterDataModule("TLocalCds", 20, [] {
  return std::unique_ptr<QObject>(new fis::reports::TLocalCds());
});
}  // namespace
