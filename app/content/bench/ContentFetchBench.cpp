// content_fetch_bench: the standard content on the demo. Makes a demo folder with
// fiscana-demo (timed: at most 30 s), then fills BALANCE and PROFIT of 001
// for 2007-03 from the demo ledger by their preset formulas, as the formula fetch fills them
// (timed: at most 1 s), and stores them. Prints both times; exit 1 when either is over its bound.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DataClient.h"
#include "EvaluateFormula.h"
#include "ReportStore.h"
#include "ToolMain.h"
#include "StatementFill.h"
#include "UserInfo.h"
#include "com/MessageService.h"

using namespace fis;

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  com::installMessageService(std::make_shared<app::YesToAllMessages>());
  namespace fs = std::filesystem;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
  const char* tmp = std::getenv("TMPDIR");
  const fs::path dir = (tmp && *tmp ? fs::path(tmp) : fs::read_symlink("/proc/self/exe").parent_path()) /
                       "content_bench_demo";
  fs::remove_all(dir);
  if (!std::getenv("FISCANA_BIN")) setenv("FISCANA_BIN", bin.c_str(), 1);  // the server libraries' folder
  QElapsedTimer t;
  t.start();
  const std::string command = (bin / "fiscana-demo").string() + " " + dir.string() +
                              " --admin-password bench > /dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "fiscana-demo failed\n");
    return 1;
  }
  const double demoSeconds = t.elapsed() / 1000.0;
  setenv("FISCANA_REGISTRY", (dir / "classes.reg").c_str(), 1);
  app::OpenConfigSet(dir.string(), 0);
  reports::LedgerFormulaEntry entry;
  t.restart();
  int cells = 0;
  for (const char* report : {"BALANCE", "PROFIT"}) {
    auto grid = reports::FillStatementFromPresets(report, "001", 2007, 3, entry);
    if (!reports::SaveReportData(2007, 3, report, "001", *grid)) return 1;
    cells += grid->rowCount() * grid->columnCount();
  }
  const double fetchSeconds = t.elapsed() / 1000.0;
  std::printf("fiscana-demo: %.2f s (bound 30 s)\n", demoSeconds);
  std::printf("BALANCE and PROFIT of 001 2007-03 filled and stored: %.3f s (bound 1 s, %d grid cells)\n",
              fetchSeconds, cells);
  app::CloseSession();
  app::session().reset();
  fs::remove_all(dir);
  return demoSeconds <= 30 && fetchSeconds <= 1 ? 0 : 1;
}
