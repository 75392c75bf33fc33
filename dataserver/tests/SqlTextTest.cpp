/*
 * Checks the SQL text helpers by plain comparison, with no database behind them: statements and
 * values go in, and the text, table name, list or exception that comes back is compared. Several
 * tests walk a local array of cases, so a new rule can be added as one more row. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "SqlText.h"

using namespace fis::dsp;
using fis::com::Variant;

TEST(SqlText, CountStatementWrapsTheQuery) {
  struct Case {
    std::string sql;
    size_t columns;
    std::string count;
  };
  // The derived table names its columns: both dialects refuse a derived table with an unnamed
  // (count(*), FID+1) or repeated (a.FID, b.FID) column.
  const Case cases[] = {
      {"select * from T", 4, "select count(*) from (select * from T) t (c1, c2, c3, c4)"},
      {"select * from T order by FID", 1, "select count(*) from (select * from T) t (c1)"},
      {"select FFrom, (select max(x) from U) m from T where a in (select b from V order by b) order by 1;", 2,
       "select count(*) from (select FFrom, (select max(x) from U) m from T where a in (select b from V order by b)) t (c1, c2)"},
      {"select 'order by' as x from T", 1, "select count(*) from (select 'order by' as x from T) t (c1)"},
      {"select count(*) from T", 1, "select count(*) from (select count(*) from T) t (c1)"},
      {"select FID+1 from T", 1, "select count(*) from (select FID+1 from T) t (c1)"},
      {"select a.FID, b.FID from A a join B b on a.FID = b.FID order by a.FID", 2,
       "select count(*) from (select a.FID, b.FID from A a join B b on a.FID = b.FID) t (c1, c2)"},
      {"select * from T", 0, "select count(*) from (select * from T) t"},
      {"with x (a) as (select FID from T) select a, a from x order by a", 2,
       "with x (a) as (select FID from T) select count(*) from (select a, a from x) t (c1, c2)"},
      {"select a from T union select b from U order by 1", 1,
       "select count(*) from (select a from T union select b from U) t (c1)"},
      {"select 1", 1, ""},
      {"select 'from' as a", 1, ""},
  };
  // A query without a FROM outside its quotes yields an empty count statement, so 'from' inside a
  // literal must not count. A trailing order by and semicolon are cut at the outermost level,
  // while an order by in a subquery or a literal stays; a WITH clause stays in front of the count.
  for (const auto& c : cases) EXPECT_EQ(countStatement(c.sql, c.columns), c.count) << c.sql;
}

TEST(SqlText, TableOfStatement) {
  struct Case {
    std::string sql, table;
  };
  const Case cases[] = {
      {"SELECT * FROM S_USERINFO WHERE 1=2", "S_USERINFO"},
      {"select * from zq_Table where 1=2;", "zq_Table"},
      {"select (select 1 from rdb$database) x from T1 where 1=2", "T1"},
      {"update X set a=1", ""},
  };
  // The name comes from the outer FROM, so T1 wins over rdb$database in the subquery, and it keeps
  // the letter case of the statement. An update gives an empty text.
  for (const auto& c : cases) EXPECT_EQ(tableOfStatement(c.sql), c.table) << c.sql;
}

TEST(SqlText, IdentifiersAreChecked) {
  // An accepted name comes back unchanged, quotes and brackets included; a refused one throws.
  for (const char* ok : {"T", "dbo.T_1", "[My Table]", "\"Quoted\"", "S$X#"}) EXPECT_EQ(checkedIdentifier(ok), ok);
  for (const char* bad : {"", "T;drop table X", "T where 1=1", "1abc", "a..b", "[x]]", "T'"})
    EXPECT_THROW(checkedIdentifier(bad), std::invalid_argument) << bad;
}

TEST(SqlText, LiteralsOfProcedureArguments) {
  struct Case {
    Variant v;
    std::string sql;
  };
  const Case cases[] = {
      {Variant(5), "5"},          {Variant("5"), "5"},         {Variant(""), "''"},
      {Variant(), "''"},          {Variant("(x)"), "'(x)'"},   {Variant("O'Neil"), "'O''Neil'"},
      {Variant("1; drop"), "'1; drop'"}, {Variant("-2.5"), "-2.5"}, {Variant(" 7"), "' 7'"},
  };
  // A text that reads as a number goes out bare, so "5" gives 5 like the integer; the leading
  // space in " 7" is enough to have it quoted. Empty gives the two quotes of an empty text.
  for (const auto& c : cases) EXPECT_EQ(sqlLiteral(c.v), c.sql) << c.v.debugString();
}

TEST(SqlText, StatementLists) {
  // The blank line between b and c gives no entry, so three statements remain.
  EXPECT_EQ(statementList(Variant("a\r\nb\r\n\r\nc")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(statementList(Variant::counted({Variant("x"), Variant("y")})), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(nameList("FID; FName;;"), (std::vector<std::string>{"FID", "FName"}));
}

// Counted lists from a caller: the count is the high bound, whatever the low bound; a count
// that passes the last item is refused instead of wrapping around.
TEST(SqlText, CountedItemsFromOutside) {
  struct Case {
    const char* what;
    Variant list;
    int items;     // -1: refused
  };
  const Case cases[] = {
      {"counted", Variant::counted({Variant("x"), Variant("y")}), 2},
      {"empty counted", Variant::counted({}), 0},
      {"negative count", Variant::arrayOf({Variant("x")}, -5), 0},
      {"low 1, count 3", Variant::arrayOf({Variant("a"), Variant("b"), Variant("c")}, 1), 3},
      {"count past the end", Variant::arrayOf({Variant("a")}, 5), -1},
      {"high bound at the top", Variant::arrayOf({Variant("a"), Variant("b")}, INT32_MAX - 1), -1},
      {"one item at the top", Variant::arrayOf({Variant("a")}, INT32_MAX), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lone item at low bound 5 also has high bound 5, so the count claims five items where one
    // exists. At low bound -5 the count is negative and reads as no items.
    if (c.items < 0) {
      EXPECT_THROW(statementList(c.list), std::invalid_argument);
      EXPECT_THROW(countedItems(c.list), std::invalid_argument);
    } else {
      EXPECT_EQ(countedItems(c.list).size(), static_cast<size_t>(c.items));
    }
  }
}
