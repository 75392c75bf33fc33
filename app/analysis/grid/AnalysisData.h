// The datasets of the period analyses: their layouts, the transfer of stored report values into
// them, the differences, ratios and shares computed in them, the period lists and labels, and
// the stored-value query. Widget-free.
#pragma once

#include <string>
#include <vector>

#include "ClientDataSet.h"

namespace fis::analysis {

using dataset::ClientDataSet;

// ---- layouts ----
// Contrast: Fcheck integer, Fname text 80, then A<c>, E<c>, F<c>, X<c>, Y<c> floats per code.
// The same-period window uses one empty code.
void DefineContrastLayout(ClientDataSet& ds, const std::vector<std::string>& companyCodes);
// Period: Fcheck, Fname, Fname2 .. Fname<nameColumns-1> texts of 80, FV1 .. FV<periodCount>
// floats, then FcompNumber (text 20): the code of the row's company, so that two companies of
// the same name keep their own values.
void BuildPeriodDataSet(int nameColumns, int periodCount, ClientDataSet& ds);
// Structure: Fxh integer, Fname text 80, v1, v2, v3 floats, viewed largest v1 first.
void BuildStructureDataSet(ClientDataSet& ds);
// One row per item name: Fname = the name, Fcheck (when the dataset has it) 0.
void AppendItemRows(ClientDataSet& ds, const std::vector<std::string>& items);
// Period rows: for every company, every item; Fname2 the company's name, FcompNumber its code.
struct CompanyRef {
  std::string code;
  std::string name;
};
void AppendPeriodRows(ClientDataSet& ds, const std::vector<CompanyRef>& companies, const std::vector<std::string>& items);

// ---- stored values ----
// A stored value text as a number: blanks and "," dropped, 0 when it does not convert.
double StoredNumber(const com::Variant& v);
// Mode 1 only: A<code> of each target row from the source row of the same name.
void FillContrastValues(int mode, ClientDataSet& target, ClientDataSet& source, const std::string& companyCode);
// Each source row's value into `field` of the target row of the same name.
void FillItemValues(const std::string& field, ClientDataSet& target, ClientDataSet& source);
// Each source row's value into `field` of the target row of the same name and company code.
void FillPeriodValues(const std::string& field, ClientDataSet& target, ClientDataSet& source,
                      const std::string& companyCode);
// The rows of a range query (fyear, fperiod per row) into FV<k>, k the month's place from
// (year, month); months outside 1..periodCount are left out.
void FillPeriodRangeValues(ClientDataSet& target, ClientDataSet& source, const std::string& companyCode, int year,
                           int month, int periodCount);
// Mode 1: E = A - c and, when A != 0, X = (A - c) * 100 / A; mode 2 likewise F and Y. An item
// without a comparison row gets E (F) = A and keeps X (Y).
void ComputeContrastDiffs(int mode, ClientDataSet& target, ClientDataSet& comparison, const std::string& companyCode);
// Period on period over a snapshot of the values: FVk := (FV(k-1) - FVk) / FV(k-1) for k = n..2;
// 0 when |FV(k-1)| < 0.000001; a current value of 0 or a Null on either side is left as it is.
void ComputeRingRatios(ClientDataSet& ds);
// FV1 := 1 when it is not 0, else 0 (the base period).
void MarkBasePeriod(ClientDataSet& ds);
// Structure: v1 of each row from the source row of the same name; answers the total.
double FillStructureValues(ClientDataSet& ds, ClientDataSet& source);
// With total != 0, in the order of the largest value first: Fxh 1.., v2 = v1*100/T and v3 the
// running sum of v1*100/T, both rounded to two decimals (the running sum itself unrounded).
void ComputeStructureShares(ClientDataSet& ds, double total);

// ---- periods ----
// What = 1: the month of the previous month; else its year.
int PrevPeriodPart(int year, int month, int what);
// Count consecutive months as "<year>|<month>".
std::vector<std::string> ListPeriods(int year, int month, int count);
// Count consecutive months as "2006年|四季度|11月".
std::vector<std::string> BuildPeriodLabels(int year, int month, int count);
// Months from (y1, m1) to (y2, m2), both included; below 1 when the end lies before the start.
int PeriodCount(int year1, int month1, int year2, int month2);

// ---- the stored-value query ----
struct KeyItem {
  std::string name;
  int group = 0;
  std::string position;
};
// The key items of a report, in the order the account set returns them.
std::vector<KeyItem> LoadKeyItems(const std::string& report);
// The quoted cell positions of the ticked item names, joined by ",": each name taken as a whole
// maps to the position of the key item of that name in `group` (else of any group); a name no
// key item has stays as its quoted name, so that it selects nothing.
std::string ItemNamesToPositions(const std::vector<std::string>& items, const std::vector<KeyItem>& keyItems,
                                 int group);

struct StoredValueQuery {
  std::string report;
  std::string column;   // data-column code
  std::string company;  // company code
  int year = 0;
  int month = 0;
  std::string positions;  // ItemNamesToPositions
  bool withCompanyName = false;  // rows carry the company's name as fname2
  // With an end period: every month from (year, month) to it in one query, each row carrying
  // its fyear and fperiod.
  int yearTo = 0;
  int monthTo = 0;
};
std::string StoredValueSql(const StoredValueQuery& q, bool fireBird);
// Runs the query through the session's data-access client into `out`.
void OpenStoredValues(ClientDataSet& out, const StoredValueQuery& q);

// ---- stacked titles ----
// Titles "a|b|c" stack into levels. A column of k parts shows parts 0..k-2 on the upper levels
// and its last part from level k-1 down; equal upper parts of neighbouring columns (with equal
// parts above them) merge into one cell.
struct TitleCell {
  std::string text;
  int column = 0;
  int level = 0;
  int columnSpan = 1;
  int levelSpan = 1;
};
struct StackedTitles {
  int levels = 0;
  std::vector<TitleCell> cells;  // level by level, left to right
};
StackedTitles StackTitles(const std::vector<std::string>& titles);

}  // namespace fis::analysis
