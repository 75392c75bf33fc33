// Extra stored statements of the deletion and archive tests: BALANCE of 001 for 2005-10 ..
// 2005-12 beside the demo's 2006-01 .. 2007-02, and a company 003 with March 2006 only.
#pragma once

#include "../../input/tests/ReportsFixture.h"
#include "ReportStore.h"

namespace fis::reports::testing {

class ArchiveTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    for (int m : {10, 11, 12}) store(2005, m, "BALANCE", "001");
    exec("insert into zq_Company (Fnumber, FName) values ('003', '三月公司')");
    store(2006, 3, "BALANCE", "003");
  }
  void store(int year, int month, const std::string& report, const std::string& company) {
    auto g = grid(20, 4);
    g->setText(5, 3, "1");
    ASSERT_TRUE(SaveReportData(year, month, report, company, *g));
  }
};

}  // namespace fis::reports::testing
