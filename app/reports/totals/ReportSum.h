// The cell sums of a consolidated statement: the data-area cells of several company grids
// added into one grid.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

#include "SheetModel.h"

namespace fis::reports {

// The number a company cell adds: its trimmed text read as a number with thousands separators
// dropped ("1,234.50" 1234.5); 0 for any other text.
double SummandOf(const QString& text);
// A formula that stays in the totals grid: a text beginning with "=" that calls neither ACCT
// nor GETT (a subtotal of the statement's own cells).
bool KeepsOwnFormula(const QString& text);
// For each area, column by column, top down: the sum of the company grids' cells written into
// `totals` as general-format text, except over cells KeepsOwnFormula keeps.
void SumCompanyGrids(const std::vector<QRect>& areas, const std::vector<const sheet::SheetModel*>& companies,
                     sheet::SheetModel& totals);

}  // namespace fis::reports
