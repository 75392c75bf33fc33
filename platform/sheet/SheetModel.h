// The spreadsheet grid's data: cells with text, calculated value and format, merged blocks,
// sizes, hidden rows and columns, named cells, sheet settings, recalculation and undo.
// Coordinates are grid indexes (row, column): A1 is (1, 1); row 0 and column 0 are the fixed
// row and column, shown as the view's headers and holding no cells.
//
// As a Qt model, index (r, c) is the grid cell (r + 1, c + 1).
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QRect>
#include <QUndoStack>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "SheetTypes.h"

namespace fis::sheet {

class SheetModel : public QAbstractTableModel, public CellSource {
  Q_OBJECT

 public:
  explicit SheetModel(int rows = 50, int columns = 20, QObject* parent = nullptr);
  ~SheetModel() override;

  // ---- size (data rows and columns, the fixed ones not counted)
  int rowCount() const override { return rows_; }
  int columnCount() const override { return columns_; }
  void setSize(int rows, int columns);  // cells, spans and names outside are dropped
  bool contains(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }

  // ---- cells. Setters outside the grid do nothing and answer false. None of them recalculates
  // or records an undo step; the edit* operations below do.
  const Cell& cell(int row, int column) const;  // a blank cell when there is none
  QString cellText(int row, int column) const override { return cell(row, column).text; }
  bool setText(int row, int column, const QString& text);  // clears the calculated value
  bool setFormat(int row, int column, const CellFormat& format);
  bool setComment(int row, int column, const QString& comment);
  bool setValue(int row, int column, const CellValue& value);  // as a recalculation would
  bool setCell(int row, int column, const Cell& cell);
  void clearCell(int row, int column);
  // The cells that hold anything, top row first, left to right.
  std::vector<std::pair<QPoint, Cell>> usedCells() const;  // QPoint(x = column, y = row)
  QRect usedRange() const;  // grid coordinates (x column, y row); empty when no cell is used

  // ---- what the sheet shows for a cell: the formula text when formulas are shown; else a
  // formula's value (a number by the cell's number format or the sheet's value format, the
  // error text after an error); a text that reads as a number by the cell's number format when
  // it has one; other texts as they are.
  QString displayText(int row, int column) const;
  // The font a cell is drawn with (the sheet's font and the cell's format) and its alignment
  // (General: a number to the right, a text to the left).
  QFont fontOf(int row, int column) const;
  QFont fontOf(int row, int column, const QFont& base) const;  // the cell's format over `base`
  Qt::Alignment alignmentOf(int row, int column) const;

  // ---- inserting and removing rows and columns: the cells, blocks, sizes, hidden lines and
  // names after them move; a block the lines go through grows or shrinks. Formula texts are not
  // rewritten. False when the place is outside the grid (an insert may go at the end + 1).
  bool insertGridRows(int row, int count = 1);
  bool removeGridRows(int row, int count = 1);
  bool insertGridColumns(int column, int count = 1);
  bool removeGridColumns(int column, int count = 1);

  // ---- merged blocks
  bool mergeCells(int row, int column, int rowSpan, int columnSpan);  // replaces overlapping ones
  void splitCell(int row, int column);                                // removes the block holding the cell
  const Span* spanAt(int row, int column) const;                      // the block holding the cell, if any
  const std::vector<Span>& spans() const { return spans_; }

  // ---- sizes in pixels and hidden rows and columns
  int columnWidth(int column) const;
  int rowHeight(int row) const;
  void setColumnWidth(int column, int pixels);
  void setRowHeight(int row, int pixels);
  int defaultColumnWidth() const { return defaultWidth_; }
  int defaultRowHeight() const { return defaultHeight_; }
  void setDefaultColumnWidth(int pixels);
  void setDefaultRowHeight(int pixels);
  bool isRowHidden(int row) const;
  bool isColumnHidden(int column) const;
  void setRowHidden(int row, bool hidden);
  void setColumnHidden(int column, bool hidden);

  // ---- named cells (names compare without regard to case)
  bool setCellName(const QString& name, int row, int column);
  void removeCellName(const QString& name);
  bool namedCell(const QString& name, int& row, int& column) const override;
  QStringList cellNames() const;  // as given, in upper-case order

  // ---- sheet settings
  QString valueFormat() const { return valueFormat_; }  // for calculated numbers; "" general
  void setValueFormat(const QString& format);
  QString errorText() const { return errorText_; }  // shown for a formula that failed
  void setErrorText(const QString& text);
  bool showFormulas() const { return showFormulas_; }
  void setShowFormulas(bool on);
  bool autoRecalculate() const { return autoRecalc_; }  // an edit recalculates the sheet once
  void setAutoRecalculate(bool on) { autoRecalc_ = on; }
  bool isReadOnly() const { return readOnly_; }  // the whole sheet
  void setReadOnly(bool on) { readOnly_ = on; }
  QFont defaultFont() const { return font_; }
  void setDefaultFont(const QFont& font);

  // ---- recalculation through the engine (not owned; null: formulas keep no value)
  void setFormulaEngine(FormulaEngine* engine) { engine_ = engine; }
  FormulaEngine* formulaEngine() const { return engine_; }
  // Calculates every formula cell `passes` times, row by row from the top, left to right; a
  // reference reads the last value calculated, so a cell that depends on one below it settles
  // in a later pass. The engine hears one begin and one end however many passes there are.
  void recalculate(int passes = 1);
  CellValue cellValue(int row, int column) const override { return cell(row, column).value; }
  QStringList formulaTexts() const override;

  // ---- undoable operations, one undo step each; those that change texts recalculate when
  // automatic recalculation is on. `area` is in grid coordinates (x column, y row).
  QUndoStack* undoStack() { return &undo_; }
  void editText(int row, int column, const QString& text);
  void editFormat(const QRect& area, const std::function<void(CellFormat&)>& change, const QString& caption);
  void editMerge(const QRect& area);
  void editSplit(const QRect& area);
  void editComment(int row, int column, const QString& comment);
  void editRemoveComments(const QRect& area);
  void editClear(const QRect& area);  // empties the texts
  // Widths of one column (heights of one row) set one after another are one step.
  void editColumnWidth(int column, int pixels);
  void editRowHeight(int row, int pixels);
  void editColumnHidden(int column, bool hidden);
  void editRowHidden(int row, bool hidden);
  void editInsertRows(int row, int count = 1);
  void editRemoveRows(int row, int count = 1);
  void editInsertColumns(int column, int count = 1);
  void editRemoveColumns(int column, int count = 1);
  // Any other change as one step: `change` runs between a snapshot of `area` (cells inside
  // it, plus spans, sizes, hidden rows and columns, names and formula values) before and after;
  // it may change texts, so it recalculates when automatic recalculation is on.
  void editStep(const QString& caption, const QRect& area, const std::function<void()>& change);

  // ---- Qt model
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }

  // Column letters of a 1-based column (1 A, 26 Z, 27 AA) and cell names ("B3" is row 3,
  // column 2); parseCellName reads "$B$3" and "b3" too.
  static QString columnName(int column);
  static QString cellName(int row, int column);
  static bool parseCellName(const QString& name, int& row, int& column);

  // A snapshot of the state an undo step restores (used by the undo commands).
  struct Snapshot;

 signals:
  void spansChanged();
  void sizesChanged();     // widths, heights, hidden rows or columns
  void settingsChanged();  // value format, error text, formulas shown, font
  void recalculated();

 private:
  using Key = quint64;
  static Key key(int row, int column) { return (static_cast<Key>(row) << 32) | static_cast<quint32>(column); }
  Cell* cellForWrite(int row, int column);
  void dropIfBlank(int row, int column);
  void cellChanged(int row, int column);
  std::shared_ptr<Snapshot> snapshot(const QRect& area) const;
  void restore(const Snapshot& s);
  void moveLines(bool rows, int at, int count);
  void step(const QString& caption, const QRect& area, const std::function<void()>& change, bool texts,
            const QString& mergeKey = {});
  friend class SnapshotCommand;

  int rows_, columns_;
  std::map<Key, Cell> cells_;
  std::vector<Span> spans_;
  std::map<int, int> widths_, heights_;
  std::map<int, bool> hiddenRows_, hiddenColumns_;
  struct NamedCell {
    QString name;
    int row, column;
  };
  std::map<QString, NamedCell> names_;  // by upper-case name
  int defaultWidth_ = 64, defaultHeight_ = 21;
  QString valueFormat_, errorText_ = QStringLiteral("Error");
  bool showFormulas_ = false, autoRecalc_ = true, readOnly_ = false;
  QFont font_;
  FormulaEngine* engine_ = nullptr;
  QUndoStack undo_;
  int stepDepth_ = 0;
  bool textsChanged_ = false;  // the running step changed texts
};

}  // namespace fis::sheet
