// A session on the analysis fixture's demo account set with the standard content applied again
// (the analysis fixture trims the indicator library to four rows) and 001's BALANCE and PROFIT
// of 2006-01 and 2006-12 stored anew from the ledger through the content's preset formulas; the
// Word stand-in and the chart server registered.
#pragma once

#include "../../analysis/indicators/tests/AnalysisFixture.h"

namespace fis::content::testing {

class ContentDemoTest : public analysis::testing::AnalysisDbTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  static bool waitFor(const std::function<bool()>& cond, int ms = 60000);
};

}  // namespace fis::content::testing
