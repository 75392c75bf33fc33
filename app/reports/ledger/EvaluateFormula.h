// The formula evaluation of the report and analysis windows: a formula of ACCT, GETT and
// arithmetic evaluated for the formula context (FormulaContext.h) by the script data functions,
// and the formula entry that the cell formulas of a sheet hand their ACCT and GETT calls to.
#pragma once

#include <QStringList>
#include <string>

#include "FormulaEntry.h"
#include "LedgerFormulas.h"

namespace fis::reports {

// The value of `formula` as number text, through a new TDBCore on the session's data-access
// object with the formula context as its period. With a memo, repeated look-ups of one
// recalculation are asked once. Errors (a company without a usable link, a query that fails,
// a formula that is no expression) pass to the caller.
std::string EvaluateFormula(const std::string& formula, script::FormulaMemo* memo = nullptr);

// The entry a report sheet's cell formulas use. A recalculation keeps one memo; when it begins,
// the ledger queries of every literal ACCT call of the sheet are planned and fetched together,
// per connection text, as a few union queries split back by the call's tag.
class LedgerFormulaEntry : public FormulaEntry {
 public:
  void beginRecalculation(const QStringList& calls) override;
  QString evaluateFormula(const QString& formula) override;
  void endRecalculation() override;

  // Statements fetched ahead in the last recalculation, and the queries that took.
  int prefetched() const { return prefetched_; }
  int batchQueries() const { return batchQueries_; }
  // Milliseconds the last beginning took (planning and fetching ahead).
  qint64 prefetchMs() const { return prefetchMs_; }
  // At most this many statements go into one union query.
  static constexpr int kBatchSize = 30;

 private:
  script::FormulaMemo memo_;
  int prefetched_ = 0, batchQueries_ = 0;
  qint64 prefetchMs_ = 0;
};

}  // namespace fis::reports
