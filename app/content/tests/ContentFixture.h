// A session on a copy of the demo account set with the standard content applied in-process
// (overwrite questions answered Yes), and readers of what the set holds.
#pragma once

#include <string>
#include <vector>

#include "../../core/tests/FakeData.h"

namespace fis::content::testing {

// The content tree of the source folder.
std::string SourceContentRoot();

class ContentSetTest : public app::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void apply();  // the source tree's content
  // The demo folder the test works on: a fresh copy of the test program's demo.
  virtual std::string makeDemo();
  // A demo folder made once per test program by fiscana-demo (which carries the standard content).
  static std::string standardContentDemo();
  static std::vector<std::string> rows(const std::string& sql) { return app::testing::queryRows(sql); }
  static std::string scalar(const std::string& sql) { return app::testing::queryScalar(sql); }
  static int count(const std::string& sql) { return std::stoi(scalar(sql)); }
  std::string demo;
};

}  // namespace fis::content::testing
