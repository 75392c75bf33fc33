// TGridFormula: the cell formula language of the report grids. One parser per sheet; the sheet
// hands it each formula (the text after "=") with the cell's grid row and column.
#pragma once

#include <QString>
#include <functional>
#include <random>

#include "FormulaEntry.h"
#include "SheetTypes.h"

namespace fis::reports {

namespace formula_detail {
struct Value;
struct Item;
struct Range;
class Call;
}  // namespace formula_detail

// The first error of a calculation.
struct FormulaError {
  int code = 0;      // 2 division by zero, 3 domain, 4 reference outside the grid, 6 unknown grid,
                     // 7 argument count, 9 "(" missing, 10 ")" missing, 11 separator missing,
                     // 13 unknown function, 14 syntax
  int position = 0;  // 1-based, in the formula text as written (blanks counted)
  QString name;      // codes 6 and 13: the grid or function name
};

class TGridFormula : public sheet::FormulaEngine {
 public:
  explicit TGridFormula(FormulaEntry* entry = nullptr);
  ~TGridFormula() override;

  void setFormulaEntry(FormulaEntry* entry) { entry_ = entry; }
  FormulaEntry* formulaEntry() const { return entry_; }
  // With a decimal comma "," is the decimal separator and ";" the only argument separator;
  // otherwise "." is the decimal separator and both "," and ";" separate arguments.
  void setDecimalComma(bool on) { decimalComma_ = on; }
  bool decimalComma() const { return decimalComma_; }
  // Hears the first error of each failed calculation, with the cell.
  std::function<void(const FormulaError&, int row, int column)> onError;

  // One calculation: the formula text (without "="), the cell being calculated and the sheet.
  // Answers false after an error (see lastError()); `number` or `text` hold the value (a text
  // when the formula produced a non-empty text).
  void setFormula(const QString& text);
  QString formula() const { return formula_; }
  QString workingText() const { return work_; }
  void setCell(int row, int column) {
    row_ = row;
    column_ = column;
  }
  bool calculate(const sheet::CellSource& source, double& number, QString& text, bool& isText);
  const FormulaError& lastError() const { return error_; }

  // sheet::FormulaEngine
  void beginRecalculation(const sheet::CellSource& source) override;
  sheet::CellValue calculate(const QString& formula, int row, int column, const sheet::CellSource& source) override;
  void endRecalculation() override;

  // "ACCT(...)" and "GETT(...)" calls with a literal text argument in the formula texts.
  static QStringList literalEntryCalls(const QStringList& formulas);

 private:
  friend class formula_detail::Call;
  using Value = formula_detail::Value;
  using Item = formula_detail::Item;
  using Range = formula_detail::Range;

  Value expression();
  Value term();
  Value power();
  Value signedFactor();
  Value factor();
  Value number();
  Value quoted();
  Value word();
  Value callFunction(const QString& name, int at);
  Item argumentItem();
  bool atRange() const;
  Range range();
  bool reference(const QString& word, int at, int& row, int& column);
  QString readWord() const;
  bool isDelimiter(QChar c) const;
  bool isSeparator(QChar c) const;
  QChar peek() const { return pos_ < work_.size() ? work_[pos_] : QChar(); }
  [[noreturn]] void fail(int code, int at, const QString& name = {}) const;
  void enter();

  // values
  double toNumber(const Value& v) const;
  QString toText(const Value& v) const;
  double textNumber(const QString& t) const;
  bool readCellNumber(const QString& t, double& v) const;
  Value cellValue(int row, int column) const;
  QString cellText(int row, int column) const;

  FormulaEntry* entry_;
  bool decimalComma_ = false;
  QString formula_, work_;
  std::vector<int> map_;  // working index -> index in formula_
  int pos_ = 0, depth_ = 0;
  int row_ = 0, column_ = 0;
  const sheet::CellSource* source_ = nullptr;
  FormulaError error_;
  std::mt19937_64 random_;
};

}  // namespace fis::reports
