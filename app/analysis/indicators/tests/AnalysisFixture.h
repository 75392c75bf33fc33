// A session on a demo account set (embedded Firebird, made once per test program by
// fiscana-demo, with its stored statements) served by the local data-access server; each test
// starts without stored derived reports (ANALYSIS, CASHFLOW, DUPON) and with the demo's
// indicator library.
#pragma once

#include <string>
#include <vector>

#include "../../../core/tests/FakeData.h"

namespace fis::analysis::testing {

class AnalysisDbTest : public app::testing::SessionTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Rows of a query as texts, fields joined by " ".
  static std::vector<std::string> rows(const std::string& sql);
  static std::string scalar(const std::string& sql);
  static void exec(const std::string& sql);
  static std::string demoFolder();
  // The shown texts, each once, in order.
  std::vector<std::string> shown() const { return messages->texts(); }
  bool wasShown(const std::string& text) const;
  // A fresh folder of the test's own.
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace fis::analysis::testing
