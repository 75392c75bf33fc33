// From the start of a background run to its script's first statement, the run's own data-access
// object and its attachment to the account set included. Usage: analysis_scriptrun_bench [runs]
// (FISCANA_BIN names the program folder; a demo account set is made in a temporary folder).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../../core/tests/FakeData.h"
#include "DataClient.h"
#include "ScriptParams.h"
#include "ScriptRuns.h"
#include "UserInfo.h"

using namespace fis;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  // Set only when absent, so a caller can choose another platform; it has to be in place before
  // the Qt application is created.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The default is the bin folder beside the executable's own folder: /b/bench/x gives /b/bin.
  if (!std::getenv("FISCANA_BIN")) setenv("FISCANA_BIN", (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin").c_str(), 1);
  app::testing::ensureQtApp();
  const std::string folder = (std::filesystem::temp_directory_path() / "fiscana_scriptrun_bench").string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("FISCANA_REGISTRY", (folder + "/classes.reg").c_str(), 1);
  const std::string demo = std::string(std::getenv("FISCANA_BIN")) + "/fiscana-demo";
  if (QProcess::execute(QString::fromStdString(demo), {QString::fromStdString(folder + "/demo"), "--admin-password", "bench-Pass.1"}) != 0)
    return 1;
  // Each run's snapshot copies ConfigFolder and the worker passes it to GetDBConfig, so it must be
  // set before the first start().
  app::session().ConfigFolder = folder + "/demo";
  if (!app::GetDBConfig().isArray()) return 1;
  app::MakeDBToken(0);
  // The first statement reads through the run's own attachment and stamps the time.
  const std::string script = R"(
var db: TDBCore; sl: TStringList;
begin
  db := TDBCore.Create(Params);
  db._GetDataBySQL('select fmaxinterid from zq_MaxInterid');
  sl := TStringList.Create;
  sl.Add(IntToStr(GetTickCount));
  sl.SaveToFile(db.GetParamsToString(12) + '/first.txt');
end.)";
  double worst = 0, total = 0;
  for (int i = 0; i < runs; ++i) {
    // The handler is called only while its window exists, so w has to outlive the wait below.
    QWidget w;
    analysis::WindowScriptRun run(&w, nullptr);
    analysis::ScriptParamValues v;
    v.outputFolder = folder;
    bool done = false;
    // A file left by the previous pass would be taken for this run's first statement.
    std::filesystem::remove(folder + "/first.txt");
    const auto t0 = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point tFirst;
    run.start(script, analysis::TScriptParams(v), [&](const std::string& e) {
      if (!e.empty()) std::fprintf(stderr, "%s\n", e.c_str());
      done = true;
    });
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      // A default time_point means the file has not been seen yet, so only its first sighting is
      // stamped.
      if (tFirst == std::chrono::steady_clock::time_point{} && std::filesystem::exists(folder + "/first.txt"))
        tFirst = std::chrono::steady_clock::now();
    }
    // A run that ended before the file was noticed is timed to its end instead.
    if (tFirst == std::chrono::steady_clock::time_point{}) tFirst = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(tFirst - t0).count();
    total += s;
    worst = std::max(worst, s);
    // Frees the finished run's thread object, which completed() left to deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::printf("runs %d  mean %.3f s  worst %.3f s (start to the first statement's file, own attachment included)\n",
              runs, total / runs, worst);
  app::CloseSession();
  // The slowest run decides, not the mean: a worst of 0.31 s returns 2, whereas a failed set-up
  // has returned 1 earlier.
  return worst <= 0.3 ? 0 : 2;
}
