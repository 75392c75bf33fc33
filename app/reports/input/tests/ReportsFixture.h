// The report window tests: a session on a copy of one demo folder (made by fiscana-demo once
// per test program, its stored statements kept), boxes answered by the test's message service.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "../../../core/tests/FakeData.h"
#include "GridFormula.h"
#include "SheetModel.h"

namespace fis::reports::testing {

std::string ReportsTestBin(const std::string& name);

class ReportsTest : public app::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::vector<std::string> rows(const std::string& sql);
  static std::string scalar(const std::string& sql);
  static void exec(const std::string& sql);
  static std::string bin(const std::string& name);
  static std::string python();
  // The stored cells of a statement, "<position> <value>" in position order.
  static std::vector<std::string> storedCells(int year, int month, const std::string& report,
                                              const std::string& company);
  // Runs a program; its standard output, trimmed; exit code in `rc`.
  static std::string run(const std::string& program, const QStringList& args, int* rc = nullptr);
  std::unique_ptr<sheet::SheetModel> grid(int rows = 30, int columns = 8);
  std::vector<std::string> shownTexts() const;

  std::string folder;  // the test's own folder
  std::string demo;    // its demo folder
  TGridFormula engine;
};

}  // namespace fis::reports::testing
