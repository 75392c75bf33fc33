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
