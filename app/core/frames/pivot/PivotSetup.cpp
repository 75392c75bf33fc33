/*
 * Turns metadata fields into a cube configuration, a dataset into the cube's input rows, and
 * language ids into display texts. The rows have to be read first, because PivotConfigFromFields
 * looks up each visible measure in them. It walks the fields once, adding dimensions and measures
 * directly and holding calculated summaries back until their masks and captions are applied. The
 * texts come from constant tables, and LocaliseConfig copies names from them into a configuration,
 * a step PivotConfigFromFields leaves to its caller.
 */
#include "PivotSetup.h"

#include "RightsMask.h"
#include "text/Strings.h"

namespace fis::app::pivot {

namespace {

// Roles of a field in the cube (FCalcType).
constexpr int kRoleRow = 0, kRoleColumn = 1, kRolePage = -1, kRolePart = 2, kRoleMeasure = 3, kRoleCalculated = 4;
constexpr const char* kFunctionMaskDefault = "00000000001";
constexpr const char* kSubMaskDefault = "000000001";

// The masks and captions of a calculated summary's field.
void applySummarySettings(const TFormField& f, PivotSummary& s) {
  const std::string& formulas = f.Formulas;
  // The function mask is the first 11 characters and the sub-function mask the last 9, so 20
  // characters divide exactly. Shorter strings overlap: with 15, the second mask starts at index
  // 6, and with 9 or fewer the whole string serves as both. The defaults step in only when the
  // string is empty.
  std::string fm = formulas.substr(0, std::min<size_t>(11, formulas.size()));
  std::string sm = formulas.size() > 9 ? formulas.substr(formulas.size() - 9) : formulas;
  if (fm.empty()) fm = kFunctionMaskDefault;
  if (sm.empty()) sm = kSubMaskDefault;
  s.hideAll();
  if (!MaskBitSet(fm, 0, false)) return;  // without the sum the summary stays hidden
  const std::vector<std::string> captions = text::split(f.FFormat, ";");
  for (int k = 0; k < kSubFunctionCount; ++k) {
    // Captions are listed in reverse of the enum: piece 8 names sfValue and piece 0 names
    // sfColRunning. A missing or empty piece leaves the default name in use.
    const size_t piece = static_cast<size_t>(8 - k);
    if (piece < captions.size() && !captions[piece].empty()) s.subCaptions[k] = captions[piece];
  }
  // The sum and, beside it, each further function whose position is set, with the same
  // sub-functions.
  for (int fn = 0; fn < kFunctionCount; ++fn) {
    if (!MaskBitSet(fm, fn, false)) continue;
    // This already shows the value sub-function, so the loop below can only add further ones to
    // it.
    s.showFunction(fn);
    for (int k = 0; k < kSubFunctionCount; ++k)
      if (MaskBitSet(sm, k, false)) s.visible[fn][k] = true;
  }
}

PivotArea areaOfRole(int role) {
  // Any role other than row or column falls to the page area; the caller passes just the three
  // dimension roles.
  return role == kRoleRow ? PivotArea::Rows : role == kRoleColumn ? PivotArea::Columns : PivotArea::Page;
}

}  // namespace

void ApplyDimensionFormat(const std::string& format, PivotDimension& d) {
  // The sort digit counts only in a format of exactly two characters, while the last character
  // sets the totals at any length. "31" gives ByNameDesc with totals first; "2" alone gives totals
  // last and leaves the sort as it was. The range checks keep the casts within the enum values,
  // and a character outside 1 to 3 changes nothing.
  if (format.size() == 2 && format[0] >= '1' && format[0] <= '3') d.sort = static_cast<SortOrder>(format[0] - '0');
  if (!format.empty()) {
    const char last = format.back();
    if (last >= '1' && last <= '3') d.totals = static_cast<TotalPlace>(last - '0');
  }
}

PivotConfig PivotConfigFromFields(const std::vector<TFormField>& fields, const PivotRows& rows, std::vector<int>* expanded) {
  PivotConfig cfg;
  // Indexes from an earlier call are dropped, so the list matches the configuration returned here.
  if (expanded) expanded->clear();
  // Measures first in metadata order, then the calculated summaries.
  std::vector<PivotSummary> calculated;
  for (const TFormField& f : fields) {
    if (!f.FVisible) continue;
    switch (f.FCalcType) {
      case kRoleRow:
      case kRoleColumn:
      case kRolePage: {
        PivotDimension d;
        d.name = f.FFieldName.empty() ? f.FFieldID : f.FFieldName;
        d.fields = {f.FFieldID};
        d.partNames = {d.name};
        d.area = areaOfRole(f.FCalcType);
        ApplyDimensionFormat(f.FFormat, d);
        cfg.dimensions.push_back(std::move(d));
        // The index is taken after the push, so it is that of the dimension just added. Page
        // dimensions are not listed even when linked.
        if (expanded && f.FLinked && f.FCalcType != kRolePage) expanded->push_back(static_cast<int>(cfg.dimensions.size()) - 1);
        break;
      }
      case kRolePart:
        // A part extends the dimension added last, so the order of the fields decides where it
        // belongs. With no dimension before it, the part is dropped.
        if (cfg.dimensions.empty()) break;
        cfg.dimensions.back().fields.push_back(f.FFieldID);
        cfg.dimensions.back().partNames.push_back(f.FFieldName);
        break;
      case kRoleMeasure: {
        // Checked here so that the message can carry both the field's id and its name.
        if (rows.find(f.FFieldID) < 0) throw PivotError("度量字段 " + f.FFieldID + " (" + f.FFieldName + ") 不在数据表中.");
        PivotSummary s;
        s.name = f.FFieldName.empty() ? f.FFieldID : f.FFieldName;
        s.field = f.FFieldID;
        s.showFunction(fnSum);
        cfg.summaries.push_back(std::move(s));
        break;
      }
      case kRoleCalculated: {
        PivotSummary s;
        s.name = f.FFieldName;
        // For this role the field id holds the formula text itself. The summary's field stays
        // empty, which is what makes calculated() true.
        s.formula = f.FFieldID;
        calculated.push_back(std::move(s));
        break;
      }
      default: break;
    }
  }
  // Each calculated summary takes the settings of the field of its name, searched from the field
  // of the previous match onward.
  size_t from = 0;
  // The summaries stand in field order and each match lies no later than the summary's own field,
  // so searching forward from the last match always finds one. A summary that ends up hidden is
  // still appended.
  for (PivotSummary& s : calculated) {
    for (size_t i = from; i < fields.size(); ++i) {
      const TFormField& f = fields[i];
      if (!f.FVisible || f.FFieldName != s.name) continue;
      applySummarySettings(f, s);
      from = i;
      break;
    }
    cfg.summaries.push_back(std::move(s));
  }
  return cfg;
}

PivotRows PivotRowsFromDataSet(dataset::ClientDataSet& ds) {
  using dataset::FieldType;
  PivotRows out;
  // A closed dataset gives an empty input with no columns, not an error.
  if (!ds.active()) return out;
  const int fields = ds.fieldCount();
  std::vector<PivotColumn*> cols;
  for (int i = 0; i < fields; ++i) {
    const FieldType t = ds.field(i).dataType();
    const bool numeric = t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word ||
                         t == FieldType::LargeInt || t == FieldType::AutoInc || t == FieldType::Float ||
                         t == FieldType::Currency || t == FieldType::BCD || t == FieldType::FMTBcd;
    out.add(ds.field(i).fieldName(), numeric);
  }
  for (auto& c : out.columns) cols.push_back(&c);
  // The loop below moves the dataset's cursor, so the current record is remembered and restored at
  // the end.
  const int keep = ds.recNo();
  // The record count serves to reserve space here; the number of rows really read replaces it
  // after the loop.
  out.rowCount = static_cast<size_t>(ds.recordCount());
  for (auto* c : cols) {
    c->texts.reserve(out.rowCount);
    c->nulls.reserve(out.rowCount);
    if (c->numeric) c->numbers.reserve(out.rowCount);
  }
  for (ds.first(); !ds.eof(); ds.next())
    for (int i = 0; i < fields; ++i) {
      dataset::Field& f = ds.field(i);
      PivotColumn& c = *cols[i];
      // Each row adds one entry to every vector a column uses, which keeps them aligned by row
      // index. A null is stored as an empty text and 0.0, so only the nulls flag tells it from a
      // real blank or zero.
      const bool null = f.isNull();
      c.nulls.push_back(null ? 1 : 0);
      c.texts.push_back(null ? std::string() : text::trim(f.asString()));
      if (c.numeric) c.numbers.push_back(null ? 0.0 : f.asFloat());
    }
  out.rowCount = cols.empty() ? 0 : cols[0]->nulls.size();
  // A record number of 0 or less is no position to return to, so the cursor then stays at the end.
  if (keep > 0) ds.setRecNo(keep);
  return out;
}

// ---- texts ----

namespace {

struct TextEntry {
  PivotTextId id;
  const char* en;
  const char* zh;
};
const TextEntry kTexts[] = {
    {PivotTextId::HintSwap, "Swap rows and columns", "行列互换"},
    {PivotTextId::HintExpand, "Expand all nodes", "展开所有节点"},
    {PivotTextId::HintCollapse, "Collapse all nodes", "收缩所有节点"},
    {PivotTextId::HintChart, "Draw Chart", "绘制图形"},
    {PivotTextId::HintMeasure, "Select one Sumary for Dram Chart", "度量值选择"},
    {PivotTextId::ExpandNode, "Expand node", "展开节点"},
    {PivotTextId::CollapseNode, "Collapse node", "收缩节点"},
    {PivotTextId::ExpandAll, "Expand all nodes", "展开所有节点"},
    {PivotTextId::CollapseAll, "Collapse all nodes", "收缩所有节点"},
    {PivotTextId::ShowChildren, "Show child nodes", "显示子节点"},
    {PivotTextId::HideAfter, "Hide the members after this one", "隐藏该成员后的纬度成员"},
    {PivotTextId::HideAllBut, "Hide all members but this one", "隐藏所有成员(除该成员)"},
    {PivotTextId::GroupAfter, "Group the members after this one to...", "该成员后的分组到..."},
    {PivotTextId::GroupTo, "Group to...", "分组到..."},
    {PivotTextId::SortByValue, "Sort by value", "按数值排序"},
    {PivotTextId::SortByName, "Sort by name", "按名称排序"},
    {PivotTextId::NoSort, "No sort", "不排序"},
    {PivotTextId::Descending, "Descending", "降序"},
    {PivotTextId::Ascending, "Ascending", "升序"},
    {PivotTextId::SortDatabase, "Sort by database order", "按数据集排序方式"},
    {PivotTextId::SortNameAsc, "Sort by name", "按名称排序"},
    {PivotTextId::SortNameDesc, "Sort by name desc", "按名称降序"},
    {PivotTextId::SortCustom, "Custom sort", "指定排序"},
    {PivotTextId::SelectAll, "Select all", "全选"},
    {PivotTextId::SelectNone, "Select none", "取消选择"},
    {PivotTextId::Invert, "Invert selection", "反选"},
    {PivotTextId::Other, "Other", "其它"},
    {PivotTextId::NewGroupItem, "--- New group ---", "--- 新的分组 ---"},
    {PivotTextId::NewGroup, "New group", "新的分组"},
    {PivotTextId::DeleteItem, "Delete item", "删除项目"},
    {PivotTextId::TotalFirst, "Totals first", "汇总信息在前"},
    {PivotTextId::TotalLast, "Totals last", "汇总信息在后"},
    {PivotTextId::TotalNone, "No totals", "不显示汇总信息"},
    {PivotTextId::AreaRows, "Row dimensions", "行纬度"},
    {PivotTextId::AreaColumns, "Column dimensions", "列纬度"},
    {PivotTextId::AreaPage, "Page dimensions", "备用纬度"},
    {PivotTextId::AreaMeasures, "Measures", "度量值"},
    {PivotTextId::Total, "Total", "合计"},
    {PivotTextId::AllMembers, "(All)", "(全部)"},
};
// Stops the build when an id is added without a text. It compares counts only, so an entry listed
// twice could mask a missing one; the order of entries is free, as PivotText searches by id.
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<size_t>(PivotTextId::Count));

// Indexed directly by PivotSubFunction, so rows must follow the enum's order. A row left out would
// leave null pointers, from which SubFunctionName cannot build a string.
const char* const kSubNames[kSubFunctionCount][2] = {
    {"Value", "数值"},
    {"Row rank", "行序"},
    {"Column rank", "列序"},
    {"% of row", "% 行的比率"},
    {"% of column", "% 列的比率"},
    {"Difference to previous row", "与前行差值"},
    {"Difference to previous column", "与前列差值"},
    {"Running sum along the row", "行累计"},
    {"Running sum along the column", "列累计"},
};

// The order is that of PivotFunction, whose values index this table.
const char* const kFunctionNames[kFunctionCount] = {"合计", "计数", "平均值", "最小值", "最大值", "方差",
                                                     "平方差", "均差", "倾斜度", "峰度", "中位数"};

}  // namespace

std::string PivotText(PivotTextId id, int langId) {
  for (const TextEntry& e : kTexts)
    if (e.id == id) return langId == 2052 ? e.zh : e.en;
  // Reached for an id with no entry, such as Count.
  return {};
}

std::string SubFunctionName(int sub, int langId) {
  if (sub < 0 || sub >= kSubFunctionCount) return {};
  return kSubNames[sub][langId == 2052 ? 1 : 0];
}

const char* FunctionName(int function) {
  // The pointer refers to a constant string, so callers need not free it; an index out of range
  // gives an empty string, not null.
  return function >= 0 && function < kFunctionCount ? kFunctionNames[function] : "";
}

void LocaliseConfig(PivotConfig& cfg, int langId) {
  // Function names take no language id, so langId affects just the sub-function names and the
  // total caption. Names already in the configuration are overwritten.
  for (int f = 0; f < kFunctionCount; ++f) cfg.functionNames[f] = FunctionName(f);
  for (int k = 0; k < kSubFunctionCount; ++k) cfg.subFunctionNames[k] = SubFunctionName(k, langId);
  cfg.totalCaption = PivotText(PivotTextId::Total, langId);
}

}  // namespace fis::app::pivot
