// A session on a fresh demo account set (embedded Firebird, made by fiscana-demo) served by
// the local data-access server, sheet grids calculated by the cell formula language, and
// readers that show what the database holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../../core/tests/FakeData.h"
#include "GridFormula.h"
#include "SheetModel.h"

namespace fis::reports::testing {

class StoreTest : public app::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rows of a query as texts, fields joined by " ".
  static std::vector<std::string> rows(const std::string& sql);
  static std::string scalar(const std::string& sql);
  static void exec(const std::string& sql);
  static int counter() { return std::stoi(scalar("select fmaxinterid from zq_MaxInterid")); }
  // A template of its own: the data areas given as (Fxh, start, end), in the order inserted.
  static void addAreas(const std::string& report, const std::vector<std::tuple<int, std::string, std::string>>& areas);
  std::unique_ptr<sheet::SheetModel> grid(int rows = 30, int columns = 8);

  std::string folder;
  TGridFormula engine;
};

}  // namespace fis::reports::testing
