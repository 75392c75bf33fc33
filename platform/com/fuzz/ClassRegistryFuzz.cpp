// A class-registry file from outside: looked up by ProgID as CreateOleObject does. The file
// is the process's registry (FISCANA_REGISTRY); a lookup never loads a library.
#include <cstdlib>
#include <exception>

#include "FuzzTarget.h"
#include "ServerObjects.h"

FISCANA_FUZZ_TARGET(class_registry) {
  static fis::fuzz::ScratchFile file(".reg");
  static const bool pointed = ::setenv("FISCANA_REGISTRY", file.path().c_str(), 1) == 0;
  (void)pointed;
  try {
    file.write(data, size);
    for (const char* progId : {"Hallex.coDspCore", "sandrel.cntcore", "", "="})
      (void)fis::com::ClassRegistry::lookup(progId);
  } catch (const std::exception&) {
  }
  return 0;
}
