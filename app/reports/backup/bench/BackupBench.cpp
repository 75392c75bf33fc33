// backup_bench: a report data backup and its restore on an account set of 2,000 statements of
// 60 cells each (embedded Firebird, through the data-access server as the window calls it).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "DataClient.h"
#include "DataFile.h"
#include "UserInfo.h"

using namespace fis;

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  const QString bin = QCoreApplication::applicationDirPath() + "/../bin";
  const QString dir = QDir::tempPath() + "/fiscana_backup_bench";
  // Removes what an earlier run left, so the demo account set is created in an empty folder.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  // Set before fiscana-demo starts, since a child process inherits the environment as it is at
  // that moment.
  setenv("FISCANA_REGISTRY", (dir + "/classes.reg").toUtf8().constData(), 1);
  // The server libraries lie in the program folder beside the benchmarks' folder.
  if (!std::getenv("FISCANA_BIN")) setenv("FISCANA_BIN", QDir(bin).absolutePath().toUtf8().constData(), 1);
  if (QProcess::execute(bin + "/fiscana-demo", {dir + "/demo", "--admin-password", "bench"}) != 0) {
    std::fprintf(stderr, "fiscana-demo failed\n");
    return 1;
  }
  app::session().ConfigFolder = (dir + "/demo").toStdString();
  app::UserInfo.IsRemote = false;
  app::GetDBConfig();
  app::MakeDBToken(0);
  constexpr int kReports = 2000, kCells = 60;
  app::SQLCmd("DELETE FROM ZQ_FINANCEDATAENTRY");
  app::SQLCmd("DELETE FROM ZQ_FINANCEDATA");
  // One block inserts all 2,000 headers and 120,000 cells inside the server, without a request per
  // row. Integer division and MOD give each statement its own pair in the first two columns: i =
  // 25 gives 2002 and 2. Its third cell is 'C7', 7, '25003'.
  app::SQLCmd("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE c INTEGER; BEGIN "
              "WHILE (i <= " + std::to_string(kReports) + ") DO BEGIN "
              "INSERT INTO ZQ_FINANCEDATA VALUES (2000 + :i / 12, MOD(:i, 12) + 1, 'BENCH', '001', :i); c = 1; "
              "WHILE (c <= " + std::to_string(kCells) + ") DO BEGIN "
              "INSERT INTO ZQ_FINANCEDATAENTRY VALUES (:i, :c, 'C' || (:c + 4), :c + 4, CAST(:i * 1000 + :c AS VARCHAR(20))); "
              "c = c + 1; END i = i + 1; END END");

  reports::TDataFile f;
  f.SetWorkFolder(dir.toStdString());
  QElapsedTimer t;
  t.start();
  const std::string path = f.Backup("2026-12-19");
  const qint64 backupMs = t.elapsed();
  // A second object, so the restore takes its data from the file and not from anything f still
  // holds.
  reports::TDataFile r;
  t.restart();
  r.OpenPackage(path);
  // Nothing is cleared after the backup, so the measured time includes replacing a full set of
  // rows; it also includes opening the package.
  r.Restore("2026-12-19");
  const qint64 restoreMs = t.elapsed();
  std::printf("backup of %d statements x %d cells: %lld ms (goal under 10000)\n", kReports, kCells,
              static_cast<long long>(backupMs));
  std::printf("restore over a set of that size, one transaction: %lld ms (goal under 60000)\n",
              static_cast<long long>(restoreMs));
  app::CloseSession();
  return 0;
}
