// The formula fetch as the launcher opens it on a fresh demo: the statements of 001 and 002 filled
// from their ledgers equal the ledgers read with SQL of our own and the demo's figures, they balance
// and equal the stored statements; the open month 2007-03 is filled, stored and read back.
#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <map>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FReportEdit.h"
#include "FamularReadData.h"
#include "Launcher.h"
#include "MessageService.h"
#include "OpenArgs.h"
#include "ReportsDemoFixture.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::reports::testing {
namespace {

// What a statement line holds, read from the ledger: a sum of accounts in natural sign.
struct Line {
  // A single column letter followed by the row, as at() splits it; a two-letter column would not
  // parse there.
  const char* cell;
  // Quoted and comma-separated because ledger() pastes the text unchanged between the parentheses
  // of an SQL "in (...)".
  const char* accounts;  // "'1001','1002'"
  // The kind picks the table and the column. End and YearBegin read t_Balance, the two profit
  // kinds read t_ProfitLoss, and YearBegin ignores the month asked for.
  enum Kind { End, YearBegin, PeriodProfit, YearProfit } kind;
};
// Columns C and G hold the year's opening figures, D and H the closing ones. H18 sums 4103 and
// 4104 together, so carrying the profit from one to the other in December does not change the
// expected value.
const std::vector<Line> kBalance{
    {"D5", "'1001','1002','1012'", Line::End},      {"D7", "'1122'", Line::End},
    {"D9", "'1403','1405'", Line::End},             {"D14", "'1601'", Line::End},
    {"H5", "'2001'", Line::End},                   {"H6", "'2202'", Line::End},
    {"H8", "'2221'", Line::End},                   {"H17", "'4001'", Line::End},
    {"H18", "'4103','4104'", Line::End},            {"C5", "'1001','1002','1012'", Line::YearBegin},
    {"C7", "'1122'", Line::YearBegin},              {"C9", "'1403','1405'", Line::YearBegin},
    {"C14", "'1601'", Line::YearBegin},              {"G5", "'2001'", Line::YearBegin},
    {"G6", "'2202'", Line::YearBegin},             {"G8", "'2221'", Line::YearBegin},
    {"G17", "'4001'", Line::YearBegin},             {"G18", "'4103','4104'", Line::YearBegin}};
// Each account appears twice: column C expects the month's amount and column D the cumulative
// amount, both taken from the same period row.
const std::vector<Line> kProfit{
    {"C4", "'6001'", Line::PeriodProfit}, {"C5", "'6401'", Line::PeriodProfit}, {"C9", "'6601'", Line::PeriodProfit},
    {"C10", "'6602'", Line::PeriodProfit}, {"C11", "'6603'", Line::PeriodProfit}, {"C18", "'6801'", Line::PeriodProfit},
    {"D4", "'6001'", Line::YearProfit},   {"D5", "'6401'", Line::YearProfit},   {"D9", "'6601'", Line::YearProfit},
    {"D10", "'6602'", Line::YearProfit},   {"D11", "'6603'", Line::YearProfit},   {"D18", "'6801'", Line::YearProfit}};

// Opens the windows through the launcher's function numbers and compares their grids with two
// independent readings: the company's own ledger through its link, and the statement rows stored
// in zq_FinanceData.
class DemoLedger : public ReportsDemoTest {
 protected:
  // The base fixture goes first. The registrations must precede any OpenFunction call, since the
  // tests open both -2200 and -3200 by number.
  void SetUp() override {
    ReportsDemoTest::SetUp();
    registerFormulaFetchWindows();
    registerReportEditWindows();
    app::UserInfo.UserCode = "ADMIN";  // the demo's login
  }
  // The window as `fiscana --open -2200 --open-arg ARGS` makes it.
  std::unique_ptr<TFamularReadData> launch(const std::string& args) {
    QWidget* w = nullptr;
    try {
      w = app::OpenFunction(-2200);
    } catch (const std::exception&) {
      // The exception alone would not show what the window told the user, so the collected message
      // texts go into the failure before it is rethrown.
      ADD_FAILURE() << "not opened: " << text::join(shownTexts(), " | ");
      throw;
    }
    auto* fetch = dynamic_cast<TFamularReadData*>(w);
    EXPECT_NE(fetch, nullptr);
    if (!fetch) return nullptr;
    // Ownership is taken before the arguments are applied, so the window is freed even when
    // applyOpenArgs throws.
    std::unique_ptr<TFamularReadData> owned(fetch);
    try {
      fetch->applyOpenArgs(app::OpenArgs::parse(args));
    } catch (const std::exception&) {
      ADD_FAILURE() << "not applied: " << text::join(shownTexts(), " | ");
      throw;
    }
    // With "run" among the arguments the work is done inside applyOpenArgs, so the window may no
    // longer be marked busy here. A property that was never set also reads as false.
    EXPECT_FALSE(fetch->property("fisBusy").toBool());
    return owned;
  }
  // The connection text of the company's link, as stored.
  static std::string linkText(const std::string& company) {
    // The link's number is the company code behind an L, so company 001 is looked up as L001.
    // Without such a row the result is an empty string.
    dataset::ClientDataSet ds;
    ds.setData(app::GetDataBySQL("select FcnStr from zq_DBList where Fnumber='L" + company + "'", -1));
    return ds.active() && !ds.eof() ? ds.field(0).asString() : std::string();
  }
  // Computes the expected figure without the formula engine: it builds one sum over the line's
  // accounts and runs it on the company's own connection, so a mistake in a cell formula cannot
  // repeat itself here.
  double ledger(const std::string& company, const Line& l, int y, int m) {
    const std::string cnn = linkText(company);
    std::string sql;
    // Accounts whose FDC is not D are negated, so a credit balance held as -400000 is expected as
    // 400000 on the statement. The text ends in an open multiplication and must be followed
    // directly by a column name.
    const std::string sign = "case when a.FDC = 'D' then 1 else -1 end * ";
    switch (l.kind) {
      case Line::End:
        sql = "select sum(" + sign + "b.FEndBalance) from t_Balance b join t_Account a on a.FAccountID = b.FAccountID "
              "where a.FNumber in (" + l.accounts + ") and b.FYear = " + std::to_string(y) +
              " and b.FPeriod = " + std::to_string(m);
        break;
      case Line::YearBegin:
        // The opening figure of a year is the beginning balance of its period 1. For 2007-03 this
        // reads January 2007, whatever m is.
        sql = "select sum(" + sign + "b.FBeginBalance) from t_Balance b join t_Account a on a.FAccountID = b.FAccountID "
              "where a.FNumber in (" + l.accounts + ") and b.FYear = " + std::to_string(y) + " and b.FPeriod = 1";
        break;
      case Line::PeriodProfit:
      case Line::YearProfit:
        // The cumulative column already holds the year up to period m, so one period row is enough
        // for both kinds and no months are added up.
        sql = std::string("select sum(") + sign + (l.kind == Line::PeriodProfit ? "p.FAmount" : "p.FYtdAmount") +
              ") from t_ProfitLoss p join t_Account a on a.FAccountID = p.FAccountID where a.FNumber in (" +
              l.accounts + ") and p.FYear = " + std::to_string(y) + " and p.FPeriod = " + std::to_string(m);
        break;
    }
    dataset::ClientDataSet ds;
    try {
      ds.setData(app::GetDataWithCnn(cnn, sql));
    } catch (const std::exception&) {
      ADD_FAILURE() << "ledger query failed: " << sql << " | " << text::join(shownTexts(), " | ");
      throw;
    }
    EXPECT_TRUE(ds.active() && !ds.eof()) << sql;
    // NAN fails every EXPECT_NEAR, so a missing result cannot pass as a zero balance.
    return ds.active() && !ds.eof() ? ds.field(0).asFloat() : NAN;
  }
  static double at(sheet::SheetModel& g, const std::string& cell) {
    // 'D' - 'A' + 1 gives 4, so "D5" becomes row 5, column 4; the sheet counts both from 1.
    const int column = cell[0] - 'A' + 1, row = std::stoi(cell.substr(1));
    return g.cell(row, column).value.number;
  }
  static std::map<std::string, double> storedCells(const std::string& report, const std::string& company, int y,
                                                   int m) {
    std::map<std::string, double> out;
    // A row arrives as its fields joined by a space, such as "D5 120000". The first space
    // separates the position from the value, and std::stod throws if the value is not a number.
    for (const std::string& r :
         rows("select d.Fposition, d.Fvalue from zq_FinanceData h join zq_FinanceDataEntry d on d.Finterid = "
              "h.Finterid where h.Fyear = " + std::to_string(y) + " and h.Fperiod = " + std::to_string(m) +
              " and h.Fnumber = '" + report + "' and h.FcompNumber = '" + company + "'"))
      out[r.substr(0, r.find(' '))] = std::stod(r.substr(r.find(' ') + 1));
    return out;
  }
  // The page of a report; the pages follow the report list's order.
  static sheet::SheetModel& page(TFamularReadData& w, const std::string& report) {
    // Looked up by report code because a page's index depends on the report list and not on the
    // order in the arguments.
    for (auto& p : w.pages())
      if (p.report == report) return *p.grid;
    throw std::runtime_error("no page " + report);
  }
  static void expectGridEqualsStored(TFamularReadData& w, int page, const std::string& company, int y, int m) {
    const auto stored = storedCells(w.pages()[page].report, company, y, m);
    // Without this check an unstored statement would give an empty loop and pass. ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_FALSE(stored.empty());
    for (const auto& [cell, value] : stored)
      EXPECT_NEAR(at(*w.pages()[page].grid, cell), value, 0.005) << w.pages()[page].report << " " << cell;
  }
};

TEST_F(DemoLedger, StatementsOf2006_12MeetTheLedgers) {
  for (const char* company : {"001", "002"}) {
    SCOPED_TRACE(company);
    auto w = launch(std::string("reports=BALANCE,PROFIT;company=") + company + ";period=2006-12;run");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->pages().size(), 2u);
    sheet::SheetModel& b = page(*w, "BALANCE");
    sheet::SheetModel& p = page(*w, "PROFIT");
    // The tolerance of 0.005 is half of the second decimal, which absorbs floating-point noise but
    // not a difference of 0.01.
    for (const Line& l : kBalance) EXPECT_NEAR(at(b, l.cell), ledger(company, l, 2006, 12), 0.005) << l.cell;
    for (const Line& l : kProfit) EXPECT_NEAR(at(p, l.cell), ledger(company, l, 2006, 12), 0.005) << l.cell;
    EXPECT_NEAR(at(b, "D19"), at(b, "H15") + at(b, "H19"), 0.005);  // 资产总计 = 负债合计 + 所有者权益合计
    EXPECT_NEAR(at(b, "C19"), at(b, "G15") + at(b, "G19"), 0.005);
    // H20 is the total printed on the right-hand side. Together with the check on H15 + H19 it
    // ties both sides and the subtotals to one figure.
    EXPECT_NEAR(at(b, "D19"), at(b, "H20"), 0.005);
    // The helper takes the report code from the page itself, so indexes 0 and 1 cover both
    // statements in whichever order they stand.
    expectGridEqualsStored(*w, 0, company, 2006, 12);
    expectGridEqualsStored(*w, 1, company, 2006, 12);
  }
}

TEST_F(DemoLedger, TheDemoFiguresOf001) {
  auto w = launch("reports=BALANCE,PROFIT;company=001;period=2006-12;run");
  ASSERT_TRUE(w);
  sheet::SheetModel& b = page(*w, "BALANCE");
  sheet::SheetModel& p = page(*w, "PROFIT");
  // Fixed amounts catch an error that ledger and statement would share. They balance by
  // themselves: 400000 + 600000 = 1000000, the value of D19.
  for (const auto& [cell, value] : std::vector<std::pair<std::string, double>>{
           {"D5", 120000}, {"D7", 72000}, {"D9", 48000}, {"D19", 1000000}, {"H15", 400000}, {"H19", 600000}})
    EXPECT_NEAR(at(b, cell), value, 0.005) << cell;
  EXPECT_NEAR(at(p, "D19"), 60000, 0.005);  // 净利润, 本年累计
  EXPECT_NEAR(at(p, "D4"), 800000, 0.005);
  // The year's profit closes into 4103, and December carries it to 4104: the credit of 4104.
  const std::string cnn = linkText("001");
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataWithCnn(cnn, "select b.FCredit from t_Balance b join t_Account a on a.FAccountID = "
                                      "b.FAccountID where a.FNumber = '4104' and b.FYear = 2006 and b.FPeriod = 12"));
  ASSERT_TRUE(ds.active() && !ds.eof());
  EXPECT_NEAR(at(p, "D19"), ds.field(0).asFloat(), 0.005);
  screenshot(w.get(), "fetch_balance_001_2006_12");
}

TEST_F(DemoLedger, TheOpenMonthIsFilledAndStored) {
  // The month must start without a stored statement; otherwise Save below would ask before
  // overwriting and its message list would differ.
  EXPECT_TRUE(storedCells("BALANCE", "001", 2007, 3).empty());
  std::map<std::string, double> figures;
  {
    auto w = launch("reports=BALANCE,PROFIT;company=001;period=2007-03;run");
    ASSERT_TRUE(w);
    sheet::SheetModel& b = page(*w, "BALANCE");
    for (const Line& l : kBalance) EXPECT_NEAR(at(b, l.cell), ledger("001", l, 2007, 3), 0.005) << l.cell;
    EXPECT_NEAR(at(b, "D19"), at(b, "H15") + at(b, "H19"), 0.005);
    ASSERT_TRUE(w->Save());  // nothing to overwrite: no question
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"完成保存"});
    // Copied out of the grid because the window is destroyed at the end of this block, while the
    // figures are compared twice more below.
    for (const char* cell : {"D5", "D7", "D9", "D19", "H15", "H19", "C5"}) figures[cell] = at(b, cell);
    expectGridEqualsStored(*w, 0, "001", 2007, 3);
    expectGridEqualsStored(*w, 1, "001", 2007, 3);
  }
  // The edit window shows them.
  {
    QWidget* e = app::OpenFunction(-3200);
    auto* edit = dynamic_cast<TFreportEdit*>(e);
    ASSERT_NE(edit, nullptr);
    std::unique_ptr<TFreportEdit> owned(edit);
    edit->applyOpenArgs(app::OpenArgs::parse("report=BALANCE;company=001;period=2007-03;run"));
    for (const auto& [cell, value] : figures) {
      const int column = cell[0] - 'A' + 1, row = std::stoi(cell.substr(1));
      QString t = edit->workingGrid().cellText(row, column);
      t.remove(',');
      EXPECT_NEAR(t.toDouble(), value, 0.005) << cell << " " << t.toStdString();
    }
    screenshot(edit, "fetch_edit_001_2007_03");
  }
  // isql-fb reads the same figures from the account set.
  app::CloseSession();
  QProcess isql;
  isql.start("isql-fb", {"-q", "-user", "SYSDBA", QString::fromStdString(folder + "/DBlib/DEMO.FDB")});
  isql.waitForStarted();
  isql.write("select d.Fposition, d.Fvalue from zq_FinanceData h join zq_FinanceDataEntry d on d.Finterid = "
             "h.Finterid where h.Fyear = 2007 and h.Fperiod = 3 and h.Fnumber = 'BALANCE' and h.FcompNumber = '001';\n");
  // End of input makes isql-fb finish; with the channel open it would wait for further statements
  // until the timeout below.
  isql.closeWriteChannel();
  isql.waitForFinished(60000);
  std::map<std::string, double> read;
  for (const QString& line : QString::fromUtf8(isql.readAllStandardOutput()).split('\n')) {
    // simplified() collapses the column padding, so a data line splits into exactly two fields.
    // Blank lines, the ruler of equal signs and the column heading are dropped.
    const QStringList f = line.simplified().split(' ');
    if (f.size() == 2 && !f[0].startsWith("=") && f[0] != "FPOSITION") read[f[0].toStdString()] = f[1].toDouble();
  }
  // One row per data cell of the balance sheet: four columns, C, D, G and H, with 17 rows each, 4
  // to 20, make 68.
  ASSERT_EQ(read.size(), 68u);
  for (const auto& [cell, value] : figures) EXPECT_NEAR(read.at(cell), value, 0.005) << cell;
}

}  // namespace
}  // namespace fis::reports::testing
