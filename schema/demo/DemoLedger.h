// The demo's own ledger product (system type 6, "演示账务"): one embedded Firebird file per
// company with a two-level chart of the standard enterprise accounts, month-end balances of
// every account and level (t_Balance, after the monthly closing) and the profit-and-loss
// movements before the closing (t_ProfitLoss). The business is generated, deterministic and
// balanced every month; it meets the figures the demo's other windows rely on.
#pragma once

#include <string>
#include <vector>

namespace fis {
namespace dbx {
class Connection;
}
}  // namespace fis

namespace fis::schema {

struct LedgerAccount {
  int id;
  const char* number;
  const char* name;
  int level;
  bool detail;
  int parentId;
  char dc;  // 'D' or 'C'
  int group;
};
const std::vector<LedgerAccount>& demoChartOfAccounts();

// One row of t_Balance or t_ProfitLoss: values are debit minus credit.
struct LedgerRow {
  int accountId;
  int year, period;
  double begin, debit, credit, ytdDebit, ytdCredit, end, amount, ytdAmount;
};

struct DemoLedger {
  std::vector<LedgerRow> balances;    // t_Balance
  std::vector<LedgerRow> profitLoss;  // t_ProfitLoss
};

// The ledger of demo company "001" or "002" over firstYear-01 .. (firstYear+1)-03.
DemoLedger buildDemoLedger(const std::string& company, int firstYear = 2006);

// The tables of the demo product's ledger (t_Account, t_Balance, t_ProfitLoss) with their
// indexes, in an empty database.
void createLedgerTables(dbx::Connection& c);

// Writes <file> (an embedded Firebird database; it must not exist) with t_Account, t_Balance
// and t_ProfitLoss of the ledger.
void writeDemoLedger(const std::string& file, const DemoLedger& ledger);

}  // namespace fis::schema
