/*
 * Flattens the lines and values of a built cube into one row-major grid of cells, and picks one
 * measure's rows and columns out of the same cube for a chart. The grid is filled in passes:
 * corner names, column labels with item headings, column spans, row labels with data, and row
 * spans last. These passes share the header and label counts, so the counts are fixed before a
 * cell is written. Spans come from comparing the keys of neighbouring lines, not their captions.
 */
#include "PivotTable.h"

#include <cstdio>

#include "Strings.h"

namespace fis::app::pivot {

namespace {

// A label of a line at one level: the member caption, the total caption right below the path
// of a total line, else nothing.
std::string labelAt(const PivotLine& l, size_t level, const std::string& totalCaption, bool& total) {
  // Cleared first, so the caller's flag is set at the one level that shows the total caption.
  // Levels further below come back empty and unflagged.
  total = false;
  if (level < l.path.size()) return l.path[level];
  if (l.total && level == l.path.size()) {
    total = true;
    return totalCaption;
  }
  return {};
}

// What makes neighbouring labels one block: the keys down to the level, or the line itself
// below its path.
std::string identity(const PivotLine& l, size_t level, int line) {
  // The line number keeps two short lines apart, while data columns of several items under one
  // column line share it and still merge.
  if (level >= l.path.size()) return "#" + std::to_string(line);
  // The whole prefix counts, so equal members under different parents stay separate blocks. Only
  // the path length was checked above, so keys must be at least as long as path.
  std::vector<std::string> k(l.keys.begin(), l.keys.begin() + static_cast<long>(level) + 1);
  return text::join(k, "\x1f");
}

}  // namespace

std::string ValueText(double v, int function, int sub) {
  char buf[64];
  const bool whole = function == fnCount || sub == sfRowRank || sub == sfColRank;
  // A count of 12 gives "12", a sum of 12 gives "12.00"; a rank is whole whatever its function.
  std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%.2f", v);
  return buf;
}

std::string ItemHeading(const PivotDataItem& item, const PivotConfig& config) {
  if (item.function == fnSum && item.sub == sfValue) return config.summaries[item.summary].name;
  return item.caption;
}

PivotTable MakePivotTable(const PivotEngine& e) {
  PivotTable t;
  if (!e.active()) return t;
  const PivotConfig& cfg = e.config();
  const std::vector<int> rowDims = e.areaDimensions(PivotArea::Rows);
  const std::vector<int> colDims = e.areaDimensions(PivotArea::Columns);
  const auto& rowLines = e.rowLines();
  const auto& colLines = e.columnLines();
  const int dataCols = e.dataColumnCount();
  // One header row for each column dimension, plus one for the item headings. With one column
  // dimension, one row dimension, 4 row lines and 4 data columns the table is 6 rows by 5 columns.
  t.headerRows = static_cast<int>(colDims.size()) + 1;
  // At least one label column stays even without row dimensions, so the corner index labelColumns
  // - 1 is never negative.
  t.labelColumns = std::max<int>(1, static_cast<int>(rowDims.size()));
  t.rows = t.headerRows + static_cast<int>(rowLines.size());
  t.columns = t.labelColumns + dataCols;
  t.cells.assign(static_cast<size_t>(t.rows) * t.columns, TableCell{});

  // Corner: the column dimensions' names at the right, the row dimensions' names at the bottom.
  for (size_t h = 0; h < colDims.size(); ++h) t.at(static_cast<int>(h), t.labelColumns - 1).text = cfg.dimensions[colDims[h]].name;
  for (size_t k = 0; k < rowDims.size(); ++k) t.at(t.headerRows - 1, static_cast<int>(k)).text = cfg.dimensions[rowDims[k]].name;

  // Column labels and item headings.
  for (int j = 0; j < dataCols; ++j) {
    const int line = e.lineOfColumn(j);
    const PivotLine& l = colLines[line];
    for (size_t h = 0; h < colDims.size(); ++h) {
      TableCell& c = t.at(static_cast<int>(h), t.labelColumns + j);
      c.kind = CellKind::ColumnLabel;
      c.text = labelAt(l, h, cfg.totalCaption, c.total);
      // labelAt flags just the caption cell; this extends the flag to the member labels above it
      // on a total line.
      c.total = c.total || l.total;
      c.line = line;
      c.level = static_cast<int>(h);
      c.dataColumn = j;
    }
    TableCell& c = t.at(t.headerRows - 1, t.labelColumns + j);
    c.kind = CellKind::ColumnLabel;
    c.text = ItemHeading(e.itemOfColumn(j), cfg);
    c.total = l.total;
    c.line = line;
    // One past the last dimension's level, which tells an item heading from a dimension label.
    c.level = static_cast<int>(colDims.size());
    c.dataColumn = j;
  }
  // Spans of the column labels.
  for (size_t h = 0; h < colDims.size(); ++h)
    for (int j = 0; j < dataCols;) {
      const std::string id = identity(colLines[e.lineOfColumn(j)], h, e.lineOfColumn(j));
      int k = j + 1;
      while (k < dataCols && identity(colLines[e.lineOfColumn(k)], h, e.lineOfColumn(k)) == id) ++k;
      // If columns 0 to 2 match and 3 differs, column 0 gets span 3, columns 1 and 2 are covered,
      // and the walk goes on at 3.
      t.at(static_cast<int>(h), t.labelColumns + j).columnSpan = k - j;
      for (int x = j + 1; x < k; ++x) t.at(static_cast<int>(h), t.labelColumns + x).covered = true;
      j = k;
    }

  // Row labels, their spans and the data.
  for (size_t i = 0; i < rowLines.size(); ++i) {
    const PivotLine& l = rowLines[i];
    const int r = t.headerRows + static_cast<int>(i);
    for (int k = 0; k < t.labelColumns; ++k) {
      TableCell& c = t.at(r, k);
      c.kind = CellKind::RowLabel;
      // Without row dimensions a total line has an empty path, and labelAt would return the total
      // caption at level 0; the label stays blank instead.
      c.text = rowDims.empty() ? std::string() : labelAt(l, static_cast<size_t>(k), cfg.totalCaption, c.total);
      c.total = c.total || l.total;
      c.line = static_cast<int>(i);
      c.level = k;
    }
    for (int j = 0; j < dataCols; ++j) {
      TableCell& c = t.at(r, t.labelColumns + j);
      c.kind = CellKind::Data;
      c.value = e.value(static_cast<int>(i), j);
      const PivotDataItem& it = e.itemOfColumn(j);
      // A combination without a value keeps an empty text, so it can be told from a zero.
      if (c.value) c.text = ValueText(*c.value, it.function, it.sub);
      c.total = l.total || colLines[e.lineOfColumn(j)].total;
      c.line = static_cast<int>(i);
      c.dataColumn = j;
    }
  }
  for (size_t k = 0; k < rowDims.size(); ++k)
    for (size_t i = 0; i < rowLines.size();) {
      const std::string id = identity(rowLines[i], k, static_cast<int>(i));
      size_t m = i + 1;
      while (m < rowLines.size() && identity(rowLines[m], k, static_cast<int>(m)) == id) ++m;
      // A member with three child lines and its own total line gets a span of 4, since all four
      // share the key at this level.
      t.at(t.headerRows + static_cast<int>(i), static_cast<int>(k)).rowSpan = static_cast<int>(m - i);
      for (size_t x = i + 1; x < m; ++x) t.at(t.headerRows + static_cast<int>(x), static_cast<int>(k)).covered = true;
      i = m;
    }
  return t;
}

std::vector<std::string> MeasureList(const PivotConfig& cfg) {
  std::vector<std::string> out;
  // MakeChartData finds a measure by exact match with an item's caption, so a text from this list
  // works there only while both are spelled alike.
  for (const PivotSummary& s : cfg.summaries)
    for (int f = 0; f < kFunctionCount; ++f)
      for (int k = 0; k < kSubFunctionCount; ++k)
        if (s.visible[f][k])
          out.push_back(SummaryCaption(cfg, s, f, k));
  return out;
}

std::string PivotChartData::captionText() const {
  // Columns "2025-01" and "2025-02" give "FRECNO=2025-01=2025-02=".
  std::string s = "FRECNO=";
  for (const std::string& c : columns) s += c + "=";
  return s;
}

PivotChartData MakeChartData(const PivotEngine& e, const std::string& measure, const std::set<std::string>& tagged,
                             int taggedLevel, int limit) {
  PivotChartData out;
  if (!e.active()) return out;
  std::vector<int> cols;
  for (int j = 0; j < e.dataColumnCount(); ++j) {
    const PivotLine& l = e.columnLines()[e.lineOfColumn(j)];
    if (l.total || e.itemOfColumn(j).caption != measure) continue;
    // Both lists grow together, so values[n] of a row belongs to columns[n]. An unknown measure
    // leaves both empty, and the rows then carry names only.
    cols.push_back(j);
    out.columns.push_back(text::join(l.path, "_"));
  }
  const auto& lines = e.rowLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const PivotLine& l = lines[i];
    if (l.total) continue;
    // Tags are compared by caption, so the same caption under two parents selects both. The limit
    // plays no part once something is tagged.
    if (!tagged.empty()) {
      if (taggedLevel < 0 || static_cast<size_t>(taggedLevel) >= l.path.size() || !tagged.count(l.path[taggedLevel]))
        continue;
    } else if (static_cast<int>(out.rows.size()) >= limit) {
      break;
    }
    PivotChartData::Row row;
    row.name = text::join(l.path, "_");
    // A missing value becomes 0, which keeps each row as long as the column list.
    for (int j : cols) row.values.push_back(e.value(static_cast<int>(i), j).value_or(0));
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace fis::app::pivot
