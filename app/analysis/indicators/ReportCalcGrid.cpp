/*
 * Fills a sheet grid for a derived report and recalculates it. The grid takes its form from a
 * stored display template or, failing that, from the template tables, which also decide its size.
 * Company formulas are then written into cells of that grid, so the layout has to come first, and
 * ReportCalculator evaluates them. Cell names from the database pass through one check, and those
 * that give no valid row and column are skipped.
 */
#include "ReportCalcGrid.h"

#include <algorithm>
#include <stdexcept>

#include "CellNames.h"
#include "ClientDataSet.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "ReportTemplate.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}
// Rows and columns count from 1. Both outputs are overwritten even when the result is false, so
// callers use them only after true.
bool cellOf(const std::string& name, int& row, int& column) {
  row = reports::CellRow(name);
  column = reports::CellColumn(name);
  return row >= 1 && column >= 1;
}
}  // namespace

void LayoutReportGrid(const std::string& reportNumber, sheet::SheetModel& grid) {
  const auto t = reports::LoadReportTemplate(reportNumber);
  if (!t) throw std::runtime_error("报表" + reportNumber + "不存在");
  // Starting size: four rows and one column per template column, with at least one column so that
  // A1 exists for the title. The areas, key items and title can only enlarge it.
  int rows = 4, columns = std::max<int>(1, static_cast<int>(t->columns.size()));
  int r = 0, c = 0;
  auto grow = [&](const std::string& cell) {
    if (!cellOf(cell, r, c)) return;
    rows = std::max(rows, r);
    columns = std::max(columns, c);
  };
  // An area's end cell is enough to size the grid; an end at E7 asks for at least 7 rows and 5
  // columns.
  for (const auto& a : t->dataAreas) grow(a.end);
  for (const auto& k : t->keyItems) grow(k.position);
  if (t->titleArea) grow(t->titleArea->end);
  grid.setSize(rows, columns);
  grid.setText(1, 1, QString::fromStdString(t->name));
  grid.mergeCells(1, 1, 1, columns);
  // The format is copied from the cell, changed and set back, so its other settings are kept.
  sheet::CellFormat title = grid.cell(1, 1).format;
  title.hAlign = sheet::HAlign::Center;
  title.fontSize = 14;
  title.bold = true;
  grid.setFormat(1, 1, title);
  for (const auto& col : t->columns)
    if (cellOf(col.titlePosition, r, c)) grid.setText(r, c, QString::fromStdString(col.name));
  for (const auto& k : t->keyItems)
    if (cellOf(k.position, r, c)) grid.setText(r, c, QString::fromStdString(k.name));
  grid.setColumnWidth(1, 160);
  for (int i = 2; i <= columns; ++i) grid.setColumnWidth(i, 110);
  grid.setValueFormat("%.2f");
}

void LoadReportLayout(const std::string& reportNumber, sheet::SheetModel& grid, bool plain) {
  if (!reports::DisplayTemplateBytes(reportNumber, 1).isEmpty()) {
    const bool loaded = plain ? reports::LoadDisplayTemplatePlain(reportNumber, 1, grid)
                              : reports::LoadDisplayTemplate(reportNumber, 1, grid);
    // A template that is present but does not load falls through to the table layout.
    if (loaded) return;
  }
  LayoutReportGrid(reportNumber, grid);
}

int LoadCompanyFormulas(const std::string& reportNumber, const std::string& company, sheet::SheetModel& grid) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select * from ZQ_TABLEFORMULARTEMP where fnumber=" + quoted(reportNumber) +
                                " and FcompNumber=" + quoted(company) + " order by fxh");
  int n = 0, r = 0, c = 0;
  if (!ds.active()) return 0;
  for (ds.first(); !ds.eof(); ds.next()) {
    if (!cellOf(text::trim(ds.fieldByName("fposition").asString()), r, c)) continue;
    // Counts only the formulas the grid accepted, so the result can be lower than the number of
    // records.
    if (grid.setText(r, c, QString::fromStdString(ds.fieldByName("fformular").asString()))) ++n;
  }
  return n;
}

void ReportCalculator::recalculate(sheet::SheetModel& grid, int times) {
  grid.setFormulaEngine(&formulas_);
  for (int i = 0; i < times; ++i) grid.recalculate(2);
}

}  // namespace fis::analysis
