// Cell names: letters in base 26 with A = 1, then the row.
#include <gtest/gtest.h>

#include "CellNames.h"

namespace fis::reports {
namespace {

// There is no digit for zero, so Z is followed by AA: 702 = 26*26 + 26 is ZZ and 703 = 26*26 + 26
// + 1 is AAA.
TEST(CellNames, NameColumnRowAndLetter) {
  struct Name {
    int column, row;
    const char* name;
  };
  for (const Name& c : {Name{27, 3, "AA3"}, Name{26, 3, "Z3"}, Name{703, 1, "AAA1"}, Name{1, 1, "A1"},
                        Name{52, 10, "AZ10"}, Name{702, 7, "ZZ7"}}) {
    EXPECT_EQ(CellName(c.column, c.row), c.name);
    EXPECT_EQ(CellColumn(c.name), c.column) << c.name;
    EXPECT_EQ(CellRow(c.name), c.row) << c.name;
  }
  struct Read {
    const char* name;
    int column, row;
  };
  // The single readers refuse nothing and give these numbers for incomplete names. For "3" the
  // column is -13, which equals 51 - 65 + 1 from the character codes of 3 and A. A row that
  // overflows or has a letter after it reads as 0.
  for (const Read& c : {Read{"C", 3, 0}, Read{"3", -13, 3}, Read{"AB", 1, 0}, Read{"", 0, 0}, Read{"aa3", 27, 3},
                        Read{"c12", 3, 12}, Read{"B99999999999", 2, 0}, Read{"C7x", 3, 0}}) {
    EXPECT_EQ(CellColumn(c.name), c.column) << c.name;
    EXPECT_EQ(CellRow(c.name), c.row) << c.name;
  }
  struct Letter {
    int column;
    const char* letters;
  };
  for (const Letter& c : {Letter{1, "A"}, Letter{26, "Z"}, Letter{27, "AA"}, Letter{28, "AB"}, Letter{0, ""}})
    EXPECT_EQ(ColumnLetter(c.column), c.letters) << c.column;
}

// Unlike the single readers, ParseCellName reports failure. Blanks around the name and small
// letters are accepted; a blank inside, a sign, a dollar, row 0 or an overflowing row is not.
TEST(CellNames, OnlyWellFormedNamesParse) {
  struct Case {
    const char* name;
    bool ok;
    int column, row;
  };
  for (const Case& c : {Case{"C7", true, 3, 7}, Case{" aa12 ", true, 27, 12}, Case{"", false, 0, 0},
                        Case{"7", false, 0, 0}, Case{"C", false, 0, 0}, Case{"C0", false, 0, 0},
                        Case{"C-1", false, 0, 0}, Case{"$C$7", false, 0, 0}, Case{"C 7", false, 0, 0},
                        Case{"中1", false, 0, 0}, Case{"C99999999999", false, 0, 0}}) {
    int col = 0, row = 0;
    EXPECT_EQ(ParseCellName(c.name, col, row), c.ok) << c.name;
    // Column and row are compared only after a successful parse, so the test promises nothing
    // about them after a failure.
    if (c.ok) {
      EXPECT_EQ(col, c.column) << c.name;
      EXPECT_EQ(row, c.row) << c.name;
    }
  }
}

}  // namespace
}  // namespace fis::reports
