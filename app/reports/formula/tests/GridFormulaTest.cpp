/*
 * Runs formula texts through one calculation engine against a small sheet and compares the kind,
 * value, error code, error name and error position of each answer. Tables of cases go through a
 * shared check that works the formula out as if it stood in a fixed cell. Other tests use their
 * own sheet to watch repeated recalculation and displayed texts, or feed the parser random input.
 * A recording entry stands behind the engine for the ledger calls, so a test can set the answers
 * first and afterwards read which calls arrived. The engine keeps a pointer to that entry, and the
 * sheet keeps one to the engine, so the entry and engine must exist before anything is calculated.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <numbers>

#include "FormulaCall.h"
#include "GridFormula.h"
#include "SheetModel.h"

using fis::reports::FormulaEntryError;
using fis::reports::RecordingFormulaEntry;
using fis::reports::TGridFormula;
using fis::sheet::CellValue;
using fis::sheet::SheetModel;

namespace {

// Picks the branch of check, and so decides which of the other Case fields are compared at all.
enum class Want { Number, Text, Error };

// An aggregate filled by position, so the order of the fields matters to num, txt and err. Fields
// that a kind does not use keep their defaults.
struct Case {
  const char* formula;
  Want want;
  double number = 0;
  const char* text = "";  // Text: the value; Error: the name
  // Positions count from 1, blanks included: in "1 + FOO(2)" the name starts at 5. A position of 0
  // means that it is not compared.
  int code = 0, position = 0;
};

Case num(const char* f, double v) { return {f, Want::Number, v}; }
Case txt(const char* f, const char* t) { return {f, Want::Text, 0, t}; }
// The name is compared even when it is left out, so an error that names nothing must answer an
// empty name.
Case err(const char* f, int code, int position = 0, const char* name = "") {
  return {f, Want::Error, 0, name, code, position};
}

// A 10 x 30 sheet: A1 4, A2 empty, A3 4, A4 empty; B2 7; AA1 27; C1 a date, C2 a date and time,
// C3 a time; D1..D3 texts and E1..E3 the texts LOOKUP answers; a named cell; a text with a NUL.
class FormulaTest : public ::testing::Test {
 protected:
  // Ten rows and thirty columns, so the last cell is AD10. A11 and AE1 lie just outside and must
  // answer error 4.
  SheetModel sheet{10, 30};
  // Declared before the engine, which takes its address. Members are destroyed in reverse order,
  // so the engine goes first.
  RecordingFormulaEntry entry;
  TGridFormula f{&entry};

  // setText takes the row first and the column second: (1, 27) is AA1, not a cell in row 27.
  void SetUp() override {
    sheet.setText(1, 1, "4");
    sheet.setText(3, 1, "4");
    sheet.setText(2, 2, "7");
    sheet.setText(1, 27, "27");
    sheet.setText(1, 3, "2006/1/31");
    sheet.setText(2, 3, "2006/1/31 10:20:30");
    sheet.setText(3, 3, "10:20");
    sheet.setText(1, 4, "abc");
    sheet.setText(2, 4, "x");
    sheet.setText(3, 4, "Axe");
    sheet.setText(1, 5, "first");
    sheet.setText(2, 5, "second");
    sheet.setText(3, 5, "third");
    sheet.setText(4, 2, "1,234.50");
    // The NUL is added as a QChar because a C string literal would end at it.
    sheet.setText(5, 5, QString("a") + QChar(0) + "b");
    // The name points at B2, which holds 7, so Total*2 is 14. The case "total" shows that upper
    // and lower case do not matter.
    sheet.setCellName("Total", 2, 2);
    sheet.setFormulaEngine(&f);
  }

  // The default place is B9, which SetUp leaves empty. It matters only to formulas that ask for
  // their own place: ROW*100+COL gives 9*100+2 = 902.
  void check(const Case& c, int row = 9, int column = 2) {
    CellValue v = f.calculate(QString::fromUtf8(c.formula), row, column, sheet);
    // A failing ASSERT leaves only this method, so the loop of the caller still goes on to the
    // next case. The formula is streamed into each message because the line number would be the
    // same for every case.
    switch (c.want) {
      case Want::Number:
        ASSERT_EQ(v.kind, CellValue::Kind::Number) << c.formula << " code " << v.errorCode << " at " << v.errorPosition;
        // The tolerance is absolute up to 1 and relative above it. For 0.5 it is 1e-9, while for
        // FACT(170), near 7.26e306, it grows to about 7e297; a fixed one would be useless there.
        EXPECT_NEAR(v.number, c.number, 1e-9 * std::max(1.0, std::fabs(c.number))) << c.formula;
        break;
      case Want::Text:
        ASSERT_EQ(v.kind, CellValue::Kind::Text) << c.formula << " code " << v.errorCode;
        EXPECT_EQ(v.text, QString::fromUtf8(c.text)) << c.formula;
        break;
      case Want::Error:
        ASSERT_EQ(v.kind, CellValue::Kind::Error) << c.formula << " gave " << v.number << " " << v.text.toStdString();
        EXPECT_EQ(v.errorCode, c.code) << c.formula;
        if (c.position) {
          EXPECT_EQ(v.errorPosition, c.position) << c.formula;
        }
        EXPECT_EQ(v.errorName, QString::fromUtf8(c.text)) << c.formula;
        break;
    }
  }
};

}  // namespace

// Covers precedence, rounding, references and error positions. Powers group from the right, so
// 2^3^2 is 2^9 = 512 and not 8^2 = 64. Both sides of % are cut to whole numbers: 7.9%2.5 becomes
// 7%2 = 1, and 7%0.5 becomes a division by zero, reported at the operator. ROUND takes a half to
// the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST_F(FormulaTest, EdgeCases) {
  // Reading stops at a closing bracket without a partner, so "1+2)*3" is 3. CHOOSE pulls its index
  // into range: 0 takes the first value and 5 takes the last. AVERAGE over A1:A4 counts the empty
  // cells too, (4+0+4+0)/4 = 2, and the corners of a range may come in either order. An error at
  // the end of the text is placed one past the last character: "SIN(1" has five characters and
  // answers 6.
  const Case cases[] = {
      num("2^3^2", 512),
      num("-2^2", -4),
      num("(-2)^2", -4),
      num("0^0", 1),
      num("0^5", 0),
      num("2^-1", 0.5),
      num("7%2", 1),
      num("-7%2", -1),
      num("7.9%2.5", 1),
      err("7/0", 2, 2),
      err("7%0", 2, 2),
      err("7%0.5", 2, 2),
      num("1+2)*3", 3),
      num("1=2", 1),
      num("A1", 4),
      num("$B$2", 7),
      num("B$2", 7),
      num("AA1", 27),
      err("SQRT(0)", 3, 1),
      err("LN(0)", 3, 1),
      num("SQRT(4)", 2),
      num("CHOOSE(0,1,2)", 1),
      num("CHOOSE(5,1,2)", 2),
      num("LT(3,2)", 1),
      num("ST(3,2)", 0),
      num("AVERAGE(A1:A4)", 2),
      num("AVERAGE(A4:A1)", 2),
      err("FOO(1)", 13, 1, "FOO"),
      err("SIN(1", 10, 6),
      num("CEILING(7,5)", 5),
      err("CEILING(7,0)", 3, 1),
      num("ROUND(2.5)", 2),
      num("ROUND(3.5)", 4),
      num("ROUND(-2.5)", -2),
      num(";1+2", 0),
      err("Sheet1!A1", 6, 1, "Sheet1"),
      err("SUM(Sheet1!A1:A2)", 6, 5, "Sheet1"),
      err("A11", 4, 1),
      err("AE1", 4, 1),
      err("1+SUM(A1:A99)", 4, 10),
      err("1 + FOO(2)", 13, 5, "FOO"),
      err("SIN( 1", 10, 7),
      num("YEAR(C1)", 2006),
      txt("SUBSTITUTE(\"aa\",\"a\",\"aa\")", "aaaa"),
      num("MATCH(\"zz\",D1:D3,0)", -1),
      num("MATCH(\"X\",D1:D3,0)", 2),
      num(" 1 +  2 ", 3),
      txt("\"a b\"", "a b"),
      num("B4+1", 1235.5),  // thousands separators in a cell are dropped
      num("D1+1", 1),       // a text that is no number counts 0
      num("-D1", 0),
      num("\"12\"*2", 24),
      num(".5*2", 1),
      num("1E2+1", 101),
      num("1E-2*100", 1),
      num("Total*2", 14),
      num("total", 7),
      num("R2C2", 7),
      num("r1c27", 27),
      err("", 14, 1),
      err("1+", 14, 3),
      err("*2", 14, 1),
      err("--2", 14, 2),
      err("A1:A2", 14, 1),
      err("SIN(A1:A2)", 14, 5),
      err("SUM(1,,2)", 14, 7),
      err("EQ(1)", 11, 5),
      err("SIN(1,2)", 10, 6),
      err("SIN+1", 9, 4),
      err("SIN 1", 13, 1, "SIN1"),  // blanks go before the name is read,
      err("PI(1)", 10, 4),
      num("PI()+PI", 2 * std::numbers::pi),
  };
  for (const Case& c : cases) check(c);
}

// Arguments at or past the limits of the number types. The operands of % must fit a 64-bit integer
// after the cut, and -2^63 % -1 would overflow in C++, so it has to answer error 3. 170! is the
// last factorial a double can hold, hence the pair FACT(170) and FACT(171). A negative length
// gives an empty text, which answers the number 0, and a MID start below 1 counts as 1.
TEST_F(FormulaTest, MendedFaults) {
  const Case cases[] = {
      err("1E300%7", 3, 6),
      err("7%1E300", 3, 2),
      err("-9223372036854775808%-1", 3),  // -2^63 is the limit of the cut
      num("-9223372036854775000%-1", 0),
      num("RAND(0)", 0),
      num("RAND(-5)", 0),
      num("RAND(1)", 0),
      num("LEFT(\"abc\",-1)", 0),  // an empty text answers the number 0
      num("RIGHT(\"abc\",-2)", 0),
      num("MID(\"abc\",2,-1)", 0),
      txt("MID(\"abcdef\",-3,2)", "ab"),
      num("MID(\"abc\",1E300,2)", 0),
      txt("LEFT(\"abc\",1E300)", "abc"),
      err("FACT(1E300)", 3, 1),
      err("FACT(171)", 3, 1),
      num("FACT(170)", 7.257415615307994e306),
      err("INDEX(A1:B2,3,1)", 3, 1),
      err("INDEX(A1:B2,1,0)", 3, 1),
      txt("INDEX(A1:B2,1,1)", "4"),
      txt("INDEX(A1:B2,2,2)", "7"),
  };
  for (const Case& c : cases) check(c);
  // nesting past a thousand levels answers error 14 instead of overflowing the stack
  QString deep = QString(1001, u'(') + "1" + QString(1001, u')');
  // The bytes made by toUtf8 live until the end of the full expression, so the pointer in the Case
  // stays valid through check. The error points at the 1001st bracket, the first one past the
  // limit.
  check({deep.toUtf8().constData(), Want::Error, 0, "", 14, 1001});
  // The counterpart below the limit: 900 levels must still calculate, so the guard cannot be
  // lowered far without failing here.
  QString fine = QString(900, u'(') + "1" + QString(900, u')');
  check(num(fine.toUtf8().constData(), 1));
  // Powers group from the right, so each "2^" nests one level deeper although there is no bracket.
  // This path needs the same limit, and so do the nested calls of ABS below.
  QString chain = QString("2^").repeated(5000) + "1";
  check(err(chain.toUtf8().constData(), 14));
  QString calls = QString("ABS(").repeated(3000) + "1" + QString(3000, u')');
  check(err(calls.toUtf8().constData(), 14));
  // RAND(3) may answer 0, 1 or 2, never 3. The draws are repeated because a single one could hit a
  // good value by luck; how evenly the values fall is not tested.
  for (int i = 0; i < 200; ++i) {
    CellValue v = f.calculate("RAND(3)", 9, 2, sheet);
    ASSERT_TRUE(v.number == 0 || v.number == 1 || v.number == 2) << v.number;
  }
}

// Fixes the results of the functions one by one, including those that differ from other
// spreadsheets. ACOS(-0.5) is atan(sqrt(0.75)/-0.5), which is -pi/3 and not 2*pi/3. OR, NOR and
// NOT take 2 as not true, while AND(1,2) is 1. FACT(4.6) rounds to 5 and gives 120. RADIANS(540)
// drops the full turn and gives pi.
TEST_F(FormulaTest, Functions) {
  // The spread cases share one series with mean 5: the squared deviations add up to 32, so VAR is
  // 32/7 and STDEVP is sqrt(32/8) = 2. The number 0 turns into an empty text, which is why LEN(0)
  // is 0 and CONCATENATE loses its last argument. Text comparison ignores case, so LOOKUP finds
  // "axe" in D3 and answers E3, "third".
  const Case cases[] = {
      num("E", std::numbers::e),
      num("TRUE+TRUE()", 2),
      num("FALSE", 0),
      num("ROW*100+COL", 902),
      num("ST(NOW,TODAY)", 0),
      num("ST(TODAY,NOW+1)", 1),
      num("SIN(0)+COS(0)", 1),
      num("SIN(1E20)", 0),
      num("TAN(0)", 0),
      err("COTAN(0)", 3, 1),
      num("ATAN(1)*4", std::numbers::pi),
      num("ACOTAN(1)*4", std::numbers::pi),
      err("ACOTAN(0)", 3),
      num("ASIN(1)", std::numbers::pi / 2),
      num("ASIN(-1)", -std::numbers::pi / 2),
      num("ASIN(0.5)", std::asin(0.5)),
      err("ASIN(1.5)", 3),
      num("ACOS(0)", std::numbers::pi / 2),
      num("ACOS(0.5)", std::acos(0.5)),
      num("ACOS(-0.5)", std::atan(std::sqrt(0.75) / -0.5)),  // as the language defines it
      err("ACOS(-2)", 3),
      num("SINH(1)", std::sinh(1)),
      num("COSH(1)", std::cosh(1)),
      num("TANH(1)", std::tanh(1)),
      num("COTANH(1)", 1 / std::tanh(1)),
      err("COTANH(0)", 3),
      num("EXP(0)", 1),
      num("LOG10(1000)", 3),
      num("LOG2(8)", 3),
      err("LOG2(-1)", 3),
      num("ABS(-3)", 3),
      num("SQR(3)", 9),
      num("CUBE(2)", 8),
      num("CHS(2)", -2),
      err("SQRT(-1)", 3),
      num("INT(-2.7)", -2),
      num("TRUNC(2.7)", 2),
      num("FRAC(-2.5)", -0.5),
      num("FACT(0)", 1),
      num("FACT(-3)", 1),
      num("FACT(4.6)", 120),
      num("RADIANS(540)", std::numbers::pi),
      num("DEGREES(PI)", 180),
      num("MONTH(C1)", 1),
      num("DAY(C1)", 31),
      num("WEEKDAY(C1)", 3),  // 2006-01-31, a Tuesday
      num("WEEKDAY(0)", 7),   // 1899-12-30, a Saturday
      num("HOUR(C2)*10000+MINUTE(C2)*100+SECOND(C2)", 102030),
      num("HOUR(C3)", 10),
      num("YEAR(C2)", 2006),
      err("YEAR(-1E7)", 3),
      err("MONTH(1E300)", 3),
      num("EQ(1,1)+EQ(1,2)", 1),
      num("POWER(2,3)", 8),
      num("POWER(0,3)", 0),
      err("POWER(-2,2)", 3),
      err("POWER(2)", 7),
      num("AND(1,2)", 1),
      num("AND(1,0)", 0),
      num("AND(A1:A3)", 0),
      num("NAND(1,0)", 1),
      num("OR(0,1)", 1),
      num("OR(0,2)", 0),
      num("NOR(0,2)", 1),
      num("XOR(1,0,1)", 0),
      num("XOR(1,0)", 1),
      num("NOT(1)", 0),
      num("NOT(2)", 1),
      num("SUM(A1:A4,1)", 9),
      num("SUM()", 0),
      num("SUM(A1:B2)", 11),
      num("PRODUCT()", 1),
      num("PRODUCT(2,3,A1)", 24),
      num("MIN()", 0),
      num("MIN(3,-1,2)", -1),
      num("MAX(1,5,3)", 5),
      num("STDEV(2,4,4,4,5,5,7,9)", std::sqrt(32.0 / 7)),
      num("VAR(2,4,4,4,5,5,7,9)", 32.0 / 7),
      num("STDEVP(2,4,4,4,5,5,7,9)", 2),
      num("DEVSQ(2,4,4,4,5,5,7,9)", 32),
      num("STDEV(0.1,0.1,0.1)", 0),
      err("STDEV(1)", 7),
      err("VAR()", 7),
      err("AVERAGE()", 7),
      num("COUNT(A1:A4)", 2),
      num("COUNT(D1:D3,1,\"2\")", 2),
      num("COUNTA(A1:A4)", 2),
      num("COUNTBLANK(A1:A4)", 2),
      num("COUNTIF(A1:A4,\"4\")", 2),
      num("COUNTIF(A1:A4,\">3\")", 2),
      num("COUNTIF(A1:A4,\"<>4\")", 2),
      num("COUNTIF(A1:A4,\"<=4\")", 2),
      num("COUNTIF(D1:D3,\"A*\")", 2),
      num("COUNTIF(D1:D3,\"?\")", 1),
      num("COUNTIF(D1:D3,\"ABC\")", 1),
      err("COUNTIF()", 7),
      txt("TRIM(\"  a b \")", "a b"),
      txt("UPPER(\"aBc\")", "ABC"),
      txt("LOWER(\"aBc\")", "abc"),
      num("LEN(\"中文ab\")", 4),
      num("LEN(12.5)", 4),
      num("LEN(0)", 0),
      num("SEARCH(\"b\",\"abc\")", 2),
      num("SEARCH(\"z\",\"abc\")", 0),
      err("SEARCH(\"a\")", 7),
      txt("LEFT(\"abc\",2)", "ab"),
      txt("LEFT(\"abc\",2.9)", "ab"),
      txt("RIGHT(\"abc\",2)", "bc"),
      txt("MID(\"abcdef\",2,3)", "bcd"),
      txt("CONCATENATE(\"a\",1.5,\"b\",0)", "a1.5b"),
      txt("CONCATENATE(D1:D2)", "abcx"),
      txt("SUBSTITUTE(\"a.b.c\",\".\",\"--\")", "a--b--c"),
      txt("SUBSTITUTE(\"aaa\",\"aa\",\"b\")", "ba"),
      txt("SUBSTITUTE(\"abc\",\"\",\"x\")", "abc"),
      err("SUBSTITUTE(\"a\",\"b\")", 7),
      txt("LOOKUP(\"axe\",D1:D3,E1:E3)", "third"),
      num("LOOKUP(\"none\",D1:D3,E1:E3)", 0),
      err("LOOKUP(\"x\",D1:D3)", 7),
      err("MATCH(\"x\",D1,0)", 7),
      err("INDEX(A1,1,1)", 7),
      err("INDEX(A1:B2,1)", 7),
      txt("UPPER(D1)", "ABC"),
      txt("CONCATENATE(E5)", "ab"),  // NULs go from a text result
  };
  for (const Case& c : cases) check(c);
}

// Ties this list to the table of the engine. A function added to the table changes the count and
// fails here until its name is listed too.
TEST_F(FormulaTest, EveryFunctionOfTheTableIsThere) {
  const char* names[] = {
      "PI",     "E",       "TRUE",  "FALSE",   "TODAY",  "NOW",   "ROW",     "COL",         "SIN",        "COS",
      "TAN",    "COTAN",   "ATAN",  "ACOTAN",  "ASIN",   "ACOS",  "SINH",    "COSH",        "TANH",       "COTANH",
      "EXP",    "LN",      "LOG10", "LOG2",    "ABS",    "SQR",   "CUBE",    "CHS",         "SQRT",       "INT",
      "TRUNC",  "FRAC",    "ROUND", "CEILING", "FACT",   "RAND",  "RADIANS", "DEGREES",     "YEAR",       "MONTH",
      "DAY",    "WEEKDAY", "HOUR",  "MINUTE",  "SECOND", "EQ",    "LT",      "ST",          "CHOOSE",     "POWER",
      "AND",    "NAND",    "OR",    "NOR",     "XOR",    "NOT",   "SUM",     "PRODUCT",     "AVERAGE",    "MIN",
      "MAX",    "STDEV",   "VAR",   "STDEVP",  "DEVSQ",  "COUNT", "COUNTA",  "COUNTBLANK",  "COUNTIF",    "TRIM",
      "UPPER",  "LOWER",   "LEN",   "SEARCH",  "LEFT",   "RIGHT", "MID",     "CONCATENATE", "SUBSTITUTE", "MATCH",
      "LOOKUP", "INDEX",   "ACCT",  "GETT"};
  // Guards the list itself, so that a name dropped by mistake is not hidden by a changed table.
  EXPECT_EQ(std::size(names), 84u);
  EXPECT_EQ(fis::reports::formula_detail::functionCount(), 84);
  for (const char* n : names) {
    const auto* def = fis::reports::formula_detail::findFunction(n);
    ASSERT_NE(def, nullptr) << n;
    EXPECT_STREQ(def->name, n);
    // a name in lower case is the same function
    QString call = QString(n).toLower() + (def->shape == fis::reports::formula_detail::Shape::None ? "" : "(1)");
    // The argument 1 suits only some of the functions, and others answer an error such as 11 for
    // EQ(1). That is fine here, because only error 13, an unknown name, counts as a failure.
    CellValue v = f.calculate(call, 9, 2, sheet);
    EXPECT_NE(v.errorCode, 13) << n;
  }
}

TEST_F(FormulaTest, RandomTextsNeverBreakTheParser) {
  // Pieces of formulas put together at random: every one ends with a value or an error.
  const char* pieces[] = {"1",    "0",      ".5",    "1E",  "E+", "+",  "-", "*",  "/",        "%",      "^",  "(",
                          ")",    ",",      ";",     "\"",  "a",  "A1", "$", "AA", "ZZ99",     ":",      "!",  "SUM(",
                          "MID(", "INDEX(", "A1:B2", "R1C", "C3", " ",  "=", "\\", "COUNTIF(", "MATCH(", "\0", "中"};
  // The seed is fixed and the sequence of mt19937 is laid down by the standard, so every run
  // builds the same 20000 formulas and a failure can be repeated.
  std::mt19937 rnd(12345);
  entry.defaultAnswer = "1";
  for (int i = 0; i < 20000; ++i) {
    QString formula;
    int n = 1 + static_cast<int>(rnd() % 12);
    for (int k = 0; k < n; ++k) formula += QString::fromUtf8(pieces[rnd() % std::size(pieces)]);
    CellValue v = f.calculate(formula, 9, 2, sheet);
    if (v.kind == CellValue::Kind::Error) {
      // The range reaches one past the text because an error at its end is placed there.
      ASSERT_GE(v.errorPosition, 1) << formula.toStdString();
      ASSERT_LE(v.errorPosition, formula.size() + 1) << formula.toStdString();
    }
  }
}

// With the decimal comma on, only the semicolon separates arguments: SUM(1,5;2) is 1.5+2 = 3.5.
// EQ(1,5) then has a single argument and fails at its closing bracket, position 7. In cells the
// dot becomes the thousands separator, so "1.234,5" reads as 1234.5.
TEST_F(FormulaTest, DecimalComma) {
  f.setDecimalComma(true);
  sheet.setText(6, 1, "1.234,5");
  const Case cases[] = {
      num("SUM(1,5;2)", 3.5), num("1,5*2", 3),       num(",5", 0.5),
      num("A6+0", 1234.5),    err("EQ(1,5)", 11, 7), num("CHOOSE(0;1;2)", 1),
  };
  for (const Case& c : cases) check(c);
  f.setDecimalComma(false);
  // With the setting off again, both signs separate arguments: 1+5+2 = 8.
  check(num("SUM(1,5;2)", 8));
}

TEST_F(FormulaTest, ErrorsReachTheCallbackOnceWithTheCell) {
  std::vector<std::tuple<int, int, int, int, QString>> heard;
  // The callback holds a reference to heard, so the engine must not calculate after this test body
  // has ended.
  f.onError = [&](const fis::reports::FormulaError& e, int row, int column) {
    heard.emplace_back(e.code, e.position, row, column, e.name);
  };
  f.calculate("1+FOO(BAR(1))/0", 3, 4, sheet);
  // The formula has three faults: FOO, BAR and the division by zero. Only the one met first is
  // reported, FOO at position 3, with the row and column handed to calculate.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_tuple(13, 3, 3, 4, QString("FOO")));
  EXPECT_EQ(f.workingText(), "1+FOO(BAR(1))/0");
}

// The entry receives the call as the upper-case name with the text argument between brackets,
// without quotes or outer blanks. That string is the key into answers, so the blanks inside the
// argument matter but the writing of the call does not.
TEST_F(FormulaTest, LedgerCallsGoToTheEntryAsWritten) {
  entry.answers["ACCT(1001,01,0,0,1,12,001)"] = "1234.5";
  entry.answers["GETT(bs,3,2)"] = "-2";
  check(num("ACCT(\"1001,01,0,0,1,12,001\")", 1234.5));
  check(num("acct( \"1001,01,0,0,1,12,001\" )*2", 2469));
  check(num("GETT(\"bs,3,2\")+1", -1));
  check(num("GETT(E5)", 0));
  check(num("GETT(0)", 0));
  check(num("GETT(1.5)", 0));
  // Direct calculation asks the entry every time, so the repeated ACCT appears twice. GETT(0)
  // arrives as "GETT()" because 0 turns into an empty text, and E5 arrives without its NUL.
  EXPECT_EQ(entry.evaluated, (QStringList{"ACCT(1001,01,0,0,1,12,001)", "ACCT(1001,01,0,0,1,12,001)", "GETT(bs,3,2)",
                                          "GETT(ab)", "GETT()", "GETT(1.5)"}));
  check(err("ACCT", 9, 5));
  check(err("ACCT(\"1\"", 10, 9));
  entry.defaultAnswer = "not a number";
  // An answer that is no number is a failure of the entry, not of the formula. It is thrown and
  // does not come back as an error value; a missing entry does the same.
  EXPECT_THROW(f.calculate("ACCT(\"x\")", 9, 2, sheet), FormulaEntryError);
  f.setFormulaEntry(nullptr);
  EXPECT_THROW(f.calculate("GETT(\"x\")", 9, 2, sheet), FormulaEntryError);
}

// A pass works through the cells in order and does not follow references, so a formula that looks
// downwards needs one more pass for each link of the chain.
TEST_F(FormulaTest, RecalculationPassesSettleChainsAndTheEntryHearsOnce) {
  SheetModel s(5, 3);
  s.setFormulaEngine(&f);
  s.setText(1, 1, "=A2+1");
  s.setText(2, 1, "=A3+1");
  s.setText(3, 1, "5");
  // Holds the same call twice, once with extra blanks, and one call whose argument is a cell. Only
  // calls with a literal text can be announced before the calculation.
  s.setText(1, 2, "=ACCT(\"1001,01\")+GETT(\"t,1\")+ACCT( \"1001,01\" )+ACCT(A1)");
  // The call stands inside a quoted text here and must not be announced.
  s.setText(2, 2, "=\"ACCT(\"\"x\"\")\"");
  s.recalculate(1);
  // In the first pass A1 is worked out while A2 has no value yet, 0+1 = 1; A2 then becomes 5+1 =
  // 6. The next recalculation brings A1 to 7.
  EXPECT_EQ(s.cellValue(1, 1).number, 1);
  EXPECT_EQ(s.cellValue(2, 1).number, 6);
  s.recalculate(2);
  EXPECT_EQ(s.cellValue(1, 1).number, 7);
  EXPECT_EQ(s.displayText(1, 1), "7");
  s.recalculate(3);
  // Begin and end come once for each recalculation, not for each pass: there were 1+2+3 = 6 passes
  // by now.
  EXPECT_EQ(entry.begins, 3);
  EXPECT_EQ(entry.ends, 3);
  ASSERT_EQ(entry.recalculations.size(), 3);
  EXPECT_EQ(entry.recalculations[0], (QStringList{"ACCT(1001,01)", "GETT(t,1)"}));
  // an entry failure passes out of the recalculation, which still ends
  entry.defaultAnswer = "?";
  EXPECT_THROW(s.recalculate(1), FormulaEntryError);
  EXPECT_EQ(entry.begins, 4);
  EXPECT_EQ(entry.ends, 4);
}

TEST_F(FormulaTest, ErrorCellsShowTheErrorText) {
  SheetModel s(3, 3);
  s.setFormulaEngine(&f);
  // The format touches numbers only: the error cell still shows "Error" and the text result "OK".
  s.setValueFormat("%.2f");
  s.setText(1, 1, "=1/0");
  s.setText(1, 2, "=A1+1");  // an error cell counts as its text: 0
  s.setText(1, 3, "=UPPER(\"ok\")");
  s.recalculate(1);
  EXPECT_EQ(s.displayText(1, 1), "Error");
  EXPECT_EQ(s.displayText(1, 2), "1.00");
  EXPECT_EQ(s.displayText(1, 3), "OK");
  EXPECT_EQ(s.cellValue(1, 1).errorCode, 2);
  s.setText(2, 1, "=-C3");  // minus an empty cell
  s.recalculate(1);
  // Negating a zero double gives -0.0, which "%.2f" would print as "-0.00", so the sign has to be
  // gone before the value is shown.
  EXPECT_EQ(s.displayText(2, 1), "0.00");
}

// QApplication keeps a reference to argc, and Qt needs the object before any test creates
// something that relies on it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
