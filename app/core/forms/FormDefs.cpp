/*
 * Turns records of the metadata datasets into plain descriptors and finds tables and columns
 * inside them. The Read functions take the record the dataset stands on and do not move it, so the
 * caller sets the filter and steps the cursor. The lookup functions hand out pointers into the
 * descriptor's own vectors, which stay valid only until those vectors are resized or the form set
 * is replaced. The readers cut texts through CutText, so the length limits count characters and
 * not bytes.
 */
#include "FormDefs.h"

#include "text/Strings.h"

namespace fis::app {

using dataset::ClientDataSet;

// Apart from 0, the hundreds decide: 100 and 199 are top, 250 is bottom, 300 is left. Negative
// values, 1 to 99 and anything from 400 up give -1.
int RegionOfTableType(int fType) {
  if (fType == 0) return rgMain;
  if (fType >= 100 && fType <= 199) return rgTop;
  if (fType >= 200 && fType <= 299) return rgBottom;
  if (fType >= 300 && fType <= 399) return rgLeft;
  return -1;
}

// Only the stored id is trimmed, so a fieldId with outer spaces finds nothing. With duplicate ids
// the first column wins.
bool FindFormField(TFormTable& table, std::string_view fieldId, TFormField*& field) {
  for (TFormField& f : table.Fields)
    if (text::trim(f.FFieldID) == fieldId) {
      field = &f;
      return true;
    }
  field = nullptr;
  return false;
}

bool GetFormTable(TFormSet& formSet, int region, int index, TFormTable*& table) {
  table = nullptr;
  if (index < 0) return false;
  std::vector<TFormTable>* list = nullptr;
  switch (region) {
    case rgMain:
      table = &formSet.MainTable;
      return true;
    case rgTop: list = &formSet.TopTables; break;
    case rgBottom: list = &formSet.BottomTables; break;
    case rgLeft: list = &formSet.LeftTables; break;
    default: return false;
  }
  // An index past the end has no table (the callers' loops stay below the count).
  if (static_cast<size_t>(index) >= list->size()) return false;
  table = &(*list)[static_cast<size_t>(index)];
  return true;
}

// Uses up the index list by list. With 2 top tables and 1 bottom table, index 2 lies past the top
// list, becomes 0 and selects the first bottom table. A table without columns or an open dataset
// gives false but keeps its number, so the tables behind it do not shift.
bool TableByIndex(TFormSet& formSet, int flatIndex, TFormTable*& table) {
  table = nullptr;
  if (flatIndex < 0) return false;
  size_t i = static_cast<size_t>(flatIndex);
  for (std::vector<TFormTable>* list : {&formSet.TopTables, &formSet.BottomTables, &formSet.LeftTables}) {
    if (i < list->size()) {
      TFormTable& t = (*list)[i];
      if (t.Fields.empty() || !t.DataSet || !t.DataSet->active()) return false;
      table = &t;
      return true;
    }
    i -= list->size();
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> SeekRefPairs(const TFormField& field) {
  // The seek group picks the separator for both groups. Targets "A,B" with sources "X,Y,Z" give
  // (A,X) and (B,Y); Z has no partner and is dropped.
  const std::string sep = field.FSeekGroup.find(',') != std::string::npos ? "," : ";";
  const std::vector<std::string> targets = text::split(field.FSeekGroup, sep);
  const std::vector<std::string> sources = text::split(field.FRefGroup, sep);
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < targets.size() && i < sources.size(); ++i)
    out.emplace_back(text::trim(targets[i]), text::trim(sources[i]));
  return out;
}

// Steps over whole UTF-8 characters, so a cut does not split one. For "中a" and a limit of 1, the
// lead byte 0xE4 announces 3 bytes, pos ends at 3 and "a" is dropped.
std::string CutText(std::string_view s, size_t chars) {
  size_t pos = 0, n = 0;
  while (pos < s.size() && n < chars) {
    const auto c = static_cast<unsigned char>(s[pos]);
    // The high bits of the lead byte give the length. A stray continuation byte falls through to
    // 1, so the loop still moves forward.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A broken sequence counts its lead byte as one character.
    for (size_t k = 1; k < len; ++k)
      if (pos + k >= s.size() || (static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    pos += len;
    ++n;
  }
  return std::string(s.substr(0, pos));
}

namespace {

std::string textOf(ClientDataSet& ds, const char* name, size_t chars) {
  return CutText(ds.fieldByName(name).asString(), chars);
}

int intOf(ClientDataSet& ds, const char* name) { return ds.fieldByName(name).asInteger(); }

}  // namespace

void ReadFormHeader(ClientDataSet& ds, TFormSet& out) {
  out.FormID = intOf(ds, "FormID");
  out.FormName = textOf(ds, "FormName", 80);
  out.FormKind = intOf(ds, "FCtrlType");
  out.FRefresh = intOf(ds, "FRefresh");
  out.FLeftCtrl = intOf(ds, "FLeftCtrl");
  out.FTopCtrl = intOf(ds, "FTopCtrl");
  out.FBottomCtrl = intOf(ds, "FBottomCtrl");
  out.FQryCtrl = intOf(ds, "FQryCtrl");
  out.FuncMask = textOf(ds, "FuncMask", 30);
}

TFormTable ReadFormTable(ClientDataSet& ds) {
  TFormTable t;
  t.FormID = intOf(ds, "FormID");
  t.FInterID = intOf(ds, "FInterID");
  t.FType = intOf(ds, "FType");
  t.FTabName = textOf(ds, "FTabName", 4000);
  t.FAlias = textOf(ds, "FAlias", 20);
  t.FDataTable = textOf(ds, "FDataTable", 255);
  // ActSave sends FDataTable along with the changes, so a blank one takes the name from FTabName,
  // cut to this field's own limit.
  if (text::trim(t.FDataTable).empty()) t.FDataTable = CutText(t.FTabName, 255);
  t.FTabLable = textOf(ds, "FTabLable", 40);
  t.FKeyField = textOf(ds, "FKeyField", 200);
  t.FReadOnlyField = textOf(ds, "FReadOnlyField", 255);
  t.FSortKeys = textOf(ds, "FSortKeys", 200);
  t.FGroupStr = textOf(ds, "FGroupStr", 200);
  t.FAggregateStr = textOf(ds, "FAggregateStr", 255);
  t.FConditionCtrl = intOf(ds, "FConditionCtrl");
  t.FTreeType = intOf(ds, "FTreeType");
  t.FTreeKey = textOf(ds, "FTreeKey", 200);
  t.FTreeDiv = textOf(ds, "FTreeDiv", 20);
  t.FScriptID = intOf(ds, "FScriptID");
  return t;
}

TFormField ReadFormField(ClientDataSet& ds) {
  TFormField f;
  f.FormID = intOf(ds, "FormID");
  f.FTabID = intOf(ds, "FTabID");
  f.FIndexID = intOf(ds, "FIndexID");
  // Trimmed before the cut, so leading spaces do not use up the 40 characters.
  f.FFieldID = CutText(text::trim(ds.fieldByName("FFieldID").asString()), 40);
  f.FFieldName = textOf(ds, "FFieldName", 50);
  f.FDataType = intOf(ds, "FDataType");
  f.FVisible = intOf(ds, "FVisible");
  f.FInputed = intOf(ds, "FInputed");
  f.FQryFlag = intOf(ds, "FQryFlag");
  f.FLinked = intOf(ds, "FLinked");
  f.FReadOnly = intOf(ds, "FReadOnly");
  f.FSecret = intOf(ds, "FSecret");
  f.FCheckAuth = intOf(ds, "FCheckAuth");
  f.FRefForm = intOf(ds, "FRefForm");
  f.FRefType = intOf(ds, "FRefType");
  f.FRow = intOf(ds, "FRow");
  f.FCol = intOf(ds, "FCol");
  f.FLen = intOf(ds, "FLen");
  f.FHeight = intOf(ds, "FHeight");
  f.FSeekGroup = textOf(ds, "FSeekGroup", 200);
  f.FRefGroup = textOf(ds, "FRefGroup", 200);
  f.FSPremiss = textOf(ds, "FSPremiss", 100);
  f.FDPremiss = textOf(ds, "FDPremiss", 100);
  f.FilterE = textOf(ds, "FilterE", 100);
  f.FMTitle = textOf(ds, "FMTitle", 100);
  f.Formulas = textOf(ds, "Formulas", 200);
  f.FCalcType = intOf(ds, "FCalcType");
  f.FPreDefType = intOf(ds, "FPreDefType");
  f.FFormat = textOf(ds, "FFormat", 100);
  f.FInitValue = textOf(ds, "FInitValue", 15);
  // findField gives null where the dataset has no such column; the alias then stays empty and
  // takes FFieldID below.
  if (dataset::Field* alias = ds.findField("FAliasName")) f.FAliasName = CutText(alias->asString(), 50);
  if (f.FAliasName.empty()) f.FAliasName = f.FFieldID;
  return f;
}

}  // namespace fis::app
