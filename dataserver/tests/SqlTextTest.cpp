#include <gtest/gtest.h>

#include "SqlText.h"

using namespace fis::dsp;
using fis::com::Variant;

TEST(SqlText, CountStatementWrapsTheQuery) {
  struct Case {
    std::string sql, count;
  };
  const Case cases[] = {
      {"select * from T", "select count(*) from (select * from T) t"},
      {"select * from T order by FID", "select count(*) from (select * from T) t"},
      {"select FFrom, (select max(x) from U) m from T where a in (select b from V order by b) order by 1;",
       "select count(*) from (select FFrom, (select max(x) from U) m from T where a in (select b from V order by b)) t"},
      {"select 'order by' as x from T", "select count(*) from (select 'order by' as x from T) t"},
      {"select 1", ""},
      {"select 'from' as a", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(countStatement(c.sql), c.count) << c.sql;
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
  for (const auto& c : cases) EXPECT_EQ(tableOfStatement(c.sql), c.table) << c.sql;
}

TEST(SqlText, IdentifiersAreChecked) {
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
  for (const auto& c : cases) EXPECT_EQ(sqlLiteral(c.v), c.sql) << c.v.debugString();
}

TEST(SqlText, StatementLists) {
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
    if (c.items < 0) {
      EXPECT_THROW(statementList(c.list), std::invalid_argument);
      EXPECT_THROW(countedItems(c.list), std::invalid_argument);
    } else {
      EXPECT_EQ(countedItems(c.list).size(), static_cast<size_t>(c.items));
    }
  }
}
