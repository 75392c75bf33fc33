// Reads, statements and transactions against embedded Firebird account sets.
#include <gtest/gtest.h>

#include <cmath>

#include "DbFixture.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::Variant;
using fis::com::VariantList;

namespace {
// Calls the data object by method name and checks the answers against embedded Firebird account
// sets. Each test builds a set under a name of its own, so rows never mix between tests, and
// passes the token of that set with the calls. Rows are put in by the fixture or by the object's
// own statements; count() then shows what was really committed. The later tests pass a second
// connection as text beside the token, which leads the read to another database.
class Queries : public DbFixture {};
}  // namespace

TEST_F(Queries, GetDataBySQLCounts) {
  std::string t = addAccountSet("q1", {kItemTable});
  fillItems("q1", 3);
  auto o = object();
  // Both -1 and 0 mean no limit, and 5 is more than the 3 rows there are, so 2 is the one value
  // that cuts the result.
  for (int n : {-1, 0, 5, 2}) {
    auto p = packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM order by FID"), Variant(n)}));
    EXPECT_EQ(p.rows.size(), n == 2 ? 2u : 3u) << n;
    EXPECT_EQ(p.fields.size(), 4u);
  }
}

TEST_F(Queries, PagesOfALimitedRead) {
  std::string t = addAccountSet("q2", {kItemTable});
  fillItems("q2", 25);
  auto o = object();
  struct Case {
    std::string sql;
    int begin, count;
    int firstId, rows, total;
  };
  // The total is counted for the first page alone: begin 0 gives 25, while begin 10 and 20 give 0.
  // A begin of -1 acts like 0. The page at 20 has the 5 rows that are left. The texts with "from"
  // in an alias, a subquery or a literal check that the count is not misled by the word; there FID
  // > 1 leaves 24 rows.
  const Case cases[] = {
      {"select * from T_ITEM order by FID", 0, 10, 1, 10, 25},
      {"select * from T_ITEM order by FID", 10, 10, 11, 10, 0},
      {"select * from T_ITEM order by FID", 20, 10, 21, 5, 0},
      {"select FID, FName as FFrom from T_ITEM where FID > (select min(FID) from T_ITEM) order by FID desc", 0, 5, 25, 5, 24},
      {"select * from T_ITEM where FName like '% from %' or FID <= 3 order by 1", -1, 2, 1, 2, 3},
      // Unnamed and repeated columns count too.
      {"select count(*) from T_ITEM", 0, 5, 25, 1, 1},
      {"select FID+1 from T_ITEM order by 1", 0, 3, 2, 3, 25},
      {"select a.FID, b.FID from T_ITEM a join T_ITEM b on b.FID = a.FID + 1 order by 1", 0, 4, 1, 4, 24},
      {"with x as (select FID from T_ITEM where FID > 20) select FID, FID from x order by 1", 0, 2, 21, 2, 5},
  };
  for (const auto& c : cases) {
    // Slots 3 and 4 are written by the call: the page size goes in and the number of rows
    // delivered comes back, for example 10 in and 5 out on the last page. The total comes back in
    // slot 4.
    VariantList a{Variant(t), Variant(c.sql), Variant(c.begin), Variant(c.count), Variant()};
    auto p = packet(o->invoke("GetLimitData", a));
    // An assertion that stops the test, because the next line reads the first row.
    ASSERT_EQ(p.rows.size(), static_cast<size_t>(c.rows)) << c.sql << " " << c.begin;
    EXPECT_EQ(p.rows[0][0].toInt32(), c.firstId) << c.sql;
    EXPECT_EQ(a[3], Variant(c.rows)) << c.sql;
    EXPECT_EQ(a[4], Variant(c.total)) << c.sql;
  }
}

TEST_F(Queries, GetDataListLimitsAndColumns) {
  std::string t = addAccountSet("q3", {kItemTable});
  {
    auto c = direct("q3");
    // One block on the server inserts 6000 rows, enough to pass the ceiling of 5000 checked below.
    c->execute("execute block as declare i integer = 1; begin while (i <= 6000) do begin "
               "insert into T_ITEM (FID, FName) values (:i, 'n' || :i); i = i + 1; end end");
  }
  auto o = object();
  // A count of 0 does not mean all rows here: 5000 of the 6000 come back.
  Variant all = o->call("GetDataList", {Variant(t), Variant("select * from T_ITEM order by FID"), Variant(0), Variant()});
  EXPECT_EQ(all.countedSize(), 5000);
  EXPECT_EQ(all.at(0).countedSize(), 4);
  // The name list picks the columns and sets their order, so FName is at 0 and FID at 1 although
  // the table is selected with a star.
  Variant two = o->call("GetDataList", {Variant(t), Variant("select * from T_ITEM order by FID"), Variant(3),
                                         Variant::arrayOf({"FName", "FID"})});
  ASSERT_EQ(two.countedSize(), 3);
  EXPECT_EQ(two.at(2).at(0), Variant("n3"));
  EXPECT_EQ(two.at(2).at(1), Variant(3));
  EXPECT_EQ(two.at(0).countedSize(), 2);
  // A statement without a from clause gives Empty, neither an error nor a list of one row.
  EXPECT_TRUE(o->call("GetDataList", {Variant(t), Variant("select 1 as x"), Variant(0), Variant()}).isEmpty());
  // Unnamed and repeated columns: the count wraps them in a derived table that names them.
  struct Shape {
    std::string sql;
    int rows, columns;
    Variant first;
  };
  // The first column values are compared as 64-bit integers below, so it does not matter that a
  // count or a sum has a wider type than the plain FID column.
  const Shape shapes[] = {
      {"select count(*) from T_ITEM", 1, 1, Variant(static_cast<int64_t>(6000))},
      {"select FID+1 from T_ITEM where FID < 4 order by 1", 3, 1, Variant(static_cast<int64_t>(2))},
      {"select a.FID, b.FID from T_ITEM a join T_ITEM b on b.FID = a.FID where a.FID <= 2 order by 1", 2, 2, Variant(1)},
  };
  for (const auto& c : shapes) {
    Variant rows = o->call("GetDataList", {Variant(t), Variant(c.sql), Variant(0), Variant()});
    ASSERT_EQ(rows.countedSize(), c.rows) << c.sql;
    EXPECT_EQ(rows.at(0).countedSize(), c.columns) << c.sql;
    EXPECT_EQ(rows.at(0).at(0).toInt64(), c.first.toInt64()) << c.sql;
    // The same texts through the other read method with a limit of 2: the shapes of 1, 3 and 2
    // rows give 1, 2 and 2.
    EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant(c.sql), Variant(2)})).rows.size(),
              static_cast<size_t>(std::min(c.rows, 2))) << c.sql;
  }
  // An unknown name in the column list fails the whole call; the column is not left blank.
  EXPECT_EQ(codeOf([&] {
              o->call("GetDataList", {Variant(t), Variant("select * from T_ITEM"), Variant(1), Variant::arrayOf({"FNone"})});
            }),
            fis::com::E_UNEXPECTED_);
}

TEST_F(Queries, StatementListsRunInOneTransaction) {
  std::string t = addAccountSet("q4", {kItemTable});
  auto o = object();
  struct Case {
    Variant list;
    int64_t rowsAfter;
    bool fails;
  };
  // A list is either text with one statement per line or a counted array, and a closing semicolon
  // is accepted in both. In the first list the second insert repeats FID 1, so the row already
  // inserted is undone and the count stays 0. In the second the missing table does the same to FID
  // 5.
  const Case cases[] = {
      {Variant("insert into T_ITEM (FID) values (1)\r\ninsert into T_ITEM (FID) values (1)\r\ninsert into T_ITEM (FID) values (2)"), 0, true},
      {Variant::counted({Variant("insert into T_ITEM (FID) values (5);"), Variant("insert into T_NONE values (1)"),
                         Variant("insert into T_ITEM (FID) values (6)")}), 0, true},
      {Variant("insert into T_ITEM (FID) values (7)\r\ninsert into T_ITEM (FID) values (8);"), 2, false},
  };
  // The cases share one object and one table. The two failing lists must leave nothing behind, or
  // the last count would not be 2.
  for (const auto& c : cases) {
    int32_t code = codeOf([&] { o->call("ExecMultiSQL", {Variant(t), c.list}); });
    EXPECT_EQ(code != 0, c.fails) << c.list.debugString();
    EXPECT_EQ(count("q4"), c.rowsAfter) << c.list.debugString();
  }
  // A failing SQLCmd rolls its own transaction back and leaves the object usable.
  EXPECT_EQ(codeOf([&] { o->call("SQLCmd", {Variant(t), Variant("insert into T_ITEM (FID) values (7)")}); }),
            fis::com::E_UNEXPECTED_);
  // Rows 7 and 8 are left from the last list. The delete takes 8 away, so a count of 1 shows that
  // this statement was committed on its own.
  o->call("SQLCmd", {Variant(t), Variant("delete from T_ITEM where FID = 8")});
  EXPECT_EQ(count("q4"), 1);
}

TEST_F(Queries, ManualTransactionRollsBackOrCommits) {
  std::string t = addAccountSet("q5", {kItemTable});
  struct Case {
    int endFlag;
    int64_t rowsAfter;
  };
  // The flag 0 begins, -1 rolls back and 1 commits. The rollback runs first and leaves the table
  // empty, so the commit case can expect exactly its own 2 rows.
  for (const auto& c : {Case{-1, 0}, Case{1, 2}}) {
    auto o = object();
    o->call("GetSrvTime", {Variant(t), Variant(1)});  // connects
    // The answer is Null on an object without a connection too, so it does not prove that a
    // transaction began; the row counts below do.
    EXPECT_TRUE(o->call("SetManualTrans", {Variant(t), Variant(0)}).isNull());
    // The flag goes into the FID to keep the rows apart: 9 and 19 for the rollback, 11 and 21 for
    // the commit.
    o->call("SQLCmd", {Variant(t), Variant("insert into T_ITEM (FID) values (" + std::to_string(10 + c.endFlag) + ")")});
    o->call("SQLCmd", {Variant(t), Variant("insert into T_ITEM (FID) values (" + std::to_string(20 + c.endFlag) + ")")});
    // Inside the transaction the object sees its own rows; another session does not.
    EXPECT_EQ(packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(-1)})).rows.size(), 2u);
    o->call("SetManualTrans", {Variant(t), Variant(c.endFlag)});
    EXPECT_EQ(count("q5"), c.rowsAfter) << c.endFlag;
  }
}

// In manual mode a failing statement reports its error but must not end the transaction, because
// its beginning and end belong to the caller.
TEST_F(Queries, AFailedStatementInManualModeLeavesTheTransactionToTheCaller) {
  std::string t = addAccountSet("q6", {kItemTable});
  auto o = object();
  o->call("GetSrvTime", {Variant(t), Variant(1)});
  o->call("SetManualTrans", {Variant(t), Variant(0)});
  o->call("SQLCmd", {Variant(t), Variant("insert into T_ITEM (FID) values (1)")});
  EXPECT_NE(codeOf([&] { o->call("SQLCmd", {Variant(t), Variant("insert into T_ITEM (FID) values (1)")}); }), 0);
  // The first insert is still pending here. The rollback removes it, so the count is 0; a row
  // would remain if the failed statement or the one before it had committed.
  o->call("SetManualTrans", {Variant(t), Variant(-1)});
  EXPECT_EQ(count("q6"), 0);
}

TEST_F(Queries, FieldAndParameterTypes) {
  // The result R joins A and D alone. B and C are there for their types.
  std::string t = addAccountSet("q7", {kItemTable,
                                       "create procedure P_TYPES (A integer, B double precision, C numeric(18,4), D varchar(20)) "
                                       "returns (R varchar(80)) as begin R = A || '|' || D; suspend; end"});
  auto o = object();
  Variant f = o->call("GetFieldsType", {Variant(t), Variant("select FID, FName, FAmount, FMemo from T_ITEM")});
  // One type number per selected column, in the order of the select list.
  EXPECT_EQ(f, Variant::counted({Variant(3), Variant(1), Variant(8), Variant(16)}));
  Variant sp = o->call("GetSPFieldsType", {Variant(t), Variant("P_TYPES")});
  // One number per input parameter, in declared order: integer 3, double precision 6,
  // numeric(18,4) 7, varchar 1. The returned column R is not in the list.
  EXPECT_EQ(sp, Variant::counted({Variant(3), Variant(6), Variant(7), Variant(1)}));
  EXPECT_TRUE(o->call("GetSPFieldsType", {Variant(t), Variant("P_NONE")}).isEmpty());
  // Procedure arguments are written as literals: numbers as they are, texts quoted.
  struct Case {
    Variant args;
    int count;
    std::string result;
  };
  // In the first case the empty text has to arrive as an empty text: a null D would make the whole
  // of R null instead of "5|". In the second, the text "7" is passed for an integer parameter, and
  // the quote and the brackets must come through unchanged.
  const Case cases[] = {
      {Variant::arrayOf({Variant(5), Variant(0), Variant(0), Variant("")}), 4, "5|"},
      {Variant::arrayOf({Variant("7"), Variant(1.5), Variant("2"), Variant("O'Neil (x)")}), 4, "7|O'Neil (x)"},
  };
  for (const auto& c : cases) {
    // The packet is returned in the last slot, which starts as "stale" so that an unwritten result
    // is noticed.
    VariantList a{Variant(t), Variant("P_TYPES"), Variant(c.count), c.args, Variant("stale")};
    o->invoke("GetDataBySP", a);
    auto p = packet(a[4]);
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0], Variant(c.result));
  }
  // A name with more text behind it has to end in an error. The test leaves open which code that
  // is.
  VariantList bad{Variant(t), Variant("P_TYPES; drop table T_ITEM"), Variant(1), Variant(1), Variant()};
  EXPECT_NE(codeOf([&] { o->invoke("GetDataBySP", bad); }), 0);
  // The stream forms carry the same packet bytes.
  Variant s = o->call("GetStreamBySQL", {Variant(t), Variant("select * from T_ITEM"), Variant(0)});
  ASSERT_TRUE(s.isDispatch());
  // The object returned carries the packet in Data; packet() reads it like the result of a direct
  // read.
  Variant bytes = s.toDispatch()->call("Data");
  EXPECT_EQ(packet(bytes).fields.size(), 4u);
}

TEST_F(Queries, MaximaAndServerTime) {
  std::string t = addAccountSet("q8", {kItemTable});
  auto o = object();
  // An empty table gives Null, not 0, so a caller that adds 1 for the next number has to handle
  // this case.
  EXPECT_TRUE(o->call("GetMaxID", {Variant(t), Variant("T_ITEM"), Variant("FID"), Variant("")}).isNull());
  fillItems("q8", 4);
  EXPECT_EQ(o->call("GetMaxID", {Variant(t), Variant("T_ITEM"), Variant("FID"), Variant("")}), Variant(4));
  // The last argument is a condition: of the FIDs 1 to 4, FID<3 leaves 1 and 2.
  EXPECT_EQ(o->call("GetMaxID", {Variant(t), Variant("T_ITEM"), Variant("FID"), Variant("FID<3")}), Variant(2));
  double now = oleNow();
  double srv = o->call("GetSrvTime", {Variant(t), Variant(0)}).toDate().days;
  // The times are in days, so 5.0 / 86400 allows five seconds between the two clock readings.
  EXPECT_NEAR(srv, now, 5.0 / 86400);
  // Days times 86400 can land a hair below a whole second. The 1e-3 added before the floor keeps
  // such a value from dropping to the second before.
  EXPECT_DOUBLE_EQ(srv * 86400, std::floor(srv * 86400 + 1e-3));  // whole seconds
  // Flag 1 gives the date alone, where flag 0 above gives date and time.
  EXPECT_DOUBLE_EQ(o->call("GetSrvTime", {Variant(t), Variant(1)}).toDate().days, oleToday());
}

TEST_F(Queries, SecondConnection) {
  std::string t = addAccountSet("q9", {kItemTable});
  addAccountSet("ledger", {kItemTable});
  fillItems("ledger", 2);
  auto o = object();
  // Six lines separated by line breaks: here the second is the database and the last, 1, is the
  // kind for Firebird. Server, user and password are left empty.
  std::string cnn = "\r\nledger\r\n\r\n\r\n\r\n1";
  EXPECT_EQ(o->call("CheckCnt", {Variant(cnn), Variant(t)}), Variant(1));
  EXPECT_EQ(packet(o->call("GetDataWithCnn", {Variant(cnn), Variant(t), Variant("select * from T_ITEM")})).rows.size(), 2u);
  EXPECT_EQ(o->call("GetMaxIDWithCnn", {Variant(cnn), Variant(t), Variant("T_ITEM"), Variant("FID"), Variant("")}), Variant(2));
  try {
    o->call("GetDataWithCnn", {Variant(cnn), Variant(t), Variant("select * from T_NONE")});
    FAIL();
  } catch (const fis::com::OleError& e) {
    // A failing read on the second connection is reported with a code and text of its own, not
    // with the database's message.
    EXPECT_EQ(e.code(), -1004);
    EXPECT_STREQ(e.what(), "无法获取数据.");
  }
  // Five lines are one too few, and the text is refused with -1003 before any connection matters.
  EXPECT_EQ(codeOf([&] { o->call("GetMaxIDWithCnn", {Variant("a\r\nb\r\nc\r\nd\r\ne"), Variant(t), Variant("T"), Variant("F"), Variant("")}); }), -1003);
  EXPECT_EQ(o->call("CheckCnt", {Variant("\r\nnone\r\n\r\n\r\n\r\n1"), Variant(t)}), Variant(0));
  // Asked again with the same text: a connection that failed must not count as present because its
  // text is already known.
  EXPECT_EQ(o->call("CheckCnt", {Variant("\r\nnone\r\n\r\n\r\n\r\n1"), Variant(t)}), Variant(0));
}

// A second connection that could not be made must be tried afresh with the same text on the same
// object, once the database exists.
TEST_F(Queries, ASecondConnectionThatFailedConnectsOnceTheDatabaseIsBack) {
  std::string t = addAccountSet("q10", {kItemTable});
  auto o = object();
  struct Case {
    std::string database;
    std::function<Variant(const std::string&)> call;
    int32_t codeWhileAway;
    Variant whenBack;
  };
  // The two methods report the missing database differently: the read with -1004, the maximum with
  // E_UNEXPECTED. The expected value is 3 for both, once as a number of rows and once as the
  // highest FID.
  const Case cases[] = {
      {"away1",
       [&](const std::string& cnn) {
         return Variant(static_cast<int32_t>(
             packet(o->call("GetDataWithCnn", {Variant(cnn), Variant(t), Variant("select * from T_ITEM")})).rows.size()));
       },
       -1004, Variant(3)},
      {"away2",
       [&](const std::string& cnn) {
         return o->call("GetMaxIDWithCnn", {Variant(cnn), Variant(t), Variant("T_ITEM"), Variant("FID"), Variant("")});
       },
       fis::com::E_UNEXPECTED_, Variant(3)},
  };
  for (const auto& c : cases) {
    std::string cnn = "\r\n" + c.database + "\r\n\r\n\r\n\r\n1";
    // The second round meets the same text again, when the object already knows it, and must fail
    // in the same way.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(codeOf([&] { c.call(cnn); }), c.codeWhileAway) << c.database << " " << i;
    EXPECT_EQ(o->call("CheckCnt", {Variant(cnn), Variant(t)}), Variant(0)) << c.database;
    // The database is created now, after the failures; neither the object nor the text changes.
    addAccountSet(c.database, {kItemTable});
    fillItems(c.database, 3);
    EXPECT_EQ(c.call(cnn), c.whenBack) << c.database;
    EXPECT_EQ(o->call("CheckCnt", {Variant(cnn), Variant(t)}), Variant(1)) << c.database;
  }
}
