// formula_fill_bench: 300 ACCT formulas of a sheet filled as a save fills them (one
// recalculation through the ledger formula entry, which batches the ledger queries), beside the
// per-call path (every call asked on its own), on a ledger of 1,000,000 balance rows. The
// ledger is made once and kept in build/bench/.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "DataClient.h"
#include "DbConnection.h"
#include "DemoLedger.h"
#include "EvaluateFormula.h"
#include "FirebirdConnection.h"
#include "FormulaContext.h"
#include "GridFormula.h"
#include "SheetModel.h"
#include "UserInfo.h"

using namespace fis;

namespace {


// The per-call path: every call evaluated on its own, nothing kept.
class PerCallEntry : public reports::FormulaEntry {
 public:
  // Without a memo argument no look-up is shared, so equal statements of different calls are asked
  // again each time.
  QString evaluateFormula(const QString& f) override {
    return QString::fromStdString(reports::EvaluateFormula(f.toStdString()));
  }
};

void makeLedger(const std::string& file) {
  // Mere existence is the test: after a change to the rows made below, the old file must be
  // deleted or the file name changed.
  if (std::filesystem::exists(file)) return;
  dbx::ConnectionParams cp;
  cp.database = file;
  dbx::FirebirdConnection::createDatabase(cp, false);
  auto c = dbx::openConnection(cp);
  schema::createLedgerTables(*c);
  // Accounts 1000.. as level 1, balances of every account for 1990-01 .. 2031-08 (1,000,000 rows
  // in t_Balance), profit-and-loss movements for the 6xxx accounts.
  c->execute("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 2000) DO BEGIN "
             "INSERT INTO t_Account VALUES (:i + 1, CAST(1000 + :i AS VARCHAR(20)), 'A' || :i, 1, 1, 0, "
             "CASE WHEN MOD(:i, 3) = 0 THEN 'C' ELSE 'D' END, CASE WHEN :i >= 1500 THEN 6 ELSE 1 END); i = i + 1; END END");
  // The month counter k starts at January 1990: k = 499 gives 1990 + 41 = 2031 and month 7 + 1 =
  // 8. 500 months by 2000 accounts make the million rows.
  c->execute("EXECUTE BLOCK AS DECLARE k INTEGER = 0; DECLARE a INTEGER; BEGIN WHILE (k < 500) DO BEGIN a = 1; "
             "WHILE (a <= 2000) DO BEGIN "
             "INSERT INTO t_Balance VALUES (:a, 1990 + :k / 12, MOD(:k, 12) + 1, :a * 10, :k, :a, :k * 2, :a * 2, "
             ":a * 10 + :k - :a, :k - :a, :k * 3 - :a); a = a + 1; END k = k + 1; END END");
  // Account ids 1501 to 2000 are the numbers 2500 to 2999, those given 6 as the last value of
  // their t_Account row. 500 accounts by 500 months make 250,000 rows.
  c->execute("EXECUTE BLOCK AS DECLARE k INTEGER = 0; DECLARE a INTEGER; BEGIN WHILE (k < 500) DO BEGIN a = 1501; "
             "WHILE (a <= 2000) DO BEGIN "
             "INSERT INTO t_ProfitLoss VALUES (:a, 1990 + :k / 12, MOD(:k, 12) + 1, 0, :a, :k, :a, :k, :a - :k, "
             ":a - :k, :a - :k); a = a + 1; END k = k + 1; END END");
  c->close();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString bin = QDir(exeDir + "/../bin").absolutePath();
  // A value set by the caller is kept; otherwise the bin folder beside the program's own folder is
  // used.
  if (!std::getenv("FISCANA_BIN")) setenv("FISCANA_BIN", bin.toUtf8().constData(), 1);
  const QString dir = exeDir + "/formula_fill_bench.demo";
  // The big ledger lies beside the demo folder, not in it, so removing that folder on each run
  // leaves the ledger to be used again.
  const std::string ledger = (exeDir + "/FORMULABENCH-2.FDB").toStdString();
  QElapsedTimer t;
  t.start();
  makeLedger(ledger);
  std::printf("ledger ready (%lld ms)\n", static_cast<long long>(t.elapsed()));
  QDir(dir).removeRecursively();
  // Set before fiscana-demo starts, so that the child process inherits the same registry path as
  // this one.
  setenv("FISCANA_REGISTRY", (dir + "/classes.reg").toUtf8().constData(), 1);
  if (QProcess::execute(bin + "/fiscana-demo", {dir, "--admin-password", "bench"}) != 0) return 1;
  // The run works on a copy, which keeps the ledger made once unchanged between runs.
  std::filesystem::copy_file(ledger, (dir + "/DBlib/FORMULABENCH.FDB").toStdString());
  app::session().ConfigFolder = dir.toStdString();
  app::UserInfo.IsRemote = false;
  app::GetDBConfig();
  app::MakeDBToken(0);
  // Turns link L001 to the copied ledger by swapping the file stem within its connection text; the
  // rest of the text stays.
  app::SQLCmd("update zq_DBList set FcnStr = replace(FcnStr, 'LEDGER001', 'FORMULABENCH') where Fnumber = 'L001'");

  // 300 formulas: single accounts, ranges, period sums and profit-and-loss movements.
  sheet::SheetModel grid(300, 1);
  for (int i = 0; i < 300; ++i) {
    QString f;
    // Steps of 7 wrapped at 1500 keep the number within 1000 to 2499 and give 300 different
    // accounts: i = 0 gives 1000, i = 215 gives 1000 + 1505 % 1500 = 1005.
    const int a = 1000 + (i * 7) % 1500;
    // Four kinds in turn, 75 formulas of each. The ranges span 21 account numbers and end at 2519
    // at most, within the accounts made.
    switch (i % 4) {
      case 0: f = QString("=Acct(\"%1,05,0,0,0,0,XCOMPANY\")").arg(a); break;
      case 1: f = QString("=Acct(\"%1:%2,05,0,0,0,0,XCOMPANY\")").arg(a).arg(a + 20); break;
      case 2: f = QString("=Acct(\"%1,09,0,0,1,0,XCOMPANY\")").arg(a); break;
      default: f = QString("=Acct(\"%1,SY,0,0,1,0,XCOMPANY\")").arg(1500 + (i * 3) % 500); break;
    }
    grid.setText(i + 1, 1, f);
  }
  // Both fills read this context, so it is set once before either runs.
  reports::FormulaCompany = "001";
  reports::SetFormulaPeriod(2010, 6);

  // Times one recalculation with the given entry and returns the milliseconds with the shown
  // texts. Attaching the engine and reading the cells stay outside the measured time.
  auto fill = [&](reports::FormulaEntry& entry) {
    reports::TGridFormula formulas(&entry);
    grid.setFormulaEngine(&formulas);
    QElapsedTimer e;
    e.start();
    grid.recalculate(1);
    const qint64 ms = e.elapsed();
    // The engine ends with this call while the grid goes on to the next fill.
    grid.setFormulaEngine(nullptr);
    std::vector<QString> values;
    // Both fills write the same cells, so the texts are copied out before the next fill replaces
    // them.
    for (int i = 1; i <= 300; ++i) values.push_back(grid.displayText(i, 1));
    return std::make_pair(ms, values);
  };
  PerCallEntry perCall;
  reports::LedgerFormulaEntry batched;
  const auto slow = fill(perCall);
  const auto fast = fill(batched);
  // The shown texts are compared, so a difference below the displayed precision does not count.
  const bool equal = slow.second == fast.second;
  std::printf("fill 300 formulas: %lld ms (per-call path: %lld ms; %d statements in %d batch queries, fetched ahead in "
              "%lld ms; values %s)\n",
              static_cast<long long>(fast.first), static_cast<long long>(slow.first), batched.prefetched(),
              batched.batchQueries(), static_cast<long long>(batched.prefetchMs()), equal ? "equal" : "DIFFER");
  app::CloseSession();
  app::session().reset();
  // The exit code tells of equal values only; a slow run does not fail.
  return equal ? 0 : 1;
}
