/*
 * Checks the sheet model without a view: cell names, bounds, calculation, display text, merged
 * blocks, sizes, inserting and removing rows and columns, and read-only cells. Calculation runs
 * through a small engine that adds a number to a referenced cell and records its calls, so order
 * and passes can be checked exactly. Grid coordinates start at 1, while the Qt model indexes used
 * with data, setData and flags start at 0.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "SheetModel.h"

using namespace fis::sheet;

namespace {

// Reads formulas of the form "<cell>+<number>": the referenced cell's value, else its text as a
// number (0 when it is none), plus the number. Counts the calls it hears.
class AddEngine : public FormulaEngine {
 public:
  int begins = 0, ends = 0, calls = 0;
  std::vector<QString> order;
  void beginRecalculation(const CellSource&) override { ++begins; }
  void endRecalculation() override { ++ends; }
  CellValue calculate(const QString& f, int row, int column, const CellSource& src) override {
    ++calls;
    // Kept by name so that a test can compare the whole calculation order.
    order.push_back(SheetModel::cellName(row, column));
    QStringList parts = f.split(u'+');
    int r = 0, c = 0;
    // Anything but two parts with a cell name first is an error, which is how "=bad" gives the
    // display test its error cell.
    if (parts.size() != 2 || !SheetModel::parseCellName(parts[0], r, c)) return CellValue::ofError(14, 1);
    CellValue v = src.cellValue(r, c);
    // A formula not yet calculated has no number, and its text, such as "=A3+1", converts to 0.
    // That makes the effect of calculation order visible.
    double base = v.kind == CellValue::Kind::Number ? v.number : src.cellText(r, c).toDouble();
    return CellValue::ofNumber(base + parts[1].toDouble());
  }
};

struct CellNameCase {
  const char* name;
  bool ok;
  int row, column;
};

}  // namespace

TEST(SheetModel, CellNamesReadAndWrite) {
  const CellNameCase cases[] = {
      {"A1", true, 1, 1},   {"b3", true, 3, 2},     {"$B$3", true, 3, 2}, {"Z9", true, 9, 26},
      {"AA1", true, 1, 27}, {"AZ10", true, 10, 52}, {"A0", false, 0, 0},  {"1A", false, 0, 0},
      {"A", false, 0, 0},   {"A1B", false, 0, 0},   {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    int r = 0, col = 0;
    EXPECT_EQ(SheetModel::parseCellName(c.name, r, col), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(r, c.row) << c.name;
      EXPECT_EQ(col, c.column) << c.name;
      // Writing the name back gives the plain form: "$b$3" style marks and small letters are gone,
      // so "$B$3" returns as "B3".
      EXPECT_EQ(SheetModel::cellName(r, col), QString(c.name).toUpper().remove(u'$')) << c.name;
    }
  }
}

TEST(SheetModel, CellsOutsideTheGridAreRefused) {
  SheetModel m(3, 2);
  EXPECT_FALSE(m.setText(0, 1, "fixed row"));
  EXPECT_FALSE(m.setText(4, 1, "below"));
  EXPECT_FALSE(m.setText(1, 3, "right"));
  EXPECT_TRUE(m.setText(3, 2, "last"));
  EXPECT_EQ(m.cellText(3, 2), "last");
  // Table index (2, 1) is grid cell (3, 2).
  EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), "last");
  // Section 26 is the 27th column, the first with two letters; the name is given even though this
  // sheet has two columns.
  EXPECT_EQ(m.headerData(26, Qt::Horizontal, Qt::DisplayRole).toString(), "AA");
  EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
  m.setSize(2, 2);
  // Shrinking the sheet to two rows discards the cell in row 3 instead of keeping it out of sight.
  EXPECT_EQ(m.cellText(3, 2), "");
  EXPECT_TRUE(m.usedCells().empty());
}

TEST(SheetModel, RecalculationRunsRowByRowAndSettlesInPasses) {
  SheetModel m(5, 3);
  AddEngine e;
  m.setFormulaEngine(&e);
  m.setText(1, 1, "=A2+1");
  m.setText(2, 1, "=A3+1");
  m.setText(3, 1, "5");
  m.setText(1, 2, "=A1+0");
  // One pass runs A1, B1, A2. A1 sees A2 without a value and gets 0 + 1 = 1, B1 takes that 1, and
  // A2 gets 5 + 1 = 6, too late for A1.
  m.recalculate(1);
  EXPECT_EQ(m.cellValue(1, 1).number, 1);  // A2 had no value yet and its text is no number
  EXPECT_EQ(m.cellValue(2, 1).number, 6);
  EXPECT_EQ(m.cellValue(1, 2).number, 1);  // B1 after A1 in the same row
  EXPECT_EQ((e.order), (std::vector<QString>{"A1", "B1", "A2"}));
  m.recalculate(2);
  // A1 now finds the 6 in A2 and becomes 7.
  EXPECT_EQ(m.cellValue(1, 1).number, 7);
  EXPECT_EQ(e.begins, 2);
  EXPECT_EQ(e.ends, 2);
  // Three formulas in one pass and then in two make 3 + 6 = 9 calls, while begin and end are heard
  // once per recalculation, not per pass.
  EXPECT_EQ(e.calls, 9);
}

TEST(SheetModel, DisplayFollowsSettingsAndFormats) {
  SheetModel m(3, 3);
  AddEngine e;
  m.setFormulaEngine(&e);
  // The sheet's value format applies to a calculated cell with no number format of its own: 1000 +
  // 1.5 shows as 1001.50.
  m.setValueFormat("%.2f");
  m.setText(1, 1, "=A2+1.5");
  m.setText(2, 1, "1000");
  m.setText(3, 1, "=bad");
  m.setText(1, 2, "1234.5");
  m.setText(1, 3, "abc");
  CellFormat f;
  f.numberFormat = "#,##0.00;-0.00";
  m.setFormat(1, 2, f);
  m.setFormat(1, 3, f);
  EXPECT_EQ(m.displayText(1, 1), "=A2+1.5");  // not yet calculated
  m.recalculate();
  EXPECT_EQ(m.displayText(1, 1), "1001.50");
  EXPECT_EQ(m.displayText(3, 1), "Error");
  EXPECT_EQ(m.displayText(1, 2), "1,234.50");
  // A number format leaves a text that isn't a number as it was entered.
  EXPECT_EQ(m.displayText(1, 3), "abc");
  m.setErrorText("#ERR");
  EXPECT_EQ(m.displayText(3, 1), "#ERR");
  m.setShowFormulas(true);
  EXPECT_EQ(m.displayText(1, 1), "=A2+1.5");
  // Showing formulas also turns off number formats, so the entered 1234.5 appears without its
  // comma.
  EXPECT_EQ(m.displayText(1, 2), "1234.5");
  EXPECT_EQ(m.data(m.index(0, 0), Qt::EditRole).toString(), "=A2+1.5");
}

TEST(SheetModel, MergesReplaceOverlappingBlocks) {
  SheetModel m(10, 10);
  // Covers rows 2 and 3, columns 2 to 4, so (3, 4) is its last cell and (4, 4) lies just below it.
  EXPECT_TRUE(m.mergeCells(2, 2, 2, 3));
  ASSERT_NE(m.spanAt(3, 4), nullptr);
  EXPECT_EQ(m.spanAt(3, 4)->row, 2);
  EXPECT_EQ(m.spanAt(4, 4), nullptr);
  EXPECT_TRUE(m.mergeCells(3, 4, 3, 1));  // overlaps the first block: it goes
  EXPECT_EQ(m.spans().size(), 1u);
  EXPECT_EQ(m.spanAt(2, 2), nullptr);
  EXPECT_TRUE(m.mergeCells(9, 9, 5, 5));  // cut at the grid's edge
  // Five rows from row 9 would end at 13; the sheet ends at 10, so two are left.
  EXPECT_EQ(m.spanAt(10, 10)->rowSpan, 2);
  // Splitting works from any cell of the block, here its bottom-right one.
  m.splitCell(10, 10);
  EXPECT_EQ(m.spanAt(9, 9), nullptr);
}

TEST(SheetModel, NamedCellsIgnoreCase) {
  SheetModel m(5, 5);
  EXPECT_TRUE(m.setCellName("Total", 4, 2));
  // Row 6 doesn't exist in a sheet of five, so the name is refused.
  EXPECT_FALSE(m.setCellName("Far", 6, 1));
  int r = 0, c = 0;
  ASSERT_TRUE(m.namedCell("TOTAL", r, c));
  EXPECT_EQ(r, 4);
  EXPECT_EQ(c, 2);
  // The name is listed as it was written, though lookup and removal ignore case.
  EXPECT_EQ(m.cellNames(), QStringList{"Total"});
  m.removeCellName("total");
  EXPECT_FALSE(m.namedCell("Total", r, c));
}

TEST(SheetModel, SizesAndHiddenRowsAndColumns) {
  SheetModel m(5, 5);
  // Sizes nobody has set come from the sheet's defaults.
  EXPECT_EQ(m.columnWidth(3), 64);
  EXPECT_EQ(m.rowHeight(3), 21);
  m.setColumnWidth(3, 120);
  m.setRowHeight(2, 40);
  m.setRowHidden(4, true);
  m.setColumnHidden(1, true);
  EXPECT_EQ(m.columnWidth(3), 120);
  EXPECT_EQ(m.rowHeight(2), 40);
  EXPECT_TRUE(m.isRowHidden(4));
  EXPECT_TRUE(m.isColumnHidden(1));
  m.setRowHidden(4, false);
  EXPECT_FALSE(m.isRowHidden(4));
}

TEST(SheetModel, InsertingAndRemovingRowsMovesEverythingAfterThem) {
  struct Case {
    const char* what;
    bool insert;
    int at, count;
    bool ok;
    int rows;
    std::vector<QString> columnA;  // rows 1..7 of column A
    std::vector<Span> spans;
    int tallRow, hiddenRow, namedRow;  // 0: gone
  };
  // Each case starts with 1 to 5 in column A, a block on rows 2 to 4 of column B, row 3 tall, row
  // 5 hidden and the name N on row 4. Inserting two rows at 3 falls inside the block, which grows
  // to five rows; inserting at its first row moves it down whole. Row 11 is one past the end and
  // appends, row 12 is refused.
  const Case cases[] = {
      {"insert 2 before row 3", true, 3, 2, true, 12, {"1", "2", "", "", "3", "4", "5"}, {{2, 2, 5, 1}}, 5, 7, 6},
      {"insert before a block", true, 2, 1, true, 11, {"1", "", "2", "3", "4", "5", ""}, {{3, 2, 3, 1}}, 4, 6, 5},
      {"insert after a block", true, 5, 1, true, 11, {"1", "2", "3", "4", "", "5", ""}, {{2, 2, 3, 1}}, 3, 6, 4},
      {"insert at the end", true, 11, 1, true, 11, {"1", "2", "3", "4", "5", "", ""}, {{2, 2, 3, 1}}, 3, 5, 4},
      {"insert past the end", true, 12, 1, false, 10, {"1", "2", "3", "4", "5", "", ""}, {{2, 2, 3, 1}}, 3, 5, 4},
      {"remove rows 3 and 4", false, 3, 2, true, 8, {"1", "2", "5", "", "", "", ""}, {}, 0, 3, 0},
      {"remove row 1", false, 1, 1, true, 9, {"2", "3", "4", "5", "", "", ""}, {{1, 2, 3, 1}}, 2, 4, 3},
      {"remove more than there are", false, 4, 100, true, 3, {"1", "2", "3", "", "", "", ""}, {{2, 2, 2, 1}}, 3, 0, 0},
      {"remove row 0", false, 0, 1, false, 10, {"1", "2", "3", "4", "5", "", ""}, {{2, 2, 3, 1}}, 3, 5, 4},
  };
  for (const Case& c : cases) {
    SheetModel m(10, 4);
    for (int r = 1; r <= 5; ++r) m.setText(r, 1, QString::number(r));
    m.mergeCells(2, 2, 3, 1);
    m.setRowHeight(3, 40);
    m.setRowHidden(5, true);
    m.setCellName("N", 4, 1);
    // Removing rows 3 and 4 leaves the block one cell, so it is no longer a block, and the height
    // and name of those rows go too. A count of 100 from row 4 is cut to the seven rows there are,
    // and three remain.
    EXPECT_EQ(c.insert ? m.insertGridRows(c.at, c.count) : m.removeGridRows(c.at, c.count), c.ok) << c.what;
    EXPECT_EQ(m.rowCount(), c.rows) << c.what;
    for (int r = 1; r <= 7; ++r)
      EXPECT_EQ(m.cellText(r, 1), c.columnA[static_cast<size_t>(r - 1)]) << c.what << " row " << r;
    EXPECT_EQ(m.spans(), c.spans) << c.what;
    // Both stay 0 when no row has the mark, matching the 0 that means gone in the table.
    int tall = 0, hidden = 0;
    for (int r = 1; r <= m.rowCount(); ++r) {
      if (m.rowHeight(r) == 40) tall = r;
      if (m.isRowHidden(r)) hidden = r;
    }
    EXPECT_EQ(tall, c.tallRow) << c.what;
    EXPECT_EQ(hidden, c.hiddenRow) << c.what;
    int nr = 0, nc = 0;
    EXPECT_EQ(m.namedCell("N", nr, nc) ? nr : 0, c.namedRow) << c.what;
  }
}

TEST(SheetModel, InsertingAndRemovingColumns) {
  SheetModel m(3, 5);
  for (int c = 1; c <= 5; ++c) m.setText(1, c, SheetModel::columnName(c));
  m.mergeCells(2, 2, 1, 3);
  m.setColumnWidth(4, 99);
  // The new column falls inside the block on columns 2 to 4, which widens to four columns; the
  // width set on column 4 moves to column 5 with its contents.
  EXPECT_TRUE(m.insertGridColumns(3, 1));
  EXPECT_EQ(m.columnCount(), 6);
  EXPECT_EQ(m.cellText(1, 4), "C");
  EXPECT_EQ(m.spans(), (std::vector<Span>{{2, 2, 1, 4}}));
  EXPECT_EQ(m.columnWidth(5), 99);
  // The block on columns 2 to 5 loses its first column and shifts left by two, leaving columns 1
  // to 3. Column 1 is now the empty one inserted before.
  EXPECT_TRUE(m.removeGridColumns(1, 2));
  EXPECT_EQ(m.cellText(1, 1), "");
  EXPECT_EQ(m.cellText(1, 2), "C");
  EXPECT_EQ(m.spans(), (std::vector<Span>{{2, 1, 1, 3}}));
  EXPECT_EQ(m.columnWidth(3), 99);
  // Four columns are left, so a removal that starts at column 5 is refused.
  EXPECT_FALSE(m.removeGridColumns(5, 1));
}

TEST(SheetModel, ReadOnlyCellsRefuseViewEdits) {
  SheetModel m(3, 3);
  CellFormat f;
  f.readOnly = true;
  m.setFormat(1, 1, f);
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
  // setData is the way the view's editor writes, and it checks the format itself instead of
  // relying on the missing editable flag.
  EXPECT_FALSE(m.setData(m.index(0, 0), "x", Qt::EditRole));
  EXPECT_TRUE(m.setData(m.index(0, 1), "y", Qt::EditRole));
  EXPECT_EQ(m.cellText(1, 2), "y");
  m.setReadOnly(true);
  // The whole sheet's flag also stops a cell whose own format allows editing.
  EXPECT_FALSE(m.setData(m.index(0, 1), "z", Qt::EditRole));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
