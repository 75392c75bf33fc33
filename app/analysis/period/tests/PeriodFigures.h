// Stored reports for the analyses' tests: BALANCE (期末数 QM in column C, 年初数 QC in D) of
// companies 001 and 002 for every month 2006-01 .. 2007-02 with the demo's figures among them,
// and PROFIT of 001 for 2006-12; saved through the report store.
#pragma once

#include <string>

namespace fis::analysis::testing {

// The BALANCE QM value of an item (key-item row) for a company and month.
double BalanceFigure(int row, const std::string& company, int year, int month);
// Saves the figures; answers false when a save failed.
bool SaveDemoFigures();

}  // namespace fis::analysis::testing
