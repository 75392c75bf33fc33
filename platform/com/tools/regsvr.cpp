// regsvr [-s] [-u] LIBRARY: records (or with -u removes) the ProgIDs of a server library in the
// class registry. -s: silent, only the exit code tells.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ServerObjects.h"

// Exit codes are 0 for success or help, 1 when the library cannot be registered or unregistered,
// and 2 for wrong usage.
int main(int argc, char** argv) {
  bool silent = false, unregister = false;
  std::string lib;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-s" || a == "/s") silent = true;
    else if (a == "-u" || a == "/u") unregister = true;
    else if (a == "-h" || a == "--help") {
      std::puts("usage: regsvr [-s] [-u] LIBRARY");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "regsvr: unknown option %s\n", a.c_str());
      return 2;
    } else lib = a;
  }
  if (lib.empty()) {
    std::fprintf(stderr, "usage: regsvr [-s] [-u] LIBRARY\n");
    return 2;
  }
  // A relative name is resolved against the current directory, so the registration does not depend
  // on where it was run from.
  std::string path = std::filesystem::absolute(lib).string();
  const char* what = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  try {
    int32_t hr = unregister ? fis::com::unregisterServerLibrary(path) : fis::com::registerServerLibrary(path);
    // Any code other than zero counts as failure.
    if (hr != 0) {
      if (!silent) {
        std::fprintf(stderr, "%s in %s failed. Return code was: %s\n", what, path.c_str(),
                     fis::com::hresultText(hr).c_str());
        if (const std::string why = fis::com::lastRegistrationError(); !why.empty())
          std::fprintf(stderr, "%s\n", why.c_str());
      }
      return 1;
    }
  } catch (const std::exception& e) {
    if (!silent) std::fprintf(stderr, "%s\n", e.what());
    // An exception gives the same exit code as a failed call, which is all that a silent run
    // reports.
    return 1;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", what, path.c_str());
  return 0;
}
