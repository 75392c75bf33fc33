#include "FirebirdEnv.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#ifndef FISCANA_FIREBIRD_HOME
#define FISCANA_FIREBIRD_HOME "/usr/lib/x86_64-linux-gnu/firebird/3.0"
#endif

namespace fis::dbx {
namespace {

namespace fs = std::filesystem;

// Entries of the installed engine that the embedded engine looks for under its root.
constexpr const char* kLinkedEntries[] = {"intl", "plugins", "lib", "UDF", "firebird.msg", "plugins.conf"};
constexpr const char* kConfText =
    "# Written by Fiscana: several processes may share an embedded database file.\n"
    "ServerMode = SuperClassic\n";

bool confIsCurrent(const fs::path& conf) {
  std::ifstream in(conf);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text == kConfText;
}

std::string libraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&prepareFirebirdRoot), &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(info.dli_fname), ec);
  return ec ? std::string() : p.parent_path().string();
}

}  // namespace

bool writeFirebirdRoot(const std::string& folder, const std::string& engineHome, std::string& error) {
  std::error_code ec;
  const fs::path root(folder);
  fs::create_directories(root, ec);
  if (ec) {
    error = "Cannot create " + folder + ": " + ec.message();
    return false;
  }
  for (const char* entry : kLinkedEntries) {
    const fs::path link = root / entry;
    const fs::path target = fs::path(engineHome) / entry;
    std::error_code lec;
    if (fs::read_symlink(link, lec) == target) continue;
    fs::remove(link, lec);
    fs::create_symlink(target, link, lec);
    if (lec && lec != std::errc::file_exists) {
      error = "Cannot link " + link.string() + ": " + lec.message();
      return false;
    }
  }
  const fs::path conf = root / "firebird.conf";
  if (!confIsCurrent(conf)) {
    // Written beside and renamed, so that a process reading it never sees half a file.
    const fs::path tmp = root / ("firebird.conf." + std::to_string(getpid()));
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << kConfText;
      if (!out) {
        error = "Cannot write " + tmp.string();
        return false;
      }
    }
    fs::rename(tmp, conf, ec);
    if (ec) {
      error = "Cannot write " + conf.string() + ": " + ec.message();
      fs::remove(tmp, ec);
      return false;
    }
  }
  return true;
}

const std::string& prepareFirebirdRoot() {
  static std::once_flag once;
  static std::string root;
  std::call_once(once, [] {
    // The engine takes the character set of file names from the process's LC_CTYPE at its
    // first use, and its services run in threads of their own: a process still in the "C"
    // locale gets a UTF-8 character type, so that UTF-8 file names reach the engine whole.
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
    const char* given = std::getenv("FIREBIRD");
    if (given && *given) {
      root = given;
      return;
    }
    std::string error;
    std::vector<std::string> candidates;
    const std::string lib = libraryFolder();
    if (!lib.empty()) candidates.push_back(lib + "/firebird");
    candidates.push_back((fs::temp_directory_path() / ("fiscana-firebird-" + std::to_string(getuid()))).string());
    for (const auto& c : candidates) {
      if (writeFirebirdRoot(c, FISCANA_FIREBIRD_HOME, error)) {
        root = c;
        break;
      }
    }
    if (root.empty()) root = FISCANA_FIREBIRD_HOME;  // the engine's own settings: one process per file
    setenv("FIREBIRD", root.c_str(), 1);
  });
  return root;
}

}  // namespace fis::dbx
