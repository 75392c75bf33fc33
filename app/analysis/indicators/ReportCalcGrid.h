// A grid of a derived report (ANALYSIS, CASHFLOW, DUPON): laid out from the report's template
// tables (title, headings, item names), holding a company's cell formulas, recalculated through
// the ledger formula entry.
#pragma once

#include <memory>
#include <string>

#include "EvaluateFormula.h"
#include "GridFormula.h"
#include "SheetModel.h"

namespace fis::analysis {

// Lays the report's template into the grid: the grid is resized to the template's columns and
// data areas, the report's name goes to A1, the column names to their heading cells and the key
// items to their positions. Raises std::runtime_error for a report without a template.
void LayoutReportGrid(const std::string& reportNumber, sheet::SheetModel& grid);

// The report's display template (type 1) when the account set holds one, else the layout of
// its template tables (LayoutReportGrid).
void LoadReportLayout(const std::string& reportNumber, sheet::SheetModel& grid, bool plain = false);

// Writes the cell formulas of the company (ZQ_TABLEFORMULARTEMP, fxh order) into their cells;
// the number written.
int LoadCompanyFormulas(const std::string& reportNumber, const std::string& company, sheet::SheetModel& grid);

// Recalculates the grid `times` times (formulas that read other cells settle) through the
// ledger formula entry for the current formula context.
class ReportCalculator {
 public:
  ReportCalculator() : formulas_(&entry_) {}
  void recalculate(sheet::SheetModel& grid, int times);
  reports::TGridFormula& formulas() { return formulas_; }

 private:
  reports::LedgerFormulaEntry entry_;
  reports::TGridFormula formulas_;
};

}  // namespace fis::analysis
