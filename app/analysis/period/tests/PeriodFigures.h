// Stored reports for the analyses' tests: BALANCE (the full statement, 年初数 QC and 期末数 QM) of
// companies 001 and 002 for every month 2006-01 .. 2007-02 with the demo's figures among them,
// and PROFIT of 001 for 2006-12; saved through the report store.
#pragma once

#include <string>

namespace fis::analysis::testing {

// The BALANCE QM value of a line (5 货币资金, 6 应收账款, 7 存货, 12 资产总计, 16 负债合计,
// 19 所有者权益合计) for a company and month.
double BalanceFigure(int row, const std::string& company, int year, int month);
// Saves the figures; answers false when a save failed.
bool SaveDemoFigures();

}  // namespace fis::analysis::testing
