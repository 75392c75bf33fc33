/*
 * Computes document numbers from counter rows, in two ways that share NumberValue. A preview works
 * from Rows and PreviewCounter and fills the number columns of a new row without reserving
 * anything. AssignDocNumbers counts the inserted rows, fetches codes for that many, hands them to
 * Reserve and writes the final numbers over the previewed ones.
 */
#include "PreDefine.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "DataClient.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::app {

using com::Variant;

const char* const kNumberingSql =
    "select FCodeFlag,FCurCode,FStep,FBegin,FCodeLen,FCtrlType,FType from S_UNCENTER where FormID =%d";

namespace {

// Positions in a counter row.
enum { kFlag = 0, kCur = 1, kStep = 2, kBegin = 3, kLen = 4, kCtrl = 5, kType = 6 };
constexpr int kMaxCodeLen = 30;

// Positions count from 0 whatever the array's lower bound; a non-array or a position outside it
// gives the shared empty value, so nested calls need no checks of their own.
const Variant& item(const Variant& v, int i) {
  static const Variant none;
  if (!v.isArray() || i < 0 || v.lowBound() + i > v.highBound()) return none;
  return v.at(v.lowBound() + i);
}

int64_t number(const Variant& row, int i) {
  const Variant& v = item(row, i);
  return v.isEmptyOrNull() ? 0 : v.toInt64();
}

// A list of rows, not one row: its first item is itself an array.
bool isRowList(const Variant& v) { return v.isArray() && item(v, 0).isArray(); }

}  // namespace

void TPreDefine::LoadRows() {
  char sql[200];
  std::snprintf(sql, sizeof sql, kNumberingSql, FormID);
  const Variant rows = GetDataList(sql, 0, "");
  if (VarHasValue(rows)) {
    Rows = rows;
    return;
  }
  // No number is used up by showing the form: a count of 0 only reads (or makes) the row.
  Rows = item(GetDocCode(FormID, 100, 0), 2);
}

void TPreDefine::Reserve(const Variant& codes, int count) {
  ReservedRow = item(codes, 2);
  // The counter starts below zero so that numbers are reckoned back from the row's FCurCode: with
  // FBegin 0, FCurCode 105 and FStep 1, counter -2 gives 103 and counter 0 gives 105.
  ReservedCounter = -count;
}

// Falls back to the first row when no FType matches or tableType is not positive; a single row is
// returned as it is, and without rows the result is empty.
Variant TPreDefine::RowFor(int tableType) const {
  if (!isRowList(Rows)) return Rows.isArray() ? Rows : Variant();
  if (tableType > 0) {
    const int n = Rows.highBound() - Rows.lowBound() + 1;
    for (int i = 0; i < n; ++i) {
      const Variant& r = item(Rows, i);
      if (r.isArray() && !item(r, kType).isEmptyOrNull() && number(r, kType) == tableType) return r;
    }
  }
  return item(Rows, 0);
}

bool TPreDefine::NumberValue(int kind, int tableType, bool useReserved, Variant& value) const {
  const Variant row = useReserved ? ReservedRow : RowFor(tableType);
  value = Variant::null();
  if (!row.isArray()) return false;
  const int64_t counter = useReserved ? ReservedCounter : PreviewCounter;
  const int64_t n = number(row, kBegin) + number(row, kCur) + number(row, kStep) * counter;
  if (kind == 101) {
    // The limit of 30 keeps the digits within the 64-character buffer. With flag "PO", begin 0,
    // current 41, step 1, counter 1 and length 5 the value is "PO00042"; a longer number is not
    // cut.
    const int len = static_cast<int>(std::clamp<int64_t>(number(row, kLen), 0, kMaxCodeLen));
    char digits[64];
    std::snprintf(digits, sizeof digits, "%*.*lld", len, len, static_cast<long long>(n));
    value = Variant(text::trim(item(row, kFlag).toStringOr("")) + digits);
  } else if (n >= INT32_MIN && n <= INT32_MAX) {
    value = Variant(static_cast<int32_t>(n));
  } else {
    value = Variant(n);
  }
  return true;
}

void PreviewDocNumbers(TPreDefine& numbering, TFormTable& table) {
  if (!table.HasDocNumber || !table.DataSet) return;
  numbering.PreviewNext();
  for (const TFormField& f : table.Fields) {
    // A number column whose FInputed is not 1 gets no preview, though AssignDocNumbers still
    // numbers it.
    if (!IsDocNumberKind(f.FPreDefType) || f.FInputed != 1) continue;
    Variant v;
    if (numbering.NumberValue(f.FPreDefType, table.FType, false, v)) table.DataSet->fieldByName(f.FFieldID).setValue(v);
  }
}

int AssignDocNumbers(TPreDefine& numbering, TFormTable& table) {
  if (!numbering.HasNumbering || !table.HasDocNumber || !table.DataSet || !table.DataSet->active()) return 0;
  dataset::ClientDataSet& ds = *table.DataSet;
  ds.checkBrowseMode();
  const dataset::Bookmark at = ds.bookmark();
  // The new rows by bookmark: writing a number may move a row within an index.
  std::vector<dataset::Bookmark> inserted;
  for (ds.first(); !ds.eof(); ds.next())
    if (ds.updateStatus() == dataset::UpdateStatus::Inserted) inserted.push_back(ds.bookmark());
  const int count = static_cast<int>(inserted.size());
  auto restore = [&] {
    if (at != 0 && ds.bookmarkValid(at)) ds.gotoBookmark(at);
    else ds.first();
  };
  if (count == 0) {
    restore();
    return 0;
  }
  const Variant codes = GetDocCode(numbering.FormID, table.FType, count);
  if (!item(codes, 2).isArray()) {
    restore();
    abortOperation();  // no counter row came back: the rows stay without numbers, nothing is sent
  }
  numbering.Reserve(codes, count);
  for (dataset::Bookmark b : inserted) {
    ds.gotoBookmark(b);
    // One step per row, so the number columns of one row share a counter value.
    numbering.ReservedNext();
    ds.edit();
    for (const TFormField& f : table.Fields) {
      if (!IsDocNumberKind(f.FPreDefType)) continue;
      Variant v;
      // The result needs no test: item 2 of codes was found to be an array above.
      numbering.NumberValue(f.FPreDefType, table.FType, true, v);
      ds.fieldByName(f.FFieldID).setValue(v);
    }
    ds.post();
  }
  restore();
  return count;
}

}  // namespace fis::app
