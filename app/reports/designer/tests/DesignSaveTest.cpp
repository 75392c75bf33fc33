// The save routine of the designer on a demo account set: its checks in order, the statements
// by position, all or nothing, and the copy of the body into a display grid.
#include <gtest/gtest.h>

#include <functional>

#include "DesignFixture.h"
#include "MessageService.h"
#include "ReportTemplate.h"
#include "SilentAbort.h"

namespace fis::reports::testing {
namespace {

using sheet::SheetModel;

// The tests take a sheet from sheetOf and a design from designOf. The design holds a bare pointer
// to the sheet, so the sheet has to stay alive for as long as its design is checked or saved.
class DesignSave : public DesignTest {
 protected:
  // The statements of one table, by the head they begin with.
  static std::vector<std::string> statementsOf(const std::vector<std::string>& all, const std::string& head) {
    // rfind with start position 0 can match just at the front of the text, so this is a prefix
    // test. It is case-sensitive: the head must be spelled as in the statement. The order of the
    // batch is kept, which lets the tests address statements by index.
    std::vector<std::string> out;
    for (const auto& s : all)
      if (s.rfind(head, 0) == 0) out.push_back(s);
    return out;
  }
};

// These cases go to CheckReportDesign directly, so the text it returns is compared and nothing is
// stored. A fresh sheet is built for every case, so one change cannot leak into the next.
TEST_F(DesignSave, EdgeCasesOfTheChecks) {
  struct Case {
    const char* what;
    std::vector<DesignColumn> columns;
    // The third parameter owns the display grids that a case adds. The design keeps raw pointers
    // to them; holding them by unique_ptr keeps their addresses fixed when the vector grows.
    std::function<void(SheetModel&, ReportDesign&, std::vector<std::unique_ptr<SheetModel>>&)> change;
    std::string message;  // "" passes
  };
  const auto none = [](SheetModel&, ReportDesign&, auto&) {};
  // The first three cases show the group rule: from one column to the next the number may stay or
  // go up by one. 1,1,2,2,2 passes, while 1,2,1 falls back and 1,3 skips a number. The two after
  // them show that codes and names have to be unique within a group, not across groups.
  const std::vector<Case> cases{
      {"groups 1,1,2,2,2",
       {{'I', "a", "A", "1", true}, {'D', "b", "B", "1"}, {'I', "c", "C", "2", true}, {'D', "d", "D", "2"},
        {'D', "e", "E", "2"}},
       none, ""},
      {"groups 1,2,1", {{'I', "a", "A", "1", true}, {'D', "b", "B", "2"}, {'D', "c", "C", "1"}}, none, "组别号序列有错误"},
      {"groups 1,3", {{'I', "a", "A", "1", true}, {'D', "b", "B", "3"}}, none, "组别号序列有错误"},
      {"a code twice in group 2",
       {{'I', "a", "A", "1", true}, {'D', "b", "B", "1"}, {'I', "a", "C", "2", true}, {'D', "c", "D", "2"},
        {'D', "c", "E", "2"}},
       none, "第2组中的列代码重复或为空"},
      {"a code in group 1 and group 2, a name too",
       {{'I', "a", "A", "1", true}, {'D', "b", "B", "1"}, {'I', "a", "A", "2", true}, {'D', "b", "B", "2"}},
       none, ""},
      {"duplicate items below an empty item", oneGroup(),
       [](SheetModel& m, ReportDesign&, auto&) {
         // The blank item in row 7 ends the stretch of items that is compared, so the equal texts
         // in rows 8 and 9 below it pass.
         m.setText(7, 1, " ");
         m.setText(8, 1, "重复");
         m.setText(9, 1, "重复");
       },
       ""},
      {"the same items without the empty one", oneGroup(),
       [](SheetModel& m, ReportDesign&, auto&) {
         // Without the blank item the same pair is refused. The spaces in row 9 do not make it
         // different, because items are compared trimmed, and the message names sheet rows 8 and
         // 9, not template rows.
         m.setText(8, 1, "重复");
         m.setText(9, 1, " 重复 ");
       },
       "第8行的重复与第9行的项目名称重复"},
      {"four empty title cells in a checked grid", oneGroup(),
       [](SheetModel&, ReportDesign& d, auto& grids) {
         // A6:C7 covers six cells. Sheet row 6 is row 1 of a display grid, so they are A1:C2
         // there, and the new grid leaves them blank.
         d.titleEnd = "C7";
         grids.push_back(std::make_unique<SheetModel>(5, 3));
         d.displays.push_back({3, grids.back().get()});
       },
       "英文格式没有数据，请复制更改"},
      {"three empty title cells", oneGroup(),
       [](SheetModel&, ReportDesign& d, auto& grids) {
         d.titleEnd = "C7";
         grids.push_back(std::make_unique<SheetModel>(5, 3));
         // Row 1 filled leaves A2:C2 blank: three of the six title cells, which is still accepted.
         for (int c = 1; c <= 3; ++c) grids.back()->setText(1, c, "x");
         d.displays.push_back({3, grids.back().get()});
       },
       ""},
      {"the grid after 复制", oneGroup(),
       [](SheetModel& m, ReportDesign& d, auto& grids) {
         // The grid starts as 1 by 1 and gets its size and texts from the copy, so its title cells
         // are those of the definition and the check passes.
         d.titleEnd = "C7";
         grids.push_back(std::make_unique<SheetModel>(1, 1));
         CopyDesignBody(m, *grids.back());
         d.displays.push_back({3, grids.back().get()});
       },
       ""},
      {"the name of a report", oneGroup(), [](SheetModel&, ReportDesign& d, auto&) { d.name = " 资产负债表 "; },
       "报表代码和名称不允许重复,不允许为空"},
      {"the number of a report, another case", oneGroup(),
       [](SheetModel&, ReportDesign& d, auto&) { d.number = "balance"; }, "报表代码和名称不允许重复,不允许为空"},
      {"an empty number", oneGroup(), [](SheetModel&, ReportDesign& d, auto&) { d.number = "  "; },
       "报表代码和名称不允许重复,不允许为空"},
  };
  // The last three cases share one message: spaces around a name do not make it a new one, a
  // number is matched whatever its case, and a number of blanks counts as empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = sheetOf(c.columns);
    ReportDesign d = designOf(*m);
    std::vector<std::unique_ptr<SheetModel>> grids;
    c.change(*m, d, grids);
    EXPECT_EQ(CheckReportDesign(d).message, c.message);
  }
}

// Here the refusals run through SaveReportDesign, so the message shown to the user, its icon and
// the untouched tables are tested as well as the text.
TEST_F(DesignSave, EachMessageFromADesignThatFailsThatCheckAlone) {
  struct Case {
    std::string message;
    std::function<void(SheetModel&, ReportDesign&)> change;
    // True where the message is expected without an icon, which is the case for the group order
    // refusal.
    bool plain = false;
  };
  // Declared outside the loop because the case that uses it stores its address in the design, and
  // that must still be valid when the save runs.
  SheetModel emptyGrid(5, 3);
  const std::vector<Case> cases{
      {"表头区域未划定，请确定表头范围", [](SheetModel&, ReportDesign& d) { d.titleStart = " "; }},
      {"繁体格式没有数据，请复制更改", [&](SheetModel&, ReportDesign& d) {
         d.titleEnd = "C7";  // six cells
         // Both grids are blank, yet one message is expected: the checks stop at the first
         // refusal.
         d.displays = {{5, &emptyGrid}, {2, &emptyGrid}};
       }},
      {"报表代码和名称不允许重复,不允许为空", [](SheetModel&, ReportDesign& d) { d.name = "资产负债表"; }},
      {"列代码不能为空", [](SheetModel& m, ReportDesign&) { m.setText(2, 2, ""); }},
      {"列名称不能为空", [](SheetModel& m, ReportDesign&) { m.setText(3, 3, "  "); }},
      {"组别号序列有错误", [](SheetModel& m, ReportDesign&) { m.setText(4, 3, "3"); }, true},
      {"第3列（C列）的列组别\"二\"不是整数", [](SheetModel& m, ReportDesign&) { m.setText(4, 3, "二"); }},
      {"第1组别的第一列不为[报表项目]", [](SheetModel& m, ReportDesign&) { m.setText(1, 1, "项目数据"); }},
      {"第1组别的没有[项目数据]", [](SheetModel& m, ReportDesign&) { m.setText(1, 3, "行次"); }},
      {"第1组别没有设置关键项目或设置了多个关键项目", [](SheetModel& m, ReportDesign&) { m.setText(5, 2, "1"); }},
      {"第1组别没有设置关键项目或设置了多个关键项目", [](SheetModel& m, ReportDesign&) { m.setText(5, 1, "0"); }},
      {"第1组中的列代码重复或为空", [](SheetModel& m, ReportDesign&) { m.setText(2, 3, "xm"); }},
      {"第1组中的列名称重复或为空", [](SheetModel& m, ReportDesign&) { m.setText(3, 2, "项目"); }},
      {"第8行的项目18与第10行的项目名称重复", [](SheetModel& m, ReportDesign&) { m.setText(10, 1, "项目18"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto m = sheetOf(oneGroup());
    ReportDesign d = designOf(*m);
    c.change(*m, d);
    messages->shown.clear();
    EXPECT_FALSE(SaveReportDesign(d));
    // Must be an ASSERT: the next line reads the last message and needs the list not to be empty.
    ASSERT_EQ(shownTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(messages->shown.back().icon == com::MsgIcon::None, c.plain);
    // An entry looks like "zq_ColCode 0"; the part from the blank on is the count, so " 0" means
    // that a refused design left nothing in that table.
    for (const auto& row : templateRowCounts("NEWREP")) EXPECT_EQ(row.substr(row.find(' ')), " 0") << row;
  }
  // The same design unchanged is saved without a word.
  auto m = sheetOf(oneGroup());
  messages->shown.clear();
  EXPECT_TRUE(SaveReportDesign(designOf(*m)));
  EXPECT_TRUE(shownTexts().empty());
  // One data column over body rows 6 to 10 gives five formulas.
  EXPECT_EQ(scalar("select count(*) from ZQ_TABLEFORMULARTEMP where fnumber='NEWREP'"), "5");
}

// The whole batch is compared, text and order, with the id 5 passed in by the test. Template rows
// are sheet rows less 5: the body rows 6 to 8 become 1 to 3.
TEST_F(DesignSave, StatementsOfATwoGroupDesignByPosition) {
  auto m = sheetOf({{'I', "xm", "项目", "1", true}, {'D', "bq", "本期", "1"}, {'I', "xm2", "项目2", "2", true},
                    {'D', "je", "金额", "2"}},
                   8);
  ReportDesign d = designOf(*m, "TWO", "O'Brien's 表");
  // With data from sheet row 7, areas and items begin in template row 2, as in B2:B3, and the
  // headings stand one row higher, in A1 to D1.
  d.startRow = 7;
  d.titleEnd = "D6";
  // Numbers run on across the groups instead of starting again: C7 is the first item of group 2
  // but the third key item, stored at C2. Formulas go down one column before the next begins. The
  // quote in the name is doubled for SQL.
  const std::vector<std::string> expected{
      "Insert into zq_tableManage Values (5,'TWO','O''Brien''s 表',2,0,'数据报表');",
      "Insert into zq_ColProperty Values ('TWO',1,'xm','项目','报表项目','A1',1,1);",
      "Insert into zq_ColProperty Values ('TWO',2,'bq','本期','项目数据','B1',1,0);",
      "Insert into zq_ColProperty Values ('TWO',3,'xm2','项目2','报表项目','C1',2,1);",
      "Insert into zq_ColProperty Values ('TWO',4,'je','金额','项目数据','D1',2,0);",
      "Insert into zq_ColCode Values ('TWO',1,1,'bq','B');",
      "Insert into zq_ColCode Values ('TWO',2,1,'je','D');",
      "Insert into zq_KeyItemtable Values (1,'TWO',1,'000','项目17','A2',2);",
      "Insert into zq_KeyItemtable Values (2,'TWO',1,'000','项目18','A3',3);",
      "Insert into zq_KeyItemtable Values (3,'TWO',2,'000','项目37','C2',2);",
      "Insert into zq_KeyItemtable Values (4,'TWO',2,'000','项目38','C3',3);",
      "Insert into zq_DataArea Values ('TWO',1,1,'B2','B3');",
      "Insert into zq_DataArea Values ('TWO',2,2,'D2','D3');",
      "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','TWO',1,1,'bq','本期','B2','=7');",
      "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','TWO',2,1,'bq','本期','B3','=8');",
      "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','TWO',3,2,'je','金额','D2','=7');",
      "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','TWO',4,2,'je','金额','D3','=8');",
      "Insert into zq_TitleArea Values ('TWO',1,'A1','D1');"};
  EXPECT_EQ(DesignStatements(d, 5), expected);

  // Saved: the id after the largest, the quote and the company text as they stand.
  const int fid = std::stoi(scalar("select max(Fid) from zq_TableManage")) + 1;
  // The expected id was read before this call, since the save itself raises the largest id.
  ASSERT_TRUE(SaveReportDesign(d));
  EXPECT_EQ(scalar("select Fid, FgroupCount from zq_TableManage where Fname = 'O''Brien''s 表'"),
            std::to_string(fid) + " 2");
  EXPECT_EQ(rows("select FcompNumber from zq_KeyItemTable where fnumber='TWO' group by FcompNumber"),
            std::vector<std::string>{"000"});
  // The design names no display grid, yet a type 1 row is stored: the Chinese display comes from
  // the definition itself.
  EXPECT_EQ(rows("select FtypeId || ' ' || Fname from zq_TableDispTemp where Fnumber='TWO'"),
            std::vector<std::string>{"1 中文  Chinese"});
}

TEST_F(DesignSave, FormulaRowsAndHeadingPositions) {
  auto m = sheetOf({{'I', "xm", "项目", "1", true}, {'D', "a", "甲"}, {'D', "b", "乙"}}, 20);
  ReportDesign d = designOf(*m);
  const auto formulas = statementsOf(DesignStatements(d, 1), "Insert into ZQ_TABLEFORMULARTEMP");
  // Rows 6 to 20 are 15 rows, times two data columns. An ASSERT, because index 29 is read below.
  ASSERT_EQ(formulas.size(), 30u);
  EXPECT_EQ(formulas[0], "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','NEWREP',1,1,'a','甲','B1','=6');");
  // Index 14 is the last formula of column B, from sheet row 20 to B15. Numbering goes on with 16
  // in column C and ends with 30 in C15.
  EXPECT_EQ(formulas[14], "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','NEWREP',15,1,'a','甲','B15','=20');");
  EXPECT_EQ(formulas[29], "Insert into ZQ_TABLEFORMULARTEMP Values ( '0','NEWREP',30,1,'b','乙','C15','=20');");
  // The heading row is the start row less 6: a start at 8 gives A2, and a start at 6 gives A0, as
  // no body row lies above the data.
  for (const auto& [start, heading] : std::vector<std::pair<int, std::string>>{{6, "'A0'"}, {8, "'A2'"}}) {
    d.startRow = start;
    const auto columns = statementsOf(DesignStatements(d, 1), "Insert into zq_ColProperty");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_NE(columns[0].find("'报表项目'," + heading + ","), std::string::npos) << columns[0];
  }
}

TEST_F(DesignSave, FailedBatchLeavesNoRowOfTheDesign) {
  // The exception has to exist before the trigger that raises it. The title area is the last
  // statement of the batch, so the rows of the earlier tables are already inserted when this one
  // fails and have to be rolled back.
  exec("create exception E_DESIGN_TEST 'no title area'");
  exec("create trigger T_DESIGN_TEST for zq_TitleArea before insert as begin exception E_DESIGN_TEST; end");
  auto m = sheetOf(oneGroup());
  ReportDesign d = designOf(*m);
  // A failed save may answer false or throw. Both leave this false, so the test does not depend on
  // which of the two happens.
  bool saved = false;
  try {
    saved = SaveReportDesign(d);
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(saved);
  for (const auto& row : templateRowCounts("NEWREP")) EXPECT_EQ(row.substr(row.find(' ')), " 0") << row;
  // Without the trigger the same design goes in whole: nothing was left to collide with.
  exec("drop trigger T_DESIGN_TEST");
  messages->shown.clear();
  ASSERT_TRUE(SaveReportDesign(d));
  // The counts follow from the one-group sheet: three columns, one of them data, and five body
  // rows, which give five key items and five formulas.
  EXPECT_EQ(templateRowCounts("NEWREP"),
            (std::vector<std::string>{"zq_TableManage 1", "zq_ColProperty 3", "zq_ColCode 1", "zq_KeyItemTable 5",
                                      "zq_DataArea 1", "ZQ_TABLEFORMULARTEMP 5", "zq_TitleArea 1",
                                      "zq_TableDispTemp 1"}));
}

TEST_F(DesignSave, ColumnLettersPastZAndItemsWithLineBreaks) {
  std::vector<DesignColumn> columns{{'I', "xm", "项目", "1", true}};
  // Columns 2 to 27 are data, 26 in all. Their numbers start at 1 in column B, so number 25 is Z
  // and 26 is the first with two letters, AA.
  for (int c = 2; c <= 27; ++c) columns.push_back({'D', "c" + std::to_string(c), "列" + std::to_string(c)});
  auto m = sheetOf(columns, 7);
  // Line breaks are dropped when the item is stored, inside the text and at its end, so it is read
  // back as one line. Sheet row 7 becomes A2, the second key item.
  m->setText(7, 1, "应交\r\n税费\n");
  ReportDesign d = designOf(*m);
  ASSERT_TRUE(SaveReportDesign(d));
  EXPECT_EQ(rows("select Fxh || ' ' || Fposition from zq_ColCode where Fnumber='NEWREP' and Fxh in (1, 25, 26) "
                 "order by Fxh"),
            (std::vector<std::string>{"1 B", "25 Z", "26 AA"}));
  EXPECT_EQ(scalar("select fname || ' ' || fposition || ' ' || frow from zq_KeyItemTable where fnumber='NEWREP' and fid=2"),
            "应交税费 A2 2");
  EXPECT_EQ(scalar("select fstartPosition || ':' || fendPosition from zq_DataArea where Fnumber='NEWREP' and Fxh=26"),
            "AA1:AA2");
}

TEST_F(DesignSave, TheBodyCopyCarriesItsProperties) {
  auto m = sheetOf(oneGroup(), 9);
  // Two cells get different formats, A6 here and C8 below with other alignment and no bold, so a
  // copy that applied one format to the whole grid would fail.
  sheet::CellFormat f;
  f.fontName = "DejaVu Serif", f.fontSize = 14, f.fontColor = QColor(200, 10, 10);
  f.bold = true, f.italic = true, f.underline = true;
  f.background = QColor(10, 200, 10), f.backgroundEnd = QColor(250, 250, 250);
  f.hAlign = sheet::HAlign::Right, f.vAlign = sheet::VAlign::Bottom;
  m->setFormat(6, 1, f);
  f.hAlign = sheet::HAlign::Center, f.vAlign = sheet::VAlign::Top, f.bold = false;
  m->setFormat(8, 3, f);
  m->mergeCells(6, 1, 1, 3);
  m->mergeCells(2, 1, 1, 2);  // in the definition rows: not part of the body
  m->setColumnWidth(2, 90);
  m->setRowHeight(7, 40);
  // The target is larger than the body and holds a text and a merge of its own, to show that the
  // copy cuts it to size and leaves no old content.
  SheetModel target(20, 8);
  target.setText(15, 8, "old");
  target.mergeCells(10, 1, 2, 2);
  CopyDesignBody(*m, target);
  // Nine rows less the five definition rows. ASSERT, since the loop reads cells up to these
  // bounds.
  ASSERT_EQ(target.rowCount(), 4);
  ASSERT_EQ(target.columnCount(), 3);
  for (int r = 6; r <= 9; ++r)
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE(SheetModel::cellName(r, c).toStdString());
      const sheet::Cell& a = m->cell(r, c);
      const sheet::Cell& b = target.cell(r - 5, c);
      EXPECT_EQ(b.text, a.text);
      EXPECT_EQ(b.format.fontName, a.format.fontName);
      EXPECT_EQ(b.format.fontSize, a.format.fontSize);
      EXPECT_EQ(b.format.fontColor, a.format.fontColor);
      EXPECT_EQ(b.format.bold, a.format.bold);
      EXPECT_EQ(b.format.italic, a.format.italic);
      EXPECT_EQ(b.format.underline, a.format.underline);
      EXPECT_EQ(b.format.background, a.format.background);
      EXPECT_EQ(b.format.backgroundEnd, a.format.backgroundEnd);
      EXPECT_EQ(b.format.hAlign, a.format.hAlign);
      EXPECT_EQ(b.format.vAlign, a.format.vAlign);
      EXPECT_EQ(target.rowHeight(r - 5), m->rowHeight(r));
      EXPECT_EQ(target.columnWidth(c), m->columnWidth(c));
    }
  // The whole list is compared: the merge of A6:C6 has moved to row 1, while the merge in the
  // definition rows and the target's old one are absent.
  EXPECT_EQ(target.spans(), (std::vector<sheet::Span>{{1, 1, 1, 3}}));
}

}  // namespace
}  // namespace fis::reports::testing
