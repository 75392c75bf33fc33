/*
 * Holds a spreadsheet's cells in a sparse map, along with spans, sizes, hidden lines and cell
 * names, and presents them to Qt views as a table model. Rows and columns count from 1 here but
 * from 0 in Qt's indexes. The plain setters change the state directly, without undo. The edit
 * methods run those setters through step, which takes a snapshot before and after and pushes the
 * pair on the undo stack. With automatic recalculation on, a step that changes texts also has the
 * engine recalculate the formulas.
 */
#include "SheetModel.h"

#include <QBrush>
#include <QUndoCommand>
#include <algorithm>

#include "NumberFormat.h"

namespace fis::sheet {

namespace {

// Lets cell() answer a reference for a place where nothing is stored; all such places share this
// one object.
const Cell& blankCell() {
  static const Cell blank;
  return blank;
}

bool overlaps(const Span& a, const Span& b) {
  // The ends are exclusive: a span from row 2 with rowSpan 2 ends at 4 and does not overlap one
  // that starts at row 4.
  return a.row < b.row + b.rowSpan && b.row < a.row + a.rowSpan && a.column < b.column + b.columnSpan &&
         b.column < a.column + a.columnSpan;
}

}  // namespace

// What an undo step restores: the cells inside an area, the calculated values of every formula
// cell, and the sheet-wide layout.
struct SheetModel::Snapshot {
  int rows = 0, columns = 0;
  QRect area;
  std::map<Key, Cell> cells;        // inside area
  // A recalculation can change these although their cells lie outside the area, so the values are
  // kept without the rest of the cell.
  std::map<Key, CellValue> values;  // formula cells outside area
  std::vector<Span> spans;
  std::map<int, int> widths, heights;
  std::map<int, bool> hiddenRows, hiddenColumns;
  std::map<QString, NamedCell> names;
};

// One undo step held as two snapshots: undo puts back the first, redo the second. It keeps a plain
// pointer to the model, which must outlive it.
class SnapshotCommand : public QUndoCommand {
 public:
  SnapshotCommand(SheetModel* model, const QString& caption, std::shared_ptr<SheetModel::Snapshot> before,
                  std::shared_ptr<SheetModel::Snapshot> after, QString mergeKey)
      : QUndoCommand(caption),
        model_(model),
        before_(std::move(before)),
        after_(std::move(after)),
        mergeKey_(std::move(mergeKey)) {}
  void undo() override { model_->restore(*before_); }
  // Steps with the same merge key in a row (a header dragged wider and wider) are one step.
  int id() const override { return mergeKey_.isEmpty() ? -1 : 1; }
  bool mergeWith(const QUndoCommand* other) override {
    // QUndoStack offers only a command with the same id, so id 1 has to stay reserved for this
    // class on the stack, or the cast is wrong.
    auto* o = static_cast<const SnapshotCommand*>(other);
    if (o->mergeKey_ != mergeKey_) return false;
    // The first step's before_ stays and the newest after_ is taken, so one undo goes back to the
    // state ahead of the whole drag.
    after_ = o->after_;
    return true;
  }
  void redo() override {
    // QUndoStack::push calls redo at once, but step has made the change by then. Only later calls
    // have something to restore.
    if (first_) {
      first_ = false;
      return;
    }
    model_->restore(*after_);
  }

 private:
  SheetModel* model_;
  std::shared_ptr<SheetModel::Snapshot> before_, after_;
  QString mergeKey_;
  bool first_ = true;
};

SheetModel::SheetModel(int rows, int columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::max(0, rows)), columns_(std::max(0, columns)) {}

SheetModel::~SheetModel() = default;

void SheetModel::setSize(int rows, int columns) {
  rows = std::max(0, rows);
  columns = std::max(0, columns);
  beginResetModel();
  rows_ = rows;
  columns_ = columns;
  for (auto it = cells_.begin(); it != cells_.end();) {
    // A key holds the row in its upper 32 bits and the column in the lower 32, so the map runs row
    // by row and, within a row, column by column.
    int r = static_cast<int>(it->first >> 32), c = static_cast<int>(it->first & 0xffffffffu);
    it = contains(r, c) ? std::next(it) : cells_.erase(it);
  }
  std::erase_if(spans_, [&](const Span& s) { return !contains(s.row, s.column); });
  // Spans whose top left is still inside are cut at the new edge: 5 rows from row 4 in a grid of 5
  // rows become min(5, 5 - 4 + 1) = 2. Those left with one cell are dropped below, as spans_ holds
  // no single cells.
  for (Span& s : spans_) {
    s.rowSpan = std::min(s.rowSpan, rows_ - s.row + 1);
    s.columnSpan = std::min(s.columnSpan, columns_ - s.column + 1);
  }
  std::erase_if(spans_, [](const Span& s) { return s.rowSpan * s.columnSpan <= 1; });
  std::erase_if(names_, [&](const auto& n) { return !contains(n.second.row, n.second.column); });
  endResetModel();
  emit spansChanged();
  emit sizesChanged();
}

// The reference leads into the map or to the shared blank cell, so don't hold on to it across a
// change to the cells.
const Cell& SheetModel::cell(int row, int column) const {
  auto it = cells_.find(key(row, column));
  return it == cells_.end() ? blankCell() : it->second;
}

// Creates the cell if there is none, so a setter has to finish with cellChanged, which removes it
// again when it is still blank. Answers null outside the grid.
Cell* SheetModel::cellForWrite(int row, int column) {
  if (!contains(row, column)) return nullptr;
  return &cells_[key(row, column)];
}

void SheetModel::dropIfBlank(int row, int column) {
  auto it = cells_.find(key(row, column));
  if (it != cells_.end() && it->second.isBlank()) cells_.erase(it);
}

// The cell may be erased here, so a pointer from cellForWrite must not be used after this call.
void SheetModel::cellChanged(int row, int column) {
  dropIfBlank(row, column);
  QModelIndex i = index(row - 1, column - 1);
  emit dataChanged(i, i);
}

bool SheetModel::setText(int row, int column, const QString& text) {
  Cell* c = cellForWrite(row, column);
  if (!c) return false;
  c->text = text;
  // A result calculated from the old text must not outlive it; for a formula the next
  // recalculation brings a new one.
  c->value = {};
  cellChanged(row, column);
  return true;
}

bool SheetModel::setFormat(int row, int column, const CellFormat& format) {
  Cell* c = cellForWrite(row, column);
  if (!c) return false;
  c->format = format;
  cellChanged(row, column);
  return true;
}

bool SheetModel::setComment(int row, int column, const QString& comment) {
  Cell* c = cellForWrite(row, column);
  if (!c) return false;
  c->comment = comment;
  cellChanged(row, column);
  return true;
}

bool SheetModel::setValue(int row, int column, const CellValue& value) {
  Cell* c = cellForWrite(row, column);
  if (!c) return false;
  c->value = value;
  cellChanged(row, column);
  return true;
}

bool SheetModel::setCell(int row, int column, const Cell& cell) {
  Cell* c = cellForWrite(row, column);
  if (!c) return false;
  *c = cell;
  cellChanged(row, column);
  return true;
}

// Removes the text, value, format and comment together, while setText with an empty text leaves
// the last two. Nothing is signalled when no cell was stored.
void SheetModel::clearCell(int row, int column) {
  if (cells_.erase(key(row, column))) {
    QModelIndex i = index(row - 1, column - 1);
    emit dataChanged(i, i);
  }
}

// Answers copies, with the column as x and the row as y. Callers can therefore change the sheet
// while they go through the list, as editClear and editRemoveComments do.
std::vector<std::pair<QPoint, Cell>> SheetModel::usedCells() const {
  std::vector<std::pair<QPoint, Cell>> out;
  out.reserve(cells_.size());
  for (const auto& [k, c] : cells_)
    out.emplace_back(QPoint(static_cast<int>(k & 0xffffffffu), static_cast<int>(k >> 32)), c);
  return out;
}

// Spans every stored cell; null when there is none.
QRect SheetModel::usedRange() const {
  QRect r;
  for (const auto& [k, c] : cells_) {
    QRect one(static_cast<int>(k & 0xffffffffu), static_cast<int>(k >> 32), 1, 1);
    r = r.isNull() ? one : r.united(one);
  }
  return r;
}

// Chooses between the entered text and the calculated value. With formulas shown, each cell gives
// its text as entered. Otherwise a plain cell is formatted only if it has a number format and its
// text reads as a number, and a formula goes by the kind of its value.
QString SheetModel::displayText(int row, int column) const {
  const Cell& c = cell(row, column);
  if (showFormulas_ || !c.isFormula()) {
    if (showFormulas_ || c.format.numberFormat.isEmpty()) return c.text;
    double v = 0;
    if (!text::readNumber(c.text.toStdString(), v)) return c.text;
    return QString::fromStdString(text::formatNumber(c.format.numberFormat.toStdString(), v));
  }
  switch (c.value.kind) {
    case CellValue::Kind::None:
      return c.text;
    case CellValue::Kind::Error:
      return errorText_;
    case CellValue::Kind::Text:
      return c.value.text;
    case CellValue::Kind::Number: {
      // A result without a format of its own takes the sheet-wide one; numbers typed in do not.
      const QString& f = c.format.numberFormat.isEmpty() ? valueFormat_ : c.format.numberFormat;
      return QString::fromStdString(text::formatNumber(f.toStdString(), c.value.number));
    }
  }
  return c.text;
}

QFont SheetModel::fontOf(int row, int column) const { return fontOf(row, column, font_); }

// Family and size come from base unless the cell sets its own. Bold, italic and underline are
// taken from the cell alone, so a bold base font does not make a plain cell bold.
QFont SheetModel::fontOf(int row, int column, const QFont& base) const {
  const CellFormat& f = cell(row, column).format;
  QFont font = base;
  if (!f.fontName.isEmpty()) font.setFamily(f.fontName);
  if (f.fontSize > 0) font.setPointSize(f.fontSize);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

Qt::Alignment SheetModel::alignmentOf(int row, int column) const {
  const Cell& c = cell(row, column);
  Qt::Alignment a;
  switch (c.format.hAlign) {
    case HAlign::Left:
      a = Qt::AlignLeft;
      break;
    case HAlign::Right:
      a = Qt::AlignRight;
      break;
    case HAlign::Center:
      a = Qt::AlignHCenter;
      break;
    case HAlign::General: {
      // General puts numbers to the right and the rest to the left. A formula counts as a number
      // by its result, but not while formulas are shown; a plain cell counts when its text reads
      // as one.
      bool number = c.isFormula() && !showFormulas_ ? c.value.kind == CellValue::Kind::Number : false;
      double v = 0;
      if (!c.isFormula() && text::readNumber(c.text.toStdString(), v)) number = true;
      a = number ? Qt::AlignRight : Qt::AlignLeft;
      break;
    }
  }
  switch (c.format.vAlign) {
    case VAlign::Top:
      a |= Qt::AlignTop;
      break;
    case VAlign::Center:
      a |= Qt::AlignVCenter;
      break;
    case VAlign::Bottom:
      a |= Qt::AlignBottom;
      break;
  }
  return a;
}

// Cuts the span at the grid's edge and removes the ones it touches, which keeps spans_ free of
// overlaps. A request for a single cell therefore only removes the span over it. The texts of
// covered cells stay stored.
bool SheetModel::mergeCells(int row, int column, int rowSpan, int columnSpan) {
  if (!contains(row, column) || rowSpan < 1 || columnSpan < 1) return false;
  rowSpan = std::min(rowSpan, rows_ - row + 1);
  columnSpan = std::min(columnSpan, columns_ - column + 1);
  Span s{row, column, rowSpan, columnSpan};
  std::erase_if(spans_, [&](const Span& o) { return overlaps(o, s); });
  if (rowSpan * columnSpan > 1) spans_.push_back(s);
  emit spansChanged();
  return true;
}

void SheetModel::splitCell(int row, int column) {
  auto n = std::erase_if(spans_, [&](const Span& o) { return o.contains(row, column); });
  if (n) emit spansChanged();
}

// Since spans do not overlap, the first hit is the only one. The pointer leads into spans_ and is
// good only until the spans next change.
const Span* SheetModel::spanAt(int row, int column) const {
  for (const Span& s : spans_)
    if (s.contains(row, column)) return &s;
  return nullptr;
}

int SheetModel::columnWidth(int column) const {
  auto it = widths_.find(column);
  return it == widths_.end() ? defaultWidth_ : it->second;
}

int SheetModel::rowHeight(int row) const {
  auto it = heights_.find(row);
  return it == heights_.end() ? defaultHeight_ : it->second;
}

void SheetModel::setColumnWidth(int column, int pixels) {
  // A width equal to the default is not stored, so the column follows a later change of the
  // default. Row heights work the same way.
  if (pixels == defaultWidth_)
    widths_.erase(column);
  else
    widths_[column] = std::max(0, pixels);
  emit sizesChanged();
}

void SheetModel::setRowHeight(int row, int pixels) {
  if (pixels == defaultHeight_)
    heights_.erase(row);
  else
    heights_[row] = std::max(0, pixels);
  emit sizesChanged();
}

void SheetModel::setDefaultColumnWidth(int pixels) {
  defaultWidth_ = std::max(0, pixels);
  emit sizesChanged();
}

void SheetModel::setDefaultRowHeight(int pixels) {
  defaultHeight_ = std::max(0, pixels);
  emit sizesChanged();
}

bool SheetModel::isRowHidden(int row) const { return hiddenRows_.count(row) > 0; }
bool SheetModel::isColumnHidden(int column) const { return hiddenColumns_.count(column) > 0; }

void SheetModel::setRowHidden(int row, bool hidden) {
  if (hidden)
    hiddenRows_[row] = true;
  else
    hiddenRows_.erase(row);
  emit sizesChanged();
}

void SheetModel::setColumnHidden(int column, bool hidden) {
  if (hidden)
    hiddenColumns_[column] = true;
  else
    hiddenColumns_.erase(column);
  emit sizesChanged();
}

bool SheetModel::setCellName(const QString& name, int row, int column) {
  if (name.trimmed().isEmpty() || !contains(row, column)) return false;
  // The key is the trimmed name in upper case, so Total and TOTAL are one name, and setting it
  // again moves it. The spelling given last is kept for cellNames.
  names_[name.trimmed().toUpper()] = {name.trimmed(), row, column};
  return true;
}

void SheetModel::removeCellName(const QString& name) { names_.erase(name.trimmed().toUpper()); }

bool SheetModel::namedCell(const QString& name, int& row, int& column) const {
  auto it = names_.find(name.trimmed().toUpper());
  if (it == names_.end()) return false;
  row = it->second.row;
  column = it->second.column;
  return true;
}

QStringList SheetModel::cellNames() const {
  QStringList out;
  for (const auto& [k, n] : names_) out << n.name;
  return out;
}

void SheetModel::setValueFormat(const QString& format) {
  valueFormat_ = format;
  emit settingsChanged();
  // An empty grid has no corner cells to build valid indexes from.
  if (rows_ && columns_) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void SheetModel::setErrorText(const QString& text) {
  errorText_ = text;
  emit settingsChanged();
  if (rows_ && columns_) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void SheetModel::setShowFormulas(bool on) {
  showFormulas_ = on;
  emit settingsChanged();
  if (rows_ && columns_) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void SheetModel::setDefaultFont(const QFont& font) {
  font_ = font;
  emit settingsChanged();
}

QStringList SheetModel::formulaTexts() const {
  QStringList out;
  for (const auto& [k, c] : cells_)
    if (c.isFormula()) out << c.text;
  return out;
}

// Calculates the formulas in key order, row by row, as many times over as passes says. An engine
// that reads other cells finds the values above already renewed and those below still old, so a
// formula referring to a later cell may need another pass.
void SheetModel::recalculate(int passes) {
  if (!engine_) return;
  std::vector<Key> formulas;
  for (const auto& [k, c] : cells_)
    if (c.isFormula()) formulas.push_back(k);
  engine_->beginRecalculation(*this);
  // Calls endRecalculation however the function is left, also when the engine throws.
  struct End {
    FormulaEngine* e;
    ~End() { e->endRecalculation(); }
  } end{engine_};
  for (int pass = 0; pass < passes; ++pass) {
    for (Key k : formulas) {
      // The cell is looked up by key in each pass, so one that has gone or is no longer a formula
      // is skipped.
      auto it = cells_.find(k);
      if (it == cells_.end() || !it->second.isFormula()) continue;
      int r = static_cast<int>(k >> 32), c = static_cast<int>(k & 0xffffffffu);
      QString formula = it->second.text.mid(1);
      CellValue v = engine_->calculate(formula, r, c, *this);
      it = cells_.find(k);  // the engine may not change cells, but stay safe
      if (it != cells_.end()) it->second.value = v;
    }
  }
  if (rows_ && columns_) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  emit recalculated();
}

// ---- inserting and removing rows and columns

namespace {

// Where line p (a row or a column) goes when `count` lines are inserted before `at` (count > 0)
// or removed from `at` on (count < 0); 0 when it is removed.
int movedLine(int p, int at, int count) {
  if (count > 0) return p >= at ? p + count : p;
  int n = -count;
  if (p < at) return p;
  return p >= at + n ? p - n : 0;
}

template <typename V>
std::map<int, V> movedLines(const std::map<int, V>& m, int at, int count) {
  std::map<int, V> out;
  for (const auto& [p, v] : m)
    if (int q = movedLine(p, at, count)) out[q] = v;
  return out;
}

// A block's start and length along the lines that move; false when nothing is left of it.
bool moveBlock(int& start, int& length, int at, int count) {
  int end = start + length;  // exclusive
  // Lines inserted at or before the start shift the block, inside it they lengthen it, and past
  // its end they change nothing. A block from 3 with length 4 gets length 6 when 2 lines go in at
  // 5.
  if (count > 0) {
    if (start >= at)
      start += count;
    else if (at < end)
      length += count;
    return true;
  }
  int n = -count, cut = at + n;
  // An edge that falls within the removed lines moves to at. With 3 lines removed from 4 on, a
  // block from 2 to 5 has its end go from 6 to 4 and keeps length 2, while a block from 4 to 5
  // ends up with length 0 and is gone.
  int newStart = start < at ? start : (start >= cut ? start - n : at);
  int newEnd = end <= at ? end : (end >= cut ? end - n : at);
  start = newStart;
  length = newEnd - newStart;
  return length > 0;
}

}  // namespace

// Renumbers all that is tied to a row or column number: cells, spans, sizes, hidden flags and
// names. New state kept by line has to be moved here as well. The callers check the range; a
// negative count removes lines.
void SheetModel::moveLines(bool rows, int at, int count) {
  beginResetModel();
  // Filled afresh, because a renumbered cell could land on the key of one that has not been moved
  // yet.
  std::map<Key, Cell> cells;
  for (auto& [k, c] : cells_) {
    int r = static_cast<int>(k >> 32), col = static_cast<int>(k & 0xffffffffu);
    // p refers to r or col, so the key built below already has the new number.
    int& p = rows ? r : col;
    p = movedLine(p, at, count);
    if (p) cells.emplace(key(r, col), std::move(c));
  }
  cells_ = std::move(cells);
  std::vector<Span> spans;
  for (Span s : spans_) {
    bool kept = rows ? moveBlock(s.row, s.rowSpan, at, count) : moveBlock(s.column, s.columnSpan, at, count);
    if (kept && s.rowSpan * s.columnSpan > 1) spans.push_back(s);
  }
  spans_ = std::move(spans);
  if (rows) {
    heights_ = movedLines(heights_, at, count);
    hiddenRows_ = movedLines(hiddenRows_, at, count);
    rows_ += count;
  } else {
    widths_ = movedLines(widths_, at, count);
    hiddenColumns_ = movedLines(hiddenColumns_, at, count);
    columns_ += count;
  }
  for (auto it = names_.begin(); it != names_.end();) {
    int& p = rows ? it->second.row : it->second.column;
    p = movedLine(p, at, count);
    // A name goes together with the cell it points to.
    it = p ? std::next(it) : names_.erase(it);
  }
  endResetModel();
  emit spansChanged();
  emit sizesChanged();
}

bool SheetModel::insertGridRows(int row, int count) {
  // One past the last row is allowed and adds the rows at the end.
  if (row < 1 || row > rows_ + 1 || count < 1) return false;
  moveLines(true, row, count);
  return true;
}

bool SheetModel::removeGridRows(int row, int count) {
  if (row < 1 || row > rows_ || count < 1) return false;
  // The count is cut to the rows there are: removing 10 from row 8 of 9 removes 9 - 8 + 1 = 2.
  moveLines(true, row, -std::min(count, rows_ - row + 1));
  return true;
}

bool SheetModel::insertGridColumns(int column, int count) {
  if (column < 1 || column > columns_ + 1 || count < 1) return false;
  moveLines(false, column, count);
  return true;
}

bool SheetModel::removeGridColumns(int column, int count) {
  if (column < 1 || column > columns_ || count < 1) return false;
  moveLines(false, column, -std::min(count, columns_ - column + 1));
  return true;
}

namespace {
// Stands for all cells. step cuts it to the grid both before and after the change, so each
// snapshot covers the grid at the size it then has.
const QRect kWholeSheet(1, 1, 1 << 29, 1 << 29);
}

void SheetModel::editInsertRows(int row, int count) {
  step(
      tr("Insert rows"), kWholeSheet, [&] { insertGridRows(row, count); }, true);
}

void SheetModel::editRemoveRows(int row, int count) {
  step(
      tr("Delete rows"), kWholeSheet, [&] { removeGridRows(row, count); }, true);
}

void SheetModel::editInsertColumns(int column, int count) {
  step(
      tr("Insert columns"), kWholeSheet, [&] { insertGridColumns(column, count); }, true);
}

void SheetModel::editRemoveColumns(int column, int count) {
  step(
      tr("Delete columns"), kWholeSheet, [&] { removeGridColumns(column, count); }, true);
}

// ---- undo

std::shared_ptr<SheetModel::Snapshot> SheetModel::snapshot(const QRect& area) const {
  auto s = std::make_shared<Snapshot>();
  s->rows = rows_;
  s->columns = columns_;
  s->area = area;
  for (const auto& [k, c] : cells_) {
    int r = static_cast<int>(k >> 32), col = static_cast<int>(k & 0xffffffffu);
    if (area.contains(col, r))
      s->cells.emplace(k, c);
    else if (c.isFormula())
      s->values.emplace(k, c.value);
  }
  s->spans = spans_;
  s->widths = widths_;
  s->heights = heights_;
  s->hiddenRows = hiddenRows_;
  s->hiddenColumns = hiddenColumns_;
  s->names = names_;
  return s;
}

// Brings back the snapshot's state provided that, outside its area, nothing but formula values has
// changed in the cells since; other changes to cells out there would stay.
void SheetModel::restore(const Snapshot& s) {
  bool resized = s.rows != rows_ || s.columns != columns_;
  // The reset has to begin before the row and column counts change. At an unchanged size the views
  // keep their state and are only told that all data changed.
  if (resized) beginResetModel();
  rows_ = s.rows;
  columns_ = s.columns;
  for (auto it = cells_.begin(); it != cells_.end();) {
    int r = static_cast<int>(it->first >> 32), col = static_cast<int>(it->first & 0xffffffffu);
    // Emptying the area first also removes cells added since the snapshot, and those that lie past
    // the restored size.
    it = s.area.contains(col, r) || !contains(r, col) ? cells_.erase(it) : std::next(it);
  }
  for (const auto& [k, c] : s.cells) cells_[k] = c;
  for (const auto& [k, v] : s.values) {
    auto it = cells_.find(k);
    // A value whose cell has gone is dropped; assigning by key would create a cell without a text.
    if (it != cells_.end()) it->second.value = v;
  }
  spans_ = s.spans;
  widths_ = s.widths;
  heights_ = s.heights;
  hiddenRows_ = s.hiddenRows;
  hiddenColumns_ = s.hiddenColumns;
  names_ = s.names;
  if (resized)
    endResetModel();
  else if (rows_ && columns_)
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  emit spansChanged();
  emit sizesChanged();
}

void SheetModel::editStep(const QString& caption, const QRect& area, const std::function<void()>& change) {
  step(caption, area, change, true);
}

// The way into the undo stack for the edit methods. The outermost call takes the snapshots,
// recalculates and pushes; a call made from within its change just runs and becomes part of the
// same step. The change may write cells only inside area, as undo does not restore others. Spans,
// sizes, hidden flags and names are saved whole, whatever the area. texts tells that formulas may
// need new results.
void SheetModel::step(const QString& caption, const QRect& area, const std::function<void()>& change, bool texts,
                      const QString& mergeKey) {
  if (stepDepth_ > 0) {
    change();
    // Only ever set here, so one nested text change is enough to make the outer step recalculate,
    // even if that step began with texts false.
    if (texts) textsChanged_ = true;
    return;
  }
  textsChanged_ = texts;
  auto before = snapshot(area.intersected(QRect(1, 1, columns_, rows_)));
  ++stepDepth_;
  try {
    change();
    // Comes before the second snapshot, so that redo brings back the new results without calling
    // the engine.
    if (autoRecalc_ && textsChanged_) recalculate(1);
  } catch (...) {
    --stepDepth_;
    // If the change or the engine throws, the first snapshot is put back, nothing is pushed, and
    // the caller still gets the exception.
    restore(*before);
    throw;
  }
  --stepDepth_;
  // the grid may have grown or shrunk (rows or columns inserted or removed)
  undo_.push(
      new SnapshotCommand(this, caption, before, snapshot(area.intersected(QRect(1, 1, columns_, rows_))), mergeKey));
}

void SheetModel::editText(int row, int column, const QString& text) {
  // Without this test a place outside the grid would leave an undo step that changes nothing.
  if (!contains(row, column)) return;
  editStep(tr("Edit"), QRect(column, row, 1, 1), [&] { setText(row, column, text); });
}

void SheetModel::editFormat(const QRect& area, const std::function<void(CellFormat&)>& change, const QString& caption) {
  step(
      caption, area,
      [&] {
        QRect a = area.intersected(QRect(1, 1, columns_, rows_));
        for (int r = a.top(); r <= a.bottom(); ++r)
          for (int c = a.left(); c <= a.right(); ++c) {
            // Works on a copy, since cell() may answer the blank cell that all empty places share.
            CellFormat f = cell(r, c).format;
            change(f);
            setFormat(r, c, f);
          }
      },
      false);
}

void SheetModel::editMerge(const QRect& area) {
  step(
      tr("Merge"), area, [&] { mergeCells(area.top(), area.left(), area.height(), area.width()); }, false);
}

void SheetModel::editSplit(const QRect& area) {
  step(
      tr("Split"), area,
      [&] {
        // Takes any span that touches the area, also one reaching out of it. Undo still brings it
        // back, as a snapshot holds the spans of the whole sheet.
        auto n = std::erase_if(spans_, [&](const Span& s) {
          return overlaps(s, Span{area.top(), area.left(), area.height(), area.width()});
        });
        if (n) emit spansChanged();
      },
      false);
}

void SheetModel::editComment(int row, int column, const QString& comment) {
  step(
      tr("Comment"), QRect(column, row, 1, 1), [&] { setComment(row, column, comment); }, false);
}

void SheetModel::editRemoveComments(const QRect& area) {
  step(
      tr("Remove comments"), area,
      [&] {
        for (auto& [p, c] : usedCells())
          if (area.contains(p) && !c.comment.isEmpty()) setComment(p.y(), p.x(), QString());
      },
      false);
}

// Empties texts only; formats and comments stay. Because texts change, the formulas are
// recalculated in the same step.
void SheetModel::editClear(const QRect& area) {
  editStep(tr("Clear"), area, [&] {
    for (auto& [p, c] : usedCells())
      if (area.contains(p) && !c.text.isEmpty()) setText(p.y(), p.x(), QString());
  });
}

// The empty area saves no whole cells, as the sizes are in the snapshot anyway. The column is part
// of the merge key: further changes to column 3 join its step, while a change to column 4 starts a
// new one.
void SheetModel::editColumnWidth(int column, int pixels) {
  step(
      tr("Column width"), QRect(), [&] { setColumnWidth(column, pixels); }, false,
      QStringLiteral("width %1").arg(column));
}

void SheetModel::editRowHeight(int row, int pixels) {
  step(
      tr("Row height"), QRect(), [&] { setRowHeight(row, pixels); }, false, QStringLiteral("height %1").arg(row));
}

void SheetModel::editColumnHidden(int column, bool hidden) {
  step(
      hidden ? tr("Hide column") : tr("Show column"), QRect(), [&] { setColumnHidden(column, hidden); }, false);
}

void SheetModel::editRowHidden(int row, bool hidden) {
  step(
      hidden ? tr("Hide row") : tr("Show row"), QRect(), [&] { setRowHidden(row, hidden); }, false);
}

// ---- Qt model

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  int r = index.row() + 1, c = index.column() + 1;
  const Cell& cl = cell(r, c);
  switch (role) {
    case Qt::DisplayRole:
      return displayText(r, c);
    case Qt::EditRole:
      // Gives the text as entered, so an editor opens on the formula and not on its result.
      return cl.text;
    case Qt::ToolTipRole:
      return cl.comment.isEmpty() ? QVariant() : QVariant(cl.comment);
    case Qt::FontRole:
      return fontOf(r, c);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignmentOf(r, c));
    case Qt::ForegroundRole:
      return cl.format.fontColor.isValid() ? QVariant(QBrush(cl.format.fontColor)) : QVariant();
    case Qt::BackgroundRole:
      return cl.format.background.isValid() ? QVariant(QBrush(cl.format.background)) : QVariant();
    default:
      return {};
  }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  int r = index.row() + 1, c = index.column() + 1;
  // editText does not look at the read-only marks, so code that calls it directly has to test them
  // itself.
  if (readOnly_ || cell(r, c).format.readOnly) return false;
  QString t = value.toString();
  // Closing an editor without a change counts as success and leaves no undo step.
  if (t == cell(r, c).text) return true;
  editText(r, c, t);
  return true;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!readOnly_ && !cell(index.row() + 1, index.column() + 1).format.readOnly) f |= Qt::ItemIsEditable;
  return f;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return orientation == Qt::Horizontal ? columnName(section + 1) : QString::number(section + 1);
}

// The letters are digits from 1 to 26 without a zero, hence the 1 taken off each time. For 28, 27
// % 26 = 1 gives B and 27 / 26 = 1 goes on to give A, making AB. Zero or less gives an empty name.
QString SheetModel::columnName(int column) {
  QString s;
  while (column > 0) {
    int d = (column - 1) % 26;
    s.prepend(QChar(u'A' + d));
    column = (column - 1) / 26;
  }
  return s;
}

QString SheetModel::cellName(int row, int column) { return columnName(column) + QString::number(row); }

// Reads letters and then digits, in either case and each with an optional dollar sign in front:
// $b$12 gives row 12, column 2. row and column are set only on success, and whether the grid has
// such a cell is not tested.
bool SheetModel::parseCellName(const QString& name, int& row, int& column) {
  QString s = name.trimmed().toUpper();
  int i = 0, n = static_cast<int>(s.size());
  if (i < n && s[i] == u'$') ++i;
  int col = 0, letters = 0;
  while (i < n && s[i] >= u'A' && s[i] <= u'Z' && letters < 7) {
    col = col * 26 + (s[i].unicode() - u'A' + 1);
    ++i;
    ++letters;
  }
  if (!letters) return false;
  if (i < n && s[i] == u'$') ++i;
  int r = 0, digits = 0;
  // Nine digits fit an int; a tenth stays unread and fails the i != n test below. isDigit also
  // accepts the digits of other scripts, for which subtracting the character 0 would give a wrong
  // number, so these are shut out by the test for 128.
  while (i < n && s[i].isDigit() && s[i].unicode() < 128 && digits < 9) {
    r = r * 10 + (s[i].unicode() - u'0');
    ++i;
    ++digits;
  }
  if (!digits || i != n || r < 1) return false;
  row = r;
  column = col;
  return true;
}

}  // namespace fis::sheet
