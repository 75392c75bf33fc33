// The demo's statements as fiscana-demo stores them from its ledgers: every month balances, the
// demo's figures hold, and what fiscana-formula answers equals the ledger read with SQL of our
// own.
#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "DbConnection.h"

namespace {

using fis::dbx::ConnectionParams;
using fis::dbx::Row;

constexpr const char* kPassword = "demo-Pass.1";

// FISCANA_BIN must be set, as its value goes into the std::string without a test for null.
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

// One demo folder serves the whole suite. The tests read its databases with select cursors or
// through fiscana-formula and change nothing, so they can run in any order.
class DemoStatements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    dir_ = (std::filesystem::path(tmp ? tmp : "/tmp") / "demo_statements").string();
    // Leftovers of an earlier run go first, so the figures come from this run's fiscana-demo
    // alone.
    std::filesystem::remove_all(dir_);
    // The databases are written by a separate process, which has ended before the first test opens
    // them.
    ASSERT_EQ(QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                                {QString::fromStdString(dir_), "--admin-password", kPassword}),
              0);
  }
  // Every helper opens its own connection, and p.database names a file within the demo's DBlib
  // folder.
  static std::unique_ptr<fis::dbx::Connection> open(const std::string& file) {
    ConnectionParams p;
    p.database = dir_ + "/DBlib/" + file;
    return fis::dbx::openConnection(p);
  }
  // Stored cells of a statement: position -> value.
  static std::map<std::string, double> stored(const std::string& report, const std::string& company, int y, int m) {
    auto c = open("DEMO.FDB");
    auto cur = c->openCursor(
        "select d.Fposition, d.Fvalue from zq_FinanceData h join zq_FinanceDataEntry d on d.Finterid = h.Finterid "
        "where h.Fyear = ? and h.Fperiod = ? and h.Fnumber = ? and h.FcompNumber = ?",
        {fis::dbx::Variant(y), fis::dbx::Variant(m), fis::dbx::Variant(report), fis::dbx::Variant(company)});
    // A statement that was not stored gives an empty map, which the test for an open month relies
    // on. With at(), a missing cell throws and fails the test instead of reading as 0.
    std::map<std::string, double> out;
    Row r;
    while (cur->fetch(r)) out[r[0].toString()] = std::stod(r[1].toString());
    return out;
  }
  // A month-end balance of level-1 accounts in natural sign, read from the ledger file.
  static double ledgerEnd(const std::string& company, const std::string& accounts, int y, int m) {
    auto c = open("LEDGER" + company + ".FDB");
    // Accounts whose FDC is not D are negated: a liability held as -400000 comes out as 400000,
    // the sign the statement shows. The account list is spliced in as quoted numbers because one
    // parameter cannot stand for a list.
    auto cur = c->openCursor("select sum(case when a.FDC = 'D' then b.FEndBalance else -b.FEndBalance end) "
                             "from t_Balance b join t_Account a on a.FAccountID = b.FAccountID "
                             "where a.FLevel = 1 and a.FNumber in (" + accounts + ") and b.FYear = ? and b.FPeriod = ?",
                             {fis::dbx::Variant(y), fis::dbx::Variant(m)});
    Row r;
    // A sum over no rows is still one row holding null, taken here as 0.
    if (!cur->fetch(r) || r[0].isNull()) return 0;
    return r[0].toDouble();
  }
  // Runs fiscana-formula as a user would and returns its trimmed standard output. Error messages
  // go to standard error, so a failed formula gives an empty text, which no expected figure
  // equals.
  static std::string formula(const std::string& company, int y, int m, const std::string& f) {
    QProcess p;
    p.start(QString::fromStdString(bin("fiscana-formula")),
            {"--config", QString::fromStdString(dir_), "--company", QString::fromStdString(company), "--year",
             QString::number(y), "--month", QString::number(m), QString::fromStdString(f)});
    // Waits one minute at most.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
  }
  static std::string dir_;
};
std::string DemoStatements::dir_;

// Checks each stored balance sheet against itself, total against total, and then two of its cells
// against sums taken straight from the ledger file.
TEST_F(DemoStatements, EveryStoredBalanceSheetBalancesAndMeetsTheLedger) {
  int months = 0;
  // y * 100 + m puts year and month in one ordered number: 200612 is followed by 200701, and
  // 200702 is the last month checked.
  for (const char* company : {"001", "002"})
    for (int y = 2006, m = 1; y * 100 + m <= 200702; m == 12 ? (++y, m = 1) : ++m) {
      SCOPED_TRACE(std::string(company) + " " + std::to_string(y) + "-" + std::to_string(m));
      const auto b = stored("BALANCE", company, y, m);
      // An ASSERT, because the lines below read single cells; a statement of another size ends the
      // test here.
      ASSERT_EQ(b.size(), 68u);
      // The tolerance is half of a hundredth, so amounts with two decimals must agree while
      // rounding in the doubles does not matter.
      EXPECT_NEAR(b.at("D19"), b.at("H20"), 0.005);  // 资产总计 = 负债和所有者权益总计, 期末
      EXPECT_NEAR(b.at("C19"), b.at("G20"), 0.005);  // and 年初
      EXPECT_NEAR(b.at("D5"), ledgerEnd(company, "'1001','1002','1012'", y, m), 0.005);
      // These are credit accounts, so ledgerEnd turns their sign before the comparison with the
      // liabilities cell.
      EXPECT_NEAR(b.at("H15"), ledgerEnd(company, "'2001','2202','2221'", y, m), 0.005);
      ++months;
    }
  // Twelve months of 2006 and two of 2007 for two companies make 28. The count catches a loop that
  // ends early and would otherwise pass unseen.
  EXPECT_EQ(months, 28);
  // 2007-03 is in the ledger and left open.
  EXPECT_TRUE(stored("BALANCE", "001", 2007, 3).empty());
}

// Fixed figures catch what a comparison with the ledger cannot: a change of the demo data that
// moves statement and ledger alike.
TEST_F(DemoStatements, TheDemoFigures) {
  struct Case {
    const char* report;
    const char* company;
    int y, m;
    const char* cell;
    double value;
  };
  // The figures for 2006-12 also fit together: D19 of 1000000 is H15 of 400000 plus H19 of 600000.
  for (const auto& c : std::vector<Case>{{"BALANCE", "001", 2006, 1, "D5", 80000},
                                        {"BALANCE", "001", 2006, 11, "D5", 100000},
                                        {"BALANCE", "001", 2006, 12, "D5", 120000},
                                        {"BALANCE", "001", 2007, 1, "D5", 90000},
                                        {"BALANCE", "002", 2006, 1, "D5", 40000},
                                        {"BALANCE", "002", 2006, 12, "D5", 50000},
                                        {"BALANCE", "002", 2007, 1, "D5", 60000},
                                        {"BALANCE", "001", 2006, 12, "D7", 72000},
                                        {"BALANCE", "001", 2006, 12, "D9", 48000},
                                        {"BALANCE", "001", 2006, 12, "D19", 1000000},
                                        {"BALANCE", "001", 2006, 12, "H15", 400000},
                                        {"BALANCE", "001", 2006, 12, "H19", 600000},
                                        {"PROFIT", "001", 2006, 12, "D4", 800000},
                                        {"PROFIT", "001", 2006, 12, "D19", 60000}}) {
    // Names the failing row of the table, which the line of the check alone would not tell.
    SCOPED_TRACE(std::string(c.report) + " " + c.company + " " + c.cell + " " + std::to_string(c.y) + "-" +
                 std::to_string(c.m));
    EXPECT_NEAR(stored(c.report, c.company, c.y, c.m).at(c.cell), c.value, 0.005);
  }
}

TEST_F(DemoStatements, YearToDateProfitIsTheYearsClosingInto4103) {
  auto c = open("LEDGER001.FDB");
  // December's debit side of 本年利润 beyond the month's expenses is the year's closing.
  auto cur = c->openCursor("select b.FCredit from t_Balance b join t_Account a on a.FAccountID = b.FAccountID "
                           "where a.FNumber = '4104' and b.FYear = 2006 and b.FPeriod = 12");
  Row r;
  // The row is read below, so the test must stop when the ledger holds none.
  ASSERT_TRUE(cur->fetch(r));
  // TheDemoFigures puts D19 at 60000 for this month, so the December credit of account 4104 must
  // be the same amount.
  EXPECT_NEAR(stored("PROFIT", "001", 2006, 12).at("D19"), r[0].toDouble(), 0.005);
}

TEST_F(DemoStatements, FiscanaFormulaAnswersWhatTheLedgerHolds) {
  // Compared as text, so the form counts too: a whole number comes without decimals. This formula
  // has no equals sign and names its company outright.
  EXPECT_EQ(formula("001", 2006, 12, "ACCT(\"1001,05,0,0,0,0,001\")"), "5000");
  // The same kind of call with an equals sign, mixed case and XCOMPANY, which the --company
  // argument fills in.
  EXPECT_NEAR(std::stod(formula("001", 2006, 12, "=Acct(\"1002,05,0,0,0,0,XCOMPANY\")")),
              ledgerEnd("001", "'1002'", 2006, 12), 0.005);
  // Relative months at January: -1 is December of the year before.
  EXPECT_EQ(formula("001", 2007, 1, "=Acct(\"1001:1012,05,0,0,-1,-1,XCOMPANY\")"), "120000");
  // GETT reads the stored statements: three months of the last quarter of 2006.
  EXPECT_EQ(formula("001", 2006, 12, "=GETT(\"BALANCE,2,QM,XCOMPANY,2006,12\")*2"), "240000");
}

}  // namespace
