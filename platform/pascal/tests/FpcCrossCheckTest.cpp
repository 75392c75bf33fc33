// Scripts written in standard Pascal print the same under pasrun as compiled by Free Pascal
// in Delphi mode. Skipped when fpc is not installed.
#include <gtest/gtest.h>

#include "ScriptRunner.h"

using namespace fis::pascal::testing;

namespace {

// Each listed script is copied to a scratch directory, compiled there with fpc and run, and the
// same source is then run through pasrun; the two standard outputs must be equal. The group only
// helps to find the source, while the name also gives the scratch directory, the executable and
// the test its name.
struct CrossCheck {
  const char* group;
  const char* name;
};

const CrossCheck kStandardScripts[] = {
    {"lang", "control"}, {"lang", "routines"}, {"lang", "exceptions"}, {"lang", "strings"},
    {"lang", "arith"},   {"lang", "arrays"},   {"lang", "sets"},       {"lang", "casestmt"},
    {"lang", "ordinals"}, {"lang", "enumsets"}, {"lang", "records"}, {"lang", "multiarrays"}, {"lang", "forin"},
    {"lang", "intvars"}, {"lang", "business"},
    {"rtl", "sysutils_std"}, {"rtl", "format_std"}, {"rtl", "dates_std"}, {"rtl", "valstr_std"},
};

bool haveFpc() { return std::system("command -v fpc >/dev/null 2>&1") == 0; }

class FpcCrossCheck : public ::testing::TestWithParam<CrossCheck> {};

TEST_P(FpcCrossCheck, SameOutputAsFreePascal) {
  if (!haveFpc()) GTEST_SKIP() << "fpc is not installed";
  const CrossCheck& c = GetParam();
  std::string src = scriptDir(c.group) + "/" + c.name + ".pas";
  std::string dir = tempDir() + "/fpc_" + c.name;
  // Emptying the directory first means that no executable from an earlier run can be started by
  // mistake, and compiling a copy keeps the compiler's files away from the scripts.
  std::string prep = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" + src + "' '" + dir + "/'";
  ASSERT_EQ(std::system(prep.c_str()), 0);
  RunResult build = runCommand("cd '" + dir + "' && fpc -Mdelphi -v0 " + c.name + ".pas", dir + "/fpc.err");
  ASSERT_EQ(build.exitCode, 0) << build.out << build.err;
  RunResult native = runCommand("'" + dir + "/" + c.name + "'", dir + "/native.err");
  RunResult ours = runPasrun(src);
  EXPECT_EQ(ours.exitCode, 0) << ours.err;
  EXPECT_EQ(ours.out, native.out);
}

// The name alone becomes the test's suffix, so it must be unique across groups and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, FpcCrossCheck, ::testing::ValuesIn(kStandardScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
