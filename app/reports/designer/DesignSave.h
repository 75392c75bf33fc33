// A new report template saved from its definition sheet: the checks a design must pass, the
// statements that write the template tables, the display templates, and the copy of the body
// into a display grid. Needs no window: the designer and the content tools call it alike.
//
// The definition sheet (grid coordinates, A1 is (1, 1)): row 1 the column attribute ("报表项目"
// or "项目数据"), row 2 the column code, row 3 the column name, row 4 the group number, row 5 the
// key flag ("1" checked, anything else not); rows 6 on are the body. Sheet row r is display
// row r - 5.
#pragma once

#include <string>
#include <vector>

#include "SheetModel.h"

namespace fis::reports {

namespace design {
constexpr int kAttributeRow = 1, kCodeRow = 2, kNameRow = 3, kGroupRow = 4, kKeyRow = 5;
constexpr int kFirstBodyRow = 6;
constexpr const char* kKeyChecked = "1";
}  // namespace design

// Whether a column's attribute (row 1, blanks around it aside) is "报表项目".
bool IsItemColumn(const sheet::SheetModel& definition, int column);

// The rows of a display grid of the definition: the body's, at least one.
int DisplayRowCount(const sheet::SheetModel& definition);

// A display grid of an extra language (types 2 to 5) whose check box is set.
struct DesignDisplay {
  int typeId = 0;
  const sheet::SheetModel* grid = nullptr;
};

struct ReportDesign {
  const sheet::SheetModel* definition = nullptr;
  int startRow = design::kFirstBodyRow;  // the first body row that holds items (6 or more)
  std::string titleStart, titleEnd;      // sheet cell names of the title area's corners
  std::string number, name, typeName = "数据报表";
  std::vector<DesignDisplay> displays;   // checked extra languages; type 1 is made from the body
};

// One row of the data-area list: a data column from the item start row to the last row, as
// sheet cell names.
struct DesignArea {
  int xh = 0, group = 0;
  std::string start, end;
};
std::vector<DesignArea> DesignDataAreas(const sheet::SheetModel& definition, int startRow);

// The first failing check's message, "" when the design passes. `plainBox` tells that the
// message goes to the plain message dialog rather than the information box.
struct DesignCheck {
  std::string message;
  bool plainBox = false;
  bool ok() const { return message.empty(); }
};
// The checks in their order (the name and number check reads zq_TableManage).
DesignCheck CheckReportDesign(const ReportDesign& design);

// The statements that write the template, in order (without the closing select of the display
// templates); `fid` is the template's zq_TableManage id.
std::vector<std::string> DesignStatements(const ReportDesign& design, int fid);

// Every cell and merged block of a sheet removed; its size, sizes and hidden lines stay.
void ClearCellsAndBlocks(sheet::SheetModel& sheet);

// The definition body (rows 6 on) copied into `target`: the definition's columns, five rows
// fewer; texts, font name, size, colour and style, background, both alignments, spans, column
// widths and row heights.
void CopyDesignBody(const sheet::SheetModel& definition, sheet::SheetModel& target);

// Checks the design (the first failure shown, nothing written: false), then writes the
// template tables and its display templates (type 1 from the body, the checked extra
// languages) in one transaction. True when saved.
bool SaveReportDesign(const ReportDesign& design);

}  // namespace fis::reports
