// fiscana-package: report data backups and dataset packages from the command line.
//   fiscana-package backup --config DIR [--set N] FOLDER     back up account set N (default 0)
//   fiscana-package restore --config DIR [--set N] FILE --yes
//   fiscana-package list FILE                                header keys; each file's table and rows
//   fiscana-package unpack FILE DIR                          header as DIR/header.ini, files as cds<k>.cds
// Exit 1 with the message on standard error ("fiscana-package: <message>").
#include <QDate>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DataClient.h"
#include "DataFile.h"
#include "DataPacket.h"
#include "DataSetPackage.h"
#include "Gbk.h"
#include "IniFile.h"
#include "ToolMain.h"
#include "UserInfo.h"

using namespace fis;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: fiscana-package backup --config DIR [--set N] FOLDER\n"
               "       fiscana-package restore --config DIR [--set N] FILE --yes\n"
               "       fiscana-package list FILE\n"
               "       fiscana-package unpack FILE DIR\n");
  return 2;
}

std::string today() { return QDate::currentDate().toString("yyyy-MM-dd").toStdString(); }

void connect(const std::string& config, int set) { app::OpenConfigSet(config, set); }

reports::PackageContent readFile(const std::string& path) {
  const std::string bytes = text::readWholeFile(path);
  // A template package counts its files in [数据集属性]; a report data backup in [基础信息].
  try {
    return reports::readPackage(bytes, reports::kDataFileCount);
  } catch (const reports::PackageError&) {
    return reports::readPackage(bytes, reports::kTempIoCount);
  }
}

int list(const std::string& path) {
  const auto c = readFile(path);
  for (const auto& s : c.header.sections()) {
    std::cout << "[" << s << "]\n";
    for (const auto& k : c.header.keys(s)) std::cout << k << "=" << c.header.readString(s, k) << "\n";
  }
  for (int k = 1; k <= c.fileCount(); ++k) {
    const auto& f = c.files[static_cast<size_t>(k - 1)];
    auto p = dataset::DataPacket::decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
    std::cout << "cds" << k << ": " << c.fileTable(k) << ", " << p.rows.size() << " rows, " << f.size() << " bytes\n";
  }
  return 0;
}

int unpack(const std::string& path, const std::string& dir) {
  const auto c = readFile(path);
  std::filesystem::create_directories(dir);
  text::writeFileAtomically(dir + "/header.ini", text::utf8ToGbk(c.header.toText()));
  for (int k = 1; k <= c.fileCount(); ++k)
    text::writeFileAtomically(dir + "/cds" + std::to_string(k) + ".cds", c.files[static_cast<size_t>(k - 1)]);
  std::cout << c.fileCount() << " files in " << dir << "\n";
  return 0;
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string cmd = args[0];
  std::string config;
  int set = 0;
  bool yes = false;
  std::vector<std::string> rest;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size()) {
      config = args[++i];
    } else if (args[i] == "--set" && i + 1 < args.size()) {
      set = std::atoi(args[++i].c_str());
    } else if (args[i] == "--yes") {
      yes = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (cmd == "list" && rest.size() == 1) return list(rest[0]);
  if (cmd == "unpack" && rest.size() == 2) return unpack(rest[0], rest[1]);
  if (cmd == "backup" && rest.size() == 1 && !config.empty()) {
    connect(config, set);
    reports::TDataFile f;
    f.SetWorkFolder(rest[0]);
    std::cout << f.Backup(today()) << "\n";
    return 0;
  }
  if (cmd == "restore" && rest.size() == 1 && !config.empty()) {
    if (!yes) {
      std::fprintf(stderr, "restore replaces every company, report header and report cell: add --yes\n");
      return 1;
    }
    reports::TDataFile f;
    f.OpenPackage(rest[0]);
    connect(config, set);
    f.Restore(today());
    std::cout << "完成恢复\n";
    return 0;
  }
  return usage();
}

}  // namespace

// A silent abort (the data client has written the message) or an error ends with 1.
int main(int argc, char** argv) { return app::RunSessionTool("fiscana-package", argc, argv, run); }
