/*
 * Fetches form metadata into client datasets and turns it into form descriptors, with dataset
 * filters choosing what each step sees. LoadForm has to run before GetUserRights or BuildFormSet
 * for a form, because those two read what is cached and send no query. Rows of many forms share
 * the same datasets, so a filter is set before a scan and stays in force for whoever reads the
 * dataset next. Value lists take a separate path and are read on first use by FillValueList.
 */
#include "DmMain.h"

#include <array>
#include <cstdio>

#include "DataClient.h"
#include "MessageService.h"
#include "RightsMask.h"
#include "SilentAbort.h"

namespace fis::app {

using com::Variant;
using dataset::ClientDataSet;
using dataset::DataPacket;

TDmMain* DmMain = nullptr;

const char* const kValueListSql = "Select FItemID,FIndex,FCaption,FValue from S_BasalItemEntry order by FItemID,FIndex";
const char* const kFormNotReady = "本功能尚未设置完毕！";

namespace {

// A pattern with one number ignores b. The buffer holds 255 bytes of text; a longer result would
// be cut.
std::string formatted(const char* pattern, int a, int b = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

std::string formFilter(int formId) { return formatted("FormID = %d", formId); }

// A closed dataset is left alone, and an unchanged filter is not set again. The cursor may then
// stay where it was, so callers go to first() before they scan.
void setFilter(ClientDataSet& ds, const std::string& filter) {
  if (!ds.active()) return;
  if (ds.filter() != filter) ds.setFilter(filter);
  if (!ds.filtered()) ds.setFiltered(true);
}

[[noreturn]] void formNotReady() {
  ShowWarnMsg(kFormNotReady);
  abortOperation();
}

}  // namespace

// The position of each query matters: LoadForm puts result i into targets[i], so the two lists
// must change together.
std::vector<std::string> FormMetadataSql(int formId, int userId) {
  return {
      formatted("select * from S_FormSet where FormID = %d", formId),
      formatted("select * from S_FormTables where FormID = %d Order by FormID,FType", formId),
      formatted("select * from S_FormFields where FormID = %d Order by FormID,FTabID,FIndexID", formId),
      formatted("select * from S_FormLink where FormID = %d", formId),
      formatted("select * from S_FormScripts where FormID = %d Order by FormID,FType", formId),
      formatted("select * from V_S_UserFuncPrmDef where FormID = %d and FUserID= %d", formId, userId),
  };
}

TDmMain::TDmMain(QObject* owner) : QObject(owner) { LoadToolbarPictures(ToolbarEnable, ToolbarDisable, ImageChart); }

void TDmMain::filterAll(int formId) {
  const std::string f = formFilter(formId);
  for (ClientDataSet* ds : {&CS_FormSet, &CS_FormTables, &CS_FormFields, &CS_FuncLink, &CS_Scripts, &CS_FuncPrm})
    setFilter(*ds, f);
}

void TDmMain::LoadForm(int formId, int userId) {
  bool known = false;
  if (CS_FormSet.active()) {
    // The filter of the form opened last would hide the rows of other forms from locate and make a
    // cached form look new.
    CS_FormSet.setFiltered(false);
    known = CS_FormSet.locate("FormID", Variant(static_cast<int32_t>(formId)));
  }
  if (!known) {
    std::array<ClientDataSet*, 6> targets{&CS_FormSet, &CS_FormTables, &CS_FormFields, &CS_FuncLink, &CS_Scripts,
                                          &CS_FuncPrm};
    const std::vector<std::string> sql = FormMetadataSql(formId, userId);
    // Every packet first: a query that fails ends the operation before the cache changes.
    std::vector<DataPacket> packets;
    for (const std::string& q : sql) {
      const Variant v = GetDataBySQL(q, -1);
      if (v.isEmptyOrNull()) abortOperation();  // the user declined to repeat a failed call
      packets.push_back(DataPacket::fromVariant(v));
    }
    // Tests the packets against all open datasets before the first append, so a misfit in a later
    // packet cannot leave earlier datasets already extended.
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i]->active()) targets[i]->checkAppendable(packets[i]);
    // The form row last: the form counts as known only with everything else in place.
    for (size_t i = targets.size(); i-- > 0;) {
      if (targets[i]->active()) targets[i]->appendPacket(packets[i]);
      else targets[i]->loadFromPacket(std::move(packets[i]));
    }
  }
  // A cached form needs this too, since the search above switched the filter of CS_FormSet off and
  // the other datasets may still show another form.
  filterAll(formId);
}

void TDmMain::LoadValueLists() {
  if (ValueListsLoaded) return;
  try {
    const Variant v = GetDataBySQL(kValueListSql, -1);
    if (v.isEmptyOrNull()) return;
    CS_BasalItem.setData(v);
    ValueListsLoaded = true;
  } catch (const std::exception&) {
    // The drop-downs show no items this time; the next request reads again.
  }
}

void TDmMain::GetUserRights(int formId, std::string& mask) {
  mask.clear();
  if (!CS_FuncPrm.active()) return;
  setFilter(CS_FuncPrm, formFilter(formId));
  // The merge starts from the empty mask, so a user without rows for the form gets an empty mask
  // back.
  for (CS_FuncPrm.first(); !CS_FuncPrm.eof(); CS_FuncPrm.next())
    mask = MergeRightsMasks(mask, CS_FuncPrm.fieldByName("FPrmMask").asString(), false);
}

void TDmMain::FillValueList(int itemId, std::vector<std::string>& captions, std::vector<std::string>& values) {
  LoadValueLists();
  if (!CS_BasalItem.active()) return;
  setFilter(CS_BasalItem, formatted("FItemID = %d", itemId));
  if (CS_BasalItem.recordCount() == 0) return;
  captions.clear();
  values.clear();
  for (CS_BasalItem.first(); !CS_BasalItem.eof(); CS_BasalItem.next()) {
    const std::string caption = CS_BasalItem.fieldByName("FCaption").asString();
    const std::string value = CS_BasalItem.fieldByName("FValue").asString();
    captions.push_back(caption);
    values.push_back(value.empty() ? caption : value);
  }
}

void TDmMain::BuildFormSet(int formId, TFormSet& fs) {
  const std::string filter = formFilter(formId);
  if (!CS_FormSet.active() || !CS_FormTables.active() || !CS_FormFields.active()) formNotReady();
  setFilter(CS_FormSet, filter);
  CS_FormSet.first();
  if (CS_FormSet.eof()) formNotReady();
  // Everything is built in out and moved to fs at the very end, so a stop in formNotReady leaves
  // the caller's descriptor as it was. SubKind is carried over because the caller sets it and the
  // metadata does not hold it.
  TFormSet out;
  out.SubKind = fs.SubKind;
  ReadFormHeader(CS_FormSet, out);

  setFilter(CS_FormTables, filter);
  if (CS_FormTables.recordCount() == 0) formNotReady();
  for (CS_FormTables.first(); !CS_FormTables.eof(); CS_FormTables.next()) {
    TFormTable t = ReadFormTable(CS_FormTables);
    // An FType of 205, for example, goes to the end of the bottom tables. A second main-table row
    // would replace the first.
    switch (RegionOfTableType(t.FType)) {
      case rgMain: out.MainTable = std::move(t); break;
      case rgTop: out.TopTables.push_back(std::move(t)); break;
      case rgBottom: out.BottomTables.push_back(std::move(t)); break;
      case rgLeft: out.LeftTables.push_back(std::move(t)); break;
      default: break;  // another type is no table of the form
    }
  }

  // Narrows CS_FormFields to the columns of one table through its FInterID. One column of kind 100
  // or 101 is enough to raise the document-number flag on both the table and the form.
  auto columns = [&](TFormTable& t) {
    setFilter(CS_FormFields, formatted("FormID = %d and FTabID= %d ", formId, t.FInterID));
    t.Fields.reserve(static_cast<size_t>(CS_FormFields.recordCount()));
    for (CS_FormFields.first(); !CS_FormFields.eof(); CS_FormFields.next()) {
      t.Fields.push_back(ReadFormField(CS_FormFields));
      const int kind = t.Fields.back().FPreDefType;
      if (kind == 100 || kind == 101) t.HasDocNumber = out.HasDocNumber = true;
    }
    if (t.Fields.empty()) formNotReady();
  };
  // A form without a main-table row keeps an empty main table (it has no columns to read).
  bool hasMain = false;
  for (CS_FormTables.first(); !CS_FormTables.eof(); CS_FormTables.next())
    hasMain = hasMain || RegionOfTableType(CS_FormTables.fieldByName("FType").asInteger()) == rgMain;
  if (hasMain) columns(out.MainTable);
  for (auto* list : {&out.TopTables, &out.BottomTables, &out.LeftTables})
    for (TFormTable& t : *list) columns(t);
  // The last call of columns left the filter on a single table; this widens it to the whole form
  // again, as LoadForm had set it.
  setFilter(CS_FormFields, filter);
  fs = std::move(out);
}

}  // namespace fis::app
