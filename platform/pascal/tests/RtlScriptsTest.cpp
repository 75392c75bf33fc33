// The run-time library, one script per library group with its expected output.
#include <gtest/gtest.h>

#include "ScriptRunner.h"

using namespace fis::pascal::testing;

namespace {

// Each entry is both the base name of a .pas and .out pair under scripts/rtl and the suffix of its
// test, so it must be unique and hold only letters, digits and underscores.
const char* const kRtlScripts[] = {
    "sysutils_std", "format_std", "dates_std", "sysutils_delphi", "variants", "classes", "db", "valstr_std", "vararrays",
};

class RtlScript : public ::testing::TestWithParam<const char*> {};

TEST_P(RtlScript, PrintsExpectedOutput) {
  std::string base = scriptDir("rtl") + "/" + GetParam();
  RunResult r = runPasrun(base + ".pas");
  // On a failure the script's standard error becomes the message.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readAll(base + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Groups, RtlScript, ::testing::ValuesIn(kRtlScripts),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
