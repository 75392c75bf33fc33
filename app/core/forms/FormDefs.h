// The in-memory descriptors of a metadata form: the form (TFormSet), its data tables
// (TFormTable) and their columns (TFormField), as read from the form-metadata tables, with
// their texts cut to the lengths the tables define. Every metadata form and frame works on them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ClientDataSet.h"

namespace fis::app { class CdsSource; }
class QWidget;

namespace fis::app {

struct TFormField {
  int FormID = 0;
  int FTabID = 0;
  int FIndexID = 0;
  std::string FFieldID;    // 40, trimmed
  std::string FFieldName;  // 50
  int FDataType = 0;
  int FVisible = 0;
  int FInputed = 0;
  int FQryFlag = 0;
  int FLinked = 0;
  int FReadOnly = 0;
  int FSecret = 0;
  int FCheckAuth = 0;
  int FRefForm = 0;
  int FRefType = 0;
  int FRow = 0;
  int FCol = 0;
  int FLen = 0;
  int FHeight = 0;
  std::string FSeekGroup;  // 200
  std::string FRefGroup;   // 200
  std::string FSPremiss;   // 100
  std::string FDPremiss;   // 100
  std::string FilterE;     // 100
  std::string FMTitle;     // 100
  std::string Formulas;    // 200
  int FCalcType = 0;
  int FPreDefType = 0;
  std::string FFormat;     // 100
  std::string FInitValue;  // 15
  std::string FAliasName;  // 50; FFieldID when empty or not in the metadata
  // Run time: the editor and the label the detail frame made for the column.
  QWidget* Editor = nullptr;
  QWidget* Label = nullptr;
};

struct TFormTable {
  int FormID = 0;
  int FInterID = 0;
  int FType = 0;
  std::string FTabName;        // 4000
  std::string FAlias;          // 20
  std::string FDataTable;      // 255; FTabName when empty
  std::string FTabLable;       // 40
  std::string FKeyField;       // 200
  std::string FReadOnlyField;  // 255
  std::string FSortKeys;       // 200
  std::string FGroupStr;       // 200
  std::string FAggregateStr;   // 255
  int FConditionCtrl = 0;
  int FTreeType = 0;
  std::string FTreeKey;        // 200
  std::string FTreeDiv;        // 20
  int FScriptID = 0;
  // Run time: the dataset the frame opens, the frame's model over it, the columns, whether a
  // column takes document numbers, and the record number a list form keeps across a reload.
  std::shared_ptr<dataset::ClientDataSet> DataSet;
  CdsSource* DataSource = nullptr;
  std::vector<TFormField> Fields;
  bool HasDocNumber = false;
  int KeptRecNo = 0;

  int FieldCount() const { return static_cast<int>(Fields.size()); }
};

// Regions of a form: 0 the main table, 1 top, 2 bottom, 3 left.
enum TFormRegion { rgMain = 0, rgTop = 1, rgBottom = 2, rgLeft = 3 };

struct TFormSet {
  int FormID = 0;
  std::string FormName;  // 80
  int FormKind = 0;      // FCtrlType of the form
  int SubKind = 0;       // set by the form from its function id
  TFormTable MainTable;
  std::vector<TFormTable> LeftTables, TopTables, BottomTables;
  int FRefresh = 0;
  int FLeftCtrl = 0;
  int FTopCtrl = 0;
  int FBottomCtrl = 0;
  int FQryCtrl = 0;
  std::string FuncMask;  // 30
  bool HasDocNumber = false;  // some column of the form takes document numbers

  int LeftCount() const { return static_cast<int>(LeftTables.size()); }
  int TopCount() const { return static_cast<int>(TopTables.size()); }
  int BottomCount() const { return static_cast<int>(BottomTables.size()); }
};

// The region an S_FormTables FType puts a table in; -1 for a type that is ignored.
int RegionOfTableType(int fType);

// The column pairs of a reference column: its seek group's targets with its ref group's
// sources, trimmed, paired in order up to the shorter group. The groups are separated by ","
// when the seek group has one, else by ";".
std::vector<std::pair<std::string, std::string>> SeekRefPairs(const TFormField& field);

// The descriptor whose trimmed FFieldID equals fieldId (case-sensitive).
bool FindFormField(TFormTable& table, std::string_view fieldId, TFormField*& field);
// Region 0: the main table (any index of 0 or more); 1, 2, 3: the index-th top, bottom or left
// table. A negative index or another region gives false. The index is not checked against the
// count: callers pass indexes below it.
bool GetFormTable(TFormSet& formSet, int region, int index, TFormTable*& table);
// One numbering over the top, bottom and left tables in this order; true only for a table
// that has columns and an open dataset.
bool TableByIndex(TFormSet& formSet, int flatIndex, TFormTable*& table);

// The first `chars` characters of a UTF-8 text.
std::string CutText(std::string_view text, size_t chars);

// Descriptors from the current record of the metadata datasets: the texts cut to their
// lengths, FFieldID trimmed, FDataTable and FAliasName falling back as the tables define.
void ReadFormHeader(dataset::ClientDataSet& formSet, TFormSet& out);
TFormTable ReadFormTable(dataset::ClientDataSet& tables);
TFormField ReadFormField(dataset::ClientDataSet& fields);

}  // namespace fis::app
