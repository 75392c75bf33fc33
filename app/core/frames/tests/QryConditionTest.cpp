// The query frame's condition: terms per row, joins, value checks by database type, quoting,
// the procedure argument list, and the statement the list form sends with it.
#include <gtest/gtest.h>

#include "QryCondition.h"
#include "TableQuery.h"

namespace fis::app {
namespace {

using dataset::FieldType;

// Checks how query rows become SQL text, without a form or a database. The row helper fills one
// QryCondRow, tables of cases pass such rows to BuildQryCondition, and the result is either a
// condition or a warning. The same function writes a procedure's argument list when its second
// argument is true. The last test hands a condition on to TableStatement to see it placed in a
// full select.
QryCondRow row(const char* field, FieldType t, int op, const char* v1, const char* join = "", const char* v2 = "",
               int kind = 0) {
  QryCondRow r;
  r.FieldID = field;
  // The caption, not the field name, opens a warning, so FNo is reported as 列FNo.
  r.Caption = std::string("列") + field;
  r.FieldType = t;
  r.Op = op;
  r.Value1 = v1;
  r.Value2 = v2;
  r.Join = join;
  r.DataType = kind;
  return r;
}

const dbx::Dialect& firebird() { return dbx::Dialect::get(dbx::SqlDialect::Firebird); }

TEST(QryConditionTest, TermsJoinsAndChecks) {
  struct Case {
    const char* name;
    std::vector<QryCondRow> rows;
    bool ok;
    std::string text;  // condition, or the warning when !ok
  };
  // The operator numbers, as the cases show them: 0 like, 1 =, 2 >=, 3 <=, 4 in, 5 between; on a
  // number, 0 turns into =. A term is a blank, the join, a blank and the comparison. The join " Or
  // " has blanks of its own, so two stand on either side of it, while "And Not" gives single ones.
  // An empty join counts as And, also on the first row, so a condition starts with a join that the
  // statement builder has to remove.
  const Case cases[] = {
      {"like on text", {row("FName", FieldType::String, 0, "甲%")}, true, " And FName like '甲%'"},
      {"two 或 rows", {row("FName", FieldType::String, 0, "a%", " Or "), row("FName", FieldType::String, 0, "b%", " Or ")},
       true, "  Or  FName like 'a%'  Or  FName like 'b%'"},
      {"包括 list", {row("FName", FieldType::String, 4, "a, b,c")}, true, " And FName in ('a','b','c')"},
      {"quote doubled", {row("FName", FieldType::String, 1, "O'Neil")}, true, " And FName = 'O''Neil'"},
      {"integer as typed becomes =", {row("FNo", FieldType::Integer, 0, " 12 ")}, true, " And FNo = 12"},
      {"integer letters", {row("FNo", FieldType::Integer, 1, "12a")}, false, "列FNo内容需输入整数类型！"},
      {"integer injection", {row("FNo", FieldType::Integer, 1, "1) or (1=1")}, false, "列FNo内容需输入整数类型！"},
      {"integer hex", {row("FNo", FieldType::Integer, 1, "0x10")}, false, "列FNo内容需输入整数类型！"},
      {"number re-formatted", {row("FAmt", FieldType::Float, 2, "+1.50")}, true, " And FAmt >= 1.5"},
      {"number exponent", {row("FAmt", FieldType::BCD, 3, "1e3")}, true, " And FAmt <= 1000"},
      {"number blank inside", {row("FAmt", FieldType::Float, 1, "1 0")}, false, "列FAmt内容需输入数值类型！"},
      {"number inf", {row("FAmt", FieldType::Float, 1, "inf")}, false, "列FAmt内容需输入数值类型！"},
      {"number nan", {row("FAmt", FieldType::Float, 1, "nan")}, false, "列FAmt内容需输入数值类型！"},
      {"integer list", {row("FNo", FieldType::Integer, 4, "1, 2")}, true, " And FNo in (1,2)"},
      {"between numbers", {row("FAmt", FieldType::Float, 5, "1", "", "2")}, true, " And FAmt between 1 and 2"},
      {"date editor", {row("FDate", FieldType::Date, 5, "2025-01-01", "", "2025-12-31", 5)}, true,
       " And " + firebird().dateText("FDate") + " between '2025-01-01' and '2025-12-31'"},
      {"date mask adds nothing", {row("FDate", FieldType::Date, 1, "    -  -  ", "", "", 5)}, true, ""},
      {"not a date", {row("FDate", FieldType::Date, 1, "2025-02-30", "", "", 5)}, false, "列FDate内容需输入日期类型！"},
      {"date with a quote", {row("FDate", FieldType::DateTime, 1, "2025-01-01' or '1'='1")}, false,
       "列FDate内容需输入日期类型！"},
      {"check box checked", {row("FOk", FieldType::String, 0, "1", "", "", 6)}, true, " And FOk = '1'"},
      {"check box unchecked", {row("FOk", FieldType::String, 0, "0", "", "", 6)}, true, ""},
      {"empty and inactive rows skipped",
       {row("FName", FieldType::String, 0, ""), [] { auto r = row("FNo", FieldType::Integer, 1, "x"); r.Active = false; return r; }()},
       true, ""},
      {"且非", {row("FName", FieldType::String, 1, "a"), row("FNo", FieldType::Integer, 1, "3", "And Not")}, true,
       " And FName = 'a' And Not FNo = 3"},
  };
  for (const Case& c : cases) {
    const QryCondResult r = BuildQryCondition(c.rows, false, firebird());
    EXPECT_EQ(r.ok, c.ok) << c.name;
    // On a refused row the warning is compared instead of the condition, so `text` in a case means
    // one or the other depending on `ok`.
    EXPECT_EQ(c.ok ? r.text : r.warning, c.text) << c.name;
  }
}

TEST(QryConditionTest, ProcedureArgumentsKeepTheirPlaces) {
  struct Case {
    const char* name;
    std::vector<QryCondRow> rows;
    bool ok;
    std::string text;
  };
  // Operators and joins play no part here; the values are listed in row order. An empty value must
  // leave NULL behind, or 2025 would move up into the first parameter. Values are checked and
  // rewritten as in a condition: 2025-3-1 becomes '2025-03-01'.
  const Case cases[] = {
      {"two text parameters", {row("@a", FieldType::String, 0, "001"), row("@b", FieldType::String, 0, "x'y")}, true,
       "'001','x''y'"},
      {"an empty one stands as NULL", {row("@a", FieldType::String, 0, ""), row("@b", FieldType::Integer, 0, "2025")},
       true, "NULL,2025"},
      {"typed values are checked", {row("@y", FieldType::Integer, 0, "20x5")}, false, "列@y内容需输入整数类型！"},
      {"dates", {row("@d", FieldType::Date, 0, "2025-3-1", "", "", 5)}, true, "'2025-03-01'"},
  };
  for (const Case& c : cases) {
    const QryCondResult r = BuildQryCondition(c.rows, true, firebird());
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(c.ok ? r.text : r.warning, c.text) << c.name;
  }
}

TEST(QryConditionTest, TheFormsStatementPutsOrTermsInParentheses) {
  // Both rows are joined by Or, so the text starts with a join that has nothing before it.
  const QryCondResult r = BuildQryCondition(
      {row("FName", FieldType::String, 0, "a%", " Or "), row("FName", FieldType::String, 0, "b%", " Or ")}, false,
      firebird());
  TableQuery q;
  q.Source = "zq_T";
  q.Columns = {{"FName", 0, 0}, {"FUser", 0, 1}};
  // The user's own restriction, FUser=7, has to stand in front of the query's terms.
  q.User.UserID = 7;
  q.ConditionText = r.text;
  q.Firebird = true;
  const std::string sql = TableStatement(q);
  // And binds tighter than Or. Without the parentheses, FUser=7 would apply to the first like
  // alone, and rows of other users with names starting in b would come back too. The leading Or is
  // gone as well. Just this part of the statement is searched for, so the select list may change
  // freely.
  EXPECT_NE(sql.find("where FUser=7 And (FName like 'a%'  Or  FName like 'b%')"), std::string::npos) << sql;
}

}  // namespace
}  // namespace fis::app
