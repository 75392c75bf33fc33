// The dspcall tool against a catalogue folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "table/Catalogue.h"
#include "DbFixture.h"

using namespace fis::dsp::testing;
namespace cat = fis::engine::catalogue;

namespace {

// Runs dspcall through the shell, so args must carry its own shell quoting, and FISCANA_BIN must
// name the programs' folder. Error output is merged into the result. The status is the raw wait
// status, or -1 when the process could not be started.
std::string run(const std::string& args, int* status) {
  std::string cmd = std::string(std::getenv("FISCANA_BIN")) + "/dspcall " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  *status = p ? pclose(p) : -1;
  return out;
}

// A class of its own gives these tests their own suite name, and with it their own folders.
class Dspcall : public DbFixture {};

}  // namespace

TEST_F(Dspcall, ListsAndQueriesTheAccountSets) {
  // dspcall is a separate process and cannot see the backend set in this one, so it needs a real
  // catalogue file in place of the fixture's text.
  std::filesystem::remove(dir_ + cat::kFileName);
  cat::createCatalogue(dir_ + cat::kFileName, cat::buildPassword());
  {
    // The enclosing block releases the catalogue before dspcall opens it.
    cat::Catalogue c(dir_ + cat::kFileName);
    auto t = c.openTable(cat::kSetManage);
    t->append();
    t->fieldByName("Fnumber").setValue(fis::com::Variant("001"));
    t->fieldByName("Fset").setValue(fis::com::Variant("Demo"));
    t->fieldByName("Fstate").setValue(fis::com::Variant(0));
    // Must match the name passed to addAccountSet below, which makes DBlib/demo.FDB.
    t->fieldByName("FDataEntry").setValue(fis::com::Variant("demo"));
    t->fieldByName("FDatabaseType").setValue(fis::com::Variant("FireBird"));
    // A recognisable text, so the check at the end of the loop can tell whether any output
    // contains it.
    t->fieldByName("FSysPsw").setValue(fis::com::Variant("db-secret"));
    t->post();
  }
  addAccountSet("demo", {kItemTable});
  fillItems("demo", 3);
  struct Case {
    std::string args;
    int exit;
    std::vector<std::string> shows;
  };
  // FNAME is upper case because Firebird folds unquoted names. GetLimitData reads 2 of the 3 rows,
  // and its out argument 4 reports the total of 3. Token 5 fails because the only account set has
  // index 0.
  const Case cases[] = {
      {"--config " + dir_ + " GetDBConfig " + dir_, 0, {"Demo", "001", "FireBird"}},
      {"--config " + dir_ + " --token 0 GetDataBySQL @token 's:select FID, FName from T_ITEM order by FID' -1", 0,
       {"3 row(s)", "FID\tFNAME", "2\titem 2"}},
      {"--config " + dir_ + " --token 0 GetLimitData @token 's:select * from T_ITEM order by FID' 0 2 empty", 0,
       {"2 row(s)", "out 4: 3"}},
      {"--config " + dir_ + " --token 5 SQLCmd @token 's:delete from T_ITEM'", 1, {"-1001", "SQLConnection Set Error."}},
      {"NoSuchMethod", 1, {"Unknown name"}},
  };
  for (const auto& c : cases) {
    int status = 0;
    std::string out = run(c.args, &status);
    // WEXITSTATUS takes the exit code out of the wait status that run() passes on.
    EXPECT_EQ(WEXITSTATUS(status), c.exit) << c.args << "\n" << out;
    for (const auto& s : c.shows) EXPECT_NE(out.find(s), std::string::npos) << c.args << "\n" << out;
    EXPECT_EQ(out.find("db-secret"), std::string::npos) << "a database password is never printed";
  }
}

TEST_F(Dspcall, ListsTheDemoAccountSet) {
  std::string demoTool = std::string(std::getenv("FISCANA_BIN")) + "/fiscana-demo";
  // The demo program is optional in a build; without it the test is skipped, not failed.
  if (!std::filesystem::exists(demoTool)) GTEST_SKIP() << "fiscana-demo is not built";
  // Has no trailing "/", unlike dir_, so both forms of a folder argument are covered.
  std::string demo = dir_ + "demo";
  int status = 0;
  std::string made;
  {
    FILE* p = popen((demoTool + " " + demo + " 2>&1").c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) made += buf;
    status = p ? pclose(p) : -1;
  }
  // The calls below need the folder this program makes, so a failure ends the test and shows its
  // output.
  ASSERT_EQ(WEXITSTATUS(status), 0) << made;
  std::string out = run("--config " + demo + " GetDBConfig " + demo, &status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("001"), std::string::npos) << out;
  EXPECT_NE(out.find("FireBird"), std::string::npos) << out;
  out = run("--config " + demo + " --token 0 GetDataBySQL @token 's:select FUserCode from S_UserInfo' -1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("ADMIN"), std::string::npos) << out;
}

// The built-in catalogue password lives in the programs in its scrambled form only.
TEST(BuiltInPassword, NoProgramHoldsItInClearText) {
  const std::string plain = FISCANA_CATALOGUE_PASSWORD;
  // Makes sure the search below uses the password in force; with a different text it would find
  // nothing and prove nothing.
  ASSERT_EQ(cat::buildPassword(), plain);
  for (const char* file : {"Hallex.so", "dspcall", "fiscana-demo"}) {
    std::string path = std::string(std::getenv("FISCANA_BIN")) + "/" + file;
    if (!std::filesystem::exists(path)) continue;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be read gives no bytes, and the search would then pass without having
    // looked at anything.
    ASSERT_FALSE(bytes.empty()) << path;
    EXPECT_EQ(bytes.find(plain), std::string::npos) << path;
  }
}
