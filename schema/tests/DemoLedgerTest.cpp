// The demo ledger: balanced every month, and month ends that give the demo's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "DbConnection.h"
#include "DemoLedger.h"
#include "DemoTaxFiling.h"

namespace fis::schema {
namespace {

// Maps each account number to its entry in the demo chart. The values are pointers into what
// demoChartOfAccounts returns, so they hold only while that container lives and keeps its elements
// in place. If a number occurred twice, the later entry would win.
std::map<std::string, const LedgerAccount*> byNumber() {
  std::map<std::string, const LedgerAccount*> m;
  for (const auto& a : demoChartOfAccounts()) m[a.number] = &a;
  return m;
}

// The natural-sign month-end balance of level-1 accounts (debit-natured positive).
double endOf(const DemoLedger& l, const std::string& number, int year, int month) {
  // at() throws for a number the chart lacks, so a mistyped account ends the test instead of
  // counting as zero. The pointer is copied out before the temporary map is destroyed and points
  // into the chart, not into the map.
  const auto* a = byNumber().at(number);
  // Rows are signed with debit positive, so an account whose dc is not 'D' is negated: an end of
  // -400000 on such an account comes back as 400000.
  for (const auto& r : l.balances)
    if (r.accountId == a->id && r.year == year && r.period == month) return a->dc == 'D' ? r.end : -r.end;
  // ADD_FAILURE records the failure without leaving the test, so the 0 below goes into the
  // caller's sum and the remaining cases still run.
  ADD_FAILURE() << "no row for " << number << " " << year << "-" << month;
  return 0;
}

// Gives the year-to-date amount with the same sign turning as endOf. Here a missing row is not a
// failure: it counts as 0, which suits accounts that had no profit-and-loss row in that month.
double ytd(const DemoLedger& l, const std::string& number, int year, int month) {
  const auto* a = byNumber().at(number);
  for (const auto& r : l.profitLoss)
    if (r.accountId == a->id && r.year == year && r.period == month) return a->dc == 'D' ? r.ytdAmount : -r.ytdAmount;
  return 0;
}

TEST(DemoLedger, MonthEndsGiveTheDemoFigures) {
  const DemoLedger a = buildDemoLedger("001");
  const DemoLedger b = buildDemoLedger("002");
  // Each case sums the month ends of its accounts in one ledger. The ledger is held by pointer, so
  // a and b must outlive the list of cases.
  struct Case {
    const DemoLedger* ledger;
    std::vector<const char*> accounts;
    int year, month;
    double expected;
  };
  const std::vector<const char*> cash{"1001", "1002", "1012"};
  const std::vector<const char*> assets{"1001", "1002", "1012", "1122", "1403", "1405", "1601"};
  for (const auto& c : std::vector<Case>{{&a, cash, 2006, 1, 80000},
                                        {&a, cash, 2006, 11, 100000},
                                        {&a, cash, 2006, 12, 120000},
                                        {&a, cash, 2007, 1, 90000},
                                        {&b, cash, 2006, 1, 40000},
                                        {&b, cash, 2006, 12, 50000},
                                        {&b, cash, 2007, 1, 60000},
                                        {&a, {"1122"}, 2006, 12, 72000},
                                        {&a, {"1403", "1405"}, 2006, 12, 48000},
                                        {&a, {"2001", "2202", "2221"}, 2006, 12, 400000},
                                        {&a, {"4001", "4103", "4104"}, 2006, 12, 600000}}) {
    double s = 0;
    for (const char* x : c.accounts) s += endOf(*c.ledger, x, c.year, c.month);
    // The tolerance is half a cent: it absorbs the rounding of double sums but still catches a
    // difference of 0.01.
    EXPECT_NEAR(s, c.expected, 0.005) << c.accounts.front() << " " << c.year << "-" << c.month;
  }
  double totalAssets = 0;
  for (const char* x : assets) totalAssets += endOf(a, x, 2006, 12);
  // 1602 reduces the assets, and endOf already gives it in its natural sign, so it is subtracted.
  // With cash 120000, 1122 at 72000 and 1403 plus 1405 at 48000, 1601 less 1602 has to bring the
  // missing 760000. The total then equals the 400000 and 600000 of the last two cases.
  totalAssets -= endOf(a, "1602", 2006, 12);
  EXPECT_NEAR(totalAssets, 1000000, 0.005);
  EXPECT_NEAR(ytd(a, "6001", 2006, 12), 800000, 0.005);
  // Revenue of 800000 less the five cost accounts must leave 60000, so those costs add up to
  // 740000. The closing test below expects the same 60000 in 4104.
  const double netProfit = ytd(a, "6001", 2006, 12) - ytd(a, "6401", 2006, 12) - ytd(a, "6601", 2006, 12) -
                           ytd(a, "6602", 2006, 12) - ytd(a, "6603", 2006, 12) - ytd(a, "6801", 2006, 12);
  EXPECT_NEAR(netProfit, 60000, 0.005);
}

TEST(DemoLedger, EveryMonthBalancesAndCashStaysPositive) {
  for (const char* company : {"001", "002"}) {
    SCOPED_TRACE(company);
    const DemoLedger l = buildDemoLedger(company);
    // Both maps are keyed by year and period: dc gathers the debit and credit totals, ends the
    // signed closing balances.
    std::map<std::pair<int, int>, std::pair<double, double>> dc;
    std::map<std::pair<int, int>, double> ends;
    for (const auto& r : l.balances) {
      // Account ids start at 1 and follow the order of the chart, so id 1 is at index 0. The
      // ASSERT below stops the test if that order is broken, because the later checks would judge
      // a row by the wrong account.
      const LedgerAccount& a = demoChartOfAccounts()[static_cast<size_t>(r.accountId - 1)];
      ASSERT_EQ(a.id, r.accountId);
      EXPECT_NEAR(r.end - r.begin, r.debit - r.credit, 0.005) << a.number;
      // Only detail accounts enter the totals. A summary account repeats the amounts of its
      // details and would count them twice.
      if (!a.detail) continue;
      auto& d = dc[{r.year, r.period}];
      d.first += r.debit;
      d.second += r.credit;
      ends[{r.year, r.period}] += r.end;
      // rfind with position 0 is a prefix test, so 1002 and any account numbered beneath it are
      // covered.
      if (std::string(a.number) == "1001" || std::string(a.number).rfind("1002", 0) == 0) EXPECT_GT(r.end, 0) << a.number;
      // Compared exactly, without a tolerance: the closing entry must cancel the month's balance
      // to the last bit.
      if (a.group == 6) EXPECT_EQ(r.end, 0) << a.number << " is closed every month";
    }
    EXPECT_EQ(dc.size(), 15u);
    for (const auto& [period, sums] : dc) {
      EXPECT_NEAR(sums.first, sums.second, 0.005) << period.first << "-" << period.second;
      // With debit positive and credit negative, a balanced set of accounts sums to zero.
      EXPECT_NEAR(ends[period], 0, 0.005) << "trial balance " << period.first << "-" << period.second;
    }
  }
}

TEST(DemoLedger, ProfitClosesInto4103AndDecemberInto4104) {
  const DemoLedger l = buildDemoLedger("001");
  const auto* p = byNumber().at("4103");
  const auto* r = byNumber().at("4104");
  for (const auto& row : l.balances) {
    if (row.accountId == p->id && row.year == 2006 && row.period == 12) EXPECT_EQ(row.end, 0);
    // The year's closing goes from 本年利润 into 利润分配 in December.
    if (row.accountId == r->id && row.year == 2006 && row.period == 12) EXPECT_NEAR(row.credit, 60000, 0.005);
  }
  // endOf turns 4104 to its natural sign, so a credit raises it. The step from November to
  // December must be the whole year's profit, and endOf also reports a missing row.
  EXPECT_NEAR(endOf(l, "4104", 2006, 12) - endOf(l, "4104", 2006, 11), 60000, 0.005);
}

TEST(DemoLedger, WrittenFileHoldsTheRows) {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "demo_ledger";
  // The folder must be gone first, since the writer refuses an existing file. It is not made again
  // here, so writeDemoLedger has to create it.
  std::filesystem::remove_all(dir);
  const std::string file = (dir / "LEDGER001.FDB").string();
  const DemoLedger l = buildDemoLedger("001");
  writeDemoLedger(file, l);
  EXPECT_THROW(writeDemoLedger(file, l), std::runtime_error);
  dbx::ConnectionParams cp;
  cp.database = file;
  auto c = dbx::openConnection(cp);
  // Reads the file back with plain SQL, so the check does not lean on the structures that wrote
  // it. The 120000 is the December cash figure of the first test.
  auto cur = c->openCursor(
      "select sum(b.FEndBalance) from t_Balance b join t_Account a on a.FAccountID = b.FAccountID "
      "where a.FNumber in ('1001', '1002', '1012') and b.FYear = 2006 and b.FPeriod = 12");
  dbx::Row row;
  ASSERT_TRUE(cur->fetch(row));
  EXPECT_NEAR(row[0].toDouble(), 120000, 0.005);
  cur->close();
  c->close();
}

// The demo's VAT returns: eight lines a month whose derived lines follow from the others, the
// year so far summing the months, and the file holding every line.
TEST(DemoTaxFiling, ReturnsAddUpAndAreWritten) {
  const auto lines = buildDemoVatReturns(2006);
  // Twelve months of eight lines each make 96.
  ASSERT_EQ(lines.size(), 96u);
  std::map<std::pair<int, int>, VatReturnLine> at;
  for (const auto& l : lines) at[{l.month, l.line}] = l;
  double ytdSales = 0;
  for (int m = 1; m <= 12; ++m) {
    // at() throws when a month lacks a line, so a gap cannot pass as an amount of 0.
    auto v = [&](int line) { return at.at({m, line}).amount; };
    EXPECT_NEAR(v(6), v(4) - v(5), 0.005) << m;
    EXPECT_NEAR(v(7), v(3) - v(6), 0.005) << m;
    EXPECT_GT(v(7), 0) << m;
    // The month is added before the comparison because the year-to-date amount includes the
    // current month.
    ytdSales += v(1);
    EXPECT_NEAR(at.at({m, 1}).ytdAmount, ytdSales, 0.005) << m;
  }
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "demo_taxfiling";
  std::filesystem::remove_all(dir);
  const std::string file = (dir / "TAXDEMO.FDB").string();
  writeDemoTaxFiling(file, lines);
  EXPECT_THROW(writeDemoTaxFiling(file, lines), std::runtime_error);
  dbx::ConnectionParams cp;
  cp.database = file;
  auto c = dbx::openConnection(cp);
  auto cur = c->openCursor("select count(*), sum(FAmount) from VAT_RETURN where FYear = 2006 and FLine = 1");
  dbx::Row row;
  ASSERT_TRUE(cur->fetch(row));
  EXPECT_EQ(row[0].toDouble(), 12);
  EXPECT_NEAR(row[1].toDouble(), ytdSales, 0.005);
  cur->close();
  c->close();
}

}  // namespace
}  // namespace fis::schema
