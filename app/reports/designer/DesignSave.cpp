/*
 * Turns a definition sheet into a stored report template. SaveReportDesign runs CheckReportDesign,
 * which stops at the first failure, then copies the body into a grid for display type 1 and puts
 * that grid and the extra languages as xlsx bytes into a row set. DesignStatements builds the
 * inserts for the other template tables, and both parts go out in one UpdateWithCmd call. Checks
 * and statements read the definition rows through the same small helpers, so they agree on which
 * columns are keys, data or members of a group. DesignStatements does not check anything itself,
 * so a design has to pass the checks first.
 */
#include "DesignSave.h"

#include <algorithm>
#include <map>

#include "CellNames.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "MessageService.h"
#include "ReportTemplate.h"
#include "TextRoutines.h"
#include "Workbook.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;
using sheet::SheetModel;
using namespace design;

namespace {

// The condition is never true, so the query brings the columns without a row. SaveReportDesign
// opens its empty row set with it and also ends the command list with the same text.
constexpr const char* kDisplayTemplateSql = "select * from zq_TableDispTemp where 1=2";

// The messages of the checks, in their order.
constexpr const char* kNoTitleArea = "表头区域未划定，请确定表头范围";
// Shared by three cases: an empty number, an empty name, and either one already in use.
constexpr const char* kNameTaken = "报表代码和名称不允许重复,不允许为空";
constexpr const char* kNoCode = "列代码不能为空";
constexpr const char* kNoName = "列名称不能为空";
// The one message shown in the plain message dialog; checkGroups sets the flag for it.
constexpr const char* kBadGroups = "组别号序列有错误";

// The language of an extra display type, as its message names it.
const std::map<int, const char*> kLanguageOf = {{2, "繁体"}, {3, "英文"}, {4, "日文"}, {5, "其它"}};

std::string textOf(const SheetModel& m, int row, int column) { return m.cellText(row, column).toStdString(); }
std::string trimmedOf(const SheetModel& m, int row, int column) { return text::trim(textOf(m, row, column)); }

// Blanks around the attribute are ignored, here and in IsItemColumn; a column that matches neither
// text is neither a data nor an item column.
bool isDataColumn(const SheetModel& m, int c) { return trimmedOf(m, kAttributeRow, c) == tmpl::kDataColumn; }
bool isKeyColumn(const SheetModel& m, int c) { return trimmedOf(m, kKeyRow, c) == kKeyChecked; }

// The group number of a column; false when its text is no integer.
bool groupOf(const SheetModel& m, int c, int& group) {
  // toInt leaves 0 in the result when it fails, so the flag is what tells a typed "0" from text
  // such as "a".
  bool ok = false;
  group = m.cellText(kGroupRow, c).trimmed().toInt(&ok);
  return ok;
}
// For callers that need a number in any case: text that is no integer counts as group 0.
int groupOr0(const SheetModel& m, int c) {
  int g = 0;
  return groupOf(m, c, g) ? g : 0;
}

// The highest group number in use, but at least 1, so checkGroupColumns always looks for group 1.
// Numbers 1, 1, 2 give 2.
int groupCount(const SheetModel& m) {
  int n = 1;
  for (int c = 1; c <= m.columnCount(); ++c) n = std::max(n, groupOr0(m, c));
  return n;
}

// The columns of a group: the run from the first column with its number to the next column
// with another number.
std::vector<int> groupColumns(const SheetModel& m, int group) {
  // Only the first run counts. With the numbers 1, 1, 2, 2 group 2 gives columns 3 and 4; with 1,
  // 2, 1 group 1 gives column 1 alone. A number that no column has gives an empty list.
  std::vector<int> out;
  for (int c = 1; c <= m.columnCount(); ++c) {
    if (groupOr0(m, c) == group)
      out.push_back(c);
    else if (!out.empty())
      break;
  }
  return out;
}

// A title corner as a sheet cell of the body; false for a name that is no cell or lies in the
// definition rows.
bool titleCell(const std::string& name, int& row, int& column) {
  return ParseCellName(name, column, row) && row >= kFirstBodyRow;
}

// Column 2 on sheet row 6 becomes B1, as the display grid lacks the five definition rows.
std::string displayCell(int column, int sheetRow) { return CellName(column, tmpl::DisplayRowOf(sheetRow)); }

// The name must already be a valid cell name, because the result of the parse is not looked at
// here. For the title corners checkTitle establishes that.
std::string displayName(const std::string& sheetCell) {
  int row = 0, column = 0;
  ParseCellName(sheetCell, column, row);
  return displayCell(column, row);
}

// The query's first column in its first row is the answer; a result without rows counts as 0.
int countRows(const std::string& sql) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  if (!ds.active() || ds.isEmpty()) return 0;
  ds.first();
  return ds.field(0).asInteger();
}

// The inserts name no columns, so the values must stand in the order of the table's columns. The
// head has to end inside the open parenthesis that is closed here.
std::string statement(const char* head, const std::vector<std::string>& values) {
  return std::string(head) + text::join(values, ",") + ");";
}

// remove_if only moves the kept characters forward; the erase cuts off the leftover tail.
std::string withoutLineBreaks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char ch) { return ch == '\r' || ch == '\n'; }), s.end());
  return s;
}

std::string n(int v) { return std::to_string(v); }

DesignCheck fail(std::string message, bool plain = false) { return {std::move(message), plain}; }

DesignCheck checkTitle(const ReportDesign& d) {
  int r0, c0, r1, c1;
  if (text::trim(d.titleStart).empty() || text::trim(d.titleEnd).empty() || !titleCell(d.titleStart, r0, c0) ||
      !titleCell(d.titleEnd, r1, c1))
    return fail(kNoTitleArea);
  // The title area in display coordinates in each checked extra language: at most three empty texts.
  std::vector<DesignDisplay> extras = d.displays;
  // Sorting a copy by type makes the reported language independent of the order in which the
  // displays were handed in.
  std::sort(extras.begin(), extras.end(), [](const auto& a, const auto& b) { return a.typeId < b.typeId; });
  for (const DesignDisplay& x : extras) {
    // Entries without a grid, and types that have no entry in kLanguageOf, are passed over without
    // a message.
    if (!x.grid || !kLanguageOf.count(x.typeId)) continue;
    int empty = 0;
    // The corners may come in either order, so "C7" to "A6" covers the same six cells as "A6" to
    // "C7". Of those six, three may be empty; a fourth fails the language.
    for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
      for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
        if (x.grid->cellText(tmpl::DisplayRowOf(r), c).trimmed().isEmpty()) ++empty;
    if (empty >= 4) return fail(std::string(kLanguageOf.at(x.typeId)) + "格式没有数据，请复制更改");
  }
  return {};
}

DesignCheck checkGroups(const SheetModel& m) {
  int previous = 0;
  for (int c = 1; c <= m.columnCount(); ++c) {
    int g = 0;
    // The integer test comes before the sequence test, so the comparison below works on real
    // numbers only.
    if (!groupOf(m, c, g))
      return fail("第" + n(c) + "列（" + SheetModel::columnName(c).toStdString() + "列）的列组别\"" +
                  textOf(m, kGroupRow, c) + "\"不是整数");
    // From one column to the next the number may stay or rise by one: 1, 1, 2, 3 passes, while 1,
    // 3 and 2, 1 fail. The first column is not compared with anything; a sheet that starts at 2 is
    // caught by checkGroupColumns, which finds no column for group 1.
    if (c > 1 && g != previous && g != previous + 1) return fail(kBadGroups, true);
    previous = g;
  }
  return {};
}

DesignCheck checkGroupColumns(const SheetModel& m) {
  const int groups = groupCount(m);
  for (int g = 1; g <= groups; ++g) {
    const std::vector<int> cols = groupColumns(m, g);
    // The empty test has to come first: cols.front() here and cols.begin() + 1 below need at least
    // one column.
    if (cols.empty() || !IsItemColumn(m, cols.front())) return fail("第" + n(g) + "组别的第一列不为[报表项目]");
    if (std::none_of(cols.begin() + 1, cols.end(), [&](int c) { return isDataColumn(m, c); }))
      return fail("第" + n(g) + "组别的没有[项目数据]");
    // Exactly one key column per group; none and several give the same message.
    if (std::count_if(cols.begin(), cols.end(), [&](int c) { return isKeyColumn(m, c); }) != 1)
      return fail("第" + n(g) + "组别没有设置关键项目或设置了多个关键项目");
  }
  // All groups are checked for their codes before any group is checked for its names. Comparison
  // stays within a group, so two groups may use the same code.
  for (int row : {kCodeRow, kNameRow}) {
    for (int g = 1; g <= groups; ++g) {
      const std::vector<int> cols = groupColumns(m, g);
      for (size_t i = 0; i < cols.size(); ++i)
        for (size_t j = i + 1; j < cols.size(); ++j) {
          const std::string a = trimmedOf(m, row, cols[i]);
          if (a.empty() || a == trimmedOf(m, row, cols[j]))
            return fail("第" + n(g) + (row == kCodeRow ? "组中的列代码重复或为空" : "组中的列名称重复或为空"));
        }
    }
  }
  return {};
}

// The item texts of the key columns, key column after key column, each followed by one empty
// entry; the walk stops at the first empty entry, each entry compared with every later one.
DesignCheck checkItemNames(const SheetModel& m, int startRow) {
  // With rows 6 to 8 and two key columns the list has eight entries, the fourth and the eighth
  // being the added empty ones. The outer walk therefore ends within the first key column at the
  // latest.
  std::vector<std::string> items;
  for (int c = 1; c <= m.columnCount(); ++c) {
    if (!isKeyColumn(m, c)) continue;
    for (int r = startRow; r <= m.rowCount(); ++r) items.push_back(trimmedOf(m, r, c));
    items.emplace_back();
  }
  for (size_t i = 0; i < items.size() && !items[i].empty(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j)
      if (!items[j].empty() && items[j] == items[i])
        return fail("第" + n(startRow + int(i)) + "行的" + items[i] + "与第" + n(startRow + int(j)) + "行的项目名称重复");
  return {};
}

}  // namespace

bool IsItemColumn(const SheetModel& m, int c) { return trimmedOf(m, kAttributeRow, c) == tmpl::kItemColumn; }

// A sheet of 20 rows gives 15; the lower limit of 1 keeps a sheet that has only definition rows
// from giving a grid without rows.
int DisplayRowCount(const SheetModel& m) { return std::max(1, m.rowCount() - tmpl::kDefinitionRows); }

// Numbers run from 1 across all groups, taken from the list's size before each addition. With data
// columns B and D, start row 6 and 20 rows, the areas are 1: B6 to B20 and 2: D6 to D20.
std::vector<DesignArea> DesignDataAreas(const SheetModel& m, int startRow) {
  std::vector<DesignArea> out;
  for (int c = 1; c <= m.columnCount(); ++c)
    if (isDataColumn(m, c))
      out.push_back({int(out.size()) + 1, groupOr0(m, c), CellName(c, startRow), CellName(c, m.rowCount())});
  return out;
}

DesignCheck CheckReportDesign(const ReportDesign& d) {
  const SheetModel& m = *d.definition;
  if (DesignCheck t = checkTitle(d); !t.ok()) return t;
  const std::string number = text::trim(d.number), name = text::trim(d.name);
  // An empty number or name is refused before the database is asked. One existing template that
  // shares either the name or the number is enough to refuse.
  if (number.empty() || name.empty() ||
      countRows("select count(*) as Fcount From zq_tableManage where fname = " + QuotedSql(name) +
                " or fnumber = " + QuotedSql(number)) > 0)
    return fail(kNameTaken);
  // Column by column, code before name: a missing name in column 1 is reported ahead of a missing
  // code in column 2.
  for (int c = 1; c <= m.columnCount(); ++c) {
    if (textOf(m, kCodeRow, c).empty()) return fail(kNoCode);
    if (trimmedOf(m, kNameRow, c).empty()) return fail(kNoName);
  }
  // The sequence is checked before the groups' contents, as groupColumns relies on each group
  // being one unbroken run.
  if (DesignCheck g = checkGroups(m); !g.ok()) return g;
  if (DesignCheck g = checkGroupColumns(m); !g.ok()) return g;
  return checkItemNames(m, d.startRow);
}

// Values come from the sheet as text and pass through QuotedSql, so an apostrophe in a code or
// item name does not end the SQL string.
std::vector<std::string> DesignStatements(const ReportDesign& d, int fid) {
  const SheetModel& m = *d.definition;
  const std::string number = QuotedSql(text::trim(d.number));
  const int last = m.rowCount(), start = d.startRow;
  auto quoted = [&](int row, int c) { return QuotedSql(textOf(m, row, c)); };
  std::vector<std::string> out;
  out.push_back(statement("Insert into zq_tableManage Values (",
                          {n(fid), number, QuotedSql(text::trim(d.name)), n(groupCount(m)), "0", QuotedSql(d.typeName)}));
  for (int c = 1; c <= m.columnCount(); ++c)
    out.push_back(statement("Insert into zq_ColProperty Values (",
                            {number, n(c), quoted(kCodeRow, c), quoted(kNameRow, c), quoted(kAttributeRow, c),
                             QuotedSql(CellName(c, start - 6)), n(groupOr0(m, c)), isKeyColumn(m, c) ? "1" : "0"}));
  for (int g = 1, groups = groupCount(m); g <= groups; ++g) {
    // Restarts in each group, unlike the counters for the item and formula rows further down,
    // which run through the whole template.
    int xh = 0;
    for (int c : groupColumns(m, g))
      if (isDataColumn(m, c))
        out.push_back(statement("Insert into zq_ColCode Values (",
                                {number, n(g), n(++xh), quoted(kCodeRow, c), QuotedSql(ColumnLetter(c))}));
  }
  // Runs on from one key column to the next: two key columns over rows 6 to 8 get 1 to 3 and 4 to
  // 6. Each row stores the display position, so an item in A6 is written as A1 with row 1.
  int fidItem = 0;
  for (int c = 1; c <= m.columnCount(); ++c) {
    if (!isKeyColumn(m, c)) continue;
    for (int r = start; r <= last; ++r)
      out.push_back(statement("Insert into zq_KeyItemtable Values (",
                              {n(++fidItem), number, n(groupOr0(m, c)), QuotedSql("000"),
                               QuotedSql(withoutLineBreaks(textOf(m, r, c))), QuotedSql(displayCell(c, r)),
                               n(tmpl::DisplayRowOf(r))}));
  }
  for (const DesignArea& a : DesignDataAreas(m, start))
    out.push_back(statement("Insert into zq_DataArea Values (",
                            {number, n(a.xh), n(a.group), QuotedSql(displayName(a.start)), QuotedSql(displayName(a.end))}));
  // Counts column after column, not row after row: data columns B and C over rows 6 and 7 give B1
  // = 1, B2 = 2, C1 = 3, C2 = 4. Every cell gets a row, also one with no text.
  int fxh = 0;
  for (int c = 1; c <= m.columnCount(); ++c) {
    if (!isDataColumn(m, c)) continue;
    for (int r = start; r <= last; ++r)
      out.push_back(statement("Insert into ZQ_TABLEFORMULARTEMP Values ( '0',",
                              {number, n(++fxh), n(groupOr0(m, c)), quoted(kCodeRow, c), quoted(kNameRow, c),
                               QuotedSql(displayCell(c, r)), quoted(r, c)}));
  }
  out.push_back(statement("Insert into zq_TitleArea Values (",
                          {number, "1", QuotedSql(displayName(text::trim(d.titleStart))),
                           QuotedSql(displayName(text::trim(d.titleEnd)))}));
  return out;
}

void ClearCellsAndBlocks(SheetModel& m) {
  for (const auto& [at, cell] : m.usedCells()) m.clearCell(at.y(), at.x());
  // A copy of the list, because splitting blocks changes the sheet's own spans while the loop
  // runs.
  const std::vector<sheet::Span> spans = m.spans();
  for (const sheet::Span& s : spans) m.splitCell(s.row, s.column);
}

void CopyDesignBody(const SheetModel& def, SheetModel& target) {
  target.setSize(DisplayRowCount(def), def.columnCount());
  // The target may be a grid already in use; without clearing, its old merged blocks could overlap
  // those copied below.
  ClearCellsAndBlocks(target);
  for (int r = kFirstBodyRow; r <= def.rowCount(); ++r) {
    const int to = tmpl::DisplayRowOf(r);
    for (int c = 1; c <= def.columnCount(); ++c) {
      const sheet::Cell& from = def.cell(r, c);
      // Starts from a default format and takes over only the listed properties, so a cell's
      // readOnly flag, for one, does not reach the display grid.
      sheet::CellFormat f;
      f.fontName = from.format.fontName;
      f.fontSize = from.format.fontSize;
      f.fontColor = from.format.fontColor;
      f.bold = from.format.bold, f.italic = from.format.italic, f.underline = from.format.underline;
      f.background = from.format.background;
      f.backgroundEnd = from.format.backgroundEnd;
      f.hAlign = from.format.hAlign;
      f.vAlign = from.format.vAlign;
      target.setText(to, c, from.text);
      target.setFormat(to, c, f);
    }
    target.setRowHeight(to, def.rowHeight(r));
    target.setRowHidden(to, false);
  }
  // Blocks that begin in the definition rows have no place in the display grid and are left out.
  for (const sheet::Span& s : def.spans())
    if (s.row >= kFirstBodyRow) target.mergeCells(tmpl::DisplayRowOf(s.row), s.column, s.rowSpan, s.columnSpan);
  for (int c = 1; c <= def.columnCount(); ++c) {
    target.setColumnWidth(c, def.columnWidth(c));
    target.setColumnHidden(c, false);
  }
  // The copy is not a user's edit, so nothing of it, nor of what the target held before, can be
  // undone afterwards.
  target.undoStack()->clear();
}

bool SaveReportDesign(const ReportDesign& d) {
  const DesignCheck check = CheckReportDesign(d);
  if (!check.ok()) {
    if (check.plainBox)
      app::ShowMsgBox(check.message, app::MB_OK_);
    else
      app::ShowInfoMsg(check.message);
    return false;
  }
  // The display templates travel as the delta of the statement batch: all or nothing.
  SheetModel chinese(1, 1);
  // The grid for type 1 is always made from the body. An entry of type 1 in d.displays is dropped
  // by the range test below, so the type is not written twice.
  CopyDesignBody(*d.definition, chinese);
  std::vector<DesignDisplay> grids{{1, &chinese}};
  for (const DesignDisplay& x : d.displays)
    if (x.grid && x.typeId >= 2 && x.typeId <= 5) grids.push_back(x);
  dataset::ClientDataSet rows;
  rows.setData(app::GetDataBySQL(kDisplayTemplateSql, -1));
  for (const DesignDisplay& x : grids) {
    const QByteArray bytes = office::writeXlsx({{QStringLiteral("Sheet1"), x.grid}});
    // Each grid becomes one posted row. They exist only in this row set until UpdateWithCmd sends
    // them along with the statements.
    rows.append();
    rows.fieldByName("Fnumber").setValue(com::Variant(text::trim(d.number)));
    rows.fieldByName("FtypeId").setValue(com::Variant(int32_t(x.typeId)));
    rows.fieldByName("Fname").setValue(com::Variant(tmpl::DisplayTypeName(x.typeId)));
    rows.fieldByName("FsFile").setValue(com::Variant(com::Bytes(bytes.begin(), bytes.end())));
    rows.post();
  }
  // One above the highest id in the table, read just before the statements that carry it are
  // built.
  const int fid = static_cast<int>(app::GetMaxID("zq_TableManage", "Fid", "")) + 1;
  std::vector<com::Variant> commands;
  for (std::string& s : DesignStatements(d, fid)) commands.emplace_back(std::move(s));
  // Must stay last, after all the inserts; it names the table and columns that the rows belong to.
  commands.emplace_back(std::string(kDisplayTemplateSql));
  return app::UpdateWithCmd(com::Variant::counted(std::move(commands)), rows);
}

}  // namespace fis::reports
