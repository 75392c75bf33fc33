/*
 * Generates fifteen months of balanced books for two demo companies and stores them in a new
 * Firebird file. buildDemoLedger turns a fixed plan into month-end balances of the leaf accounts,
 * with taxes payable as the figure that closes each balance sheet. It then derives debits and
 * credits from the change between month ends, sums the parents and adds the year-to-date columns.
 * writeDemoLedger creates the file and its tables, then inserts the chart and both row lists in
 * one transaction. Both functions read the same constant chart, whose ids double as array indexes.
 */
#include "DemoLedger.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "DbConnection.h"
#include "FirebirdConnection.h"

namespace fis::schema {
namespace {

constexpr int kMonths = 15;  // firstYear-01 .. (firstYear+1)-03; index 0 is the opening

// Ids must run from 1 to the number of entries, because buildDemoLedger sizes its arrays by that
// count. The same ids stand as literals in its set, b and turnover code, so renumbering an account
// means changing those too. Group 6 selects the profit-and-loss treatment, and dc names the side
// on which a balance counts as positive.
const std::vector<LedgerAccount> kChart = {
    {1, "1001", "库存现金", 1, true, 0, 'D', 1},
    {2, "1002", "银行存款", 1, false, 0, 'D', 1},
    {3, "100201", "工商银行", 2, true, 2, 'D', 1},
    {4, "100202", "建设银行", 2, true, 2, 'D', 1},
    {5, "1012", "其他货币资金", 1, true, 0, 'D', 1},
    {6, "1122", "应收账款", 1, false, 0, 'D', 1},
    {7, "112201", "客户甲", 2, true, 6, 'D', 1},
    {8, "112202", "客户乙", 2, true, 6, 'D', 1},
    {9, "1403", "原材料", 1, true, 0, 'D', 1},
    {10, "1405", "库存商品", 1, true, 0, 'D', 1},
    {11, "1601", "固定资产", 1, true, 0, 'D', 1},
    {12, "1602", "累计折旧", 1, true, 0, 'C', 1},
    {13, "2001", "短期借款", 1, true, 0, 'C', 2},
    {14, "2202", "应付账款", 1, true, 0, 'C', 2},
    {15, "2221", "应交税费", 1, true, 0, 'C', 2},
    {16, "4001", "实收资本", 1, true, 0, 'C', 4},
    {17, "4103", "本年利润", 1, true, 0, 'C', 4},
    {18, "4104", "利润分配", 1, true, 0, 'C', 4},
    {19, "6001", "主营业务收入", 1, true, 0, 'C', 6},
    {20, "6401", "主营业务成本", 1, true, 0, 'D', 6},
    {21, "6601", "销售费用", 1, true, 0, 'D', 6},
    {22, "6602", "管理费用", 1, false, 0, 'D', 6},
    {23, "660201", "工资", 2, true, 22, 'D', 6},
    {24, "660202", "办公费", 2, true, 22, 'D', 6},
    {25, "6603", "财务费用", 1, true, 0, 'D', 6},
    {26, "6801", "所得税费用", 1, true, 0, 'D', 6},
};

// The figures of one company: month-end balances (natural sign) and the monthly business.
struct CompanyPlan {
  std::array<double, kMonths + 1> cash, receivable, goods, depreciation, payable;
  std::array<double, kMonths + 1> revenue;  // index 1..15
  // These hold for all months. petty and other are parts of cash, and customerB is a part of
  // receivable, so they should stay below the smallest monthly figure of each or a bank or
  // customer balance turns negative.
  double petty, other, customerB, materials, fixedAssets, loans, capital, retainedOpening, admin, finance;
};

CompanyPlan planOf(const std::string& company) {
  CompanyPlan p{};
  if (company == "001") {
    p.cash = {78000, 80000, 82000, 84000, 86000, 88000, 90000, 92000, 94000, 96000, 98000, 100000, 120000, 90000, 95000, 100000};
    p.goods = {25000, 26000, 27000, 26500, 27500, 28500, 27000, 26000, 27500, 28000, 29000, 27500, 28000, 27000, 26500, 27500};
    p.payable = {185000, 190000, 188000, 192000, 195000, 193000, 196000, 198000, 197000, 199000, 201000, 203000, 200000,
                 190000, 185000, 180000};
    // Revenue is written in thousands, so entry 12 (68) becomes 68000 for December. Entry 0 is
    // zero because the opening month has no business.
    const double r[] = {0, 60, 62, 64, 65, 66, 67, 68, 68, 70, 70, 72, 68, 65, 66, 70};
    for (int k = 0; k <= kMonths; ++k) {
      p.receivable[k] = 60000 + 1000.0 * k;
      p.depreciation[k] = 80000 + 5000.0 * k;
      p.revenue[k] = r[k] * 1000;
    }
    p.petty = 5000, p.other = 10000, p.customerB = 24000, p.materials = 20000, p.fixedAssets = 900000;
    p.loans = 150000, p.capital = 500000, p.retainedOpening = 40000, p.admin = 9000, p.finance = 1000;
  } else if (company == "002") {
    p.cash = {39000, 40000, 41000, 42000, 42500, 43000, 44000, 45000, 46000, 47000, 48000, 49000, 50000, 60000, 58000, 61000};
    const double r[] = {0, 24, 24.8, 25.6, 26, 26.4, 26.8, 27.2, 27.2, 28, 28, 28.8, 27.2, 26, 26.4, 28};
    for (int k = 0; k <= kMonths; ++k) {
      p.receivable[k] = 30000 + 500.0 * k;
      p.goods[k] = 12000 + 500.0 * (k % 3);
      p.depreciation[k] = 50000 + 2000.0 * k;
      p.payable[k] = 60000 + 1000.0 * (k % 4);
      p.revenue[k] = r[k] * 1000;
    }
    p.petty = 3000, p.other = 5000, p.customerB = 12000, p.materials = 8000, p.fixedAssets = 450000;
    p.loans = 50000, p.capital = 300000, p.retainedOpening = 20000, p.admin = 3500, p.finance = 500;
  } else {
    throw std::invalid_argument("No demo ledger for company " + company);
  }
  return p;
}

// Rounds to two decimals, halves away from zero, to match the numeric(18,2) columns.
double cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

const std::vector<LedgerAccount>& demoChartOfAccounts() { return kChart; }

// Rows come out ordered by period and then by account id: 26 accounts give 390 balance rows, and
// the eight accounts of group 6 give 120 profit-and-loss rows. An unknown company throws in planOf
// before anything is built.
DemoLedger buildDemoLedger(const std::string& company, int firstYear) {
  const CompanyPlan p = planOf(company);
  const int n = static_cast<int>(kChart.size());
  // Natural-sign balances of the leaf accounts at each month end, and the monthly business of
  // the profit-and-loss accounts.
  std::vector<std::array<double, kMonths + 1>> bal(static_cast<size_t>(n + 1));
  std::vector<std::array<double, kMonths + 1>> business(static_cast<size_t>(n + 1));
  auto set = [&](int id, int k, double v) { bal[static_cast<size_t>(id)][static_cast<size_t>(k)] = cents(v); };
  double ytdProfit = 0, retained = p.retainedOpening;
  for (int k = 0; k <= kMonths; ++k) {
    // k 0 is December of the year before firstYear, and k 13 is January again.
    const int month = k == 0 ? 12 : (k - 1) % 12 + 1;
    const double bank = p.cash[k] - p.petty - p.other;
    // About 60% of the bank money goes to account 3, rounded to whole hundreds, and account 4
    // takes the rest so the two still add up. For company 001 at k 0, 78000 - 5000 - 10000 = 63000
    // splits into 37800 and 25200.
    const double icbc = std::round(bank * 0.6 / 100) * 100;
    set(1, k, p.petty), set(3, k, icbc), set(4, k, bank - icbc), set(5, k, p.other);
    set(7, k, p.receivable[k] - p.customerB), set(8, k, p.customerB);
    set(9, k, p.materials), set(10, k, p.goods[k]), set(11, k, p.fixedAssets), set(12, k, p.depreciation[k]);
    set(13, k, p.loans), set(14, k, p.payable[k]), set(16, k, p.capital);
    if (k > 0) {
      const double r = p.revenue[k];
      const double cost = cents(r * 0.7), selling = cents(r * 0.05);
      // For company 001 at k 1, 60000 less 42000, 3000, 9000 and 1000 leaves 5000 before tax, so
      // the tax is 1250 and the profit 3750.
      const double pbt = r - cost - selling - p.admin - p.finance;
      const double tax = cents(pbt * 0.25);
      auto b = [&](int id, double v) { business[static_cast<size_t>(id)][static_cast<size_t>(k)] = cents(v); };
      b(19, r), b(20, cost), b(21, selling), b(23, p.admin * 0.7), b(24, p.admin * 0.3), b(25, p.finance), b(26, tax);
      if (month == 1) ytdProfit = 0;
      ytdProfit += pbt - tax;
      // The year's profit moves into retained before accounts 17 and 18 are set, so account 17
      // stands at zero at the end of December.
      if (month == 12) {
        retained += ytdProfit;
        ytdProfit = 0;
      }
    }
    set(17, k, ytdProfit);
    set(18, k, retained);
    const double assets = p.cash[k] + p.receivable[k] + p.materials + p.goods[k] + p.fixedAssets - p.depreciation[k];
    // Taxes payable is whatever makes liabilities and equity equal assets. For company 001 at k 0,
    // 1003000 - 150000 - 185000 - 500000 - 0 - 40000 = 128000.
    const double taxes = assets - p.loans - p.payable[k] - p.capital - ytdProfit - retained;
    // Guards edits of the plan figures: if the other liabilities and equity reach the assets, the
    // build stops instead of giving a zero or negative tax balance.
    if (taxes <= 0) throw std::logic_error("demo ledger: taxes payable would not be positive");
    set(15, k, taxes);
  }

  // Turnover that leaves a balance unchanged but makes the month look worked.
  auto turnover = [&](int id, int k) -> double {
    const double r = p.revenue[static_cast<size_t>(k)];
    switch (id) {
      case 3: return cents(r * 0.5);
      case 4: return cents(r * 0.2);
      case 7: return cents(r * 0.6);
      case 8: return cents(r * 0.2);
      case 10: return cents(r * 0.5);
      case 14: return cents(r * 0.4);
      case 15: return cents(r * 0.1);
      default: return 0;
    }
  };

  DemoLedger out;
  std::vector<LedgerRow> leafRows;
  for (int k = 1; k <= kMonths; ++k) {
    const int year = firstYear + (k - 1) / 12, month = (k - 1) % 12 + 1;
    std::map<int, LedgerRow> rows;  // by account, leaves first
    std::map<int, LedgerRow> pl;
    for (const auto& a : kChart) {
      if (!a.detail) continue;
      // Stored values are debit minus credit, so the natural-sign balance of a 'C' account is
      // negated.
      const double sign = a.dc == 'D' ? 1 : -1;
      LedgerRow r{a.id, year, month, 0, 0, 0, 0, 0, 0, 0, 0};
      const size_t id = static_cast<size_t>(a.id);
      if (a.group == 6) {
        const double x = business[id][static_cast<size_t>(k)];
        r.debit = r.credit = x;  // the business and its closing into 4103
        // q keeps the movement before the closing for t_ProfitLoss. There revenue of 60000 appears
        // as -60000, while the t_Balance row r has equal debit and credit and nets to zero.
        LedgerRow q{a.id, year, month, 0, 0, 0, 0, 0, 0, 0, 0};
        if (a.dc == 'D') q.debit = x;
        else q.credit = x;
        q.end = q.amount = q.debit - q.credit;
        pl[a.id] = q;
      } else {
        r.begin = sign * bal[id][static_cast<size_t>(k - 1)];
        r.end = sign * bal[id][static_cast<size_t>(k)];
        // The change of the balance goes to one side, and the turnover is added to both, so begin
        // + debit - credit still gives end. Account 7 of company 001 goes from 36000 to 37000 at k
        // 1; with a turnover of 36000 it gets debit 37000 and credit 36000.
        const double net = r.end - r.begin;
        const double t = turnover(a.id, k);
        r.debit = cents((net > 0 ? net : 0) + t);
        r.credit = cents((net < 0 ? -net : 0) + t);
        if (a.id == 17 || a.id == 18) {
          // 本年利润 takes the closing of every profit-and-loss account; in December it goes on
          // into 利润分配.
          double revenue = 0, expenses = 0;
          for (const auto& e : kChart)
            if (e.group == 6 && e.detail) (e.dc == 'C' ? revenue : expenses) += business[static_cast<size_t>(e.id)][static_cast<size_t>(k)];
          if (a.id == 17) {
            r.credit = revenue;
            // begin is negative for an accumulated profit, so -r.begin is the profit of the
            // earlier months. In December the debit therefore clears both that and the month's own
            // profit, and end becomes zero.
            r.debit = expenses + (month == 12 ? (revenue - expenses) + (-r.begin) : 0);
          } else {
            r.debit = 0;
            // Both balances are negative, so begin - end is the profit taken over in December and
            // zero in the other months.
            r.credit = cents(r.begin - r.end);
          }
          r.debit = cents(r.debit);
          r.credit = cents(r.credit);
        }
      }
      r.amount = cents(r.debit - r.credit);
      rows[a.id] = r;
    }
    // Parents: sums of their children.
    for (const auto& a : kChart) {
      // This second pass relies on the children being detail accounts, whose rows the first pass
      // has already filled. A third level would need its middle accounts summed first, since
      // rows[c.id] gives an empty row for an account not yet present.
      if (a.detail) continue;
      LedgerRow s{a.id, year, month, 0, 0, 0, 0, 0, 0, 0, 0};
      bool profitLoss = a.group == 6;
      LedgerRow q = s;
      for (const auto& c : kChart) {
        if (c.parentId != a.id) continue;
        const LedgerRow& r = rows[c.id];
        s.begin += r.begin, s.debit += r.debit, s.credit += r.credit, s.end += r.end, s.amount += r.amount;
        if (profitLoss) {
          const LedgerRow& x = pl[c.id];
          q.debit += x.debit, q.credit += x.credit, q.end += x.end, q.amount += x.amount;
        }
      }
      rows[a.id] = s;
      if (profitLoss) pl[a.id] = q;
    }
    // The maps hand the rows over in id order, so parents and leaves are mixed as in the chart.
    for (auto& [id, r] : rows) out.balances.push_back(r);
    for (auto& [id, r] : pl) out.profitLoss.push_back(r);
  }
  // Year-to-date columns.
  for (auto* list : {&out.balances, &out.profitLoss}) {
    // Holds the latest row of each account within a year. The lists run in period order, so each
    // row adds to the month before it, and the year in the key makes January start afresh. The
    // pointers stay valid because the lists do not grow in this loop.
    std::map<std::pair<int, int>, LedgerRow*> last;  // (account, year)
    for (auto& r : *list) {
      auto key = std::make_pair(r.accountId, r.year);
      auto it = last.find(key);
      const LedgerRow* prev = it == last.end() ? nullptr : it->second;
      r.ytdDebit = cents(r.debit + (prev ? prev->ytdDebit : 0));
      r.ytdCredit = cents(r.credit + (prev ? prev->ytdCredit : 0));
      r.ytdAmount = cents(r.amount + (prev ? prev->ytdAmount : 0));
      last[key] = &r;
    }
  }
  return out;
}

// The column order matters: writeDemoLedger inserts by position, without column names.
void createLedgerTables(dbx::Connection& c) {
  c.execute("create table t_Account (FAccountID integer not null primary key, FNumber varchar(20) not null, "
            "FName varchar(60), FLevel integer, FDetail integer, FParentID integer, FDC char(1), FGroup integer)");
  c.execute("create unique index t_Account_Number on t_Account (FNumber)");
  for (const char* t : {"t_Balance", "t_ProfitLoss"}) {
    c.execute(std::string("create table ") + t +
              " (FAccountID integer not null, FYear integer not null, FPeriod integer not null, "
              "FBeginBalance numeric(18,2), FDebit numeric(18,2), FCredit numeric(18,2), FYtdDebit numeric(18,2), "
              "FYtdCredit numeric(18,2), FEndBalance numeric(18,2), FAmount numeric(18,2), FYtdAmount numeric(18,2))");
    c.execute(std::string("create unique index ") + t + "_Key on " + t + " (FYear, FPeriod, FAccountID)");
    // The formulas ask for an account's rows of a few months: reached from the account.
    c.execute(std::string("create index ") + t + "_Account on " + t + " (FAccountID, FYear, FPeriod)");
  }
}

void writeDemoLedger(const std::string& file, const DemoLedger& ledger) {
  // This check stands outside the try block, so the cleanup below cannot delete a ledger that was
  // there before.
  if (std::filesystem::exists(file)) throw std::runtime_error("The ledger exists already: " + file);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  dbx::ConnectionParams cp;
  cp.kind = dbx::kind::Firebird;
  cp.database = file;
  dbx::FirebirdConnection::createDatabase(cp, false);
  try {
    auto c = dbx::openConnection(cp);
    createLedgerTables(*c);
    // The tables are created before this point, so the transaction holds the inserts only.
    c->begin();
    for (const auto& a : kChart)
      c->execute("insert into t_Account values (?, ?, ?, ?, ?, ?, ?, ?)",
                 {dbx::Variant(a.id), dbx::Variant(std::string(a.number)), dbx::Variant(std::string(a.name)),
                  dbx::Variant(a.level), dbx::Variant(a.detail ? 1 : 0), dbx::Variant(a.parentId),
                  dbx::Variant(std::string(1, a.dc)), dbx::Variant(a.group)});
    auto insertRows = [&](const char* table, const std::vector<LedgerRow>& rows) {
      const std::string sql = std::string("insert into ") + table + " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
      for (const auto& r : rows)
        c->execute(sql, {dbx::Variant(r.accountId), dbx::Variant(r.year), dbx::Variant(r.period), dbx::Variant(r.begin),
                         dbx::Variant(r.debit), dbx::Variant(r.credit), dbx::Variant(r.ytdDebit),
                         dbx::Variant(r.ytdCredit), dbx::Variant(r.end), dbx::Variant(r.amount), dbx::Variant(r.ytdAmount)});
    };
    insertRows("t_Balance", ledger.balances);
    insertRows("t_ProfitLoss", ledger.profitLoss);
    c->commit();
    c->close();
    // Forced writes are switched on only after the bulk insert is committed and the connection
    // closed.
    dbx::FirebirdConnection::setForcedWrites(cp, true);
  } catch (...) {
    // The connection is local to the try block and already destroyed here. The error_code overload
    // keeps a failed removal from replacing the original exception.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    throw;
  }
}

}  // namespace fis::schema
