// What a sheet cell holds and the formula-engine interface the sheet calculates through.
//
// Coordinates are grid indexes, (row, column) in that order: row 0 and column 0 are the fixed
// row and column (the headers), so the cell A1 is (1, 1), B3 is (3, 2), and a formula's ROW()
// of A1 is 1.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace fis::sheet {

// Horizontal alignment; the numbers are the ones the report windows store.
enum class HAlign { General = -1, Left = 0, Right = 1, Center = 2 };
enum class VAlign { Top = 0, Center = 1, Bottom = 2 };

// Thin border lines on the sides of a cell.
struct Borders {
  bool left = false, top = false, right = false, bottom = false;
  bool operator==(const Borders&) const = default;
};

struct CellFormat {
  QString fontName;  // empty: the sheet's font
  int fontSize = 0;  // points; 0: the sheet's
  QColor fontColor;  // invalid: the default text colour
  bool bold = false, italic = false, underline = false;
  QColor background;                // start colour; invalid: none
  QColor backgroundEnd;             // gradient end colour (top to bottom); invalid: a plain background
  HAlign hAlign = HAlign::General;  // General: numbers right, texts left
  VAlign vAlign = VAlign::Center;
  bool wrap = false;
  QString numberFormat;  // "0.00", "#,##0.00;-0.00", "%.2f"...; empty: the sheet's value format
  bool readOnly = false;
  Borders borders;
  bool operator==(const CellFormat&) const = default;
};

// The result of calculating a formula cell.
struct CellValue {
  enum class Kind { None, Number, Text, Error };
  Kind kind = Kind::None;
  double number = 0;
  QString text;
  int errorCode = 0;      // Error: the engine's code
  int errorPosition = 0;  // Error: 1-based position in the formula text after "="
  QString errorName;      // Error: a name the error is about, if any

  static CellValue ofNumber(double v) { return {Kind::Number, v, {}, 0, 0, {}}; }
  static CellValue ofText(const QString& t) { return {Kind::Text, 0, t, 0, 0, {}}; }
  static CellValue ofError(int code, int position, const QString& name = {}) {
    return {Kind::Error, 0, {}, code, position, name};
  }
  bool isNone() const { return kind == Kind::None; }
  bool isError() const { return kind == Kind::Error; }
  bool operator==(const CellValue&) const = default;
};

struct Cell {
  QString text;  // as entered; a text beginning with "=" is a formula
  CellFormat format;
  QString comment;  // empty: none
  CellValue value;  // the last calculated value of a formula cell
  bool isFormula() const { return text.startsWith(u'='); }
  bool isBlank() const { return text.isEmpty() && comment.isEmpty() && format == CellFormat{} && value.isNone(); }
  bool operator==(const Cell&) const = default;
};

// A merged block: its top-left cell and its size in rows and columns.
struct Span {
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  bool contains(int r, int c) const { return r >= row && r < row + rowSpan && c >= column && c < column + columnSpan; }
  bool operator==(const Span&) const = default;
};

// What a formula engine reads of the sheet.
class CellSource {
 public:
  virtual ~CellSource() = default;
  virtual int rowCount() const = 0;     // data rows: grid rows 1..rowCount()
  virtual int columnCount() const = 0;  // data columns: grid columns 1..columnCount()
  virtual QString cellText(int row, int column) const = 0;
  // The last calculated value; Kind::None when the cell has none (no formula, or not yet
  // calculated in this sheet).
  virtual CellValue cellValue(int row, int column) const = 0;
  // A named cell of the sheet (names compare without regard to case).
  virtual bool namedCell(const QString& name, int& row, int& column) const = 0;
  // Every formula text of the sheet ("=" included), top row first, left to right.
  virtual QStringList formulaTexts() const = 0;
};

// Calculates formula cells. The sheet calls beginRecalculation once before a recalculation (of
// any number of passes) and endRecalculation once after it.
class FormulaEngine {
 public:
  virtual ~FormulaEngine() = default;
  virtual void beginRecalculation(const CellSource&) {}
  // `formula` is the cell text after its "=".
  virtual CellValue calculate(const QString& formula, int row, int column, const CellSource& source) = 0;
  virtual void endRecalculation() {}
};

}  // namespace fis::sheet
