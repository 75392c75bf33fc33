// A statement filled from the ledger by its preset formulas, as the formula fetch fills it:
// the template's preset formulas (company "0") in a grid, the formula context set to the company
// and month, the grid recalculated through the ledger formula entry.
#pragma once

#include <memory>
#include <string>

#include "SheetModel.h"

namespace fis::reports {

class LedgerFormulaEntry;

// The grid of a statement of `reportNumber` for `company`, `year`-`month`, recalculated. Raises
// std::runtime_error for a report without a template or preset formulas; a formula that cannot
// be evaluated (a company without a usable link) raises its own error.
std::unique_ptr<sheet::SheetModel> FillStatementFromPresets(const std::string& reportNumber, const std::string& company,
                                                           int year, int month, LedgerFormulaEntry& entry);

}  // namespace fis::reports
