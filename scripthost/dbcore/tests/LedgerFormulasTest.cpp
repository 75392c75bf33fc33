// The ledger and report formulas over a fake account set and ledger: the statements they build,
// the sums they take, their edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "BcParser.h"
#include "DataPacket.h"
#include "LedgerFormulas.h"

namespace fis::script {
namespace {

using dataset::DataPacket;
using dataset::FieldType;

// Gives each column the type String with size 200, whatever its Variants hold, so a test can put
// numbers, text and Nulls in one row. Values belong to columns by position, so a row has to follow
// the order of names.
DataPacket table(std::vector<std::string> names, std::vector<std::vector<Variant>> rows) {
  DataPacket p;
  for (auto& n : names) p.fields.push_back({.name = n, .type = FieldType::String, .size = 200});
  p.rows = std::move(rows);
  return p;
}

// Answers account-set queries by the table they read, and ledger queries from a function.
class FakeData : public FormulaData {
 public:
  // The keys are tried in sorted order and the first one contained in the statement wins. The
  // search is case sensitive, which is what keeps "from zq_DbList Where" apart from "from
  // zq_dbList where FsystemType".
  std::map<std::string, DataPacket> tables;  // by a text the statement contains
  // When no function is set, a ledger query gets the balance columns without rows.
  std::function<DataPacket(const std::string&)> ledger;
  bool connectionOk = true;
  std::vector<std::string> accountSetSql, ledgerSql;

  // Records the statement before looking for an answer, so a test also sees the ones nothing
  // matched. Those get a table without rows, which stands for "nothing found" and not for a
  // failure.
  Variant accountSetQuery(const std::string& sql) override {
    accountSetSql.push_back(sql);
    for (auto& [key, p] : tables)
      if (sql.find(key) != std::string::npos) return p.toVariant();
    return table({"X"}, {}).toVariant();
  }
  bool checkConnection(const std::string&) override { return connectionOk; }
  Variant ledgerQuery(const std::string&, const std::string& sql) override {
    ledgerSql.push_back(sql);
    return (ledger ? ledger(sql) : balances({})).toVariant();
  }
  // Fixes the column order that the rows in these tests follow: the side D or C is item 0, the end
  // balance item 3, FAmount item 8 and FYtdAmount item 9.
  static DataPacket balances(std::vector<std::vector<Variant>> rows) {
    return table({"FDCDC", "FDC", "FBeginBalance", "FEndBalance", "FDebit", "FCredit", "FYtdDebit", "FYtdCredit",
                  "FAmount", "FYtdAmount"},
                 std::move(rows));
  }
};

// Fills in the account-set answers an ACCT call needs before it can query the ledger: the link of
// the company, the statement templates, the column names of the ledger and the codes of the value
// kinds. With kmType 1 a range of accounts is limited by b.Flevel, with 0 by the length of the
// number.
void standardTables(FakeData& d, int kmType = 1) {
  d.tables["from zq_DbList Where"] = table({"Fcnstr", "FsystemType", "FkmType", "Fused"},
                                           {{Variant("cnn1"), Variant("6"), Variant(std::to_string(kmType)), Variant("1")}});
  // Code 05 ends up with the template of table 0 (bal), code SY with that of table 1 (pl). The
  // template of table 3 asks for the level of an account.
  d.tables["Ftableid='0'"] = table({"Fsql", "fwhere"}, {{Variant("select * from bal b"), Variant("")}});
  d.tables["Ftableid='1'"] = table({"Fsql", "fwhere"}, {{Variant("select * from pl b"), Variant("")}});
  d.tables["FtableID='3'"] = table({"FSql", "Fwhere"}, {{Variant("select FLevel from acc where FNumber="), Variant("")}});
  // These names come back in the ledger statement: b.FYear and b.FPeriod for the period, b.FNumber
  // for the account.
  d.tables["from zq_dbList where FsystemType"] =
      table({"fcyname", "fcybwb", "fy", "fm", "fdcdc", "faccount", "fxm"},
            {{Variant(""), Variant("1=1"), Variant("b.FYear"), Variant("b.FPeriod"), Variant("b.FDCDC"), Variant("b.FNumber"),
              Variant("0")}});
  std::vector<std::vector<Variant>> kinds;
  // The code is the kind plus one in two digits: kind 0 is "01", kind 4 is "05", kind 13 is "14".
  // The buffer of 4 has room for the digits and the closing zero.
  for (int k = 0; k <= 13; ++k) {
    char code[4];
    std::snprintf(code, sizeof code, "%02d", k + 1);
    kinds.push_back({Variant(std::string(code)), Variant(k)});
  }
  // SY shares kind 12 with code "13", so it sums FAmount.
  kinds.push_back({Variant("SY"), Variant(12)});
  d.tables["from zq_GetAcctDataType"] = table({"fgettype", "fcacuid"}, kinds);
}

// In mode 0 a relative period is a month, in mode 1 a quarter and in mode 2 a year. The base
// period, November 2006, is the one a GETT call with J as its year reads.
FormulaPeriod period(int year, int month, int mode = 0, int quarter = 1) {
  FormulaPeriod p;
  p.company = "001";
  p.year = year;
  p.month = month;
  p.mode = mode;
  p.quarter = quarter;
  p.baseYear = 2006;
  p.baseMonth = 11;
  return p;
}

// A formula without a call needs no data, so the fake has no tables here. An empty text, or a lone
// "=" with a line break, counts as 0. The last case shows the form of small results: 0.0000002 *
// 0.75 is 0.00000015, written 1.5E-7.
TEST(LedgerFormulas, FormulasWithoutCalls) {
  FakeData d;
  LedgerFormulas f(d, period(2006, 12));
  for (auto [formula, value] : std::vector<std::pair<const char*, const char*>>{
           {"", "0"}, {"=\r\n", "0"}, {"=1+2", "3"}, {"= 2 * (3 + 4)", "14"}, {"0.0000002*0.75", "1.5E-7"}}) {
    SCOPED_TRACE(formula);
    EXPECT_EQ(f.GetValue(formula), value);
  }
  EXPECT_TRUE(d.accountSetSql.empty());
}

// The items of ACCT that vary here are the account or range (1), the kind (2), the year (4), the
// first and last month (5 and 6) and the company (7). Year 0 is the context year and -1 the one
// before, so 2006 becomes 2005. Month 0 is the context month, so "1,0" in December covers 1 to 12.
TEST(LedgerFormulas, StatementsOfAcct) {
  struct Case {
    const char* formula;
    FormulaPeriod p;
    int kmType;
    std::vector<std::string> contains;
  };
  std::vector<Case> cases = {
      {"ACCT(1001,05,0,0,0,0,001)", period(2006, 12), 1,
       {"select * from bal b where 1=1 and b.FYear = 2006 and b.FPeriod between 12 and 12 and b.FNumber = '1001'"}},
      {"ACCT(1001:1012,05,0,0,0,0,001)", period(2006, 12), 1,
       {"b.FNumber between '1001' and '1012' and b.Flevel=1"}},
      {"ACCT(1001:1012,05,0,0,0,0,001)", period(2006, 12), 0, {"b.FNumber between '1001' and '1012' and len(b.FNumber)=4"}},
      // relative months at the context month 1: -1 is December of the year before, 13 January of the next
      {"ACCT(1001,05,0,0,-1,-1,001)", period(2007, 1), 1, {"b.FYear = 2006 and b.FPeriod between 12 and 12"}},
      {"ACCT(1001,05,0,0,13,13,001)", period(2007, 1), 1, {"b.FYear = 2008 and b.FPeriod between 1 and 1"}},
      {"ACCT(6001,SY,0,0,1,0,001)", period(2006, 12), 1, {"select * from pl b", "b.FPeriod between 1 and 12"}},
      {"ACCT(1001,05,0,-1,0,0,001)", period(2006, 12), 1, {"b.FYear = 2005"}},
      {"ACCT(10'01,05,0,0,0,0,001)", period(2006, 12), 1, {"b.FNumber = '10''01'"}},
      // blanks around the items of a typed call
      {"ACCT( 1001 , 05 ,0, 0 , -1 , -1 , 001 )", period(2007, 1), 1, {"b.FYear = 2006 and b.FPeriod between 12 and 12 and b.FNumber = '1001'"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    FakeData d;
    standardTables(d, c.kmType);
    // The level of the first account is asked through the ledger connection too. Level 1 here
    // becomes "b.Flevel=1" in the range case. The balances have no rows, so the value is "0" and
    // the statement text is what the case checks.
    d.ledger = [](const std::string& sql) {
      if (sql.find("select FLevel") == 0) return table({"FLevel"}, {{Variant("1")}});
      return FakeData::balances({});
    };
    LedgerFormulas f(d, c.p);
    EXPECT_EQ(f.GetValue(c.formula), "0");
    // A level lookup comes before the balance query, so the balance statement is the last one
    // recorded.
    const std::string last = d.ledgerSql.empty() ? "" : d.ledgerSql.back();
    for (const auto& part : c.contains) EXPECT_NE(last.find(part), std::string::npos) << last;
  }
}

TEST(LedgerFormulas, ZeroMonthsQueryThePeriodMonthByMonth) {
  FakeData d;
  standardTables(d);
  int queries = 0;
  // The row is a credit account with FAmount -100, which kind 12 counts as +100. The total
  // therefore tells how many months were added up.
  d.ledger = [&](const std::string& sql) {
    ++queries;
    // 100 a month, whatever the month
    (void)sql;
    return FakeData::balances({{Variant("C"), Variant(0), {}, {}, {}, {}, {}, {}, Variant(-100.0), {}}});
  };
  // Quarter 2 is split into months 4, 5 and 6, one query for each: 3 * 100 = 300.
  LedgerFormulas q(d, period(2006, 5, 1, 2));
  EXPECT_EQ(q.GetValue("ACCT(6001,SY,0,0,0,0,001)"), "300");
  EXPECT_EQ(queries, 3);
  EXPECT_NE(d.ledgerSql[0].find("between 4 and 4"), std::string::npos);
  EXPECT_NE(d.ledgerSql[2].find("between 6 and 6"), std::string::npos);
  queries = 0;
  // Mode 2 walks the twelve months of the year: 12 * 100 = 1200. The counter was reset above,
  // while d.ledgerSql still holds the statements of the quarter.
  LedgerFormulas y(d, period(2006, 5, 2));
  EXPECT_EQ(y.GetValue("ACCT(6001,SY,0,0,0,0,001)"), "1200");
  EXPECT_EQ(queries, 12);
}

// Signed amounts of a credit row change sign before they are added. Kind 0 is 100 - (-40) = 140,
// kind 1 takes the debit row alone (100) and kind 2 the credit row alone (40). Kinds 4 to 7 do the
// same with the end balance. Kinds 8 to 11 add turnovers without a sign change, such as 80 + 5 =
// 85. "C " with its trailing blank still counts as credit, the Null row adds nothing, and the
// kinds 14 and -1 give 0.
TEST(LedgerFormulas, EveryValueKindOverDebitCreditAndNullRows) {
  // rows: a debit account, a credit account, a row of Nulls
  const std::vector<std::vector<Variant>> rows = {
      {Variant("D"), Variant(0), Variant(100.0), Variant(150.0), Variant(80.0), Variant(30.0), Variant(800.0),
       Variant(300.0), Variant(50.0), Variant(500.0)},
      {Variant("C "), Variant(0), Variant(-40.0), Variant(-60.0), Variant(5.0), Variant(25.0), Variant(50.0),
       Variant(250.0), Variant(-20.0), Variant(-200.0)},
      {Variant::null(), Variant(0), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
       Variant::null(), Variant::null(), Variant::null()},
  };
  const std::map<int, double> expected = {
      {0, 100 + 40}, {1, 100}, {2, 40},   {3, 140},  {4, 150 + 60}, {5, 150}, {6, 60}, {7, 210},
      {8, 85},       {9, 55},  {10, 850}, {11, 550}, {12, 50 + 20},  {13, 700}, {14, 0}, {-1, 0}};
  for (const auto& [kind, value] : expected) {
    SCOPED_TRACE(kind);
    AcctPlan plan;
    plan.kind = kind;
    EXPECT_DOUBLE_EQ(LedgerFormulas::SumPlan(plan, {FakeData::balances(rows).toVariant()}), value);
  }
  // The columns are checked before the rows: a packet with FEndBalance alone raises although it
  // has no row to sum.
  AcctPlan plan;
  plan.kind = 4;
  EXPECT_THROW(LedgerFormulas::SumPlan(plan, {table({"FEndBalance"}, {}).toVariant()}), std::runtime_error);
}

TEST(LedgerFormulas, AcctRefusalsAndFailures) {
  FakeData d;
  standardTables(d);
  d.ledger = [](const std::string&) {
    return FakeData::balances({{Variant("D"), Variant(0), {}, Variant(-5.0), {}, {}, {}, {}, {}, {}}});
  };
  LedgerFormulas f(d, period(2006, 12));
  // The debit account has an end balance of -5, so the result is 10 - (-5) = 15. The sign has to
  // survive when the value replaces the call.
  EXPECT_EQ(f.GetValue("10-ACCT(1001,05,0,0,0,0,001)"), "15");
  EXPECT_EQ(f.GetValue("ACCT(1001,ZZ,0,0,0,0,001)"), "0");  // an unknown kind: 0 after the query ran
  EXPECT_EQ(f.GetValue("ACCT(,05,0,0,0,0,001)"), "0");
  // A call with the wrong number of items becomes 0 and the rest of the formula is still
  // evaluated: 0 + 1.
  EXPECT_EQ(f.GetValue("ACCT(1001,05,0,0,0,001)+1"), "1");  // six items
  // A ledger that can't be reached also counts as 0 and does not raise, unlike a company without a
  // usable link further down.
  d.connectionOk = false;
  EXPECT_EQ(f.GetValue("ACCT(1001,05,0,0,0,0,001)+2"), "2");
  d.connectionOk = true;
  // no ")" fails at once with the parser's error
  EXPECT_THROW(f.GetValue("ACCT(1001,05,0,0,0,0,001"), EbcParserError);
  // no link, and two links without a default, fail naming the company
  d.tables["from zq_DbList Where"] = table({"Fcnstr", "FsystemType", "FkmType", "Fused"}, {});
  try {
    f.GetValue("ACCT(1001,05,0,0,0,0,009)");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("009"), std::string::npos);
  }
  // Fused is "0" in both rows, so neither link can be preferred and the call raises instead of
  // picking one.
  d.tables["from zq_DbList Where"] = table({"Fcnstr", "FsystemType", "FkmType", "Fused"},
                                           {{Variant("a"), Variant("6"), Variant("1"), Variant("0")},
                                            {Variant("b"), Variant("6"), Variant("1"), Variant("0")}});
  EXPECT_THROW(f.GetValue("ACCT(1001,05,0,0,0,0,001)"), std::runtime_error);
}

// The placeholder is found in either case and inside a quoted argument. The value of the formula
// is ignored, because the company in the account-set statements is what counts.
TEST(LedgerFormulas, XCompanyIsTheContextCompany) {
  FakeData d;
  standardTables(d);
  LedgerFormulas f(d, period(2006, 12));
  f.GetValue("=Acct(\"1001,05,0,0,0,0,XCOMPANY\")+GETT(BALANCE,1,QM,xcompany,2006,12)");
  bool sawCompany = false;
  for (const auto& s : d.accountSetSql) sawCompany = sawCompany || s.find("Fcompnumber='001'") != std::string::npos;
  EXPECT_TRUE(sawCompany);
}

// Stored reports: the key item 1 of BALANCE sits in A5 of group 1, column QM is C.
void reportTables(FakeData& d, std::function<std::string(int year, int month)> value) {
  // The row of the cell comes from "A5" and the column from the "c" below, which together make C5.
  d.tables["from zq_KeyItemTable"] = table({"fposition", "Fgroup"}, {{Variant("A5"), Variant("1")}});
  d.tables["from zq_ColCode"] = table({"Fposition"}, {{Variant("c")}});
  // The stored text has a thousands separator and has to be read as 1234.5.
  d.tables["from zq_FinanceDataEntry"] = table({"Fvalue"}, {{Variant("1,234.5")}});
  // The "where" in this key keeps it from matching statements that read zq_FinanceDataEntry.
  d.tables["from zq_FinanceData where"] = table({"finterid"}, {{Variant("7")}});
  (void)value;
}

// Items 5 and 6 of GETT are year and month, and the mode sets the unit of a relative month. From
// February 2007, -1 is January 2007 in month mode. In quarter mode it is the last quarter of 2006,
// 3 * 1234.5 = 3703.5, and in year mode the whole of 2006, 12 * 1234.5 = 14814. A year that is
// neither a number nor J, or a missing item, reads no header and gives 0.
TEST(LedgerFormulas, GettPeriods) {
  struct Case {
    const char* formula;
    FormulaPeriod p;
    std::vector<std::string> periods;  // "year/month" of every header read
    const char* value;
  };
  std::vector<Case> cases = {
      {"GETT(BALANCE,1,QM,001,2006,12)", period(2006, 12), {"2006/12"}, "1234.5"},
      {"GETT(BALANCE,1,QM,001,0,0)", period(2007, 2), {"2007/2"}, "1234.5"},
      {"GETT(BALANCE,1,QM,001,0,-1)", period(2007, 2), {"2007/1"}, "1234.5"},
      {"GETT(BALANCE,1,QM,001,0,-1)", period(2007, 2, 1, 1), {"2006/10", "2006/11", "2006/12"}, "3703.5"},
      {"GETT(BALANCE,1,QM,001,0,-1)", period(2007, 2, 2), {"2006/1", "2006/2", "2006/3", "2006/4", "2006/5", "2006/6", "2006/7", "2006/8", "2006/9", "2006/10", "2006/11", "2006/12"}, "14814"},
      {"GETT(BALANCE,1,QM,001,J,0)", period(2007, 2), {"2006/11"}, "1234.5"},
      {"GETT(BALANCE,1,QM,001,X,0)", period(2007, 2), {}, "0"},
      {"GETT(BALANCE,1,QM,001,2006)", period(2007, 2), {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " mode " + std::to_string(c.p.mode));
    FakeData d;
    reportTables(d, nullptr);
    LedgerFormulas f(d, c.p);
    EXPECT_EQ(f.GetValue(c.formula), c.value);
    std::vector<std::string> seen;
    // Rebuilds the periods from the header statements in the order they were sent, so a case fails
    // on a wrong order as well as on a wrong period.
    for (const auto& s : d.accountSetSql) {
      const size_t y = s.find("Fyear=");
      if (s.find("from zq_FinanceData where") == std::string::npos || y == std::string::npos) continue;
      const size_t m = s.find("Fperiod=");
      // std::stoi stops at the first character that is no digit, so the rest of the statement does
      // no harm. The 6 and 8 are the lengths of "Fyear=" and "Fperiod=".
      seen.push_back(std::to_string(std::stoi(s.substr(y + 6))) + "/" + std::to_string(std::stoi(s.substr(m + 8))));
    }
    EXPECT_EQ(seen, c.periods);
  }
}

TEST(LedgerFormulas, CellPositionAndStandards) {
  FakeData d;
  reportTables(d, nullptr);
  LedgerFormulas f(d, period(2006, 12));
  EXPECT_EQ(f.CellPosition("BALANCE", "1", "QM"), "C5");
  // The report name is compared in lower case on both sides, so BALANCE has to arrive as
  // 'balance'.
  bool lowered = false;
  for (const auto& s : d.accountSetSql) lowered = lowered || s.find("lower(Fnumber)='balance'") != std::string::npos;
  EXPECT_TRUE(lowered);
  // a standard that does not exist gives "0"
  EXPECT_EQ(f.GetB("=GETB(0101,大型企业,NS-001,BALANCE,1,QM,全国)*2"), "0*2");
  // The fake looks its tables up at each query, so the standard added now is found by the same
  // object. Its header gives the id 3, its entry the value 60.
  d.tables["from zq_LibStandard Where"] = table({"Finterid"}, {{Variant("3")}});
  d.tables["from zq_LibStandardentry"] = table({"FValue"}, {{Variant("60")}});
  EXPECT_EQ(f.GetB("GETB(0101,大型企业,NS-001,BALANCE,1,QM,全国)"), "60");
  EXPECT_EQ(f.GetB(""), "0");
}

// A month from 1 to 12 stands as it is, and 0 is the context month. A negative one counts back
// from the context: 1 - 1 = 0 is December of the year before, and 3 - 12 = -9 is March 2005. A
// month above 12 depends on the context too: 14 in 2006 at context 12 is January 2008, not
// February 2007.
TEST(LedgerFormulas, ResolveMonth) {
  struct Case {
    int year, month, context, y, m;
  };
  for (const auto& c : std::vector<Case>{{2007, -1, 1, 2006, 12}, {2007, 0, 1, 2007, 1}, {2007, 13, 1, 2008, 1},
                                        {2006, 5, 12, 2006, 5}, {2006, -12, 3, 2005, 3}, {2006, 14, 12, 2008, 1}}) {
    EXPECT_EQ(resolveMonth(c.year, c.month, c.context), std::make_pair(c.y, c.m)) << c.year << "/" << c.month;
  }
  EXPECT_TRUE(isWholeNumberText("-12"));
  // An empty item counts as a number. A minus is accepted in front but not inside, and a letter
  // such as J is no number.
  EXPECT_TRUE(isWholeNumberText(""));
  EXPECT_FALSE(isWholeNumberText("1-2"));
  EXPECT_FALSE(isWholeNumberText("J"));
}

TEST(FormulaMemo, AsksEachQueryOnce) {
  FakeData d;
  standardTables(d);
  // The memo keeps a pointer to the fake, so the fake is declared first and outlives it.
  FormulaMemo memo(&d);
  LedgerFormulas f(memo, period(2006, 12));
  f.GetValue("ACCT(1001,05,0,0,0,0,001)+ACCT(1002,05,0,0,0,0,001)");
  // The count includes the lookups of the link, the templates and the kinds. As the second run
  // leaves it unchanged, those answers are remembered along with the balances.
  const size_t first = d.accountSetSql.size() + d.ledgerSql.size();
  f.GetValue("ACCT(1001,05,0,0,0,0,001)+ACCT(1002,05,0,0,0,0,001)");
  EXPECT_EQ(d.accountSetSql.size() + d.ledgerSql.size(), first);
  // An answer can also be put in beforehand. It is kept under the connection and the statement
  // together, and no query is made for it.
  memo.putLedger("cnn1", "x", FakeData::balances({}).toVariant());
  EXPECT_TRUE(memo.hasLedger("cnn1", "x"));
}

}  // namespace
}  // namespace fis::script
