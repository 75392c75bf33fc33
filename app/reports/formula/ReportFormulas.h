// The shared routines of the report grids: a report's cell formulas between the grid and
// ZQ_TABLEFORMULARTEMP, figures or formulas shown, recalculation, locking outside the data
// areas, the figure format, the grid saved as the report's display template, and the header
// check against the template.
#pragma once

#include <QRect>
#include <string>
#include <vector>

#include "SheetModel.h"

namespace fis::reports {

// The company that owns the formulas written with the template.
inline constexpr const char* PresetFormulaCompanyCode = "0";

// A data area of a report with its group, in the order the account set answers them.
struct DataAreaOfReport {
  int group = 0;
  QRect cells;  // grid coordinates (x column, y row)
};
std::vector<DataAreaOfReport> ReportDataAreas(const std::string& reportNumber);

// The company's formula rows of the report whose trimmed text begins with "=" go, trimmed,
// into the cells they name; other cells keep their content.
void LoadFormulasToGrid(const std::string& companyNumber, const std::string& reportNumber, sheet::SheetModel& grid);
// Replaces the company's formula rows of the report by one row per data-area cell (areas in
// order, column by column, top down, fxh 1..n), the old rows deleted in the same transaction.
// The grid is expected in formula mode; empty cells get rows too.
void SaveFormulasFromGrid(const std::string& companyNumber, const std::string& reportNumber, sheet::SheetModel& grid);
void SetFormulaMode(bool showFormulas, sheet::SheetModel& grid);
void RecalcAndRefresh(sheet::SheetModel& grid);
// Everything read-only, then the data-area cells editable again.
void LockNonDataCells(const std::string& reportNumber, sheet::SheetModel& grid);
// Both grids in formula mode; the data-area texts copied from source to target.
void CopyDataAreaCells(const std::string& reportNumber, sheet::SheetModel& source, sheet::SheetModel& target);
// Number texts of the data areas formatted "###,##0.00;-###,##0.00; "; every data-area cell
// right-aligned.
inline constexpr const char* DataAreaNumberFormat = "###,##0.00;-###,##0.00; ";
void FormatDataAreas(const std::string& reportNumber, sheet::SheetModel& grid);
// The grid, formula texts kept as texts, as the workbook of the report's display template of
// `typeId` (1 the Chinese one); a missing row of that type is inserted with `typeName`.
void SaveDisplayTemplate(const std::string& reportNumber, const sheet::SheetModel& grid, int typeId = 1,
                         const std::string& typeName = "中文  Chinese");
// The texts of the title-area cells of both grids compared with every blank removed (the ASCII
// blank, the full-width U+3000, tabs and line ends). True when none differs or there are no
// title areas.
bool CheckTitleArea(const std::string& reportNumber, const sheet::SheetModel& grid,
                    const sheet::SheetModel& templateGrid);
QString WithoutBlanks(const QString& text);

}  // namespace fis::reports
