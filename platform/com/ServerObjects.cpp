/*
 * Turns a ProgID into a live object from a shared library. CreateServerObject() calls
 * CreateOleObject(), which looks the ProgID up in the class registry, loads the named library,
 * asks its DllGetClassObject for a factory and wraps the new object so that failing calls arrive
 * as OleError. If that fails, the library in the program folder is asked to register itself,
 * normally through serverRegister(), and creation is tried once more. The registry text is read
 * anew on each lookup, while library handles stay cached for the process under libMutex().
 */
#include "ServerObjects.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "IniFile.h"

namespace fs = std::filesystem;

namespace fis::com {

const char* const kMissingLibrarySuffix = "文件丢失,请重新安装.";

namespace {

constexpr int32_t CO_E_CLASSSTRING_ = static_cast<int32_t>(0x800401F3);
constexpr int32_t ERROR_MOD_NOT_FOUND_ = static_cast<int32_t>(0x8007007E);
constexpr int32_t SELFREG_E_CLASS_ = static_cast<int32_t>(0x80040201);

using GetClassObjectFn = int32_t (*)(const char*, void**);
using RegisterFn = int32_t (*)();

// Every call on a created object crosses the error boundary.
class BoundaryDispatch : public Dispatch {
 public:
  // CreateOleObject() checks the factory's result before wrapping it, so inner_ is not null there;
  // the methods rely on that.
  explicit BoundaryDispatch(DispatchPtr inner) : inner_(std::move(inner)) {}
  Variant invoke(std::string_view method, VariantList& args) override {
    return callAcrossBoundary([&] { return inner_->invoke(method, args); });
  }
  Variant getProperty(std::string_view name) override {
    return callAcrossBoundary([&] { return inner_->getProperty(name); });
  }
  void setProperty(std::string_view name, const Variant& value) override {
    callAcrossBoundary([&] {
      inner_->setProperty(name, value);
      return 0;
    });
  }
  bool hasMethod(std::string_view name) const override { return inner_->hasMethod(name); }
  std::string className() const override { return inner_->className(); }

 private:
  DispatchPtr inner_;
};

class FunctionFactory : public ClassFactory {
 public:
  explicit FunctionFactory(DispatchPtr (*create)()) : create_(create) {}
  DispatchPtr createInstance() override { return create_(); }

 private:
  DispatchPtr (*create_)();
};

std::mutex& libMutex() {
  static std::mutex m;
  return m;
}
// Why the last DllRegisterServer / DllUnregisterServer of this process failed.
std::string& lastRegistrationErrorText() {
  // One text per thread: it has to be read on the thread that ran the registration.
  static thread_local std::string text;
  return text;
}

std::map<std::string, void*>& loadedLibraries() {
  static std::map<std::string, void*> libs;
  return libs;
}

std::string userRegistryPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // An empty variable counts as unset: with XDG_CONFIG_HOME empty and HOME=/home/u the result is
  // /home/u/.config/fiscana/classes.reg.
  if (xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
  else base = "/tmp";
  return base + "/fiscana/classes.reg";
}

struct RegEntry {
  std::string progId, path;
};

// The registry's text. A missing file is an empty registry. Anything else that is not a
// regular file (a FIFO, a device, a folder) is refused without waiting on it: the file is
// opened non-blocking and checked before a byte is read.
std::string readRegistryText(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Only a missing file or folder counts as empty. Another failure, such as denied permission,
    // raises, so updateRegistry() cannot take unreadable entries for none and overwrite them.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw OleError(SELFREG_E_CLASS_, "Cannot read the class registry " + file + ": " + std::strerror(errno));
  }
  struct stat st {};
  // Checks the open descriptor, not the path, so the file tested is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw OleError(SELFREG_E_CLASS_, "The class registry " + file + " is not a regular file");
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      // Saved first because close() may change errno.
      int err = errno;
      ::close(fd);
      throw OleError(SELFREG_E_CLASS_, "Cannot read the class registry " + file + ": " + std::strerror(err));
    }
    if (k == 0) break;
    text.append(buf, static_cast<size_t>(k));
  }
  ::close(fd);
  return text;
}

std::vector<RegEntry> readRegistry(const std::string& file) {
  std::vector<RegEntry> out;
  std::istringstream in(readRegistryText(file));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    // The first '=' splits the line, so a path may contain one: "A.B=/x=y" gives the path "/x=y".
    // Lines without '=' or without a ProgID are dropped, and the next updateRegistry() writes the
    // file without them.
    if (eq == std::string::npos || eq == 0) continue;
    out.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return out;
}

// Read-modify-write of the registry under an exclusive lock on a lock file beside it.
template <class F>
void updateRegistry(F&& change) {
  std::string file = ClassRegistry::writablePath();
  fs::create_directories(fs::path(file).parent_path());
  std::string lockPath = file + ".lock";
  // Locking a separate file keeps the lock meaningful even when the write puts a new file in the
  // registry's place.
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw OleError(SELFREG_E_CLASS_, "Cannot lock the class registry " + file);
  ::flock(fd, LOCK_EX);
  try {
    // Read only once the lock is requested and granted; entries read earlier could miss another
    // process's change and erase it on writing. If change() throws, the file stays as it was.
    std::vector<RegEntry> entries = readRegistry(file);
    change(entries);
    std::string text;
    for (const auto& e : entries) text += e.progId + "=" + e.path + "\n";
    text::writeFileAtomically(file, text);
  } catch (...) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
    throw;
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace

std::string programFolder() {
  if (const char* env = std::getenv("FISCANA_BIN"); env && *env) {
    // "/opt/bin//" becomes "/opt/bin", while a lone "/" is kept.
    std::string s(env);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string ClassRegistry::writablePath() {
  if (const char* env = std::getenv("FISCANA_REGISTRY"); env && *env) return env;
  std::string dir = programFolder();
  // Tests the folder, not the file, since the first registration still has to create classes.reg
  // there.
  if (::access(dir.c_str(), W_OK) == 0) return dir + "/classes.reg";
  return userRegistryPath();
}

std::vector<std::string> ClassRegistry::searchPaths() {
  if (const char* env = std::getenv("FISCANA_REGISTRY"); env && *env) return {env};
  return {programFolder() + "/classes.reg", userRegistryPath()};
}

// The first match wins, so an entry beside the program hides one for the same ProgID in the user's
// file. A file that exists but cannot be read raises instead of being skipped.
std::optional<std::string> ClassRegistry::lookup(const std::string& progId) {
  for (const auto& file : searchPaths())
    for (const auto& e : readRegistry(file))
      if (sameTextAscii(e.progId, progId)) return e.path;
  return std::nullopt;
}

void ClassRegistry::add(const std::string& progId, const std::string& libraryPath) {
  updateRegistry([&](std::vector<RegEntry>& entries) {
    // Dropping the old entry before appending leaves one line per re-registered ProgID, so
    // lookup() cannot find its former path in this file.
    std::erase_if(entries, [&](const RegEntry& e) { return sameTextAscii(e.progId, progId); });
    entries.push_back({progId, libraryPath});
  });
}

void ClassRegistry::remove(const std::string& progId) {
  updateRegistry([&](std::vector<RegEntry>& entries) {
    std::erase_if(entries, [&](const RegEntry& e) { return sameTextAscii(e.progId, progId); });
  });
}

void* loadServerLibrary(const std::string& path) {
  // Held through dlopen(), so two threads cannot load the same path at once. In return, a
  // library's static initializers must not call this function, as the mutex is not recursive. The
  // cache key is the exact path text, and a failed load is not cached, so a later call tries
  // again.
  std::lock_guard<std::mutex> lock(libMutex());
  auto& libs = loadedLibraries();
  auto it = libs.find(path);
  if (it != libs.end()) return it->second;
  if (!fs::exists(path)) throw OleError(ERROR_MOD_NOT_FOUND_, "The specified module could not be found: " + path);
  // Loading opens the file: a FIFO or device named as a library would block or misbehave.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    throw OleError(ERROR_MOD_NOT_FOUND_, "The specified module is not a regular file: " + path);
  // RTLD_NOW reports unresolved symbols here and not in some later call. RTLD_LOCAL keeps the
  // equally named Dll... exports of the libraries out of the global symbol lookup; they are
  // reached through the handle.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = ::dlerror();
    throw OleError(ERROR_MOD_NOT_FOUND_, std::string("Cannot load ") + path + ": " + (err ? err : "unknown error"));
  }
  // The handle stays open, because objects made by the library need its code to remain mapped.
  libs.emplace(path, h);
  return h;
}

// Raises OleError when the library cannot be loaded or lacks the symbol; a registration that fails
// inside the library comes back as the returned HRESULT instead.
static int32_t callRegister(const std::string& path, const char* symbol) {
  void* h = loadServerLibrary(path);
  auto fn = reinterpret_cast<RegisterFn>(::dlsym(h, symbol));
  if (!fn) throw OleError(E_UNEXPECTED_, std::string("The library has no ") + symbol + ": " + path);
  return fn();
}

int32_t registerServerLibrary(const std::string& path) { return callRegister(path, "DllRegisterServer"); }
int32_t unregisterServerLibrary(const std::string& path) { return callRegister(path, "DllUnregisterServer"); }

DispatchPtr CreateOleObject(const std::string& progId) {
  std::optional<std::string> path = ClassRegistry::lookup(progId);
  if (!path) throw OleError(CO_E_CLASSSTRING_, "Invalid class string: " + progId);
  void* h = loadServerLibrary(*path);
  auto get = reinterpret_cast<GetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
  if (!get) throw OleError(E_UNEXPECTED_, "The library has no DllGetClassObject: " + *path);
  void* f = nullptr;
  int32_t hr = get(progId.c_str(), &f);
  // A library may answer S_OK_ and still leave the factory null; hr is 0 then, and the error
  // carries CLASS_E_CLASSNOTAVAILABLE_ instead.
  if (hr != S_OK_ || !f) throw OleError(hr ? hr : CLASS_E_CLASSNOTAVAILABLE_, "Class not available: " + progId);
  // Takes over the factory allocated by the library and deletes it on leaving, also when
  // createInstance() throws.
  std::unique_ptr<ClassFactory> factory(static_cast<ClassFactory*>(f));
  DispatchPtr obj = callAcrossBoundary([&] { return factory->createInstance(); });
  if (!obj) throw OleError(E_UNEXPECTED_, "The class factory made no object: " + progId);
  return std::make_shared<BoundaryDispatch>(std::move(obj));
}

std::string serverLibraryFileName(const std::string& progId) {
  // Cuts at the last dot: "A.B.C" gives "A.B.so", and a ProgID without a dot is used whole.
  size_t dot = progId.rfind('.');
  std::string stem = dot == std::string::npos ? progId : progId.substr(0, dot);
  return stem + ".so";
}

// Any OleError starts the retry, not just a missing registration, so a class that fails while
// being created may be constructed a second time.
DispatchPtr CreateServerObject(const std::string& progId) {
  try {
    return CreateOleObject(progId);
  } catch (const OleError&) {
    std::string file = serverLibraryFileName(progId);
    std::string path = programFolder() + "/" + file;
    if (!fs::exists(path)) throw OleError(ERROR_MOD_NOT_FOUND_, file + kMissingLibrarySuffix);
    // Register silently and wait for it, then try once more.
    try {
      // A returned failure code and an OleError are both ignored: the second CreateOleObject()
      // decides, and its error is the one the caller gets.
      registerServerLibrary(path);
    } catch (const OleError&) {
    }
    return CreateOleObject(progId);
  }
}

int32_t serverGetClassObject(const ServerClass* classes, size_t n, const char* progId, void** factory) {
  if (!factory || !progId) return E_INVALIDARG_;
  *factory = nullptr;
  for (size_t i = 0; i < n; ++i) {
    // Compares as lookup() does, so a spelling accepted by the registry also finds the class here.
    if (sameTextAscii(classes[i].progId, progId)) {
      *factory = new FunctionFactory(classes[i].create);  // owned by the caller
      return S_OK_;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE_;
}

// Runs behind the library's C exports, so failures leave as SELFREG_E_CLASS_ and not as
// exceptions; the reason, where there is one, waits in lastRegistrationErrorText().
int32_t serverRegister(const ServerClass* classes, size_t n, const void* anyAddressInLibrary, bool add) {
  lastRegistrationErrorText().clear();
  try {
    Dl_info info{};
    if (!::dladdr(anyAddressInLibrary, &info) || !info.dli_fname) return SELFREG_E_CLASS_;
    // The loader may report a relative name; the absolute path keeps the entry usable from another
    // working folder.
    std::string path = fs::weakly_canonical(fs::absolute(info.dli_fname)).string();
    // Each ProgID is a locked update of its own, so a failure midway leaves the earlier ones
    // changed.
    for (size_t i = 0; i < n; ++i) {
      if (add) ClassRegistry::add(classes[i].progId, path);
      else ClassRegistry::remove(classes[i].progId);
    }
    return S_OK_;
  } catch (const std::exception& e) {
    lastRegistrationErrorText() = e.what();
    return SELFREG_E_CLASS_;
  } catch (...) {
    return SELFREG_E_CLASS_;
  }
}

std::string lastRegistrationError() { return lastRegistrationErrorText(); }

}  // namespace fis::com
