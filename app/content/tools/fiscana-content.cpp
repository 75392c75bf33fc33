// fiscana-content: the standard content of every new account set.
//   fiscana-content apply DB [--content DIR]   writes the content into the account set DB (an
//                                              embedded Firebird file, or a folder with a
//                                              catalogue: its first set)
//   fiscana-content check DB [--content DIR]   parses and checks every source, writes nothing
//   fiscana-content packages DIR --config D    exports the template packages of the account
//                                              set D (a folder with a catalogue, or a set file)
//                                              into DIR
// A source line that cannot be read stops the tool with its file and line before anything is
// written. Exit 1 with the message on standard error.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "CatalogueLayout.h"
#include "ManagerCatalogue.h"
// Qt after the engine headers: its keyword macros would meet them.
#include <QCoreApplication>

#include "ContentPackages.h"
#include "ContentSource.h"
#include "DataClient.h"
#include "SilentAbort.h"
#include "UserInfo.h"
#include "ToolMain.h"
#include "com/MessageService.h"

using namespace fis;
namespace fs = std::filesystem;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: fiscana-content apply DB [--content DIR]\n"
               "       fiscana-content check DB [--content DIR]\n"
               "       fiscana-content packages DIR --config CONFIG\n");
  return 2;
}

// A folder of its own whose catalogue lists the one database file.
struct SingleSetFolder {
  fs::path dir;
  explicit SingleSetFolder(const std::string& database) {
    const char* tmp = std::getenv("TMPDIR");
    dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fiscana-content-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "DBlib");
    const std::string file = manager::ManagerCatalogue::pathIn(dir.string());
    engine::catalogue::createCatalogue(file, engine::catalogue::buildPassword());
    manager::ManagerCatalogue cat(file);
    manager::SetRow row;
    row.number = "001", row.set = "content", row.dataEntry = fs::absolute(database).string();
    row.databaseType = "FireBird";
    cat.append(row);
  }
  ~SingleSetFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

int run(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage();
  const std::string command = args[0], target = args[1];
  std::string root = content::DefaultContentRoot(), config;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--content" && i + 1 < args.size()) root = args[++i];
    else if (args[i] == "--config" && i + 1 < args.size()) config = args[++i];
    else return usage();
  }
  std::unique_ptr<SingleSetFolder> single;
  if (command == "packages") {
    if (config.empty()) return usage();
    if (fs::is_directory(config)) {
      app::OpenConfigSet(config, 0);
    } else {
      single = std::make_unique<SingleSetFolder>(config);
      app::OpenConfigSet(single->dir.string() + "/", 0);
    }
    for (const std::string& line : content::ExportPackages(target)) std::printf("%s\n", line.c_str());
    return 0;
  }
  if (command != "apply" && command != "check") return usage();
  if (fs::is_directory(target)) {
    app::OpenConfigSet(target, 0);
  } else {
    if (!fs::exists(target)) throw std::runtime_error("no database " + target);
    single = std::make_unique<SingleSetFolder>(target);
    app::OpenConfigSet(single->dir.string() + "/", 0);
  }
  if (command == "check") {
    const auto sources = content::LoadContent(root);
    std::printf("%zu sources checked\n", sources.size());
  } else {
    for (const std::string& line : content::ApplyContent(root)) std::printf("%s\n", line.c_str());
  }
  app::CloseSession();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  com::installMessageService(std::make_shared<app::YesToAllMessages>());
  return app::RunSessionTool("fiscana-content", argc, argv, run);
}
