// Creation of server objects by ProgID and the server-library side of it.
//
// A server library is "<Stem>.so" in the program folder for ProgIDs "<Stem>.<Class>". It
// exports, as C functions:
//   int32_t DllGetClassObject(const char* progId, void** factory)  -> fis::com::ClassFactory*
//   int32_t DllCanUnloadNow()
//   int32_t DllRegisterServer()     records every ProgID of the library in the class registry
//   int32_t DllUnregisterServer()
// FISCANA_SERVER_LIBRARY(...) below defines all four from a list of classes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dispatch.h"

namespace fis::com {

class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual DispatchPtr createInstance() = 0;
};

// The folder of the running program ("build/bin"); FISCANA_BIN overrides it (tests run from
// another folder). No trailing separator.
std::string programFolder();

// The class registry: a text file of "ProgID=library path" lines. Its location is the setting
// FISCANA_REGISTRY; by default "<program folder>/classes.reg" when that folder is writable,
// else "$XDG_CONFIG_HOME/fiscana/classes.reg" (~/.config/...). Lookups read both.
class ClassRegistry {
 public:
  static std::string writablePath();
  static std::vector<std::string> searchPaths();
  static std::optional<std::string> lookup(const std::string& progId);
  static void add(const std::string& progId, const std::string& libraryPath);  // atomic, locked
  static void remove(const std::string& progId);
};

// Loads a server library (once per process) and returns its handle; raises OleError.
void* loadServerLibrary(const std::string& path);
// Calls DllRegisterServer / DllUnregisterServer of a library. Returns the HRESULT.
int32_t registerServerLibrary(const std::string& path);
int32_t unregisterServerLibrary(const std::string& path);
// The reason the last registration of this thread failed inside a library ("" when unknown).
std::string lastRegistrationError();

// CreateOleObject: the registry names the library, the library's class factory makes the
// object. Raises OleError(REGDB_E_CLASSNOTREG_) for an unregistered ProgID, or the factory's
// error. Every call on the returned object goes through the error boundary.
DispatchPtr CreateOleObject(const std::string& progId);

// The programs' rule: try CreateOleObject; on failure register "<program folder>/<Stem>.so"
// silently, wait for it, and try once more. When the library file is missing, raises
// OleError with "<Stem>.so文件丢失,请重新安装." (the caller shows it and ends the operation).
DispatchPtr CreateServerObject(const std::string& progId);
std::string serverLibraryFileName(const std::string& progId);  // "Hallex.so"
extern const char* const kMissingLibrarySuffix;                // "文件丢失,请重新安装."

// Used by FISCANA_SERVER_LIBRARY.
struct ServerClass {
  const char* progId;
  DispatchPtr (*create)();
};
int32_t serverGetClassObject(const ServerClass* classes, size_t n, const char* progId, void** factory);
int32_t serverRegister(const ServerClass* classes, size_t n, const void* anyAddressInLibrary, bool add);

}  // namespace fis::com

#define FISCANA_SERVER_LIBRARY(...)                                                            \
  namespace {                                                                                  \
  const ::fis::com::ServerClass fiscanaServerClasses[] = {__VA_ARGS__};                        \
  constexpr size_t fiscanaServerClassCount = sizeof(fiscanaServerClasses) / sizeof(fiscanaServerClasses[0]); \
  }                                                                                            \
  extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(const char* progId, void** f) { \
    return ::fis::com::serverGetClassObject(fiscanaServerClasses, fiscanaServerClassCount, progId, f); \
  }                                                                                            \
  extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() { return 1; }      \
  extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {              \
    return ::fis::com::serverRegister(fiscanaServerClasses, fiscanaServerClassCount,           \
                                      reinterpret_cast<const void*>(&DllRegisterServer), true); \
  }                                                                                            \
  extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {            \
    return ::fis::com::serverRegister(fiscanaServerClasses, fiscanaServerClassCount,           \
                                      reinterpret_cast<const void*>(&DllRegisterServer), false); \
  }
