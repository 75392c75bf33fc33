// fiscana-demo: a demo folder that the programs run on with no server and no manual step:
//   DIR/DBlib/DEMO.FDB     an embedded Firebird account set with the user ADMIN and the demo
//                          content (schema/demo: sample forms, documents, groups, value lists)
//   DIR/AccountManage.dat  the catalogue, registering that account set as "FireBird"
//   DIR/DBlib/LEDGER001.FDB, LEDGER002.FDB  the demo companies' ledgers (fifteen months)
//   DIR/samples/BALANCE-002-2006-06.xlsx  002's June balance sheet as a workbook (fiscana-reportfile)
//   DIR/samples/TAXDETAIL-design.xlsx  a layout of 应交税费明细表 for the report designer to open
//   DIR/DBlib/TAXDEMO.FDB  the stand-in tax-filing database (VAT returns of company 001)
//   DIR/backups/           a report data backup of the demo (fiscana-package)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "AccountSetSchema.h"
#include "DemoLedger.h"
#include "DemoTaxFiling.h"
#include "DemoSeed.h"
#include "Gbk.h"
#include "CatalogueLayout.h"
#include "crypto/AlgorithmRegistry.h"
#include "storage/FieldValue.h"
#include "storage/SmartDBFileIO.h"
#include "storage/SmartTableIO.h"
// Qt last: its keyword macros would meet the engine headers.
#include "SheetModel.h"
#include "Workbook.h"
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
    "usage: fiscana-demo DIR [--admin-password PASSWORD | --admin-password-stdin] [--ledger-year Y]\n"
    "  makes DIR/DBlib/DEMO.FDB (user ADMIN) and the catalogue DIR/AccountManage.dat that registers it,\n"
    "  encrypted with the build's catalogue password. Without a password option ADMIN gets\n"
    "  $FISCANA_DEMO_ADMIN_PASSWORD, or else the build's default. The ledgers cover Y-01 .. (Y+1)-03\n"
    "  (Y is 2006 unless --ledger-year says otherwise). The set carries the standard content\n"
    "  (fiscana-content apply): BALANCE, PROFIT, CASHFLOW and ANALYSIS are stored for every month\n"
    "  but the last.\n";

// The demo account set as the catalogue lists it.
constexpr const char* kSetName = "DEMO";
constexpr const char* kSetNumber = "001";
constexpr const char* kSetTitle = "演示账套";
constexpr const char* kDatabaseType = "FireBird";
constexpr const char* kDriverFolder = "DBlib";
constexpr const char* kCatalogueFile = engine::catalogue::kFileName;

// The report designer's sample: the layout of 应交税费明细表 (title, unit line, headings, the taxes
// and their total), written with the workbook writer.
void writeDesignSample(const fs::path& file) {
  const char* headings[] = {"项目", "行次", "期初未交数", "本期应交数", "本期已交数", "期末未交数"};
  const char* taxes[] = {"增值税", "消费税", "城市维护建设税", "教育费附加", "企业所得税", "个人所得税"};
  constexpr int kFirstLine = 4, kLines = 6, kTotal = kFirstLine + kLines, kColumns = 6;
  sheet::SheetModel m(kTotal, kColumns);
  sheet::CellFormat title;
  title.fontName = QStringLiteral("SimHei"), title.fontSize = 16, title.bold = true;
  title.hAlign = sheet::HAlign::Center;
  m.setText(1, 1, QStringLiteral("应交税费明细表"));
  m.setFormat(1, 1, title);
  m.mergeCells(1, 1, 1, kColumns);
  m.setRowHeight(1, 36);
  sheet::CellFormat unit;
  unit.hAlign = sheet::HAlign::Right, unit.italic = true, unit.fontColor = QColor(0x40, 0x40, 0x40);
  m.setText(2, 1, QStringLiteral("编制单位："));
  m.setText(2, kColumns, QStringLiteral("单位：元"));
  m.setFormat(2, kColumns, unit);
  sheet::CellFormat heading;
  heading.bold = true, heading.fontSize = 10, heading.hAlign = sheet::HAlign::Center;
  heading.background = QColor(0xDD, 0xE6, 0xF0), heading.fontColor = QColor(0x1F, 0x3A, 0x5F);
  for (int c = 1; c <= kColumns; ++c) {
    m.setText(3, c, QString::fromUtf8(headings[c - 1]));
    m.setFormat(3, c, heading);
  }
  sheet::CellFormat line, money;
  line.hAlign = sheet::HAlign::Center;
  money.hAlign = sheet::HAlign::Right;
  for (int i = 0; i <= kLines; ++i) {
    const int r = kFirstLine + i;
    const QString row = QString::number(r);
    m.setText(r, 1, i < kLines ? QString::fromUtf8(taxes[i]) : QStringLiteral("合计"));
    m.setText(r, 2, QString::number(i + 1));
    m.setFormat(r, 2, line);
    for (int c = 3; c <= kColumns; ++c) m.setFormat(r, c, money);
    // The closing balance of a line; the total sums each column.
    if (i < kLines) m.setText(r, 6, "=C" + row + "+D" + row + "-E" + row);
  }
  sheet::CellFormat total;
  total.bold = true;
  m.setFormat(kTotal, 1, total);
  for (int c = 3; c <= kColumns; ++c) {
    const QString col = sheet::SheetModel::columnName(c);
    m.setText(kTotal, c, "=SUM(" + col + QString::number(kFirstLine) + ":" + col + QString::number(kTotal - 1) + ")");
  }
  m.setColumnWidth(1, 160);
  m.setColumnWidth(2, 48);
  for (int c = 3; c <= kColumns; ++c) m.setColumnWidth(c, 110);
  office::writeXlsxFile(QString::fromStdString(file.string()), {{QStringLiteral("应交税费明细表"), &m}});
}

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

extern "C" char** environ;

// Runs a program of the program folder (beside this one) and waits for it; raises when it fails.
void runProgramTool(const std::string& name, const std::vector<std::string>& args) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const std::string exe = (ec ? fs::path(".") : self.parent_path()) / name;
  std::vector<std::string> all{exe};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("Cannot start " + exe);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " failed");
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
  int ledgerYear = 2006;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--standard-content") {
      // Accepted for older scripts: the demo always carries the standard content.
    } else if (args[i] == "--ledger-year" && i + 1 < args.size()) {
      ledgerYear = std::atoi(args[++i].c_str());
      if (ledgerYear < 1990 || ledgerYear > 2100) return usage();
    } else if (args[i] == "--admin-password" && i + 1 < args.size()) {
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
  std::vector<std::string> ledgers;
  try {
    schema::seedDemoAccountSet(setFile);
    // The companies' ledgers, which their default links name.
    for (const char* company : {"001", "002"}) {
      const std::string file = (dir / kDriverFolder / (std::string("LEDGER") + company + ".FDB")).string();
      schema::writeDemoLedger(file, schema::buildDemoLedger(company, ledgerYear));
      ledgers.push_back(file);
    }
    // The stand-in tax-filing database the link T001 names.
    const std::string taxFile = (dir / kDriverFolder / "TAXDEMO.FDB").string();
    schema::writeDemoTaxFiling(taxFile, schema::buildDemoVatReturns(ledgerYear));
    ledgers.push_back(taxFile);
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
    for (const auto& l : ledgers) fs::remove(l, ec);
    throw;
  }
  // The standard content (the full statements, the derived reports, standard tables, indicators,
  // the analysis, tax and evaluation templates) replaces the seeded statements.
  runProgramTool("fiscana-content", {"apply", dir.string()});
  // The stored statements of both companies, filled from their ledgers by the preset formulas,
  // for every month but the last of the ledgers (left for the newcomer to fill), and the derived
  // reports after them, from the stored statements.
  runProgramTool("fiscana-formula", {"fill", "--config", dir.string(), "--reports",
                                     "BALANCE,PROFIT,CASHFLOW,ANALYSIS", "--companies",
                                     "001,002", "--from", std::to_string(ledgerYear) + "-01", "--to",
                                     std::to_string(ledgerYear + 1) + "-02"});
  // The sample statement file of the report input window: 002's stored June statement, written as
  // the edit window's 文件导出 writes it.
  fs::create_directories(dir / "samples");
  runProgramTool("fiscana-reportfile", {"--config", dir.string(), "--report", "BALANCE", "--company", "002", "--period",
                                        std::to_string(ledgerYear) + "-06",
                                        (dir / "samples" / ("BALANCE-002-" + std::to_string(ledgerYear) + "-06.xlsx")).string()});
  writeDesignSample(dir / "samples" / "TAXDETAIL-design.xlsx");
  // The last step: a report data backup of the demo, so that the backup window has a log row and a
  // file to restore.
  fs::create_directories(dir / "backups");
  runProgramTool("fiscana-package", {"backup", "--config", dir.string(), (dir / "backups").string()});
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
