// The cube of a metadata table: dimensions and summaries from the visible fields' roles
// (FCalcType), sort and total settings and summary captions (FFormat), function masks
// (Formulas) and fully expanded dimensions (FLinked); the table's rows as the cube's input; the
// cube's texts in English and Chinese.
#pragma once

#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FormDefs.h"
#include "PivotEngine.h"

namespace fis::app::pivot {

// The configuration of the visible fields, in metadata order; `expanded` gets the dimensions to
// expand fully. A visible measure field (role 3) that is not a column of `rows` raises
// PivotError naming it.
PivotConfig PivotConfigFromFields(const std::vector<TFormField>& fields, const PivotRows& rows,
                                  std::vector<int>* expanded = nullptr);
// The sort order and total placement an FFormat gives a dimension.
void ApplyDimensionFormat(const std::string& format, PivotDimension& d);

// The rows of a dataset, every column (numbers for the integer, float, currency and BCD ones).
PivotRows PivotRowsFromDataSet(dataset::ClientDataSet& ds);

// ---- texts ----
enum class PivotTextId {
  HintSwap, HintExpand, HintCollapse, HintChart, HintMeasure,
  ExpandNode, CollapseNode, ExpandAll, CollapseAll, ShowChildren, HideAfter, HideAllBut, GroupAfter, GroupTo,
  SortByValue, SortByName, NoSort, Descending, Ascending, SortDatabase, SortNameAsc, SortNameDesc, SortCustom,
  SelectAll, SelectNone, Invert, Other, NewGroupItem, NewGroup, DeleteItem,
  TotalFirst, TotalLast, TotalNone, AreaRows, AreaColumns, AreaPage, AreaMeasures, Total, AllMembers,
  Count
};
// The text for a language id: 1033 English, 2052 Chinese; other ids the English text.
std::string PivotText(PivotTextId id, int langId);
// Sub-function names by language (1033 and other ids English, 2052 Chinese).
std::string SubFunctionName(int sub, int langId);
// The function names the cube shows in every language: 合计, 计数 ... 中位数.
const char* FunctionName(int function);
// Function names, sub-function names and the total caption of a configuration for a language.
void LocaliseConfig(PivotConfig& config, int langId);

}  // namespace fis::app::pivot
