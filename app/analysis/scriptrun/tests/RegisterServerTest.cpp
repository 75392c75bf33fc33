// The registration of a script's server by ProgID, against a class registry of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ScriptRuns.h"
#include "com/ServerObjects.h"

namespace fis::analysis {
namespace {

namespace fs = std::filesystem;
using com::ClassRegistry;

class RegisterScriptServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    // The process id and the test name keep test processes running side by side out of each
    // other's registry.
    dir_ = fs::path(tmp ? tmp : "/tmp") / ("register_server_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("FISCANA_REGISTRY", (dir_ / "classes.reg").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("FISCANA_REGISTRY");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(RegisterScriptServerTest, RegistersTheProgramFolderLibraryOnlyWhenTheRegistryLacksIt) {
  const std::string library = com::programFolder() + "/TestSrv.so";
  // RegisterScriptServer swallows a library failure, so a missing TestSrv.so would otherwise show
  // up only as an absent registry entry.
  ASSERT_TRUE(fs::exists(library)) << library;
  const struct {
    const char* name;
    const char* progId;
    const char* before;  // the registry's entry before the call (nullptr: none)
    const char* after;   // the entry afterwards (nullptr: none; "" the program folder's library)
  } cases[] = {
      {"unregistered", "TestSrv.Echo", nullptr, ""},
      {"already registered elsewhere", "TestSrv.Echo", "/elsewhere/TestSrv.so", "/elsewhere/TestSrv.so"},
      {"no library", "Nowhere.Thing", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case left: the first one registers TestSrv.Echo, and the second needs
    // its own entry in that place.
    ClassRegistry::remove(c.progId);
    if (c.before) ClassRegistry::add(c.progId, c.before);
    // The third case tries to register a library that is not there, and the resulting OleError
    // must not escape.
    EXPECT_NO_THROW(RegisterScriptServer(c.progId));
    const std::optional<std::string> entry = ClassRegistry::lookup(c.progId);
    if (!c.after) {
      EXPECT_FALSE(entry.has_value());
    } else {
      ASSERT_TRUE(entry.has_value());
      // weakly_canonical accepts paths that do not exist, such as /elsewhere/TestSrv.so, where
      // canonical would throw; it also evens out different spellings of one path.
      EXPECT_EQ(fs::weakly_canonical(*entry), fs::weakly_canonical(*c.after ? c.after : library));
    }
  }
}

}  // namespace
}  // namespace fis::analysis
