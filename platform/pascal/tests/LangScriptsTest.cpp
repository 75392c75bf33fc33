// Every language feature group is a script with its expected output, run through pasrun.
#include <gtest/gtest.h>

#include "Gbk.h"
#include "ScriptRunner.h"

using namespace fis::pascal::testing;

namespace {

// Runs scripts through pasrun and checks the exit code, the printed output and the error text.
// Each name in the table stands for a .pas file and an .out file, and the output must match the
// latter exactly. The other tests first write a small script to the temporary directory, then
// check arguments, GBK source and failures.
const char* const kLangScripts[] = {
    "control", "routines", "exceptions", "strings", "arith", "arrays", "sets", "casestmt", "casestrings", "objects",
    "ordinals", "enumsets", "records", "multiarrays", "forin", "intvars", "business",
};

class LangScript : public ::testing::TestWithParam<const char*> {};

TEST_P(LangScript, PrintsExpectedOutput) {
  std::string base = scriptDir("lang") + "/" + GetParam();
  RunResult r = runPasrun(base + ".pas");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readAll(base + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Groups, LangScript, ::testing::ValuesIn(kLangScripts),
                         [](const auto& info) { return std::string(info.param); });

TEST(Pasrun, FailingScriptExitsOneWithThePosition) {
  std::string path = tempDir() + "/fails.pas";
  {
    // The inner block closes the file, so the whole script is on disk before pasrun opens it; the
    // tests below do the same.
    std::ofstream f(path);
    f << "var n: Integer;\nbegin\n  WriteLn('before');\n  WriteLn(10 div n);\nend.\n";
  }
  RunResult r = runPasrun(path);
  EXPECT_EQ(r.exitCode, 1);
  // Output printed before the failure must not be lost. The variable n is never assigned and
  // counts as 0, and column 3 is the start of the WriteLn statement, not of the division.
  EXPECT_EQ(r.out, "before\n");
  EXPECT_NE(r.err.find("Line 4, column 3: Division by zero"), std::string::npos) << r.err;
}

TEST(Pasrun, PassesArgumentsToTheScript) {
  std::string path = tempDir() + "/args.pas";
  {
    std::ofstream f(path);
    f << "var i: Integer;\nbegin\n  for i := 1 to ParamCount do WriteLn(i, '=', ParamStr(i));\nend.\n";
  }
  // The inner quotes keep b c together as one argument, and ParamStr counts the arguments from 1.
  RunResult r = runPasrun(path, "alpha 'b c'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1=alpha\n2=b c\n");
}

TEST(Pasrun, ReadsGbkScripts) {
  std::string path = tempDir() + "/gbk.pas";
  {
    std::ofstream f(path, std::ios::binary);
    // The file holds GBK bytes, while the output is expected in UTF-8.
    f << fis::text::utf8ToGbk("begin\n  WriteLn('报表完成', Length('ab'));\nend.\n");
  }
  RunResult r = runPasrun(path);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "报表完成2\n");
}

TEST(Pasrun, SyntaxErrorExitsOne) {
  std::string path = tempDir() + "/syntax.pas";
  {
    std::ofstream f(path);
    f << "begin\n  x := ;\nend.\n";
  }
  RunResult r = runPasrun(path);
  EXPECT_EQ(r.exitCode, 1);
  // Column 8 is the semicolon found where an expression should start.
  EXPECT_NE(r.err.find("Line 2, column 8"), std::string::npos) << r.err;
}

}  // namespace
