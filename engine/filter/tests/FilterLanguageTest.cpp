// The filter language end to end: each case is a filter text, the record it is tried on
// (a base record with some fields changed), the options, and the result or the error text.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FilterTestRow.h"
#include "filter/DateText.h"
#include "filter/FilterError.h"
#include "filter/FilterParser.h"

namespace fis::engine::test {
namespace {

using Override = std::pair<std::string, FilterValue>;

// The parts must form a real date, because the result is dereferenced at once.
FilterValue date(int y, int m, int d) { return FilterValue::ofInt(FieldType::Date, *dates::dayNumberOf(y, m, d)); }
// Times are stored as milliseconds since midnight: 13:05:09 is 47109 seconds and becomes 47109000.
FilterValue timeOf(int h, int mi, int s) {
  return FilterValue::ofInt(FieldType::Time, ((h * 60 + mi) * 60 + s) * 1000);
}
// A DateTime is one floating-point count of milliseconds, the day number times the length of a day
// plus the time of day. 10:00 adds 600 * 60000 = 36000000.
FilterValue moment(int y, int m, int d, int h, int mi) {
  return FilterValue::ofFloat(FieldType::DateTime,
                              static_cast<double>(*dates::dayNumberOf(y, m, d)) * dates::kMsPerDay +
                                  (h * 60 + mi) * 60000.0);
}

// Many expected results rest on these values. FSmall is the largest 16-bit integer and FBig does
// not fit in 32 bits, so sums and comparisons have to be done in wider types. FDate is a leap day
// and FWhen is 10:00 on that same day, which makes FDate smaller than FWhen. "F Name" holds a
// blank and can be reached only in brackets.
TestRow baseRow() {
  TestRow r;
  r.set("FState", i32(0))
      .set("FName", str("abc"))
      .set("FCode", str("x"))
      .set("F Name", str("spaced"))
      .set("FAmount", FilterValue::ofFloat(FieldType::Float, 2.5))
      .set("FSmall", FilterValue::ofInt(FieldType::SmallInt, 32767))
      .set("FBig", FilterValue::ofInt(FieldType::LargeInt, 5000000000LL))
      .set("FDate", date(2024, 2, 29))
      .set("FTime", timeOf(13, 5, 9))
      .set("FWhen", moment(2024, 2, 29, 10, 0))
      .set("FFlag", FilterValue::ofBool(true))
      .set("FMemo", FilterValue::ofText(FieldType::Memo, "say hello world"));
  return r;
}

// One line of the table below. The texts are plain pointers, so whatever they point to must live
// as long as the table; literals and the constants at namespace scope do.
struct Case {
  const char* expr;
  // Set over a fresh base row for this case only, so one case cannot influence another.
  std::vector<Override> row;
  // Given to evaluate(), not to parse(). With 0, letter case counts and a "*" in a string constant
  // asks for a partial compare.
  int options;
  const char* expect;  // "T", "F" or the error message
};

// 44 characters over the scanner's limit of 256 for a string constant.
const std::string kLong300(300, 'a');
const std::string kLong256(256, 'a');
// The scanner cuts this constant to 256 letters, so the filter accepts a record holding kLong256
// and rejects one holding the full kLong300.
const std::string kLongFilter = "FName='" + kLong300 + "'";
// GBK: "中文字" and a double-byte character whose trail byte is the letter "a".
const std::string kZhongWenZi = "\xD6\xD0\xCE\xC4\xD7\xD6";
// Changing case byte by byte would turn the 61 into 41 and so make another character.
// UPPER(FName)=FName holds for this value only if the pair is left alone.
const std::string kTrailA = "\x81\x61";

// The table stores kLongFilter.c_str(), so kLongFilter has to be defined above it in this file to
// be initialized first. For 'ab*' only the 2 bytes before the star are compared: "abc" is equal,
// "a" is not, and "abz" is not greater. FState=1 AND FState/0=1 expects F, and the matching OR
// case expects T, which holds only if the right side is not evaluated once the left side decides.
// An expected text other than "T" or "F" must equal the whole error message.
const std::vector<Case> kCases = {
    // Simple comparisons, letter case and blanks.
    {"FState=0", {}, 0, "T"},
    {"FState=0", {{"FState", i32(1)}}, 0, "F"},
    {"fstate = 0", {}, 0, "T"},
    {"  FSTATE\t=\n0  ", {}, 0, "T"},
    {"[FState]=0", {}, 0, "T"},
    {"[F Name]='spaced'", {}, 0, "T"},
    {"/* the active rows */ FState=0", {}, 0, "T"},
    {"FState<>0", {{"FState", i32(2)}}, 0, "T"},
    {"FState>=2 AND FState<=2", {{"FState", i32(2)}}, 0, "T"},
    {"FState>2 OR FState<2", {{"FState", i32(2)}}, 0, "F"},
    // Partial compare with "*".
    {"FName='ab*'", {}, 0, "T"},
    {"FName='ab*'", {}, foNoPartialCompare, "F"},
    {"FName='ab*'", {{"FName", str("ab*")}}, foNoPartialCompare, "T"},
    {"FName='ab*'", {{"FName", str("a")}}, 0, "F"},
    {"FName='ab*'", {{"FName", str("xbc")}}, 0, "F"},
    {"FName>'ab*'", {{"FName", str("abz")}}, 0, "F"},
    {"FName='AB*'", {}, foCaseInsensitive, "T"},
    {"FName='ABC'", {}, 0, "F"},
    {"FName='ABC'", {}, foCaseInsensitive, "T"},
    // Locale order, not byte order: "a" sorts before "B".
    {"FName<'B'", {{"FName", str("a")}}, 0, "T"},
    // LIKE: "%" any run, "_" one character.
    {"FName LIKE '%ab_'", {{"FName", str("xab1")}}, 0, "T"},
    {"FName LIKE '%ab_'", {{"FName", str("xxab1")}}, 0, "T"},
    {"FName LIKE '%ab_'", {{"FName", str("ab1")}}, 0, "T"},
    {"FName LIKE '%ab_'", {{"FName", str("xab")}}, 0, "F"},
    {"FName LIKE '%ab_'", {{"FName", str("xab12")}}, 0, "F"},
    {"FName like 'A%'", {}, 0, "F"},
    {"FName like 'A%'", {}, foCaseInsensitive, "T"},
    {"FMemo LIKE '%hello%'", {}, 0, "T"},
    {"FName LIKE '_\xCE\xC4%'", {{"FName", str(kZhongWenZi)}}, 0, "T"},
    {"FName LIKE '__\xCE\xC4%'", {{"FName", str(kZhongWenZi)}}, 0, "F"},
    {"FName='\xD6\xD0\xCE\xC4*'", {{"FName", str(kZhongWenZi)}}, 0, "T"},
    // "-" as a minus or as the sign of a number.
    {"FState-1=0", {{"FState", i32(1)}}, 0, "T"},
    {"FState - 1 = 0", {{"FState", i32(1)}}, 0, "T"},
    {"FState=-1", {{"FState", i32(-1)}}, 0, "T"},
    {"FState = -1", {{"FState", i32(-1)}}, 0, "T"},
    {"(FState)-1=-2", {{"FState", i32(-1)}}, 0, "T"},
    {"FState = - 1", {}, 0, "Expression expected but '-' found"},
    // NOT negates the whole comparison.
    {"NOT FState=0", {{"FState", i32(1)}}, 0, "T"},
    {"NOT FState=0", {}, 0, "F"},
    {"not (FState=0 or FState=1)", {{"FState", i32(1)}}, 0, "F"},
    // IN.
    {"FState IN (1, 2, 3)", {{"FState", i32(2)}}, 0, "T"},
    {"FState in (1,2,3)", {{"FState", i32(4)}}, 0, "F"},
    {"FName IN ('x', 'ab*')", {}, 0, "T"},
    {"FDate IN ('1/1/2000', '2/29/2024')", {}, 0, "T"},
    {"FState IN ()", {}, 0, "IN predicate list may not be empty"},
    {"FState IN 1", {}, 0, "'(' expected but '1' found"},
    {"FState IN (1 2)", {}, 0, "')' or ',' expected but '2' found"},
    {"FState IN (1, 'a')", {}, 0, "Type mismatch in expression"},
    // Numbers across types and arithmetic.
    {"FState=1E1", {{"FState", i32(10)}}, 0, "T"},
    {"FState=1.5", {}, 0, "F"},
    {"FAmount/2=1.25", {}, 0, "T"},
    {"FAmount*2=5", {}, 0, "T"},
    {"FSmall+FSmall=65534", {}, 0, "T"},
    {"FBig=5000000000", {}, 0, "T"},
    {"FBig>FAmount", {}, 0, "T"},
    {"FState+2*3=7", {{"FState", i32(1)}}, 0, "T"},
    {"(FState+2)*3=9", {{"FState", i32(1)}}, 0, "T"},
    {"FState/0=1", {}, 0, "Division by zero"},
    {"FState=0 OR FState/0=1", {}, 0, "T"},
    {"FState=1 AND FState/0=1", {}, 0, "F"},
    {"FName+FCode='abcx'", {}, 0, "T"},
    {"FName-FCode='a'", {}, 0, "Type mismatch in expression"},
    // Booleans.
    {"True", {}, 0, "T"},
    {"false", {}, 0, "F"},
    {"FFlag=TRUE", {}, 0, "T"},
    {"FFlag<>False", {}, 0, "T"},
    {"FFlag>False", {}, 0, "Type mismatch in expression"},
    // Strings: quotes and the 256-character limit.
    {"FName='it''s'", {{"FName", str("it's")}}, 0, "T"},
    {kLongFilter.c_str(), {{"FName", str(kLong256)}}, 0, "T"},
    {kLongFilter.c_str(), {{"FName", str(kLong300)}}, 0, "F"},
    // Functions.
    {"UPPER(FName)='ABC'", {}, 0, "T"},
    {"lower(FCode)='x'", {{"FCode", str("X")}}, 0, "T"},
    {"UPPER(FName)=FName", {{"FName", str(kTrailA)}}, 0, "T"},
    {"TRIM(FCode)='x'", {{"FCode", str("  x\t")}}, 0, "T"},
    {"TRIMLEFT(FCode)='x '", {{"FCode", str("  x ")}}, 0, "T"},
    {"TRIMRIGHT(FCode)=' x'", {{"FCode", str(" x  ")}}, 0, "T"},
    {"SUBSTRING(FName,2,2)='bc'", {{"FName", str("abcd")}}, 0, "T"},
    {"SUBSTRING(FName,9,2)=''", {}, 0, "T"},
    {"SUBSTRING(FName,2,1)='\xCE\xC4'", {{"FName", str(kZhongWenZi)}}, 0, "T"},
    {"SUBSTRING(FName,FState,2)='b'", {}, 0, "Type mismatch in expression"},
    {"UPPER(FState)='A'", {}, 0, "Type mismatch in expression"},
    {"YEAR(FDate)=2024 AND MONTH(FDate)=2 AND DAY(FDate)=29", {}, 0, "T"},
    {"YEAR(FWhen)=2024 AND HOUR(FWhen)=10 AND MINUTE(FWhen)=0", {}, 0, "T"},
    {"HOUR(FTime)=13 AND MINUTE(FTime)=5 AND SECOND(FTime)=9", {}, 0, "T"},
    {"YEAR(FTime)=1", {}, 0, "Type mismatch in expression"},
    {"HOUR(FDate)=1", {}, 0, "Type mismatch in expression"},
    {"Upper (FName)='ABC'", {}, 0, "T"},
    // Dates and times read from string constants.
    {"FDate='2/29/2024'", {}, 0, "T"},
    {"FDate='2024-02-29'", {}, 0, "T"},
    {"FDate='2024/2/29'", {}, 0, "T"},
    {"'2/29/2024'=FDate", {}, 0, "T"},
    {"FDate>'1/1/24'", {}, 0, "T"},
    {"FDate<'1/1/30'", {}, 0, "F"},
    {"FDate='2/30/2024'", {}, 0, "Type mismatch in expression"},
    // Numbers longer than a date part are refused before they overflow.
    {"FDate='202600000000000-02-29'", {}, 0, "Type mismatch in expression"},
    {"FDate='2/29/99999999999'", {}, 0, "Type mismatch in expression"},
    {"FDate='02/029/2024'", {}, 0, "T"},
    {"FDate=FWhen", {}, 0, "F"},
    {"FDate<FWhen", {}, 0, "T"},
    {"FWhen>='2/29/2024'", {}, 0, "T"},
    {"FWhen='2/29/2024 10:00 AM'", {}, 0, "T"},
    {"FWhen='2/29/2024 10:00 PM'", {}, 0, "F"},
    {"FWhen='2024-02-29 10:00:00'", {}, 0, "T"},
    {"FTime='1:05:09 PM'", {}, 0, "T"},
    {"FTime='13:05:09'", {}, 0, "T"},
    {"FTime='PM 1:05:09'", {}, 0, "T"},
    {"FTime='13:05:09 PM'", {}, 0, "Type mismatch in expression"},
    {"FDate-'2/28/2024'=1", {}, 0, "T"},
    {"FDate+1='3/1/2024'", {}, 0, "T"},
    {"FDate-FDate=0", {}, 0, "T"},
    {"FTime-'13:05:00'=9000", {}, 0, "T"},
    {"FWhen-1<FWhen", {}, 0, "Type mismatch in expression"},
    {"FWhen+1>FWhen", {}, 0, "T"},
    {"FDate+FDate=1", {}, 0, "Type mismatch in expression"},
    {"FDate=1", {}, 0, "Type mismatch in expression"},
    // Errors of scanning and grammar.
    {"FState=0 AND", {}, 0, "Expression expected but nothing found"},
    {"FState=0 AND OR FState=1", {}, 0, "Expression expected but 'OR' found"},
    {"FState=", {}, 0, "Expression expected but nothing found"},
    {"FState=0 /* unfinished", {}, 0, "Invalid filter expression character: '/'"},
    {"FState=0 # 1", {}, 0, "Invalid filter expression character: '#'"},
    {"FName='abc", {}, 0, "Unterminated string constant"},
    {"[FName='abc'", {}, 0, "Unterminated field name"},
    {"(FState=0", {}, 0, "')' expected but nothing found"},
    {"(FState=0 FName='x')", {}, 0, "')' expected but 'FName' found"},
    {"UPPER(FName FCode)='x'", {}, 0, "')' or ',' expected but 'FCode' found"},
    {"FState=0)", {}, 0, "Filter expression incorrectly terminated"},
    {"FState=0=1", {}, 0, "Filter expression incorrectly terminated"},
    {"FState='x'", {}, 0, "Type mismatch in expression"},
    {"FState", {}, 0, "Type mismatch in expression"},
    {"FName LIKE 1", {}, 0, "Type mismatch in expression"},
    {"FState AND True", {}, 0, "Type mismatch in expression"},
    {"Nope=1", {}, 0, "Field 'Nope' not found"},
    {"GETDATE=1", {}, 0, "Field 'GETDATE' not found"},
    {"FState=1.2.3", {}, 0, "'1.2.3' is not a valid floating point value"},
};

// Runs each case through its own row and its own parser. The row is passed twice because it plays
// two parts: the parser looks up the fields in it, and evaluate() reads the values from it.
TEST(FilterLanguage, CasesGiveTheirResultOrError) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expr);
    TestRow row = baseRow();
    // The overrides are applied before parsing, though replacing a value leaves the position and
    // type of its field as they were.
    for (const auto& [name, value] : c.row) row.set(name, value);
    TFilterParser parser(row);
    std::string got;
    bool parsed = false;
    try {
      parser.parse(c.expr);
      // Reached only when parse() did not throw. It lets the handler tell a parse error, which
      // must leave no tree, from an evaluation error, about which no such demand is made.
      parsed = true;
      got = parser.evaluate(row, c.options) ? "T" : "F";
    } catch (const FilterError& e) {
      // The message takes the place of the result, so an unexpected error fails the comparison
      // below and shows its text.
      got = e.what();
      if (!parsed) {
        EXPECT_FALSE(parser.hasTree());  // a failing parse leaves no tree
      }
    }
    EXPECT_EQ(got, c.expect);
  }
}

// An empty text, blanks alone and a comment alone all scan straight to the end token. No tree is
// built for them, and evaluating without a tree accepts the record.
TEST(FilterLanguage, EmptyFilterAcceptsEveryRecord) {
  TestRow row = baseRow();
  TFilterParser parser(row);
  // One parser takes all three texts in turn, so parsing again after an empty filter is covered
  // too.
  for (const char* text : {"", "   ", "/* nothing */"}) {
    parser.parse(text);
    EXPECT_FALSE(parser.hasTree());
    EXPECT_TRUE(parser.evaluate(row, 0));
  }
}

// A failing parse must also drop the tree of the successful parse before it.
TEST(FilterLanguage, FailedParseLeavesNoTree) {
  TestRow row = baseRow();
  TFilterParser parser(row);
  parser.parse("FState=1");
  EXPECT_THROW(parser.parse("FState=0 AND"), FilterError);
  EXPECT_FALSE(parser.hasTree());
  // The base row has FState 0, so the earlier filter FState=1 would reject it. Accepting the row
  // shows that the old tree is no longer in use.
  EXPECT_TRUE(parser.evaluate(row, 0));
}

std::string repeated(const std::string& part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

// Long chains within the limits evaluate; texts nested far past them fail to parse instead
// of running out of stack while parsing or evaluating.
TEST(FilterLanguage, DeepNestingIsRefused) {
  // Owns its text, unlike Case, because these filters are put together at run time.
  struct Deep {
    std::string expr;
    const char* expect;
  };
  // The first five stay within the limits and the rest pass them in different ways: long flat
  // chains, parentheses, nested function calls and parentheses inside an IN list. In the AND chain
  // every comparison is true, so none can settle the result early and all 501 count. The 500
  // additions start from FState 0 and give 500. A chain without parentheses is refused as nested
  // too deeply as well.
  const Deep cases[] = {
      {"FState=0" + repeated(" OR FState=1", 500), "T"},
      {"FState=0" + repeated(" AND FState=0", 500), "T"},
      {repeated("(", 200) + "FState=0" + repeated(")", 200), "T"},
      {"FState" + repeated("+1", 500) + "=500", "T"},
      {repeated("UPPER(", 200) + "FName" + repeated(")", 200) + "='ABC'", "T"},
      {"FState=0" + repeated(" OR FState=1", 100000), "Filter expression nested too deeply"},
      {"FState" + repeated("+1", 100000) + "=1", "Filter expression nested too deeply"},
      {repeated("(", 100000) + "FState=0" + repeated(")", 100000), "Filter expression nested too deeply"},
      {repeated("UPPER(", 100000) + "FName" + repeated(")", 100000) + "='ABC'",
       "Filter expression nested too deeply"},
      {"FState IN (" + repeated("(", 100000) + "0" + repeated(")", 100000) + ")",
       "Filter expression nested too deeply"},
  };
  // One row serves all cases, since none of them changes it.
  TestRow row = baseRow();
  for (const auto& c : cases) {
    // The longest chain here runs to more than a million characters, so the trace shows only the
    // beginning.
    SCOPED_TRACE(c.expr.substr(0, 40));
    TFilterParser parser(row);
    std::string got;
    try {
      parser.parse(c.expr);
      got = parser.evaluate(row, 0) ? "T" : "F";
    } catch (const FilterError& e) {
      got = e.what();
      // A filter refused for its depth has to leave no tree, like one refused for bad grammar.
      EXPECT_FALSE(parser.hasTree());
    }
    EXPECT_EQ(got, c.expect);
  }
}

// GETDATE() is fixed when the filter is parsed and does not move on with later evaluations.
TEST(FilterLanguage, GetDateKeepsTheMomentOfParsing) {
  TestRow row = baseRow();
  TFilterParser parser(row);
  // Gives the current time on the same scale as moment(): milliseconds, with whole days counted by
  // the day number.
  auto nowMoment = [] {
    return static_cast<double>(dates::todayDayNumber()) * dates::kMsPerDay + dates::nowTimeMs();
  };
  parser.parse("FWhen > GETDATE()");
  // A moment taken after parsing is later than GETDATE, however long we wait.
  row.set("FWhen", FilterValue::ofFloat(FieldType::DateTime, nowMoment() + 1));
  // FWhen was set to 1 ms after a time read behind the parse, so it is later than GETDATE even
  // when both fall in the same millisecond. After 30 ms the clock has passed FWhen, and a GETDATE
  // read during evaluation would turn the result to false.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(parser.evaluate(row, 0));
  // After parsing again GETDATE has moved past that moment.
  parser.parse("FWhen > GETDATE()");
  // The row still holds the old FWhen, while the second parse took a time at least 29 ms after it.
  EXPECT_FALSE(parser.evaluate(row, 0));
}

}  // namespace
}  // namespace fis::engine::test
