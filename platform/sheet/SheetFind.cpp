/*
 * Finds and replaces text in the stored cells of a sheet, within a scope cut to the grid. Each
 * cell gets a number along the search order, and findNext picks the match nearest to the starting
 * one. cellMatches decides what a hit is for finding and replacing alike, and the replacing
 * functions also pass over read-only cells.
 */
#include "SheetFind.h"

#include <vector>

namespace fis::sheet {

namespace {

QRect scopeOf(const SheetModel& m, const FindOptions& o) {
  QRect all(1, 1, m.columnCount(), m.rowCount());
  return o.scope.isEmpty() ? all : o.scope.intersected(all);
}

// Position of a cell in the search order of the scope.
long long orderOf(const QRect& s, int row, int column, bool byColumns) {
  // In a scope 4 columns wide from (1, 1), row 3, column 2 has the number 2 * 4 + 1 = 9 row by
  // row.
  return byColumns ? static_cast<long long>(column - s.left()) * s.height() + (row - s.top())
                   : static_cast<long long>(row - s.top()) * s.width() + (column - s.left());
}

QString replaced(const QString& text, const QString& what, const QString& with, const FindOptions& o) {
  if (o.wholeCell) return with;
  Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Only the match at the start is replaced; later ones in the same text stay.
  if (o.fromFirstCharacter) return with + text.mid(what.size());
  return QString(text).replace(what, with, cs);
}

bool editable(const SheetModel& m, int row, int column) {
  return !m.isReadOnly() && !m.cell(row, column).format.readOnly;
}

}  // namespace

bool cellMatches(const SheetModel& m, int row, int column, const QString& what, const FindOptions& o) {
  if (what.isEmpty()) return false;
  // This is the text as entered, so a formula is searched by its source and not its result.
  const QString& t = m.cell(row, column).text;
  Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (o.wholeCell) return t.compare(what, cs) == 0;
  if (o.fromFirstCharacter) return t.startsWith(what, cs);
  return t.contains(what, cs);
}

bool findNext(const SheetModel& m, const QString& what, const FindOptions& o, int& row, int& column) {
  QRect s = scopeOf(m, o);
  if (s.isEmpty()) return false;
  bool start = !s.contains(column, row);
  // A start outside the scope counts as just before its first cell or, going backward, just past
  // its last: in a scope of 6 cells that is -1 or 6.
  long long from =
      start ? (o.backward ? s.width() * static_cast<long long>(s.height()) : -1) : orderOf(s, row, column, o.byColumns);
  bool found = false;
  long long best = 0;
  int bestRow = 0, bestColumn = 0;
  // Only used cells can match: walk them instead of the whole scope.
  for (const auto& [p, c] : m.usedCells()) {
    if (!s.contains(p) || !cellMatches(m, p.y(), p.x(), what, o)) continue;
    long long k = orderOf(s, p.y(), p.x(), o.byColumns);
    // The starting cell is skipped too, so repeated calls move on.
    if (o.backward ? k >= from : k <= from) continue;
    if (!found || (o.backward ? k > best : k < best)) {
      found = true;
      best = k;
      bestRow = p.y();
      bestColumn = p.x();
    }
  }
  if (found) {
    row = bestRow;
    column = bestColumn;
  }
  return found;
}

bool replaceInCell(SheetModel& m, int row, int column, const QString& what, const QString& with, const FindOptions& o) {
  if (!cellMatches(m, row, column, what, o) || !editable(m, row, column)) return false;
  m.editText(row, column, replaced(m.cellText(row, column), what, with, o));
  return true;
}

int replaceAll(SheetModel& m, const QString& what, const QString& with, const FindOptions& o) {
  QRect s = scopeOf(m, o);
  std::vector<QPoint> hits;
  for (const auto& [p, c] : m.usedCells())
    if (s.contains(p) && cellMatches(m, p.y(), p.x(), what, o) && editable(m, p.y(), p.x())) hits.push_back(p);
  // Without hits no undo step is made.
  if (hits.empty()) return 0;
  m.editStep(QObject::tr("Replace all"), s, [&] {
    for (const QPoint& p : hits) m.setText(p.y(), p.x(), replaced(m.cellText(p.y(), p.x()), what, with, o));
  });
  return static_cast<int>(hits.size());
}

}  // namespace fis::sheet
