// The cube's result as one table of labelled cells (column labels stacked above, row labels to
// the left, the data), which the view, the exports and the chart data read; and the chart data
// of one measure.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PivotEngine.h"

namespace fis::app::pivot {

enum class CellKind { Corner, ColumnLabel, RowLabel, Data };

struct TableCell {
  CellKind kind = CellKind::Corner;
  std::string text;
  std::optional<double> value;  // data cells
  bool total = false;           // a total label, or data of a total row or column
  int rowSpan = 1, columnSpan = 1;
  bool covered = false;  // inside the span of a cell above or to the left
  int line = -1;         // row labels and data: the row line; column labels: the column line
  int level = -1;        // labels: the dimension's place in its area
  int dataColumn = -1;   // data and the item labels
};

struct PivotTable {
  int headerRows = 0, labelColumns = 0;
  int rows = 0, columns = 0;
  std::vector<TableCell> cells;
  const TableCell& at(int r, int c) const { return cells[static_cast<size_t>(r) * columns + c]; }
  TableCell& at(int r, int c) { return cells[static_cast<size_t>(r) * columns + c]; }
};

// The table of an active engine (an empty table for an inactive one).
PivotTable MakePivotTable(const PivotEngine& engine);
// The text a value shows with: counts and ranks as integers, else two decimals.
std::string ValueText(double v, int function, int sub);
// The heading of a data item: the summary's name for its sum, else the whole caption.
std::string ItemHeading(const PivotDataItem& item, const PivotConfig& config);

// The measures the chart can draw, "summary_function_sub-function", in item order.
std::vector<std::string> MeasureList(const PivotConfig& config);

struct PivotChartData {
  std::vector<std::string> columns;  // the column label paths joined by "_"
  struct Row {
    std::string name;  // the row label path joined by "_"
    std::vector<double> values;
  };
  std::vector<Row> rows;
  // "FRECNO=" and each column's label path followed by "=".
  std::string captionText() const;
};

// The chart data of one measure: its data columns (totals excepted); the rows in order (totals
// excepted), only those whose label at `taggedLevel` is tagged when labels are tagged, else at
// most `limit` rows.
PivotChartData MakeChartData(const PivotEngine& engine, const std::string& measure,
                             const std::set<std::string>& tagged, int taggedLevel, int limit = 30);

}  // namespace fis::app::pivot
