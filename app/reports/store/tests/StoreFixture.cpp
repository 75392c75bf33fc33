/*
 * Gives a test its own copy of the demo database, emptied of statements and standards, and closes
 * the session again afterwards. rows, scalar and exec work on that open session, so they belong
 * between SetUp and TearDown. Grids made by grid() point at the fixture's engine and must not
 * outlive the fixture.
 */
#include "StoreFixture.h"

#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::reports::testing {

namespace {
constexpr const char* kPassword = "store-Pass.1";
}  // namespace

void StoreTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  const std::string demo = app::testing::copyOfDemo(kPassword);
  // The directory of the copy, where a test can put its own files.
  folder = std::filesystem::path(demo).parent_path().string();
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
  // Whatever the demo stores, the tests start from no stored statements or standards.
  for (const char* t : {"ZQ_FINANCEDATAENTRY", "ZQ_FINANCEDATA", "ZQ_LIBSTANDARDENTRY", "ZQ_LIBSTANDARD"})
    exec(std::string("delete from ") + t);
  // With a fixed start, tests can compare counter() with exact numbers.
  exec("update zq_MaxInterid set fmaxinterid=1");
}

void StoreTest::TearDown() {
  app::CloseSession();
  // The environment outlasts a single test in the process, so the variable is cleared here.
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

std::vector<std::string> StoreTest::rows(const std::string& sql) { return app::testing::queryRows(sql); }

std::string StoreTest::scalar(const std::string& sql) { return app::testing::queryScalar(sql); }

void StoreTest::exec(const std::string& sql) { app::SQLCmd(sql); }

void StoreTest::addAreas(const std::string& report,
                         const std::vector<std::tuple<int, std::string, std::string>>& areas) {
  for (const auto& [xh, start, end] : areas)
    exec("insert into zq_DataArea values ('" + report + "', " + std::to_string(xh) + ", 1, '" + start + "', '" + end +
         "')");
}

std::unique_ptr<sheet::SheetModel> StoreTest::grid(int rows, int columns) {
  auto g = std::make_unique<sheet::SheetModel>(rows, columns);
  g->setFormulaEngine(&engine);
  return g;
}

}  // namespace fis::reports::testing
