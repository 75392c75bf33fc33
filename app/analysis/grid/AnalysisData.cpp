/*
 * Prepares the datasets behind the contrast, period and structure analyses. A layout function
 * creates an empty dataset, an Append function adds one row per item, a Fill function copies
 * stored amounts in by item name, and a Compute function derives differences, ratios or shares
 * from them, so they have to be called in that order. Stored amounts come from a query whose item
 * positions are looked up in the key item table. The remaining functions do month arithmetic and
 * arrange "|"-separated titles into stacked header cells.
 */
#include "AnalysisData.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "DataClient.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "text/NumberFormat.h"
#include "text/Strings.h"

namespace fis::analysis {

using dataset::FieldDef;
using dataset::FieldType;

namespace {

FieldDef textField(const std::string& name, int size) { return FieldDef{.name = name, .type = FieldType::String, .size = size}; }
FieldDef floatField(const std::string& name) { return FieldDef{.name = name, .type = FieldType::Float}; }
FieldDef intField(const std::string& name) { return FieldDef{.name = name, .type = FieldType::Integer}; }

void create(ClientDataSet& ds, dataset::FieldDefs defs) {
  ds.close();
  ds.fieldDefs() = std::move(defs);
  ds.createDataSet();
  // With the change log off, the many edits that follow go straight into the data instead of
  // piling up as changes.
  ds.setLogChanges(false);
}

// Item names compare trimmed on both sides, without regard to case.
std::string nameKey(const std::string& s) { return text::upperAscii(text::trim(s)); }

// A missing field reads as empty text, so callers need not check the layout first.
std::string fieldText(ClientDataSet& ds, std::string_view name) {
  dataset::Field* f = ds.findField(name);
  return f ? f->asString() : std::string();
}

// Rows of the target by item name (and optionally company code): record numbers in view order.
std::multimap<std::string, int> rowsByName(ClientDataSet& ds, bool withCompany) {
  // A multimap, because an item name may occur in several rows and each of them is to receive the
  // value.
  std::multimap<std::string, int> out;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::string key = nameKey(fieldText(ds, "Fname"));
    // The control character keeps the parts apart: without it, name "A1" with code "2" and name
    // "A" with code "12" would share a key.
    if (withCompany) key += "\x1f" + text::trim(fieldText(ds, "FcompNumber"));
    // Record numbers are positions in the current view, so the map holds only while no edit
    // reorders the rows.
    out.emplace(key, ds.recNo());
  }
  return out;
}

// Works on the current record; callers position the dataset first.
void setFloat(ClientDataSet& ds, const std::string& field, double v) {
  ds.edit();
  ds.fieldByName(field).setAsFloat(v);
  ds.post();
}

// Rounds by printing and reading back: 33.3333 becomes " 33.33" and then 33.33. strtod skips the
// padding blank.
double roundedTwo(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6.2f", v);
  return std::strtod(buf, nullptr);
}

}  // namespace

// Five columns per company, named by prefix and code: "01" gives A01, E01, F01, X01 and Y01. A
// holds the amount; E and X take the difference and percentage of comparison mode 1, F and Y those
// of the other mode.
void DefineContrastLayout(ClientDataSet& ds, const std::vector<std::string>& companyCodes) {
  dataset::FieldDefs defs{intField("Fcheck"), textField("Fname", 80)};
  for (const std::string& c : companyCodes)
    for (const char* p : {"A", "E", "F", "X", "Y"}) defs.push_back(floatField(p + c));
  create(ds, std::move(defs));
}

// With nameColumns 3 and periodCount 2 the fields are Fcheck, Fname, Fname2, FV1, FV2 and
// FcompNumber. AppendPeriodRows writes Fname2, so it needs nameColumns of at least 3.
void BuildPeriodDataSet(int nameColumns, int periodCount, ClientDataSet& ds) {
  dataset::FieldDefs defs{intField("Fcheck"), textField("Fname", 80)};
  for (int i = 2; i < nameColumns; ++i) defs.push_back(textField("Fname" + std::to_string(i), 80));
  for (int k = 1; k <= periodCount; ++k) defs.push_back(floatField("FV" + std::to_string(k)));
  defs.push_back(textField("FcompNumber", 20));
  create(ds, std::move(defs));
}

void BuildStructureDataSet(ClientDataSet& ds) {
  create(ds, {intField("Fxh"), textField("Fname", 80), floatField("v1"), floatField("v2"), floatField("v3")});
  // Keeps the largest amount first. Writing v1 can therefore move the current row, which the
  // structure functions below allow for.
  ds.addIndex({.name = "ByValue", .fields = "v1", .descending = true});
  ds.setIndexName("ByValue");
}

void AppendItemRows(ClientDataSet& ds, const std::vector<std::string>& items) {
  // The structure layout has no Fcheck, so the field is optional here.
  dataset::Field* check = ds.findField("Fcheck");
  for (const std::string& item : items) {
    ds.append();
    if (check) check->setAsInteger(0);
    ds.fieldByName("Fname").setAsString(item);
    ds.post();
  }
}

// Every company gets its own full set of items. Name and FcompNumber together identify a row when
// the amounts are filled in.
void AppendPeriodRows(ClientDataSet& ds, const std::vector<CompanyRef>& companies, const std::vector<std::string>& items) {
  for (const CompanyRef& c : companies)
    for (const std::string& item : items) {
      ds.append();
      ds.fieldByName("Fcheck").setAsInteger(0);
      ds.fieldByName("Fname").setAsString(item);
      ds.fieldByName("Fname2").setAsString(c.name);
      ds.fieldByName("FcompNumber").setAsString(c.code);
      ds.post();
    }
}

// Null, empty and unreadable values count as 0. Text may carry thousands separators: "1,234.50"
// gives 1234.5.
double StoredNumber(const com::Variant& v) {
  if (v.isNull() || v.isEmpty()) return 0;
  if (v.isNumeric()) return v.toDouble();
  double out = 0;
  const std::string s = app::ReplaceAll(text::trim(v.toString()), ",", "");
  return text::readNumber(s, out) ? out : 0;
}

void FillContrastValues(int mode, ClientDataSet& target, ClientDataSet& source, const std::string& companyCode) {
  if (mode != 1) return;
  // emplace keeps the first amount when the source repeats a name. Target rows without a match are
  // not touched.
  std::map<std::string, com::Variant> values;
  for (source.first(); !source.eof(); source.next())
    values.emplace(nameKey(fieldText(source, "fname")), source.fieldValue("fvalue"));
  for (target.first(); !target.eof(); target.next()) {
    auto it = values.find(nameKey(fieldText(target, "Fname")));
    if (it != values.end()) setFloat(target, "A" + companyCode, StoredNumber(it->second));
  }
  target.first();
}

void FillItemValues(const std::string& field, ClientDataSet& target, ClientDataSet& source) {
  // The target is indexed once, so each source row jumps straight to its records. If the source
  // repeats a name, the last amount stays.
  const auto rows = rowsByName(target, false);
  for (source.first(); !source.eof(); source.next()) {
    auto [lo, hi] = rows.equal_range(nameKey(fieldText(source, "fname")));
    const double v = StoredNumber(source.fieldValue("fvalue"));
    for (auto it = lo; it != hi; ++it) {
      target.setRecNo(it->second);
      setFloat(target, field, v);
    }
  }
  target.first();
}

void FillPeriodValues(const std::string& field, ClientDataSet& target, ClientDataSet& source,
                      const std::string& companyCode) {
  // The company code is part of the key, so the same items listed under other companies keep their
  // values.
  const auto rows = rowsByName(target, true);
  for (source.first(); !source.eof(); source.next()) {
    auto [lo, hi] = rows.equal_range(nameKey(fieldText(source, "fname")) + "\x1f" + text::trim(companyCode));
    const double v = StoredNumber(source.fieldValue("fvalue"));
    for (auto it = lo; it != hi; ++it) {
      target.setRecNo(it->second);
      setFloat(target, field, v);
    }
  }
  target.first();
}

void FillPeriodRangeValues(ClientDataSet& target, ClientDataSet& source, const std::string& companyCode, int year,
                           int month, int periodCount) {
  const auto rows = rowsByName(target, true);
  for (source.first(); !source.eof(); source.next()) {
    // The source row's month picks the column: counting from 2023/11, a row of 2024/2 is number 4
    // and goes to FV4. Months outside 1..periodCount are skipped.
    const int k = PeriodCount(year, month, source.fieldByName("fyear").asInteger(), source.fieldByName("fperiod").asInteger());
    if (k < 1 || k > periodCount) continue;
    auto [lo, hi] = rows.equal_range(nameKey(fieldText(source, "fname")) + "\x1f" + text::trim(companyCode));
    const double v = StoredNumber(source.fieldValue("fvalue"));
    for (auto it = lo; it != hi; ++it) {
      target.setRecNo(it->second);
      setFloat(target, "FV" + std::to_string(k), v);
    }
  }
  target.first();
}

// Needs the A column filled first. An amount of 200 against a comparison of 150 gives a difference
// of 50 and 50 * 100 / 200 = 25 percent; the percentage is relative to the A amount.
void ComputeContrastDiffs(int mode, ClientDataSet& target, ClientDataSet& comparison, const std::string& companyCode) {
  std::map<std::string, double> values;
  for (comparison.first(); !comparison.eof(); comparison.next())
    values.emplace(nameKey(fieldText(comparison, "fname")), StoredNumber(comparison.fieldValue("fvalue")));
  const std::string a = "A" + companyCode;
  const std::string diff = (mode == 1 ? "E" : "F") + companyCode;
  const std::string pct = (mode == 1 ? "X" : "Y") + companyCode;
  for (target.first(); !target.eof(); target.next()) {
    const double av = target.fieldByName(a).asFloat();
    auto it = values.find(nameKey(fieldText(target, "Fname")));
    target.edit();
    if (it != values.end()) {
      target.fieldByName(diff).setAsFloat(av - it->second);
      // A zero amount cannot be a divisor, so the percentage keeps its previous state.
      if (av != 0) target.fieldByName(pct).setAsFloat((av - it->second) * 100 / av);
    } else {
      // An item absent from the comparison counts as 0 there: the whole amount is the difference,
      // and no percentage is written.
      target.fieldByName(diff).setAsFloat(av);
    }
    target.post();
  }
  target.first();
}

void ComputeRingRatios(ClientDataSet& ds) {
  // The order may be set by index name or by field list, so both are remembered; on restoring, the
  // field list takes precedence.
  const std::string index = ds.indexName();
  const std::string indexFields = ds.indexFieldNames();
  ds.setIndexName("");
  // Ratios are computed from a copy, because each result overwrites an amount that the
  // neighbouring period also needs. The two datasets are walked in step, so their rows must stay
  // in the same order.
  ClientDataSet snapshot;
  snapshot.loadFromPacket(ds.toPacket());
  std::vector<int> periods;  // field positions of FV1 .. FVn
  // Stops at the first missing number, so the FV columns have to be numbered without gaps.
  for (int k = 1;; ++k) {
    const int i = dataset::findFieldIndex(ds.fieldDefs(), "FV" + std::to_string(k));
    if (i < 0) break;
    periods.push_back(i);
  }
  snapshot.first();
  for (ds.first(); !ds.eof() && !snapshot.eof(); ds.next(), snapshot.next()) {
    // Ends at the second period: FV1 has no predecessor and keeps its amount.
    for (size_t k = periods.size(); k >= 2; --k) {
      const dataset::Field& cur = snapshot.field(periods[k - 1]);
      const dataset::Field& prev = snapshot.field(periods[k - 2]);
      if (cur.isNull() || prev.isNull() || cur.asFloat() == 0) continue;
      const double p = prev.asFloat();
      ds.edit();
      // A previous amount closer to zero than 0.000001 gives 0 instead of a division by nearly
      // nothing.
      ds.field(periods[k - 1]).setAsFloat(std::fabs(p) < 0.000001 ? 0 : (p - cur.asFloat()) / p);
      ds.post();
    }
  }
  if (!indexFields.empty()) ds.setIndexFieldNames(indexFields);
  else ds.setIndexName(index);
  ds.first();
}

// Replaces the first period's amount with 1, or with 0 where it was zero. The amount is lost, so
// ComputeRingRatios, which reads FV1, has to run before this.
void MarkBasePeriod(ClientDataSet& ds) {
  dataset::Field* fv1 = ds.findField("FV1");
  if (!fv1) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    fv1->setAsFloat(fv1->asFloat() != 0 ? 1 : 0);
    ds.post();
  }
  ds.first();
}

double FillStructureValues(ClientDataSet& ds, ClientDataSet& source) {
  double total = 0;
  for (source.first(); !source.eof(); source.next()) {
    const std::string key = nameKey(fieldText(source, "fname"));
    const double v = StoredNumber(source.fieldValue("fvalue"));
    // Searches from the top for each source row, since writing v1 may have reordered the rows.
    // Only the first row of that name is filled, and the scan ends at once because the current row
    // may have moved.
    for (ds.first(); !ds.eof(); ds.next()) {
      if (nameKey(fieldText(ds, "Fname")) != key) continue;
      setFloat(ds, "v1", v);
      // Only amounts that found a row count, so the total matches what the shares are later taken
      // from.
      total += v;
      break;
    }
  }
  ds.first();
  return total;
}

void ComputeStructureShares(ClientDataSet& ds, double total) {
  // No shares can be formed from a zero total; Fxh, v2 and v3 stay as they are.
  if (total == 0) return;
  // Collect first: the index reorders rows while they are edited.
  std::vector<dataset::Bookmark> order;
  for (ds.first(); !ds.eof(); ds.next()) order.push_back(ds.bookmark());
  double running = 0;
  int counter = 0;
  for (dataset::Bookmark b : order) {
    ds.gotoBookmark(b);
    const double share = ds.fieldByName("v1").asFloat() * 100 / total;
    // Adds up the unrounded shares: three equal amounts give 33.33, 66.67 and 100.00, whereas
    // adding the rounded ones would end at 99.99.
    running += share;
    ds.edit();
    ds.fieldByName("Fxh").setAsInteger(++counter);
    ds.fieldByName("v2").setAsFloat(roundedTwo(share));
    ds.fieldByName("v3").setAsFloat(roundedTwo(running));
    ds.post();
  }
  ds.first();
}

// Gives the month when what is 1, otherwise the year, of the month before: 2024/1 yields 12 and
// 2023.
int PrevPeriodPart(int year, int month, int what) {
  if (what == 1) return month == 1 ? 12 : month - 1;
  return month == 1 ? year - 1 : year;
}

// Three periods from 2023/11 are "2023|11", "2023|12" and "2024|1".
std::vector<std::string> ListPeriods(int year, int month, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(std::to_string(year) + "|" + std::to_string(month));
    if (++month > 12) month = 1, ++year;
  }
  return out;
}

std::vector<std::string> BuildPeriodLabels(int year, int month, int count) {
  static const char* quarters[] = {"年|一季度|", "年|二季度|", "年|三季度|", "年|四季度|"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    // For May 2024, (5 - 1) / 3 = 1 picks the second quarter and gives "2024年|二季度|5月". The bars
    // let StackTitles join months under a common quarter and year. The month must lie in 1..12, or
    // the index leaves the array.
    out.push_back(std::to_string(year) + quarters[(month - 1) / 3] + std::to_string(month) + "月");
    if (++month > 12) month = 1, ++year;
  }
  return out;
}

// Counts both ends: a month to itself is 1, and an end before the start gives 0 or less.
int PeriodCount(int year1, int month1, int year2, int month2) { return (year2 - year1) * 12 + month2 - month1 + 1; }

std::vector<KeyItem> LoadKeyItems(const std::string& report) {
  ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_KeyItemTable where Fnumber=" + app::QuotedSql(report)));
  std::vector<KeyItem> out;
  // A query that delivers no open dataset yields an empty list, and ItemNamesToPositions then
  // falls back to the names.
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next())
    out.push_back({text::trim(fieldText(ds, "fname")), ds.fieldByName("Fgroup").asInteger(),
                   text::trim(fieldText(ds, "fposition"))});
  return out;
}

std::string ItemNamesToPositions(const std::vector<std::string>& items, const std::vector<KeyItem>& keyItems,
                                 int group) {
  std::vector<std::string> parts;
  for (const std::string& item : items) {
    const std::string name = text::trim(item);
    // An entry of the wanted group wins and ends the search. Failing that, the first entry with
    // the name is used, and with none at all the name itself goes into the list. Names are
    // compared exactly here, after trimming.
    const KeyItem* hit = nullptr;
    for (const KeyItem& k : keyItems) {
      if (k.name != name) continue;
      if (k.group == group) {
        hit = &k;
        break;
      }
      if (!hit) hit = &k;
    }
    parts.push_back(app::QuotedSql(hit ? app::ReplaceAll(hit->position, " ", "") : name));
  }
  return text::join(parts, ",");
}

std::string StoredValueSql(const StoredValueQuery& q, bool fireBird) {
  std::string sql = q.withCompanyName ? "Select d.fposition,e.fName as fname2,d.fname ,b.fvalue from "
                                      : "Select d.fposition,d.fname ,b.fvalue from ";
  // Both beginnings end in " from ", six characters, which are replaced so that year and month
  // join the selected columns. FillPeriodRangeValues reads these, so its query needs yearTo set.
  if (q.yearTo > 0) sql.replace(sql.size() - 6, 6, ",a.fyear,a.fperiod from ");
  sql += "zq_FinanceData as a join zq_FinanceDataEntry as b on a.finterid=b.finterid join zq_ColCode as c on "
         "a.fnumber=c.fnumber and ";
  // Ties the column code to the entry by the first character of their positions; the two branches
  // differ only in the function the database offers for that.
  sql += fireBird ? "substr(c.fposition,1,1)=substr(b.fposition,1,1)" : "left(c.fposition,1)=left(b.fposition,1)";
  sql += " join zq_KeyItemTable as d on a.fnumber=d.fnumber and c.Fgroup=d.Fgroup and b.frow=d.frow";
  if (q.withCompanyName) sql += " join zq_company as e on a.fcompNumber = e.fnumber";
  // Year * 100 + month turns a period into one ordered number, so 2023/11 to 2024/2 becomes 202311
  // to 202402 and the range may cross a year end.
  if (q.yearTo > 0)
    sql += " where (a.fyear*100+a.fperiod) between " + std::to_string(q.year * 100 + q.month) + " and " +
           std::to_string(q.yearTo * 100 + q.monthTo);
  else
    sql += " where a.fyear=" + std::to_string(q.year) + " and a.fperiod=" + std::to_string(q.month);
  sql += " and fcolNumber=" + app::QuotedSql(q.column) + " and a.fnumber=" + app::QuotedSql(q.report) +
         " and a.fcompNumber=" + app::QuotedSql(q.company);
  // The positions go in as they stand, so they must already be a list of quoted values such as
  // ItemNamesToPositions returns.
  sql += " and d.fposition in (" + q.positions + ")";
  return sql;
}

void OpenStoredValues(ClientDataSet& out, const StoredValueQuery& q) {
  out.close();
  out.setData(app::GetDataBySQL(StoredValueSql(q, app::UserInfo.IsFireBird != 0)));
}

// For "A|B", "A|C" and "D" there are two levels: A spans two columns on the first, D one column
// and both levels, and B and C sit on the second.
StackedTitles StackTitles(const std::vector<std::string>& titles) {
  std::vector<std::vector<std::string>> parts;
  StackedTitles out;
  for (const std::string& t : titles) {
    parts.push_back(text::split(t, "|"));
    out.levels = std::max<int>(out.levels, static_cast<int>(parts.back().size()));
  }
  if (out.levels == 0) out.levels = 1;
  const int n = static_cast<int>(parts.size());
  // Equal prefixes 0..level of neighbouring columns, where level is above both columns' last.
  auto sameUpper = [&](int a, int b, int level) {
    if (level >= static_cast<int>(parts[a].size()) - 1 || level >= static_cast<int>(parts[b].size()) - 1) return false;
    // Compares the whole prefix, not just this level, so equal quarters under different years stay
    // separate cells.
    for (int l = 0; l <= level; ++l)
      if (parts[a][l] != parts[b][l]) return false;
    return true;
  };
  for (int level = 0; level < out.levels; ++level) {
    for (int c = 0; c < n;) {
      const int k = static_cast<int>(parts[c].size());
      if (level < k - 1) {
        int end = c + 1;
        while (end < n && sameUpper(c, end, level)) ++end;
        out.cells.push_back({parts[c][level], c, level, end - c, 1});
        c = end;
      } else {
        // The last part of a title reaches down to the bottom level, and deeper levels add nothing
        // for that column. A title without parts gets one empty cell over the full height.
        if (level == std::max(k - 1, 0)) out.cells.push_back({k ? parts[c][k - 1] : std::string(), c, level, 1, out.levels - level});
        ++c;
      }
    }
  }
  return out;
}

}  // namespace fis::analysis
