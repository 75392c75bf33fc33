/*
 * Pins down the behaviour of TbcParser through its public calls: operator rules, error classes and
 * messages, variable storage, constant folding, name checks and nesting limits. Tables of cases
 * drive the larger tests, with SCOPED_TRACE naming the failing entry. Evaluate is mostly called
 * straight after SetExpression, so the tests also rely on it parsing on demand. The smaller tests
 * follow one parser through a sequence of calls, where the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BcParser.h"

using namespace fis::script;

namespace {

// The last three are all EbcMathError and differ only in the script class that the error names.
enum class Outcome { Value, SyntaxError, ZeroDivide, InvalidOp, Overflow };

// The value is compared only for Outcome::Value; the error cases carry a 0 that is not looked at.
struct Case {
  const char* expr;
  Outcome outcome;
  double value;
};

TEST(bcparser_expressions, EdgeCases) {
  // Some results are easy to get wrong. Powers group from the left, so 2^3^2 is 8^2 = 64, and the
  // minus in -2^2 applies after the power. The % operator is a whole-number quotient cut toward
  // zero: -7%2 is -3, and the remainder comes from MOD. Dividing by zero with / or % gives 0,
  // whereas MOD(7,0) raises an error.
  const Case cases[] = {
      {"10-4-3", Outcome::Value, 3},
      {"2^3^2", Outcome::Value, 64},
      {"8/4/2", Outcome::Value, 1},
      {"-2^2", Outcome::Value, -4},
      {"2*-3", Outcome::Value, -6},
      {"1+2*3", Outcome::Value, 7},
      {"7/0", Outcome::Value, 0},
      {"7%0", Outcome::Value, 0},
      {"7%2", Outcome::Value, 3},
      {"-7%2", Outcome::Value, -3},
      {"MOD(7,2)", Outcome::Value, 1},
      {"MOD(-7,2)", Outcome::Value, -1},
      {"MOD(7,0)", Outcome::ZeroDivide, 0},
      {"1<2", Outcome::Value, 1},
      {"2<=2", Outcome::Value, 1},
      {"3<>3", Outcome::Value, 0},
      {"3>=4", Outcome::Value, 0},
      {"3>2", Outcome::Value, 1},
      {"!0", Outcome::Value, 1},
      {"!1=1", Outcome::Value, 0},
      {"0|2", Outcome::Value, 1},
      {"1&0", Outcome::Value, 0},
      {"1E-3*1000", Outcome::Value, 1},
      {"2E+1", Outcome::Value, 20},
      {"05", Outcome::SyntaxError, 0},
      {"0.5", Outcome::Value, 0.5},
      {"[1+2]*{3}", Outcome::Value, 9},
      {"( 1 + 2 )", Outcome::Value, 3},
      {"((2))*(3)", Outcome::Value, 6},
      {"1+*2", Outcome::SyntaxError, 0},
      {"1+", Outcome::SyntaxError, 0},
      {"1---2", Outcome::SyntaxError, 0},
      {"1--2", Outcome::Value, 3},
      {"IF(1,2,3)", Outcome::Value, 2},
      {"IF(0,2,3)", Outcome::Value, 3},
      {"IF(1,2)", Outcome::SyntaxError, 0},
      {"IF(1,2,3,4)", Outcome::SyntaxError, 0},
      {"SIN(1,2)", Outcome::SyntaxError, 0},
      {"CEIL(-1.5)", Outcome::Value, -1},
      {"CEIL(1.5)", Outcome::Value, 2},
      {"FLOOR(-1.5)", Outcome::Value, -2},
      {"FLOOR(1.5)", Outcome::Value, 1},
      {"TRUNC(-1.5)", Outcome::Value, -1},
      {"SIGN(0)", Outcome::Value, 0},
      {"SIGN(-3)", Outcome::Value, -1},
      {"sqr(3)+SQR(1)", Outcome::Value, 10},
      {"MIN(4,MAX(2,3))", Outcome::Value, 3},
      {"INTPOW(2,-2)", Outcome::Value, 0.25},
      {"LOGN(2,8)", Outcome::Value, 3},
      {"SIN(1E19)", Outcome::Value, 0},
      {"(1+2", Outcome::SyntaxError, 0},
      {"1+2)", Outcome::SyntaxError, 0},
      {"()", Outcome::SyntaxError, 0},
      {"UNKNOWN+1", Outcome::SyntaxError, 0},
      {"1!2", Outcome::SyntaxError, 0},
      {"LN(-1)", Outcome::InvalidOp, 0},
      {"SQRT(-4)", Outcome::InvalidOp, 0},
      {"LN(0)", Outcome::ZeroDivide, 0},
      {"10^5000", Outcome::Overflow, 0},
      {"EXP(100000)", Outcome::Overflow, 0},
      {"1E308*10", Outcome::Overflow, 0},
      {"1E4000", Outcome::Overflow, 0},
      {"-1E4000+1", Outcome::Overflow, 0},
      {"1E308+1E308", Outcome::Overflow, 0},
      {"1E308", Outcome::Value, 1e308},
      {"INTPOW(0,-1)", Outcome::ZeroDivide, 0},
      {"COTAN(0)", Outcome::ZeroDivide, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    // A new parser for each case keeps variables and trees from carrying over.
    TbcParser p;
    p.SetExpression(c.expr);
    switch (c.outcome) {
      case Outcome::Value:
        // The tolerance is absolute. For 1E308 it amounts to an exact match, since neighbouring
        // doubles of that size lie much further apart than 1e-12.
        EXPECT_NEAR(static_cast<double>(p.Evaluate()), c.value, 1e-12);
        break;
      case Outcome::SyntaxError:
        try {
          p.Evaluate();
          ADD_FAILURE() << "no error";
        } catch (const EbcParserError& e) {
          // The message repeats the expression exactly as it was set, without changing case or
          // spacing.
          EXPECT_EQ(std::string(e.what()), std::string("Syntax error in expression ") + c.expr);
        }
        break;
      default:
        try {
          p.Evaluate();
          ADD_FAILURE() << "no error";
        } catch (const EbcMathError& e) {
          const char* expected = c.outcome == Outcome::ZeroDivide ? "EZeroDivide"
                                 : c.outcome == Outcome::InvalidOp ? "EInvalidOp"
                                                                   : "EOverflow";
          EXPECT_STREQ(e.scriptClass(), expected);
        }
        break;
    }
  }
}

TEST(bcparser_expressions, VariablesAreReadThroughTheirStorage) {
  TbcParser p;
  p.SetExpression("x*2");
  // X exists in a new parser with the value 0, and the lower-case x finds it because names ignore
  // case.
  EXPECT_EQ(p.Evaluate(), 0);
  p.AssignVar("X", 5);
  // The tree refers to the variable's storage, so the new value shows in the next result (5*2 =
  // 10) without another parse.
  EXPECT_FALSE(p.needsParse());
  EXPECT_EQ(p.Evaluate(), 10);
  p.DeleteVar("X");
  EXPECT_TRUE(p.needsParse());
  // The expression still names x, so the parse forced by the deletion fails on an unknown name.
  EXPECT_THROW(p.Evaluate(), EbcParserError);
  p.DeleteVar("nothing");  // no change

  p.CreateVar("Rate", 0.5);
  EXPECT_TRUE(p.needsParse());
  p.SetExpression("rate*PI");
  // PI is there without being created, so this is 0.5 times PI.
  EXPECT_NEAR(static_cast<double>(p.Evaluate()), M_PI / 2, 1e-15);
  EXPECT_TRUE(p.IsVariableUsed("RATE"));
  EXPECT_FALSE(p.IsVariableUsed("Y"));
  // A name that does not exist counts as unused and raises nothing.
  EXPECT_FALSE(p.IsVariableUsed("NotAVariable"));
  EXPECT_EQ(p.GetVar("rate"), 0.5L);
}

TEST(bcparser_expressions, FunctionUseAndFolding) {
  TbcParser p;
  p.SetExpression("IF(X,SQR(Y),MOD(X,3))");
  // Parse was not called, so the query itself has to build the tree from the new expression.
  EXPECT_TRUE(p.IsFunctionUsed("SQR"));
  EXPECT_TRUE(p.IsFunctionUsed("mod"));
  EXPECT_FALSE(p.IsFunctionUsed("IF"));  // functions of many parameters are not looked at
  EXPECT_FALSE(p.IsFunctionUsed("SIN"));
  p.SetExpression("SQR(3)+X");  // SQR(3) folds to a constant
  // The answer comes from the folded tree, not from the text, where SQR still appears.
  EXPECT_FALSE(p.IsFunctionUsed("SQR"));
  EXPECT_TRUE(p.IsFunction("IF"));
  EXPECT_TRUE(p.IsNParamFunction("if"));
  EXPECT_FALSE(p.IsOneParamFunction("IF"));
}

TEST(bcparser_expressions, HostFunctionsAndNameChecks) {
  TbcParser p;
  p.CreateOneParamFunc("Twice", [](BcFloat a) { return a * 2; });
  p.CreateNParamFunc("SUM4", [](const std::vector<BcFloat>& v) { return v[0] + v[1] + v[2] + v[3]; }, 4);
  p.SetExpression("TWICE(SUM4(1,2,3,X+1))");
  // X is still 0, so SUM4 gives 1+2+3+1 = 7 and TWICE doubles it to 14.
  EXPECT_EQ(p.Evaluate(), 14);
  p.DeleteFunc("twice");
  // The tree was already built with TWICE in it, so deleting a function has to invalidate that
  // tree.
  EXPECT_THROW(p.Evaluate(), EbcParserError);

  struct NameCase {
    std::function<void()> call;
    std::string message;
  };
  // One character more than the limit of 255.
  std::string longName(256, 'A');
  std::string longCall(300, 'B');
  // Messages quote a name as the caller wrote it, while the lookup ignores case: "sqr" collides
  // with the built-in SQR yet is reported as "sqr". The entries share one parser and run in order.
  const NameCase cases[] = {
      {[&] { p.CreateVar("1abc", 1); }, "1abc is not a valid variable name."},
      {[&] { p.CreateVar("a b", 1); }, "a b is not a valid variable name."},
      {[&] { p.CreateVar(longName, 1); }, longName + " is too long. Maximum variable or function name length is 255."},
      {[&] { p.CreateTwoParamFunc("a-b", [](BcFloat a, BcFloat) { return a; }); }, "a-b is not a valid function name."},
      {[&] { p.CreateOneParamFunc("sqr", [](BcFloat a) { return a; }); }, "Function sqr already exists."},
      {[&] { p.CreateNParamFunc("Min", [](const std::vector<BcFloat>&) { return 0.0L; }, 3); }, "Function Min already exists."},
      {[&] { p.CreateDefaultFuncs(); }, "Function SQR already exists."},
      {[&] { p.GetVar("nope"); }, "Variable nope is not found."},
      {[&] { p.SetExpression(""); p.Evaluate(); }, "Expression is empty."},
      {[&] { p.SetExpression(longCall + "(1)"); p.Evaluate(); },
       "Function name in " + longCall + "(1) is too long. Maximum possible name length is 255."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const EbcParserError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

std::string repeated(const std::string& part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

// Long chains parse within the nesting limit; texts nested far past it fail cleanly
// instead of running out of stack.
TEST(bcparser_expressions, DeepNesting) {
  // With ok false the text must raise EbcParserError, and value is ignored.
  struct Deep {
    std::string expr;
    bool ok;
    double value;
  };
  // Plain parentheses may nest 200000 deep and flat chains may run to 99999 operators, yet 3000
  // nested minus signs, negations or function calls must be refused. In the chain of "*1-1+1" each
  // round cancels itself, so the result stays 2. In the chain of "<2" each comparison yields 1,
  // which is again below 2.
  const Deep cases[] = {
      {"1" + repeated("+1", 400), true, 401},
      {repeated("-", 400) + "1", true, 1},
      {repeated("ABS(", 300) + "-2" + repeated(")", 300), true, 2},
      {repeated("(", 2000) + "7" + repeated(")", 2000), true, 7},
      {repeated("(", 200000) + "7" + repeated(")", 200000), true, 7},
      {"(1)+(2)", true, 3},
      {"((1)+(2))*2", true, 6},
      {"(((2))*((3)))", true, 6},
      {"((1)+2)-(3+(4))", true, -4},
      {"(((1)))+((2)", false, 0},
      // A flat chain is no nesting, however long.
      {"1" + repeated("+1", 1000), true, 1001},
      {"1" + repeated("+1", 3000), true, 3001},
      {"1" + repeated("+1", 99999), true, 100000},
      {"2" + repeated("*1-1+1", 50000), true, 2},
      {repeated("(", 900) + "1" + repeated("-1", 2000) + repeated(")", 900), true, -1999},
      {"-1" + repeated("-1", 1000), true, -1001},
      {"1" + repeated("+1", 1000) + "+", false, 0},
      {"1" + repeated("+1", 1000) + "++*1", false, 0},
      {"1" + repeated("<2", 300), true, 1},
      {repeated("-", 3000) + "1", false, 0},
      {repeated("!(", 3000) + "0" + repeated(")", 3000), false, 0},
      {repeated("ABS(", 3000) + "1" + repeated(")", 3000), false, 0},
      {repeated("MAX(1,", 3000) + "1" + repeated(")", 3000), false, 0},
  };
  for (const auto& c : cases) {
    // Only the first 40 characters are traced, since some of the texts are hundreds of thousands
    // of characters long.
    SCOPED_TRACE(c.expr.substr(0, 40));
    TbcParser p;
    p.SetExpression(c.expr);
    if (c.ok) {
      EXPECT_NEAR(static_cast<double>(p.Evaluate()), c.value, 1e-12);
    } else {
      EXPECT_THROW(p.Evaluate(), EbcParserError);
      EXPECT_TRUE(p.needsParse());
    }
  }
}

TEST(bcparser_expressions, FailedParseLeavesNoTree) {
  TbcParser p;
  p.SetExpression("1+2");
  EXPECT_EQ(p.Evaluate(), 3);
  p.SetExpression("1+");
  // The tree of "1+2" must not survive the failed parse; otherwise the Evaluate below would return
  // the old 3 instead of raising the error again.
  EXPECT_THROW(p.Parse(), EbcParserError);
  EXPECT_TRUE(p.needsParse());
  EXPECT_THROW(p.Evaluate(), EbcParserError);
}

}  // namespace
