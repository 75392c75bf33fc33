// The scripts of the demo's tax-assessment template NS-001.
#pragma once

namespace fis::schema {

// The calculation: one result row per item of the template (vx_testItem, by page and order).
// A page-1 item is a GETT list without company and period ("PROFIT,1,BQ"), read for this
// period and the base period with its change in percent; a page-2 item is a cell formula
// whose value is held against the bounds of the rule of the same name (vx_testRules), fresult
// 1 outside them. The answer is the data packet of the rows.
const char* demoTaxCalcScript();

// The Word report: the same items and checks as a table, the conclusion of vx_testResult for
// the number of suspicious points, saved as "<template number>.doc" in the folder of item 12.
const char* demoTaxWordScript();

}  // namespace fis::schema
