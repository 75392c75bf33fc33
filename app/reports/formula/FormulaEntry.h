// The formula evaluation entry that the cell functions ACCT and GETT hand their calls to.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace fis::reports {

// Raised by an entry (or for its answer) when a ledger or report formula cannot be evaluated.
// It is not a formula error: it passes out of the calculation to whoever recalculates.
class FormulaEntryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FormulaEntry {
 public:
  virtual ~FormulaEntry() = default;
  // A sheet recalculation begins. `calls` are the ACCT and GETT calls the sheet's formulas hold
  // with a literal text argument, as they will be handed over ("ACCT(1001,01,0,0,1,12,001)"),
  // each once, in sheet order; an entry may fetch them together.
  virtual void beginRecalculation(const QStringList& calls) { (void)calls; }
  // Evaluates "ACCT(...)" or "GETT(...)" and answers the value as number text.
  virtual QString evaluateFormula(const QString& formula) = 0;
  virtual void endRecalculation() {}
};

// Stands in for the ledger formulas until they are there: records what it hears and answers
// from a table (formula text -> answer), `defaultAnswer` for any other formula.
class RecordingFormulaEntry : public FormulaEntry {
 public:
  QStringList evaluated;              // every formula handed over, in order
  QList<QStringList> recalculations;  // the calls heard at each begin
  int begins = 0, ends = 0;
  QMap<QString, QString> answers;
  QString defaultAnswer = QStringLiteral("0");

  void beginRecalculation(const QStringList& calls) override {
    ++begins;
    recalculations << calls;
  }
  QString evaluateFormula(const QString& formula) override {
    evaluated << formula;
    return answers.value(formula, defaultAnswer);
  }
  void endRecalculation() override { ++ends; }
};

}  // namespace fis::reports
