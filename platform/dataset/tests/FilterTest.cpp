// The filter-expression evaluator on single records: kinds, Null logic, arithmetic, functions.
#include <gtest/gtest.h>

#include "DatabaseError.h"
#include "FilterExpression.h"

using namespace fis::dataset;
using fis::com::Variant;

namespace {

// Parses filter texts against a fixed field list, then either evaluates them on one record or
// looks for a fragment of the error message. kFields and record() describe the same seven columns
// and must keep the same order, because a Row has positions but no names. Each test is a table of
// cases, so a new rule is usually one more line in a table.
const FieldDefs kFields = {{.name = "FText", .type = FieldType::String},
                           {.name = "FInt", .type = FieldType::Integer},
                           {.name = "FNum", .type = FieldType::Float},
                           {.name = "FDate", .type = FieldType::DateTime},
                           {.name = "FFlag", .type = FieldType::Boolean},
                           {.name = "FNull", .type = FieldType::Integer},
                           {.name = "名称", .type = FieldType::String}};

// The values decide the expected results in the tables: changing 7, 2.5 or the date here means
// working the cases out again. FNull is the one Null, used by the cases on unknown results.
Row record() {
  return {Variant("Abc"), Variant(7), Variant(2.5), Variant::fromDate(fis::com::encodeDate(2024, 3, 15)),
          Variant(true), Variant::null(), Variant("现金")};
}

}  // namespace

TEST(FilterTest, ExpressionsOnOneRecord) {
  struct Case {
    const char* text;
    bool match;
  };
  // Some results are easy to get wrong. A text that is no number gives no match instead of an
  // error, and so does division by zero. A star at the end compares only the part before it, so
  // 'A*' matches Abc. An unknown result counts as no match at the top, yet unknown OR true is
  // true. Multiplication goes first: 7 - 2 * 3 is 1, while (7 - 2) * 3 is 15. A blank filter
  // accepts the record.
  const Case cases[] = {
      {"FInt = 7", true},
      {"FInt <> 7", false},
      {"FInt != 6", true},
      {"FInt > 6.5 AND FNum < 3", true},
      {"fint = 7 Or FInt = 8", true},
      {"FInt = '7'", true},
      {"FInt = 'seven'", false},
      {"FText = 'Abc'", true},
      {"FText = 'abc'", false},
      {"FText < 'B'", true},
      {"FText = 'A*'", true},
      {"FText <> 'A*'", false},
      {"FText = 'x*'", false},
      {"FDate = '2024-03-15'", true},
      {"FDate > '2024-03-14 23:59:59'", true},
      {"FDate < '2024-01-01'", false},
      {"year(FDate) = 2024 and month(FDate) = 3 and day(FDate) = 15", true},
      {"FFlag = true", true},
      {"FFlag", true},
      {"not FFlag", false},
      {"FFlag = 'True'", true},
      // Null: comparisons are unknown, and so are their negations.
      {"FNull = 1", false},
      {"FNull <> 1", false},
      {"not (FNull = 1)", false},
      {"FNull = 1 or FInt = 7", true},
      {"FNull = 1 and FInt = 7", false},
      {"FNull is null", true},
      {"FNull is not null", false},
      {"FInt is null", false},
      {"FNull in (1, 2)", false},
      {"FInt in (1, 7)", true},
      {"FInt not in (1, 7)", false},
      // Arithmetic and precedence.
      {"FInt + 1 = 8", true},
      {"FInt - 2 * 3 = 1", true},
      {"(FInt - 2) * 3 = 15", true},
      {"FNum * 2 = 5", true},
      {"FInt / 2 = 3.5", true},
      {"FInt / 0 = 1", false},
      {"-FInt = -7", true},
      {"FText + 'd' = 'Abcd'", true},
      {"FNull + 1 = 1", false},
      {"1e1 = 10", true},
      // Functions and names.
      {"upper(FText) = 'ABC'", true},
      {"lower(FText) = 'abc'", true},
      {"trim('  x ') = 'x'", true},
      {"trimleft('  x ') = 'x '", true},
      {"trimright('  x ') = '  x'", true},
      {"substring(FText, 2) = 'bc'", true},
      {"substring(FText, 2, 1) = 'b'", true},
      {"[FText] = 'Abc'", true},
      {"名称 = '现金'", true},
      {"FText = 'it''s'", false},
      {"  ", true},
  };
  for (const auto& c : cases) {
    FilterExpression e = FilterExpression::parse(c.text, kFields);
    EXPECT_EQ(e.matches(record()), c.match) << c.text;
  }
  // The options go to matches, not to parse, so a parsed expression is not tied to one way of
  // comparing.
  FilterExpression ci = FilterExpression::parse("FText = 'abc'", kFields);
  EXPECT_TRUE(ci.matches(record(), {.caseInsensitive = true}));
  FilterExpression partial = FilterExpression::parse("FText = 'A*'", kFields);
  // Without partial compare the star is an ordinary character, and Abc is not the text A*.
  EXPECT_FALSE(partial.matches(record(), {.noPartialCompare = true}));
}

TEST(FilterTest, SyntaxErrorsNameTheProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The second column is a fragment of the message, not all of it. Leftover input is an error too:
  // in "FInt = 1 2" the comparison is complete before the 2, and the parser must not drop the
  // rest.
  const Case cases[] = {
      {"FNope = 1", "Field 'FNope' not found"},
      {"FInt = ", "unexpected end"},
      {"FText = 'open", "unterminated text"},
      {"[FText = 1", "unterminated field name"},
      {"(FInt = 1", "expected ')'"},
      {"FInt = 1 2", "unexpected '2'"},
      {"FInt ~ 1", "unexpected character"},
      {"nofunc(FInt)", "unknown function"},
      {"substring(FText)", "wrong number of arguments"},
      {"FInt is 1", "expected NULL"},
      {"and FInt = 1", "unexpected 'and'"},
  };
  for (const auto& c : cases) {
    try {
      FilterExpression::parse(c.text, kFields);
      // Reached only if parse did not throw; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.text << " parsed";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

namespace {
std::string repeated(const std::string& part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}
}  // namespace

// Long chains within the limits evaluate; texts nested far past them are refused with a
// syntax error instead of running out of stack while parsing, evaluating or freeing.
TEST(FilterTest, DeepNestingIsRefused) {
  struct Case {
    std::string text;
    bool parses;
    bool match;
  };
  // The counts of signs matter: 200 NOTs cancel out and match, while 201 minus signs make -7,
  // which parses but does not equal 7. Chains of 500 terms pass and those of 100000 are refused,
  // even where the text has no brackets at all. The match column has no meaning where parses is
  // false.
  const Case cases[] = {
      {"FInt = 7" + repeated(" OR FInt = 1", 500), true, true},
      {"FInt = 7" + repeated(" AND FInt = 7", 500), true, true},
      {repeated("(", 200) + "FInt = 7" + repeated(")", 200), true, true},
      {repeated("NOT ", 200) + "FInt = 7", true, true},
      {"FInt = " + repeated("-", 201) + "7", true, false},
      {"FInt = 7" + repeated(" OR FInt = 1", 100000), false, false},
      {"FInt = 0" + repeated(" + 1", 100000), false, false},
      {repeated("(", 100000) + "FInt = 7" + repeated(")", 100000), false, false},
      {repeated("NOT ", 100000) + "FInt = 7", false, false},
      {"FInt = " + repeated("-", 100000) + "7", false, false},
      {repeated("UPPER(", 100000) + "FText" + repeated(")", 100000) + " = 'ABC'", false, false},
  };
  for (const auto& c : cases) {
    // The longest texts have over a million characters, so the trace shows only the start.
    SCOPED_TRACE(c.text.substr(0, 40));
    if (c.parses) {
      FilterExpression e = FilterExpression::parse(c.text, kFields);
      EXPECT_EQ(e.matches(record()), c.match);
    } else {
      try {
        FilterExpression::parse(c.text, kFields);
        ADD_FAILURE() << "parsed";
      } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
      }
    }
  }
}
