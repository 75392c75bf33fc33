// The demo's stand-in tax-filing product (system type 801, "演示申报系统"): one embedded
// Firebird file with the value-added-tax returns of company 001 for the months of a year.
#pragma once

#include <string>
#include <vector>

namespace fis::schema {

// One line of a month's return: the month's amount and the amount of the year so far.
struct VatReturnLine {
  int year, month, line;
  double amount, ytdAmount;
};

// The eight lines of every month of `year`; lines 6 and 7 follow from the others
// (6 = 4 - 5, 7 = 3 - 6).
std::vector<VatReturnLine> buildDemoVatReturns(int year = 2006);

// Writes <file> (an embedded Firebird database; it must not exist) with the table
// VAT_RETURN (FYear, FMonth, FLine, FAmount, FYtdAmount).
void writeDemoTaxFiling(const std::string& file, const std::vector<VatReturnLine>& lines);

// The interface script of the demo's return: with the connection text of parameter 7 it reads
// the return of the year (parameter 1) and month (parameter 2) and answers one row per cell,
// FPosition (C5..C12 the month, D5..D12 the year so far) and fvalue.
const char* demoVatScript();

}  // namespace fis::schema
