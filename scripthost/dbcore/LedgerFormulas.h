// The ledger and report formulas: arithmetic over ACCT (a ledger figure of an outside accounting
// product), GETT (a stored report cell) and GETB (a stored standard value), evaluated for one
// formula period. The data they read comes through FormulaData, so that a recalculation can put
// a memo in front of the data-access object.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Variant.h"

namespace fis::script {

using com::Variant;

// Where the formulas read: queries of the account set, and of a ledger database by its
// connection text.
class FormulaData {
 public:
  virtual ~FormulaData() = default;
  virtual Variant accountSetQuery(const std::string& sql) = 0;  // a data packet
  virtual bool checkConnection(const std::string& cnnText) = 0;
  virtual Variant ledgerQuery(const std::string& cnnText, const std::string& sql) = 0;
};

// Keeps every answer of the data it wraps, for the life of one recalculation: the same query
// text is asked once. Prefetched ledger answers (see prefetchLedger) are taken as if asked.
class FormulaMemo : public FormulaData {
 public:
  explicit FormulaMemo(FormulaData* inner = nullptr) : inner_(inner) {}
  void setInner(FormulaData* inner) { inner_ = inner; }

  Variant accountSetQuery(const std::string& sql) override;
  bool checkConnection(const std::string& cnnText) override;
  Variant ledgerQuery(const std::string& cnnText, const std::string& sql) override;

  // Answers a ledger query without asking (the batch of a recalculation's calls).
  void putLedger(const std::string& cnnText, const std::string& sql, Variant packet);
  bool hasLedger(const std::string& cnnText, const std::string& sql) const;
  void clear();
  int innerCalls() const { return innerCalls_; }

 private:
  FormulaData* inner_;
  std::map<std::string, Variant> accountSet_;
  std::map<std::string, bool> checked_;
  std::map<std::pair<std::string, std::string>, Variant> ledger_;
  int innerCalls_ = 0;
};

// The formula period: the context company and period, and the base period.
struct FormulaPeriod {
  std::string company = "001";
  int year = 2006, quarter = 1, month = 1, mode = 0;
  int baseYear = 2006, baseQuarter = 1, baseMonth = 1;
};

// One ACCT call made ready: the ledger queries it runs and how it sums them. Used to batch the
// queries of many calls.
struct AcctPlan {
  std::string cnnText;
  std::vector<std::string> queries;
  int kind = -1;  // fcacuid; -1 when the value type is unknown (the call gives 0)
};

class LedgerFormulas {
 public:
  LedgerFormulas(FormulaData& data, FormulaPeriod period) : data_(data), p_(std::move(period)) {}

  // The value of a formula as number text; "0" for an empty one.
  std::string GetValue(const std::string& formula);
  // The text with every GETB call replaced by its value.
  std::string GetB(const std::string& text);

  // One call's argument list (the text inside the parentheses, quotes removed).
  double Acct(const std::string& list);
  double Gett(const std::string& list);
  std::string Getb(const std::string& list);
  // The cell of a key item in a column: column letters and row number ("B12"); "" when unknown.
  std::string CellPosition(const std::string& report, const std::string& item, const std::string& column);

  // The ledger queries of an ACCT argument list, without running them; nullopt when the call
  // gives 0 before any ledger query (malformed, failing connection test).
  std::optional<AcctPlan> PlanAcct(const std::string& list);
  // The value of a plan over the rows of its queries (each a data packet).
  static double SumPlan(const AcctPlan& plan, const std::vector<Variant>& packets);

  const FormulaPeriod& period() const { return p_; }

 private:
  std::string replaceCalls(std::string text, const char* name);
  struct Link {
    std::string cnn, systemType;
    int kmType = 0;
  };
  Link linkOf(const std::string& company);
  std::string ledgerQuery(const Link& link, int tableId, int year, int from, int to, const std::string& account);
  double monthCell(const std::string& report, const std::string& company, int year, int month, const std::string& cell);

  FormulaData& data_;
  FormulaPeriod p_;
};

// Number text of the formulas: up to 15 significant digits, "." as the decimal point.
std::string formulaNumberText(double v);
// A run of digits with at most one leading "-" (the empty text passes, as the check always did).
bool isWholeNumberText(const std::string& s);
// (year, month) resolved against the context month: negative and past-12 months are relative,
// 0 is the context month, then wrapped into 1..12 with the year carried.
std::pair<int, int> resolveMonth(int year, int month, int contextMonth);

}  // namespace fis::script
