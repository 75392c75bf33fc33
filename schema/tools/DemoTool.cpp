// fiscana-demo: a demo folder that the programs run on with no server and no manual step:
//   DIR/DBlib/DEMO.FDB     an embedded Firebird account set with the user ADMIN
//   DIR/AccountManage.dat  the catalogue, registering that account set as "FireBird"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "AccountSetSchema.h"
#include "Gbk.h"
#include "CatalogueLayout.h"
#include "crypto/AlgorithmRegistry.h"
#include "storage/FieldValue.h"
#include "storage/SmartDBFileIO.h"
#include "storage/SmartTableIO.h"
#if __has_include("ManagerDemo.h")
#include "ManagerDemo.h"
#define FISCANA_DEMO_MANAGER 1
#endif

#ifndef FISCANA_DEMO_ADMIN_PASSWORD
#error "FISCANA_DEMO_ADMIN_PASSWORD is a setting of the build"
#endif

namespace {

namespace fs = std::filesystem;
using namespace fis;

constexpr const char* kUsage =
    "usage: fiscana-demo DIR [--admin-password PASSWORD | --admin-password-stdin]\n"
    "  makes DIR/DBlib/DEMO.FDB (user ADMIN) and the catalogue DIR/AccountManage.dat that registers it,\n"
    "  encrypted with the build's catalogue password. Without a password option ADMIN gets\n"
    "  $FISCANA_DEMO_ADMIN_PASSWORD, or else the build's default.\n";

// The demo account set as the catalogue lists it.
constexpr const char* kSetName = "DEMO";
constexpr const char* kSetNumber = "001";
constexpr const char* kSetTitle = "演示账套";
constexpr const char* kDatabaseType = "FireBird";
constexpr const char* kDriverFolder = "DBlib";
constexpr const char* kCatalogueFile = engine::catalogue::kFileName;

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

std::string todayText() {
  int y, m, d;
  com::decodeDate(schema::todayDayNumber(), y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d 00:00:00", y, m, d);
  return buf;
}

// Appends one record; fields are named and valued in UTF-8 text.
void appendRecord(engine::TSmartDBFileIO& db, const std::string& table,
                  const std::vector<std::pair<std::string, std::string>>& values) {
  engine::TSmartTableIO t(db, text::utf8ToGbk(table));
  t.load();
  try {
    engine::TFieldBuffers b = t.newBuffers();
    for (const auto& [name, value] : values) {
      const int f = t.fieldNumber(text::utf8ToGbk(name));
      if (f < 0) throw std::runtime_error("The catalogue table " + table + " has no field " + name);
      engine::parseValueText(t.fieldDefs()[size_t(f)], text::utf8ToGbk(value), b.item(size_t(f)).data.data());
    }
    t.append(b);
  } catch (...) {
    t.release();
    throw;
  }
  t.release();
}

void writeCatalogue(const std::string& path) {
  const std::string cataloguePassword = engine::catalogue::buildPassword();
  engine::catalogue::createCatalogue(path, cataloguePassword);
  engine::registerStandardAlgorithms(true);
  engine::TSmartDBFileIO db;
  db.open(path);
  if (db.encrypted() && !db.checkPassword(cataloguePassword)) throw std::runtime_error("Catalogue password refused");
  appendRecord(db, engine::catalogue::kSetManage,
               {{"Fnumber", kSetNumber}, {"Fset", kSetTitle}, {"FsetType", ""}, {"FDataEntry", kSetName},
                {"FLevel", "1"}, {"FConnectString", ""}, {"FbackupDateTime", todayText()}, {"Fedition", "V"},
                {"FServer", ""}, {"FSysUser", ""}, {"FSysPsw", ""}, {"FDatabaseType", kDatabaseType},
                {"Fstate", "0"}, {"FAcctPath", ""}});
  appendRecord(db, engine::catalogue::kSystem, {{"FActMgr", "1"}, {"FDBMSName", ""}, {"FPassword", ""}, {"FServerName", ""},
                              {"FUserID", ""}, {"FType", "0"}});
}

int run(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string password;
  bool havePassword = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--admin-password" && i + 1 < args.size()) {
      password = args[++i];
      havePassword = true;
    } else if (args[i] == "--admin-password-stdin") {
      if (!std::getline(std::cin, password)) {
        std::fputs("fiscana-demo: no password on standard input\n", stderr);
        return 2;
      }
      havePassword = true;
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 1) return usage();
  if (!havePassword) {
    const char* env = std::getenv("FISCANA_DEMO_ADMIN_PASSWORD");
    password = env && *env ? env : FISCANA_DEMO_ADMIN_PASSWORD;
  }
  const fs::path dir = fs::absolute(positional[0]);
  const fs::path catalogue = dir / kCatalogueFile;
  const std::string setFile = schema::accountSetFile((dir / kDriverFolder).string(), kSetName);
  for (const fs::path& p : {catalogue, fs::path(setFile)})
    if (fs::exists(p)) throw std::runtime_error("Exists already, nothing was changed: " + p.string());

  fs::create_directories(dir);
  const fs::path partial = dir / (std::string(kCatalogueFile) + ".part" + std::to_string(getpid()));
  schema::createAccountSet((dir / kDriverFolder).string(), kSetName, password);
  try {
    writeCatalogue(partial.string());
    fs::rename(partial, catalogue);  // the catalogue appears whole or not at all
#ifdef FISCANA_DEMO_MANAGER
    try {
      manager::addManagerDemo(dir.string(), kSetName, kSetTitle, manager::programTemplateFile(), password);
    } catch (...) {
      std::error_code ec;
      fs::remove(catalogue, ec);
      fs::remove_all(dir / "backup", ec);
      fs::remove(schema::accountSetFile((dir / kDriverFolder).string(), "PRACTICE"), ec);
      throw;
    }
#endif
  } catch (...) {
    std::error_code ec;
    fs::remove(partial, ec);
    fs::remove(setFile, ec);
    throw;
  }
  std::printf("demo folder %s: account set %s (%s) in %s, user ADMIN\n", dir.c_str(), kSetNumber, kDatabaseType,
              setFile.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fiscana-demo: %s\n", e.what());
    return 1;
  }
}
