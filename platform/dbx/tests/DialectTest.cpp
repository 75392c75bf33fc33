/*
 * Checks the SQL text that dialect objects produce by plain string comparison, with no connection
 * open. Firebird-style text goes through the adjustment of a target dialect, pairs of SQL Server
 * and Firebird renderings are compared side by side, and the lookups by connection kind and by
 * database type text are tried with known and unmatched input. Dialect objects are reached through
 * static lookups and the tests share no state of their own, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "DbDialect.h"

namespace fis::dbx {
namespace {

TEST(Dialect, FirebirdTextAdjustedForSqlServer) {
  struct Case {
    SqlDialect dialect;
    const char* in;
    const char* out;
  };
  // Both spellings of the cast and the concatenation sign are replaced at each occurrence,
  // whatever the letter case, while the blanks around "||" stay. The Firebird and Access rows must
  // come back unchanged: only SQL Server rewrites here.
  const Case cases[] = {
      {SqlDialect::SqlServer, "cast(a.FYear as char(4))||'-01' as date", "cast(a.FYear as char(4))+'-01' as datetime"},
      {SqlDialect::SqlServer, "CAST(x AS DATE) || y AS Date", "CAST(x as datetime) + y as datetime"},
      {SqlDialect::SqlServer, "select 1", "select 1"},
      {SqlDialect::Firebird, "cast(x as date)||'a'", "cast(x as date)||'a'"},
      {SqlDialect::Access, "cast(x as date)||'a'", "cast(x as date)||'a'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dialect::get(c.dialect).adjustFromFirebird(c.in), c.out) << c.in;
}

TEST(Dialect, FormsPerDialect) {
  const Dialect& ms = Dialect::get(SqlDialect::SqlServer);
  const Dialect& fb = Dialect::get(SqlDialect::Firebird);
  struct Case {
    std::string sqlServer, firebird;
  };
  const Case cases[] = {
      {ms.serverTimeSql(), fb.serverTimeSql()},
      {ms.now(), fb.now()},
      {ms.left("c.fposition", 1), fb.left("c.fposition", 1)},
      {ms.substring("x", 2, 3), fb.substring("x", 2, 3)},
      {ms.concat("a", "b"), fb.concat("a", "b")},
      {ms.castDateTime("d"), fb.castDateTime("d")},
      {ms.dateText("f"), fb.dateText("f")},
      {ms.dateTimeText("f"), fb.dateTimeText("f")},
      {ms.procedureCall("P", "5,''"), fb.procedureCall("P", "5,''")},
      {ms.procedureCall("P", " "), fb.procedureCall("P", " ")},
  };
  // Rows pair with those of `cases` by position, so a form added to one table needs its row at the
  // same place in the other. A blank argument text makes a call without arguments, hence no empty
  // parentheses in the last row.
  const Case expected[] = {
      {"select cast(convert(char(19),getdate(),120) as datetime)", "select current_timestamp(0) from rdb$database"},
      {"getdate()", "current_timestamp"},
      {"left(c.fposition,1)", "left(c.fposition,1)"},
      {"substring(x,2,3)", "substring(x from 2 for 3)"},
      {"a+b", "a||b"},
      {"cast(d as datetime)", "cast(d as timestamp)"},
      {"convert(char(10),f,120)", "cast(cast(f as date) as char(10))"},
      {"convert(char(19),f,120)", "substring(cast(cast(f as timestamp) as varchar(24)) from 1 for 19)"},
      {"exec P 5,''", "select * from P(5,'')"},
      {"exec P", "select * from P"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].sqlServer, expected[i].sqlServer);
    EXPECT_EQ(cases[i].firebird, expected[i].firebird);
  }
}

TEST(Dialect, ChosenByKindAndTypeText) {
  struct Case {
    int kind;
    SqlDialect d;
  };
  // Kind 5 has no dialect of its own and ends up with SQL Server's, as 0 does.
  for (const Case& c : {Case{0, SqlDialect::SqlServer}, Case{1, SqlDialect::Firebird}, Case{100, SqlDialect::Access},
                        Case{102, SqlDialect::Access}, Case{5, SqlDialect::SqlServer}})
    EXPECT_EQ(Dialect::forKind(c.kind).id(), c.d) << c.kind;
  struct TypeCase {
    const char* text;
    bool firebird;
  };
  // The type text matches in any letter case but must match whole: the trailing blank in "FireBird
  // " is enough to refuse it.
  for (const TypeCase& c : {TypeCase{"FireBird", true}, TypeCase{"firebird", true}, TypeCase{"FIREBIRD", true},
                            TypeCase{"SQL Server 2000", false}, TypeCase{"", false}, TypeCase{"FireBird ", false}})
    EXPECT_EQ(Dialect::forDatabaseType(c.text).isFirebird(), c.firebird) << c.text;
  EXPECT_EQ(Dialect::quote("O'Brien 's"), "'O''Brien ''s'");
}

}  // namespace
}  // namespace fis::dbx
