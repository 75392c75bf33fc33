/*
 * Evaluates ledger formulas through the script core and fills a memo ahead of a sheet's
 * recalculation. beginRecalculation plans the ACCT calls, groups their statements by connection
 * text, fetches them in union queries and stores each answer in the memo under its own statement.
 * evaluateFormula then passes that memo to the core for each call, and endRecalculation empties
 * it. The period and company come from the global formula context, which must be set before a
 * recalculation begins.
 */
#include "EvaluateFormula.h"

#include <QElapsedTimer>
#include <map>

#include "DataClient.h"
#include "DataPacket.h"
#include "FormulaContext.h"
#include "TDBCore.h"

namespace fis::reports {
namespace {

using com::Variant;

// The formulas' data straight through the session's data-access client.
class SessionFormulaData : public script::FormulaData {
 public:
  Variant accountSetQuery(const std::string& sql) override { return app::GetDataBySQL(sql, -1); }
  bool checkConnection(const std::string& cnn) override { return app::CheckCnt(cnn); }
  Variant ledgerQuery(const std::string& cnn, const std::string& sql) override {
    return app::GetDataWithCnn(cnn, sql);
  }
};

// Snapshot of the global context, so that the planner works with the company and period set for
// this recalculation.
script::FormulaPeriod contextPeriod() {
  script::FormulaPeriod p;
  p.company = FormulaCompany;
  p.year = FormulaYear;
  p.quarter = FormulaQuarter;
  p.month = FormulaMonth;
  p.mode = static_cast<int>(FormulaPeriodMode);
  p.baseYear = FormulaBaseYear;
  p.baseQuarter = FormulaBaseQuarter;
  p.baseMonth = FormulaBaseMonth;
  return p;
}

// The argument list of the first ACCT call of a formula, cleaned as the evaluation cleans it.
std::string acctList(std::string t, const std::string& company) {
  // With company 001, =Acct("1001,05,0,0,0,0,XCOMPANY") becomes 1001,05,0,0,0,0,001. Upper case
  // comes first, so that Acct and xcompany are found however they are written.
  std::string u;
  for (char c : t)
    if (c != '=' && c != '\r' && c != '\n') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The search goes on behind the inserted company, so a company text that itself holds XCOMPANY
  // cannot loop for ever.
  for (size_t at = u.find("XCOMPANY"); at != std::string::npos; at = u.find("XCOMPANY", at + company.size()))
    u.replace(at, 8, company);
  const size_t start = u.find("ACCT");
  if (start == std::string::npos) return {};
  const size_t close = u.find(')', start);
  if (close == std::string::npos) return {};
  std::string list;
  for (char c : u.substr(start + 4, close - start - 4))
    if (c != '(' && c != '"') list += c;
  return list;
}

}  // namespace

std::string EvaluateFormula(const std::string& formula, script::FormulaMemo* memo) {
  // Each call gets a new core; only the memo carries anything from one formula to the next.
  script::TDBCore core(Variant::counted({app::BuildScriptContext(nullptr, false, false), FormulaParams()}));
  core.InitPeriod();
  core.SetFormulaMemo(memo);
  return core.GetValue(formula);
}

void LedgerFormulaEntry::beginRecalculation(const QStringList& calls) {
  QElapsedTimer timer;
  timer.start();
  // Answers belong to one context and one state of the ledger, so nothing of an earlier
  // recalculation may stay.
  memo_.clear();
  prefetched_ = batchQueries_ = 0;
  SessionFormulaData direct;
  // The memo outlives this local object, which is why its inner source is set back to null at the
  // end.
  memo_.setInner(&direct);
  script::LedgerFormulas planner(memo_, contextPeriod());
  // Statements per connection text, each once.
  std::map<std::string, std::vector<std::string>> byConnection;
  for (const QString& call : calls) {
    const std::string list = acctList(call.toStdString(), FormulaCompany);
    // No ACCT, or one without a closing bracket: there is nothing to plan.
    if (list.empty()) continue;
    std::optional<script::AcctPlan> plan;
    try {
      plan = planner.PlanAcct(list);
    } catch (const std::exception&) {
      continue;  // left to its own evaluation, which reports the failure
    }
    if (!plan) continue;
    auto& v = byConnection[plan->cnnText];
    // Calls that need the same statement on the same connection share one entry.
    for (const auto& q : plan->queries)
      if (std::find(v.begin(), v.end(), q) == v.end() && !memo_.hasLedger(plan->cnnText, q)) v.push_back(q);
  }
  for (const auto& [cnn, statements] : byConnection) {
    // 70 statements go out as 0 to 29, 30 to 59 and 60 to 69, three queries in all.
    for (size_t from = 0; from < statements.size(); from += kBatchSize) {
      const size_t to = std::min(statements.size(), from + kBatchSize);
      std::string sql;
      for (size_t i = from; i < to; ++i) {
        if (!sql.empty()) sql += " union all ";
        // The tag is the index in statements, not in the batch, so a row leads straight back to
        // its statement.
        sql += "select " + std::to_string(i) + " as FCALLNO, t.* from (" + statements[i] + ") t";
      }
      dataset::DataPacket all;
      try {
        all = dataset::DataPacket::fromVariant(app::GetDataWithCnn(cnn, sql));
      } catch (const std::exception&) {
        // Leaves the remaining batches of this connection only; the next connection is still
        // tried.
        break;  // these statements are asked one by one when their calls are evaluated
      }
      ++batchQueries_;
      const int tag = all.fieldIndex("FCALLNO");
      if (tag < 0) break;
      std::map<size_t, dataset::DataPacket> parts;
      dataset::DataPacket shape;
      // The tag column is left out, so each part has the columns its statement would give alone.
      for (size_t f = 0; f < all.fields.size(); ++f)
        if (static_cast<int>(f) != tag) shape.fields.push_back(all.fields[f]);
      // Every statement gets a part before the rows are dealt out. One without rows is then stored
      // as an empty answer and counts as fetched.
      for (size_t i = from; i < to; ++i) parts[i] = shape;
      for (auto& row : all.rows) {
        const auto n = static_cast<size_t>(row[static_cast<size_t>(tag)].toInt64());
        auto it = parts.find(n);
        if (it == parts.end()) continue;
        dataset::Row r;
        for (size_t f = 0; f < row.size(); ++f)
          if (static_cast<int>(f) != tag) r.push_back(std::move(row[f]));
        it->second.rows.push_back(std::move(r));
      }
      for (auto& [i, p] : parts) {
        memo_.putLedger(cnn, statements[i], p.toVariant());
        ++prefetched_;
      }
    }
  }
  memo_.setInner(nullptr);
  prefetchMs_ = timer.elapsed();
}

QString LedgerFormulaEntry::evaluateFormula(const QString& formula) {
  try {
    return QString::fromStdString(EvaluateFormula(formula.toStdString(), &memo_));
  } catch (const std::exception& e) {
    // Any standard exception leaves as FormulaEntryError with its text kept, the one type this
    // entry raises for a failed formula.
    throw FormulaEntryError(e.what());
  }
}

// Only the memo goes; the counters and the time stay readable until the next beginning.
void LedgerFormulaEntry::endRecalculation() { memo_.clear(); }

}  // namespace fis::reports
