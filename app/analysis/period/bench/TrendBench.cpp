// analysis_trend_bench: the trend analysis over 24 months for 5 companies and 20 items on an
// embedded Firebird account set, through the data-access server as the window calls it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "AnalysisGrid.h"
#include "DataClient.h"
#include "OpenArgs.h"
#include "PeriodWindows.h"
#include "UserInfo.h"

using namespace fis;

// Builds a throwaway demo account set in the temp folder, adds a report of its own with generated
// figures, and times a single trend query on it. The environment settings come first because the
// demo tool, the session and the window follow from them. Pick lists and arguments are settled
// before the timer starts, so only Query is measured. The exit code is 0 for a pass, 1 when the
// demo set cannot be made and 2 for a slow query or a wrong row count.
int main(int argc, char** argv) {
  // The zero keeps a platform the caller has already chosen; Qt reads this variable when
  // QApplication is built, so it must be set before.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  const QString bin = QCoreApplication::applicationDirPath() + "/../bin";
  const QString dir = QDir::tempPath() + "/fiscana_trend_bench";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  setenv("FISCANA_REGISTRY", (dir + "/classes.reg").toUtf8().constData(), 1);
  if (!std::getenv("FISCANA_BIN")) setenv("FISCANA_BIN", QDir(bin).absolutePath().toUtf8().constData(), 1);
  if (QProcess::execute(bin + "/fiscana-demo", {dir + "/demo", "--admin-password", "bench"}) != 0) {
    std::fprintf(stderr, "fiscana-demo failed\n");
    return 1;
  }
  app::session().ConfigFolder = (dir + "/demo").toStdString();
  app::UserInfo.IsRemote = false;
  app::GetDBConfig();
  app::MakeDBToken(0);
  app::SetFireBirdFlag("FireBird");
  constexpr int kCompanies = 5, kItems = 20, kMonths = 24;
  // A data report of 20 key items (rows 5..24, column C), stored for 5 companies over 2005-2006.
  app::SQLCmd("insert into zq_TableManage values (90, 'BENCH', '测试报表', 1, 0, '数据报表')");
  app::SQLCmd("insert into zq_ColProperty values ('BENCH', 1, 'XM', '项目', '报表项目', 'A4', 1, 1)");
  app::SQLCmd("insert into zq_ColProperty values ('BENCH', 2, 'QM', '期末数', '项目数据', 'C4', 1, 0)");
  app::SQLCmd("insert into zq_ColCode values ('BENCH', 1, 1, 'QM', 'C')");
  // Item i sits in row i + 4, so item 1 is cell A5 and item 20 is A24, matching the value rows
  // written below.
  app::SQLCmd("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(kItems) +
              ") DO BEGIN INSERT INTO zq_KeyItemTable VALUES (900 + :i, 'BENCH', 1, '000', '项目' || :i, 'A' || (:i + 4), "
              ":i + 4); i = i + 1; END END");
  std::string companies;
  for (int c = 1; c <= kCompanies; ++c) {
    const std::string code = "B0" + std::to_string(c);
    app::SQLCmd("insert into zq_Company (Fnumber, FName) values ('" + code + "', '测试公司" + std::to_string(c) + "')");
    companies += (c > 1 ? "," : "") + code;
  }
  // Month m counts from 0: m = 13 gives 2005 + 13 / 12 = 2006 and month 2. Header and entries
  // share one id, and company 5, month 23, row 24 stores 50000 + 2300 + 24 = 52324.
  app::SQLCmd("EXECUTE BLOCK AS DECLARE c INTEGER = 1; DECLARE m INTEGER; DECLARE r INTEGER; DECLARE id INTEGER = 5000; "
              "BEGIN WHILE (c <= " + std::to_string(kCompanies) + ") DO BEGIN m = 0; WHILE (m < " +
              std::to_string(kMonths) + ") DO BEGIN id = id + 1; "
              "INSERT INTO ZQ_FINANCEDATA VALUES (2005 + :m / 12, MOD(:m, 12) + 1, 'BENCH', 'B0' || :c, :id); r = 5; "
              "WHILE (r < " + std::to_string(5 + kItems) + ") DO BEGIN "
              "INSERT INTO ZQ_FINANCEDATAENTRY VALUES (:id, :r, 'C' || :r, :r, CAST(:c * 10000 + :m * 100 + :r AS VARCHAR(20))); "
              "r = r + 1; END m = m + 1; END c = c + 1; END END");

  analysis::TFtide w;
  w.ensureLoaded();
  w.applyOpenArgs(app::OpenArgs::parse("report=BENCH;column=QM;items=*;companies=" + companies +
                                       ";period=2005-01;to=2006-12"));
  QElapsedTimer t;
  t.start();
  w.Query();
  const qint64 ms = t.elapsed();
  const int rows = w.grid->rowCount();
  // Tick, item and company fill columns 0 to 2, so the 24 months run from column 3 to column 26.
  const std::string last = w.grid->cellText(rows - 1, 3 + kMonths - 1);
  std::printf("trend of %d companies x %d items over %d months (one query per company): %lld ms (goal under 1000); "
              "%d rows, last cell %s\n",
              kCompanies, kItems, kMonths, static_cast<long long>(ms), rows, last.c_str());
  app::CloseSession();
  return ms < 1000 && rows == kCompanies * kItems ? 0 : 2;
}
