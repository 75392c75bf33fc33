/*
 * Builds a grid from a report's template, puts the key item names and preset formulas in their
 * cells and recalculates it for one company and month. The formula context is global and stays at
 * that company and month after the return.
 */
#include "StatementFill.h"

#include <stdexcept>

#include "CellNames.h"
#include "EvaluateFormula.h"
#include "FormulaContext.h"
#include "GridFormula.h"
#include "ReportTemplate.h"

namespace fis::reports {

std::unique_ptr<sheet::SheetModel> FillStatementFromPresets(const std::string& reportNumber, const std::string& company,
                                                           int year, int month, LedgerFormulaEntry& entry) {
  const auto t = LoadReportTemplate(reportNumber);
  if (!t) throw std::runtime_error("报表" + reportNumber + "不存在");
  if (t->presetFormulas.empty()) throw std::runtime_error("报表" + reportNumber + "没有预设公式");
  // Starting from one row and the template's columns, the grid grows to the furthest data area end
  // or formula cell.
  int rows = 1, columns = static_cast<int>(t->columns.size());
  auto grow = [&](const std::string& cell) {
    rows = std::max(rows, CellRow(cell));
    columns = std::max(columns, CellColumn(cell));
  };
  for (const auto& a : t->dataAreas) grow(a.end);
  for (const auto& f : t->presetFormulas) grow(f.position);
  auto grid = std::make_unique<sheet::SheetModel>(rows, std::max(columns, 1));
  for (const auto& k : t->keyItems)
    if (CellRow(k.position) >= 1 && CellColumn(k.position) >= 1)
      grid->setText(CellRow(k.position), CellColumn(k.position), QString::fromStdString(k.name));
  for (const auto& f : t->presetFormulas)
    grid->setText(CellRow(f.position), CellColumn(f.position), QString::fromStdString(f.formula));

  // The context must be set before the recalculation, since the entry reads it when planning and
  // evaluating.
  FormulaCompany = company;
  SetFormulaPeriod(year, month);
  TGridFormula formulas(&entry);
  grid->setFormulaEngine(&formulas);
  // Totals read the cells above them: enough passes for the deepest chain of subtotals.
  grid->recalculate(4);
  // The engine is local to this function while the grid is handed out, so the grid must let go of
  // it.
  grid->setFormulaEngine(nullptr);
  return grid;
}

}  // namespace fis::reports
