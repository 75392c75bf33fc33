/*
 * Computes report formulas by replacing each ACCT, GETT or GETB call in the text with a value
 * looked up in the database; GetValue then leaves the remaining arithmetic to TbcParser. Lookups
 * go through data_, either to the account set or, with a connection text, to a company's ledger.
 * ACCT works in two stages: PlanAcct builds the ledger SQL and SumPlan adds up the returned
 * packets. FormulaMemo answers repeated queries from memory and can be given ledger packets ahead
 * of time. The period settings in p_ turn relative years, quarters and months into actual ones.
 */
#include "LedgerFormulas.h"

#include <cmath>
#include <stdexcept>

#include "BcParser.h"
#include "DataPacket.h"
#include "Strings.h"

namespace fis::script {
namespace {

using dataset::DataPacket;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string trim(const std::string& s) { return text::trim(s); }

// Builds an SQL text literal and doubles each inner quote, so a'b becomes 'a''b'.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The text to erase must not be empty, because find would then match at the same place forever.
void eraseAll(std::string& s, const std::string& what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}
void replaceAll(std::string& s, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}

std::vector<std::string> items(const std::string& list) {
  std::vector<std::string> out;
  for (auto& part : text::split(list, ",")) out.push_back(trim(part));
  return out;
}

// StrToInt: a whole-number text that does not convert is an error of the formula.
int toInt(const std::string& s) {
  const std::string t = trim(s);
  if (t.empty() || t == "-") throw std::invalid_argument("'" + s + "' is not a valid integer value");
  try {
    size_t used = 0;
    const long long v = std::stoll(t, &used);
    // Rejects trailing characters such as "12a" and values outside 32 bits. The throw is caught
    // just below, so every failure ends in the same message.
    if (used != t.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range(t);
    return static_cast<int>(v);
  } catch (const std::exception&) {
    throw std::invalid_argument("'" + s + "' is not a valid integer value");
  }
}

// Commas are dropped as thousands separators, so "1,234.50" gives 1234.5. Text that is not
// entirely a number, such as "12x", and infinities or NaN count as 0.
double toNumberOrZero(std::string s) {
  eraseAll(s, ",");
  s = trim(s);
  if (s.empty()) return 0;
  try {
    size_t used = 0;
    const double v = std::stod(s, &used);
    return used == s.size() && std::isfinite(v) ? v : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// An empty or null Variant becomes a packet without rows, so callers only need to test
// rows.empty().
DataPacket packetOf(const Variant& v) {
  if (v.isEmptyOrNull()) return {};
  return DataPacket::fromVariant(v);
}

// A missing field, a row past the end and a null value all read as empty text, so callers may ask
// for row 0 without checking that it exists.
std::string textAt(const DataPacket& p, size_t row, std::string_view field) {
  const int f = p.fieldIndex(field);
  if (f < 0 || row >= p.rows.size()) return {};
  const Variant& v = p.rows[row][static_cast<size_t>(f)];
  return v.isEmptyOrNull() ? std::string() : v.toStringOr("");
}

// The quarter is clamped to 1 to 4; quarter 2 gives months 4, 5 and 6.
std::vector<int> quarterMonths(int quarter) {
  const int q = quarter < 1 ? 1 : (quarter > 4 ? 4 : quarter);
  return {3 * q - 2, 3 * q - 1, 3 * q};
}

// Mode 1 covers the quarter and mode 2 the whole year; any other mode covers just oneMonth.
std::vector<int> monthsByMode(int mode, int oneMonth, int quarter) {
  if (mode == 1) return quarterMonths(quarter);
  if (mode == 2) return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return {oneMonth};
}

}  // namespace

std::string formulaNumberText(double v) { return com::formatFloatGeneral(v); }

// Accepts digits with an optional leading minus. Empty text and a lone "-" also return true,
// although toInt throws on both.
bool isWholeNumberText(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '-' && i == 0) continue;
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

std::pair<int, int> resolveMonth(int year, int month, int contextMonth) {
  // Months 1 to 12 are taken as they are, and 0 means the context month. A negative month counts
  // back: with context month 3, -5 gives -2, which the loop below turns into month 10 of the year
  // before. A month above 12 counts on from the context: 13 gives 15, which is month 3 of the next
  // year.
  if (month < 0) month += contextMonth;
  else if (month > 12) month += contextMonth - 1;
  else if (month == 0) month = contextMonth;
  while (month <= 0) {
    month += 12;
    --year;
  }
  while (month > 12) {
    month -= 12;
    ++year;
  }
  return {year, month};
}

// ---- the memo ----

Variant FormulaMemo::accountSetQuery(const std::string& sql) {
  // The key is the exact SQL text, so queries that differ by a single space are stored separately.
  auto it = accountSet_.find(sql);
  if (it != accountSet_.end()) return it->second;
  // Counted before the call, so a query that throws counts too. Nothing is stored in that case,
  // and the next request asks again.
  ++innerCalls_;
  Variant v = inner_->accountSetQuery(sql);
  accountSet_.emplace(sql, v);
  return v;
}

// A failed check is remembered like a successful one, so the connection is not tried again until
// clear.
bool FormulaMemo::checkConnection(const std::string& cnnText) {
  auto it = checked_.find(cnnText);
  if (it != checked_.end()) return it->second;
  ++innerCalls_;
  const bool ok = inner_->checkConnection(cnnText);
  checked_.emplace(cnnText, ok);
  return ok;
}

Variant FormulaMemo::ledgerQuery(const std::string& cnnText, const std::string& sql) {
  // The connection text is part of the key because the same SQL gives different rows in different
  // ledgers.
  auto key = std::make_pair(cnnText, sql);
  auto it = ledger_.find(key);
  if (it != ledger_.end()) return it->second;
  ++innerCalls_;
  Variant v = inner_->ledgerQuery(cnnText, sql);
  ledger_.emplace(std::move(key), v);
  return v;
}

// Replaces an earlier entry, and a later ledgerQuery with the same two texts is answered without
// an inner call. Both texts must match character for character, as PlanAcct returns them in
// cnnText and queries.
void FormulaMemo::putLedger(const std::string& cnnText, const std::string& sql, Variant packet) {
  ledger_[std::make_pair(cnnText, sql)] = std::move(packet);
}

bool FormulaMemo::hasLedger(const std::string& cnnText, const std::string& sql) const {
  return ledger_.count(std::make_pair(cnnText, sql)) > 0;
}

// Forgets the stored answers only; innerCalls_ keeps counting.
void FormulaMemo::clear() {
  accountSet_.clear();
  checked_.clear();
  ledger_.clear();
}

// ---- the formulas ----

std::string LedgerFormulas::GetValue(const std::string& formula) {
  if (formula.empty()) return "0";
  std::string t = formula;
  // Every "=" is removed, not just a leading one.
  eraseAll(t, "=");
  // Upper case comes before the replacements because XCOMPANY and the function names are searched
  // for in capitals.
  t = upper(t);
  eraseAll(t, "\n");
  eraseAll(t, "\r");
  // The company has to be filled in before the calls are replaced, since it may stand as one of
  // their arguments.
  replaceAll(t, "XCOMPANY", p_.company);
  t = replaceCalls(t, "ACCT");
  t = replaceCalls(t, "GETT");
  // Blank text gives "0" here, where the parser would raise an error for an empty expression.
  if (trim(t).empty()) return "0";
  TbcParser parser;
  parser.SetExpression(t);
  return formulaNumberText(static_cast<double>(parser.Evaluate()));
}

// Only substitutes the GETB calls and returns the resulting text. No arithmetic is done and
// XCOMPANY is not replaced, unlike in GetValue.
std::string LedgerFormulas::GetB(const std::string& text) {
  if (text.empty()) return "0";
  std::string t = text;
  eraseAll(t, "=");
  t = upper(t);
  eraseAll(t, "\n");
  eraseAll(t, "\r");
  return replaceCalls(t, "GETB");
}

std::string LedgerFormulas::replaceCalls(std::string t, const char* name) {
  const std::string fn = name;
  // Each round replaces the first remaining call and searches again from the start, because the
  // replacement shifts all later positions.
  for (size_t start = t.find(fn); start != std::string::npos; start = t.find(fn)) {
    // A call ends at the first closing parenthesis, so its arguments cannot contain parentheses.
    const size_t close = t.find(')', start);
    // A call that is never closed cannot be evaluated: the parser's own message, at once.
    if (close == std::string::npos) throw EbcParserError("Syntax error in expression " + t);
    const std::string taken = t.substr(start, close - start + 1);
    // Strips the name, parentheses and double quotes, leaving the bare comma-separated list:
    // GETT("R1","A") becomes R1,A.
    std::string list = upper(taken);
    eraseAll(list, fn);
    eraseAll(list, "(");
    eraseAll(list, ")");
    eraseAll(list, "\"");
    std::string value;
    if (fn == "ACCT") value = formulaNumberText(Acct(list));
    else if (fn == "GETT") value = formulaNumberText(Gett(list));
    else value = Getb(list);
    // Replaces all identical calls at once, so a call repeated in the formula is worked out a
    // single time.
    replaceAll(t, taken, value);
  }
  return t;
}

// Finds the ledger connection of a company. A single row is used whatever its Fused says; with
// several rows exactly one must have Fused equal to 1. Otherwise it throws, with different
// messages for no connection and for no unique default.
LedgerFormulas::Link LedgerFormulas::linkOf(const std::string& company) {
  const DataPacket rows = packetOf(data_.accountSetQuery("select * from zq_DbList Where Fcompnumber=" + quoted(company)));
  std::vector<size_t> chosen;
  if (rows.rows.size() == 1) {
    chosen.push_back(0);
  } else {
    for (size_t r = 0; r < rows.rows.size(); ++r)
      if (trim(textAt(rows, r, "Fused")) == "1") chosen.push_back(r);
  }
  if (chosen.size() != 1) {
    throw std::runtime_error(rows.rows.empty() ? "公司" + company + "没有连接的账套"
                                               : "公司" + company + "没有唯一的默认账套连接");
  }
  Link l;
  l.cnn = textAt(rows, chosen[0], "Fcnstr");
  l.systemType = trim(textAt(rows, chosen[0], "FsystemType"));
  // The system type is put into later queries without quotes, so it has to be a whole number. For
  // the kmType below, a missing or non-numeric value simply becomes 0.
  if (l.systemType.empty() || !isWholeNumberText(l.systemType) || l.systemType == "-")
    throw std::runtime_error("公司" + company + "的账套连接没有有效的系统类型");
  const std::string km = trim(textAt(rows, chosen[0], "FkmType"));
  l.kmType = km.empty() || !isWholeNumberText(km) || km == "-" ? 0 : toInt(km);
  return l;
}

// Returns the text of a ledger query without running it; the template and the column names come
// from tables chosen by system type. The SQL serves as part of the memo key, so the same arguments
// have to produce the same text.
std::string LedgerFormulas::ledgerQuery(const Link& link, int tableId, int year, int from, int to,
                                        const std::string& account) {
  const DataPacket tpl = packetOf(data_.accountSetQuery("select * from zq_getdatasql where Ftableid='" +
                                                        std::to_string(tableId) + "' and FsystemType=" + link.systemType));
  if (tpl.rows.empty()) throw std::runtime_error("系统类型" + link.systemType + "没有取数模板");
  std::string s = trim(textAt(tpl, 0, "Fsql")) + " where ";
  const std::string w = trim(textAt(tpl, 0, "fwhere"));
  const DataPacket cols = packetOf(data_.accountSetQuery(
      "select fcyname,fcybwb,fy,fm,fdcdc,faccount,fxm from zq_dbList where FsystemType=" + link.systemType));
  auto col = [&](const char* f) { return trim(textAt(cols, 0, f)); };
  // This condition directly follows "where", so each later one brings its own leading "and".
  s += col("fcybwb");
  // A column entry of "0" leaves out the condition, here for the year and below for fxm.
  if (col("fy") != "0") s += " and " + col("fy") + " = " + std::to_string(year);
  if (col("fxm") != "0") s += " and " + col("fxm") + " ";
  s += " and " + col("fm") + " between " + std::to_string(from) + " and " + std::to_string(to);
  if (!w.empty()) s += " and " + w;
  // A colon makes the account a range: "1001:1999" becomes between '1001' and '1999'.
  const size_t colon = account.find(':');
  if (colon == std::string::npos) {
    s += " and " + col("faccount") + " = " + quoted(account);
  } else {
    const std::string a = trim(account.substr(0, colon));
    const std::string b = trim(account.substr(colon + 1));
    s += " and " + col("faccount") + " between " + quoted(a) + " and " + quoted(b);
    // A range is narrowed to accounts like its first one. With kmType 1 they must have the level
    // that the ledger reports for that account; otherwise their code must have the same length, 4
    // for "1001:1999".
    if (link.kmType == 1) {
      const DataPacket lt = packetOf(
          data_.accountSetQuery("select * from zq_getdatasql where FtableID='3' and FsystemType=" + link.systemType));
      // Stays in the query when the lookup yields no whole number.
      std::string level = "-100000";
      if (!lt.rows.empty()) {
        const DataPacket lv =
            packetOf(data_.ledgerQuery(link.cnn, textAt(lt, 0, "FSql") + textAt(lt, 0, "Fwhere") + quoted(a)));
        if (!lv.rows.empty()) {
          const std::string t = trim(textAt(lv, 0, "FLevel"));
          if (!t.empty() && isWholeNumberText(t) && t != "-") level = t;
        }
      }
      s += " and b.Flevel=" + level;
    } else {
      s += " and len(" + col("faccount") + ")=" + std::to_string(a.size());
    }
  }
  return s;
}

// Expects seven items: account, kind of amount, one that is not read, year, first month, last
// month and company. A wrong count, a blank account or a failed connection check gives no plan,
// which Acct turns into 0, while a company without a usable link throws.
std::optional<AcctPlan> LedgerFormulas::PlanAcct(const std::string& list) {
  const auto it = items(list);
  if (it.size() != 7 || it[0].empty()) return std::nullopt;
  const Link link = linkOf(it[6]);
  if (!data_.checkConnection(link.cnn)) return std::nullopt;
  // The year is an offset from the report year: -1 with p_.year 2020 means 2019.
  const int year = isWholeNumberText(it[3]) ? toInt(it[3]) + p_.year : 0;
  int qYear = p_.year, from = p_.month, to = p_.month;
  if (isWholeNumberText(it[4])) {
    auto r = resolveMonth(year, toInt(it[4]), p_.month);
    qYear = r.first;
    from = r.second;
  }
  // Only the month of the result is kept, so the query stays within the single year qYear.
  if (isWholeNumberText(it[5])) to = resolveMonth(qYear, toInt(it[5]), p_.month).second;
  const int tableId = upper(it[1]) == "SL" || upper(it[1]) == "SY" ? 1 : 0;

  AcctPlan plan;
  plan.cnnText = link.cnn;
  // Two zeros mean the report's own period, which follows the mode: in quarter mode with quarter 2
  // there are three queries, for months 4, 5 and 6. SumPlan adds their results.
  if (it[4] == "0" && it[5] == "0") {
    for (int m : monthsByMode(p_.mode, from, p_.quarter)) plan.queries.push_back(ledgerQuery(link, tableId, qYear, m, m, it[0]));
  } else {
    plan.queries.push_back(ledgerQuery(link, tableId, qYear, from, to, it[0]));
  }
  const DataPacket kinds = packetOf(data_.accountSetQuery("select * from zq_GetAcctDataType"));
  const std::string want = upper(it[1]);
  // The first row whose name matches, ignoring case, decides the kind. A blank code gives -1, for
  // which SumPlan adds nothing.
  for (size_t r = 0; r < kinds.rows.size(); ++r)
    if (upper(trim(textAt(kinds, r, "fgettype"))) == want) {
      const std::string k = trim(textAt(kinds, r, "fcacuid"));
      plan.kind = k.empty() ? -1 : toInt(k);
      break;
    }
  return plan;
}

double LedgerFormulas::SumPlan(const AcctPlan& plan, const std::vector<Variant>& packets) {
  double sum = 0;
  for (const auto& v : packets) {
    const DataPacket p = packetOf(v);
    const int dcdc = p.fieldIndex("FDCDC");
    if (dcdc < 0 || p.fieldIndex("FDC") < 0)
      throw std::runtime_error("Field 'FDCDC' or 'FDC' not found in the ledger query");
    const char* field = nullptr;
    // Signed adds debit rows and subtracts the others, Positive adds only amounts above zero,
    // Negative adds the size of amounts below zero, and Plain adds the amounts as they are.
    enum { Signed, Positive, Negative, Plain } how = Plain;
    switch (plan.kind) {
      case 0: case 3: field = "FBeginBalance"; how = Signed; break;
      case 1: field = "FBeginBalance"; how = Positive; break;
      case 2: field = "FBeginBalance"; how = Negative; break;
      case 4: case 7: field = "FEndBalance"; how = Signed; break;
      case 5: field = "FEndBalance"; how = Positive; break;
      case 6: field = "FEndBalance"; how = Negative; break;
      case 8: field = "FDebit"; break;
      case 9: field = "FCredit"; break;
      case 10: field = "FYtdDebit"; break;
      case 11: field = "FYtdCredit"; break;
      case 12: field = "FAmount"; how = Signed; break;
      case 13: field = "FYtdAmount"; how = Signed; break;
      default: break;
    }
    // An unknown kind contributes nothing, though the packet must still have the FDCDC and FDC
    // fields checked above.
    if (!field) continue;
    const int f = p.fieldIndex(field);
    if (f < 0) throw std::runtime_error(std::string("Field '") + field + "' not found in the ledger query");
    for (const auto& row : p.rows) {
      const Variant& v = row[static_cast<size_t>(f)];
      if (v.isEmptyOrNull()) continue;
      const double x = v.toDouble();
      const Variant& d = row[static_cast<size_t>(dcdc)];
      // Anything but "D", including null, counts as the credit side. In a signed sum, 100 with D
      // and 30 with another mark give 100 - 30 = 70.
      const double fdc = !d.isEmptyOrNull() && trim(d.toStringOr("")) == "D" ? 1 : -1;
      switch (how) {
        case Signed: sum += fdc * x; break;
        case Positive: if (x > 0) sum += x; break;
        case Negative: if (x < 0) sum += -x; break;
        case Plain: sum += x; break;
      }
    }
  }
  return sum;
}

double LedgerFormulas::Acct(const std::string& list) {
  const auto plan = PlanAcct(list);
  if (!plan) return 0;
  std::vector<Variant> packets;
  // Runs exactly the texts from the plan, so packets stored beforehand with putLedger under those
  // texts are found.
  for (const auto& q : plan->queries) packets.push_back(data_.ledgerQuery(plan->cnnText, q));
  return SumPlan(*plan, packets);
}

// Joins the column letters of one table with the row number of another: an item at "B12" and a
// column at "D" give "D12". The result is empty when the item, its group or the column is not
// found.
std::string LedgerFormulas::CellPosition(const std::string& report, const std::string& item, const std::string& column) {
  const DataPacket key = packetOf(data_.accountSetQuery("Select * from zq_KeyItemTable where lower(Fnumber)=" +
                                                        quoted(lower(report)) + " and fid =" + quoted(item)));
  if (key.rows.empty()) return {};
  const std::string pos = trim(textAt(key, 0, "fposition"));
  const std::string group = trim(textAt(key, 0, "Fgroup"));
  if (group.empty() || !isWholeNumberText(group) || group == "-") return {};
  const size_t digit = pos.find_first_of("0123456789");
  std::string rowText = digit == std::string::npos ? "0" : pos.substr(digit);
  int row = 0;
  for (char c : rowText) {
    if (c < '0' || c > '9') break;
    row = row * 10 + (c - '0');
    // Stopping here keeps row far below the int limit, however many digits the text has.
    if (row > 1000000) break;
  }
  const DataPacket col = packetOf(data_.accountSetQuery("select * from zq_ColCode where lower(Fnumber)=" +
                                                        quoted(lower(report)) + " and Fgroup=" + group +
                                                        " and lower(FcolNumber)=" + quoted(lower(column))));
  if (col.rows.empty()) return {};
  return upper(trim(textAt(col, 0, "Fposition")) + std::to_string(row));
}

double LedgerFormulas::monthCell(const std::string& report, const std::string& company, int year, int month,
                                 const std::string& cell) {
  // An empty cell is CellPosition's sign for not found, so no query is made.
  if (cell.empty()) return 0;
  const DataPacket head = packetOf(data_.accountSetQuery(
      "select * from zq_FinanceData where Fyear=" + std::to_string(year) + " and Fperiod=" + std::to_string(month) +
      " and Fnumber=" + quoted(report) + " and FcompNumber=" + quoted(company)));
  // The amount takes two steps, from the report header of that month to its entry for the cell. A
  // gap at either step counts as 0, so a missing month does not stop a sum.
  if (head.rows.empty()) return 0;
  const std::string id = trim(textAt(head, 0, "finterid"));
  if (id.empty() || !isWholeNumberText(id)) return 0;
  const DataPacket entry = packetOf(data_.accountSetQuery("select * from zq_FinanceDataEntry where Finterid=" + id +
                                                          " and fposition=" + quoted(trim(cell))));
  if (entry.rows.empty()) return 0;
  return toNumberOrZero(textAt(entry, 0, "Fvalue"));
}

// Expects six items: report, item, column, company, year and month. A wrong count, or a year or
// month that is neither "J" nor a whole number, gives 0.
double LedgerFormulas::Gett(const std::string& list) {
  const auto it = items(list);
  auto yearOrMonth = [](const std::string& s) { return s == "J" || isWholeNumberText(s); };
  if (it.size() != 6 || !yearOrMonth(it[4]) || !yearOrMonth(it[5])) return 0;
  const std::string& report = it[0];
  const std::string& company = it[3];
  double sum = 0;

  // A "J" in either place switches both year and month to the base period, and the other item is
  // ignored.
  if (it[4] == "J" || it[5] == "J") {
    const std::string cell = CellPosition(report, it[1], it[2]);
    for (int m : monthsByMode(p_.mode, p_.baseMonth, p_.quarter)) sum += monthCell(report, company, p_.baseYear, m, cell);
    return std::fabs(sum) < 0.000001 ? 0 : sum;
  }
  const bool back = !it[5].empty() && it[5][0] == '-';
  if (back && p_.mode == 1) {
    // In quarter mode a negative last item counts quarters back: -1 in quarter 1 gives 0, which
    // becomes quarter 4 of the year before. The year item is not used here.
    int q = toInt(it[5]), y = p_.year;
    if (q < 0) q += p_.quarter;
    else if (q > 4) q += p_.quarter - 1;
    else if (q == 0) q = p_.quarter;
    while (q <= 0) {
      q += 4;
      --y;
    }
    while (q > 4) {
      q -= 4;
      ++y;
    }
    const std::string cell = CellPosition(report, it[1], it[2]);
    for (int m : quarterMonths(q)) sum += monthCell(report, company, y, m, cell);
    return sum;
  }
  if (back && p_.mode == 2) {
    // In year mode the same item counts years back, and all twelve months are added.
    const int y = p_.year + toInt(it[5]);
    const std::string cell = CellPosition(report, it[1], it[2]);
    for (int m = 1; m <= 12; ++m) sum += monthCell(report, company, y, m, cell);
    return sum;
  }
  int y = toInt(it[4]), m = toInt(it[5]);
  // A year of 0 or below is an offset from the report year. A month of 0 or below is resolved
  // against the report month and may move the year as well.
  if (y <= 0) y += p_.year;
  if (m <= 0) std::tie(y, m) = resolveMonth(y, m, p_.month);
  // With XTIME the period selects the column instead of the data month: in quarter 1 the columns
  // m1, m2 and m3 are added, all read from the report of month m.
  if (upper(it[2]) == "XTIME") {
    for (int mm : monthsByMode(p_.mode, p_.month, p_.quarter)) {
      const std::string column = mm >= 1 && mm <= 12 ? "m" + std::to_string(mm) : "hj";
      sum += monthCell(report, company, y, m, CellPosition(report, it[1], column));
    }
    return sum;
  }
  const std::string cell = CellPosition(report, it[1], it[2]);
  // In quarter or year mode the months come from the mode, and m has no effect.
  for (int mm : monthsByMode(p_.mode, m, p_.quarter)) sum += monthCell(report, company, y, mm, cell);
  return sum;
}

// Looks up a value in the standard tables in two steps, header then entry, and returns it as text.
// A wrong item count or a missing entry gives "0".
std::string LedgerFormulas::Getb(const std::string& list) {
  const auto it = items(list);
  if (it.size() != 7) return "0";
  const DataPacket head = packetOf(data_.accountSetQuery(
      "select * from zq_LibStandard Where FvocationType=" + quoted(it[0]) + " and lower(FtempNumber)=" +
      quoted(lower(it[2])) + " and lower(Fnumber)=" + quoted(lower(it[3])) + " and ftype=" + quoted(it[1]) +
      " and Farea=" + quoted(it[6])));
  // Used when no header row with a whole-number id is found; the entry query below still runs with
  // it.
  std::string id = "-100";
  if (!head.rows.empty()) {
    const std::string t = trim(textAt(head, 0, "Finterid"));
    if (!t.empty() && isWholeNumberText(t)) id = t;
  }
  const std::string cell = CellPosition(it[3], it[4], it[5]);
  const DataPacket entry = packetOf(data_.accountSetQuery("select * from zq_LibStandardentry where Finterid=" + id +
                                                          " and fposition=" + quoted(cell)));
  if (entry.rows.empty()) return "0";
  return textAt(entry, 0, "FValue");
}

}  // namespace fis::script
