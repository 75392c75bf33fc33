// The formula context: the company and periods for which cell and indicator formulas are
// evaluated. Forms write the globals before they evaluate formulas or run scripts; nothing
// resets them.
#pragma once

#include <string>

#include "com/Variant.h"

namespace fis::reports {

enum TPeriodMode { pmMonth = 0, pmQuarter = 1, pmYear = 2 };

extern std::string FormulaCompany;  // "001"
extern int FormulaYear;             // 2006
extern int FormulaMonth;            // 1
extern int FormulaQuarter;          // 1
extern TPeriodMode FormulaPeriodMode;  // month
extern int FormulaBaseYear;         // 2006
extern int FormulaBaseQuarter;      // 1
extern int FormulaBaseMonth;        // 1

// Sets the year and the month, nothing else.
void SetFormulaPeriod(int year, int month);

// The script parameters a formula evaluation hands on: an array 0..26 with item 0 the empty
// text, 1 the company, 2 year, 3 quarter, 4 month, 5 period mode, 6 base year, 7 base quarter,
// 8 base month, 12 a text of one blank; the other items are unassigned.
com::Variant FormulaParams();

}  // namespace fis::reports
