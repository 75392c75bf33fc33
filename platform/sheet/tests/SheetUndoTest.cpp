/*
 * Checks that edits of a SheetModel can be undone and redone exactly, by comparing snapshots of
 * its public state before and after. The edit... methods and setData put steps on the undo stack,
 * while plain setText prepares a sheet without adding a step. Small formula engines stand in for a
 * real one, to give predictable values or to count recalculations. The last test covers a step
 * that throws halfway.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "SheetModel.h"

using namespace fis::sheet;

namespace {

// Everything an undo step must give back, read through the public interface.
struct State {
  // The snapshot holds cells with their texts and formats. The lengths of the width and height
  // lists also record the size of the sheet, so inserted or removed rows and columns show up.
  std::vector<std::pair<QPoint, Cell>> cells;
  std::vector<Span> spans;
  std::vector<int> widths, heights;
  std::vector<bool> hiddenRows, hiddenColumns;
  QStringList names;
  bool operator==(const State&) const = default;
};

State stateOf(const SheetModel& m) {
  State s{m.usedCells(), m.spans(), {}, {}, {}, {}, m.cellNames()};
  for (const QString& n : m.cellNames()) {
    int r = 0, c = 0;
    m.namedCell(n, r, c);
    // The names are followed by the cells they point to, so a name that moves with an inserted row
    // changes the state even though the name itself stays.
    s.names << SheetModel::cellName(r, c);
  }
  for (int c = 1; c <= m.columnCount(); ++c) {
    s.widths.push_back(m.columnWidth(c));
    s.hiddenColumns.push_back(m.isColumnHidden(c));
  }
  for (int r = 1; r <= m.rowCount(); ++r) {
    s.heights.push_back(m.rowHeight(r));
    s.hiddenRows.push_back(m.isRowHidden(r));
  }
  return s;
}

// "=<cell>*2" doubles the cell's number.
class DoubleEngine : public FormulaEngine {
 public:
  CellValue calculate(const QString& f, int, int, const CellSource& src) override {
    int r = 0, c = 0;
    // The engine gets the formula without its "=", so "A1*2" is cut to "A1". A name that can't be
    // parsed gives an error value.
    if (!SheetModel::parseCellName(f.section(u'*', 0, 0), r, c)) return CellValue::ofError(14, 1);
    CellValue v = src.cellValue(r, c);
    // A calculated number is used as it is; otherwise the cell's text is converted, and text that
    // is no number counts as 0.
    return CellValue::ofNumber((v.kind == CellValue::Kind::Number ? v.number : src.cellText(r, c).toDouble()) * 2);
  }
};

}  // namespace

TEST(SheetUndo, MixedStepsUndoAndRedoToEveryEarlierState) {
  SheetModel m(8, 6);
  DoubleEngine engine;
  m.setFormulaEngine(&engine);
  m.setText(1, 1, "3");
  m.setText(1, 2, "=A1*2");
  m.recalculate();
  // The stack starts empty, so its count can be compared with the number of steps below.
  m.undoStack()->clear();

  using Step = std::function<void()>;
  // Single cells are given as row, column, but areas are QRect(column, row, columns, rows). So
  // QRect(3, 3, 2, 3) merges columns 3 to 4 of rows 3 to 5, and the later split names row 4,
  // column 4, a cell inside that block and not its corner. The order matters: the later steps
  // insert and remove rows and columns that hold the earlier results.
  const std::vector<Step> steps = {
      [&] { m.editText(1, 1, "5"); },
      [&] { m.editText(2, 1, "text"); },
      [&] {
        m.editFormat(
            QRect(1, 1, 2, 2),
            [](CellFormat& f) {
              f.bold = true;
              f.background = Qt::yellow;
            },
            "Bold");
      },
      [&] { m.editMerge(QRect(3, 3, 2, 3)); },
      [&] { m.editComment(2, 1, "note"); },
      [&] {
        m.editFormat(
            QRect(2, 1, 1, 1),
            [](CellFormat& f) {
              f.numberFormat = "0.00";
              f.hAlign = HAlign::Right;
            },
            "Number");
      },
      [&] { m.editColumnWidth(2, 150); },
      [&] { m.editRowHeight(4, 33); },
      [&] { m.editRowHidden(5, true); },
      [&] { m.editColumnHidden(6, true); },
      [&] { m.editSplit(QRect(4, 4, 1, 1)); },
      [&] { m.editMerge(QRect(1, 6, 3, 1)); },
      [&] { m.editClear(QRect(1, 1, 1, 2)); },
      [&] { m.editRemoveComments(QRect(1, 1, 6, 8)); },
      [&] { m.editStep("Name", QRect(), [&] { m.setCellName("Total", 1, 2); }); },
      [&] { m.editInsertRows(2, 2); },
      [&] { m.editRemoveColumns(1, 1); },
      [&] { m.editInsertColumns(3, 2); },
      [&] { m.editRemoveRows(1, 3); },
      [&] { m.editText(1, 1, "=B9*2"); },  // a reference outside: an error value
  };
  // states[i] is the sheet after i steps, so there is one more state than there are steps.
  std::vector<State> states{stateOf(m)};
  for (const Step& s : steps) {
    s();
    states.push_back(stateOf(m));
    // A step without visible effect would let the undo check pass for nothing.
    ASSERT_NE(states.back(), states[states.size() - 2]) << "step " << states.size() - 1 << " changed nothing";
  }
  // One edit is one step: none is dropped and none is joined to its neighbour.
  EXPECT_EQ(m.undoStack()->count(), static_cast<int>(steps.size()));
  // B9 parses as a cell name, so DoubleEngine returns a number; it reports an error only when
  // parsing fails.
  EXPECT_EQ(m.cellValue(1, 1).kind, CellValue::Kind::Number);
  // The index is unsigned, so it is tested before it is lowered; the last pass runs with 0 and
  // nothing wraps.
  for (size_t i = steps.size(); i-- > 0;) {
    m.undoStack()->undo();
    ASSERT_EQ(stateOf(m), states[i]) << "after undoing step " << i + 1;
  }
  // With A1 back at "3" the formula must be calculated again: 6, not the 10 it had while A1 was
  // "5".
  EXPECT_EQ(m.cellValue(1, 2).number, 6);
  for (size_t i = 1; i <= steps.size(); ++i) {
    m.undoStack()->redo();
    ASSERT_EQ(stateOf(m), states[i]) << "after redoing step " << i;
  }
}

TEST(SheetUndo, ViewEditsAreStepsAndRecalculateOnlyWhenAutomatic) {
  SheetModel m(3, 3);
  DoubleEngine engine;
  m.setFormulaEngine(&engine);
  m.setText(1, 2, "=A1*2");
  // Model indexes count from zero, so index (0, 0) is cell A1. The view edits through this call.
  m.setData(m.index(0, 0), "4", Qt::EditRole);
  EXPECT_EQ(m.cellValue(1, 2).number, 8);
  // One step, from setData; the setText above left none.
  EXPECT_EQ(m.undoStack()->count(), 1);
  m.setAutoRecalculate(false);
  m.setData(m.index(0, 0), "5", Qt::EditRole);
  // A1 is now 5, but automatic recalculation is off, so the old result of 4 * 2 stays.
  EXPECT_EQ(m.cellValue(1, 2).number, 8);
  m.setData(m.index(0, 0), "5", Qt::EditRole);  // the same text again is no step
  EXPECT_EQ(m.undoStack()->count(), 2);
  m.undoStack()->undo();
  EXPECT_EQ(m.cellText(1, 1), "4");
}

TEST(SheetUndo, OnlyStepsThatChangeTextsRecalculate) {
  SheetModel m(3, 3);
  // Counts the starts of recalculations; the value it returns doesn't matter.
  struct Counting : FormulaEngine {
    int begins = 0;
    void beginRecalculation(const CellSource&) override { ++begins; }
    CellValue calculate(const QString&, int, int, const CellSource&) override { return CellValue::ofNumber(1); }
  } engine;
  m.setFormulaEngine(&engine);
  m.setText(1, 1, "=1");
  m.editFormat(
      QRect(1, 1, 2, 2), [](CellFormat& f) { f.italic = true; }, "Italic");
  m.editMerge(QRect(1, 2, 2, 1));
  m.editSplit(QRect(1, 2, 1, 1));
  m.editComment(1, 1, "c");
  m.editRemoveComments(QRect(1, 1, 3, 3));
  m.editColumnWidth(1, 80);
  m.editRowHeight(1, 30);
  m.editColumnHidden(2, true);
  m.editRowHidden(2, true);
  EXPECT_EQ(engine.begins, 0);  // a sheet of ledger formulas must not query on a column resize
  m.editText(2, 2, "x");
  m.editClear(QRect(2, 2, 1, 1));
  // Even an empty callback counts as a change of text, which makes the third recalculation after
  // editText and editClear.
  m.editStep("Any", QRect(), [] {});
  EXPECT_EQ(engine.begins, 3);
}

TEST(SheetUndo, AFailingStepLeavesTheSheetAsItWas) {
  SheetModel m(3, 3);
  m.setText(1, 1, "keep");
  State before = stateOf(m);
  EXPECT_THROW(m.editStep("Broken", QRect(1, 1, 3, 3),
                          [&] {
                            // The sheet is changed twice before the throw, so there is something
                            // to roll back. The exception must still reach the caller.
                            m.setText(1, 1, "changed");
                            m.mergeCells(1, 1, 2, 2);
                            throw std::runtime_error("stop");
                          }),
               std::runtime_error);
  EXPECT_EQ(stateOf(m), before);
  // A failed step must not stay on the stack, where undoing it would act on a sheet it never
  // changed.
  EXPECT_EQ(m.undoStack()->count(), 0);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
