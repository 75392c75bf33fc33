// Inside the cell formula parser: values, arguments, and the built-in function table.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "GridFormula.h"

namespace fis::reports::formula_detail {

struct Value {
  bool isText = false;
  double number = 0;
  QString text;
  static Value of(double v) { return {false, v, {}}; }
  static Value of(const QString& t) { return {true, 0, t}; }
};

// A rectangle of cells in grid indexes, both corners included.
struct Range {
  int top = 0, left = 0, bottom = 0, right = 0;
  int rows() const { return bottom - top + 1; }
  int columns() const { return right - left + 1; }
};

// One argument of a list function: a range or a value.
struct Item {
  bool isRange = false;
  Range range;
  Value value;
};

// The first error, thrown through the parser; `at` is an index into the working text.
struct Failure {
  int code;
  int at;
  QString name;
};

// How a function takes its arguments.
enum class Shape {
  None,        // no arguments; "()" may follow
  Fixed,       // exactly `count` expressions
  NumberList,  // any number of expressions and ranges, as numbers
  TextList,    // any number of expressions and ranges, as texts
  Items,       // any number of expressions and ranges, as they are
  Entry,       // one expression handed to the formula entry
};

class Call {
 public:
  Call(TGridFormula& f, int at) : f_(f), at_(at) {}
  std::vector<Value> args;      // Fixed, Entry
  std::vector<double> numbers;  // NumberList
  QStringList texts;            // TextList
  std::vector<Item> items;      // Items

  double num(size_t i) const { return f_.toNumber(args[i]); }
  QString text(size_t i) const { return f_.toText(args[i]); }
  QString textOf(const Value& v) const { return f_.toText(v); }
  double numOf(const Value& v) const { return f_.toNumber(v); }
  [[noreturn]] void fail(int code) const { throw Failure{code, at_, {}}; }
  int row() const { return f_.row_; }
  int column() const { return f_.column_; }
  // The cell's value as text (a calculated value, else its text).
  QString cellText(int row, int column) const { return f_.cellText(row, column); }
  std::mt19937_64& random() { return f_.random_; }
  FormulaEntry* entry() const { return f_.entry_; }

 private:
  TGridFormula& f_;
  int at_;
};

using Handler = Value (*)(Call&);

struct FunctionDef {
  const char* name;
  Shape shape;
  int count;  // Fixed: the number of arguments
  Handler run;
};

// The function of that (upper-case) name, or null.
const FunctionDef* findFunction(const QString& name);
int functionCount();

// Criteria of COUNTIF, MATCH and LOOKUP: case-insensitive, "*" and "?" wildcards, a leading
// "=", "<>", "<", "<=", ">" or ">=" comparing numbers when both sides are numbers (an item that
// is no number is then neither less nor greater than a number), else texts.
bool matchesCriterion(const QString& item, const QString& criterion);

}  // namespace fis::reports::formula_detail
