// The report-formula routines on a demo account set: formulas between grid and table, locking,
// figure formats, the display template saved, the header check and the find dialogs.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include "../../input/tests/ReportsFixture.h"
#include "DisplayTemplates.h"
#include "GridFindDialog.h"
#include "ReportFormulas.h"
#include "SilentAbort.h"
#include "TextRoutines.h"

namespace fis::reports {
namespace {

using testing::ReportsTest;

// Each tuple holds the area number, its group, and the first and last cell. The cell names go into
// the statement without quoting, so they must not contain an apostrophe.
void addTemplate(const std::string& report, const std::vector<std::tuple<int, int, std::string, std::string>>& areas) {
  for (const auto& [xh, group, start, end] : areas)
    app::SQLCmd("insert into zq_DataArea values (" + app::QuotedSql(report) + ", " + std::to_string(xh) + ", " +
                std::to_string(group) + ", '" + start + "', '" + end + "')");
}

TEST_F(ReportsTest, LoadFormulasWritesOnlyFormulaRowsOfTheCompany) {
  // Removes the formulas already stored for the report, so that only the rows below can reach the
  // grid.
  exec("delete from ZQ_TABLEFORMULARTEMP where fnumber='TWO'");
  struct Row {
    const char* company;
    const char* position;
    // The first formula has blanks around it and must arrive trimmed. Z99 lies outside the 10 x 4
    // grid and has to be passed over without an exception.
    const char* formula;
  } stored[] = {{"007", "B2", "  =A1*2 "}, {"007", "B3", "100"}, {"007", "B4", ""}, {"008", "B5", "=9"},
                {"007", "Z99", "=1"}};
  for (const Row& r : stored)
    exec(std::string("insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, fposition, fformular) "
                     "values ('") + r.company + "', 'TWO', 1, 1, '" + r.position + "', '" + r.formula + "')");
  auto g = grid(10, 4);
  // The marker shows which cells were left alone; an empty cell could not tell "not touched" from
  // "cleared".
  for (int r : {2, 3, 4, 5}) g->setText(r, 2, "kept");
  LoadFormulasToGrid("007", "TWO", *g);
  EXPECT_EQ(g->cellText(2, 2), "=A1*2");
  EXPECT_EQ(g->cellText(3, 2), "kept");  // "100" is no formula
  EXPECT_EQ(g->cellText(4, 2), "kept");
  EXPECT_EQ(g->cellText(5, 2), "kept");  // another company's row
}

// The running number goes on from one area to the next, and each area is walked column by column.
// B2:B3 takes 1 and 2; C2:D3 takes 3 to 6 in the order C2, C3, D2, D3.
TEST_F(ReportsTest, SaveFormulasNumbersOverBothAreasAndLeavesOtherCompanies) {
  addTemplate("TWO", {{1, 1, "B2", "B3"}, {2, 2, "C2", "D3"}});
  exec("insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, fposition, fformular) "
       "values ('0', 'TWO', 1, 1, 'B2', '=7')");
  // This row belongs to the company being saved and must be replaced, while the one of company '0'
  // must survive.
  exec("insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, fposition, fformular) "
       "values ('002', 'TWO', 1, 1, 'B2', '=old')");
  auto g = grid(6, 5);
  g->setText(2, 2, "=A2+1");
  g->setText(3, 3, "=Acct(\"1001,05,0,0,0,0,002\")");
  SetFormulaMode(true, *g);
  SaveFormulasFromGrid("002", "TWO", *g);
  // Cells without a formula are stored as well, with an empty text, so the table holds a row for
  // every cell of the areas.
  EXPECT_EQ(rows("select fxh, fgroup, fposition, fformular from ZQ_TABLEFORMULARTEMP where FcompNumber='002' and "
                 "fnumber='TWO' order by fxh"),
            (std::vector<std::string>{"1 1 B2 =A2+1", "2 1 B3 ", "3 2 C2 ", "4 2 C3 =Acct(\"1001,05,0,0,0,0,002\")",
                                      "5 2 D2 ", "6 2 D3 "}));
  EXPECT_EQ(rows("select fposition, fformular from ZQ_TABLEFORMULARTEMP where FcompNumber='0' and fnumber='TWO'"),
            (std::vector<std::string>{"B2 =7"}));
}

// B2 could be stored, but B3 cannot. The old row must still be there afterwards, so the delete and
// all the inserts have to take effect together or not at all.
TEST_F(ReportsTest, AFailingFormulaInsertKeepsTheOldRows) {
  addTemplate("TWO", {{1, 1, "B2", "B3"}});
  exec("insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, fposition, fformular) "
       "values ('002', 'TWO', 1, 1, 'B2', '=old')");
  auto g = grid(6, 5);
  g->setText(2, 2, "=1");
  g->setText(3, 2, "=" + QString(5000, u'9'));  // longer than the column holds
  EXPECT_ANY_THROW(SaveFormulasFromGrid("002", "TWO", *g));
  EXPECT_EQ(rows("select fposition, fformular from ZQ_TABLEFORMULARTEMP where FcompNumber='002' and fnumber='TWO'"),
            (std::vector<std::string>{"B2 =old"}));
}

TEST_F(ReportsTest, QuotesInReportAndCompanyNumbersStayInsideTheirTexts) {
  addTemplate("O'B", {{1, 1, "A1", "A2"}});
  auto g = grid(3, 3);
  g->setText(1, 1, "=1");
  SaveFormulasFromGrid("0'1", "O'B", *g);
  auto back = grid(3, 3);
  LoadFormulasToGrid("0'1", "O'B", *back);
  EXPECT_EQ(back->cellText(1, 1), "=1");
  // Both cells of the area are stored, A1 with its formula and A2 empty, hence 2.
  EXPECT_EQ(scalar("select count(*) from ZQ_TABLEFORMULARTEMP where fnumber='O''B'"), "2");
}

// Formatting changes what is shown, not what is stored: "-1234.5" is displayed as "-1,234.50" and
// still read back unchanged. A zero is shown as one blank, and texts or empty cells keep their
// content but are aligned too.
TEST_F(ReportsTest, FormatDataAreasFormatsNumbersAndRightAlignsEveryDataCell) {
  struct Case {
    QString text;
    QString shown;
    QString stored;
  } cases[] = {{"0", " ", "0"},
               {"-1234.5", "-1,234.50", "-1234.5"},
               {"1,234.5", "1,234.50", "1234.5"},
               {"现金", "现金", "现金"},
               {"", "", ""}};
  auto g = grid(30, 5);
  int row = 5;
  for (const Case& c : cases) g->setText(row++, 3, c.text);
  FormatDataAreas("BALANCE", *g);
  // The cases were laid out from row 5 downwards, so the second loop must start there again to
  // meet them in the same order.
  row = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(g->displayText(row, 3), c.shown);
    EXPECT_EQ(g->cellText(row, 3), c.stored);
    EXPECT_EQ(g->cell(row, 3).format.hAlign, sheet::HAlign::Right);
    ++row;
  }
  EXPECT_EQ(g->cell(5, 1).format.hAlign, sheet::HAlign::General);  // outside the areas
}

// The cases sit on both sides of the border: rows 4 and 20 and columns C and D take input, while
// rows 3 and 21 and columns A and E do not.
TEST_F(ReportsTest, AfterLockingOnlyDataCellsTakeInput) {
  auto g = grid(22, 5);
  LockNonDataCells("BALANCE", *g);
  struct Case {
    int row, column;
    bool editable;
  } cases[] = {{5, 3, true}, {20, 4, true}, {4, 3, true}, {3, 3, false}, {5, 1, false}, {21, 3, false}, {12, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(sheet::SheetModel::cellName(c.row, c.column).toStdString());
    // The model index counts from 0 and the sheet cells from 1. The flags are what a Qt view asks
    // before it opens an editor.
    const auto flags = g->flags(g->index(c.row - 1, c.column - 1));
    EXPECT_EQ(flags.testFlag(Qt::ItemIsEditable), c.editable);
  }
}

// C5 must arrive as the text "=C6*2" and not as a result such as 14. Both grids are left showing
// formulas, and A5, outside the data area, is not carried over.
TEST_F(ReportsTest, CopyDataAreaCellsCarriesFormulasAsFormulas) {
  auto a = grid(22, 5), b = grid(22, 5);
  a->setText(5, 3, "=C6*2");
  a->setText(6, 3, "7");
  a->setText(5, 1, "outside");
  CopyDataAreaCells("BALANCE", *a, *b);
  EXPECT_TRUE(a->showFormulas());
  EXPECT_TRUE(b->showFormulas());
  EXPECT_EQ(b->cellText(5, 3), "=C6*2");
  EXPECT_EQ(b->cellText(6, 3), "7");
  EXPECT_EQ(b->cellText(5, 1), "");
}

// Blanks may stand before, inside or after the title, and the ideographic space U+3000 and the tab
// count as blanks. A changed or missing character must fail.
TEST_F(ReportsTest, HeaderCheckIgnoresBlanksOnly) {
  auto templ = grid(22, 5);
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *templ));
  const QString title = templ->cellText(1, 1);  // 资产负债表
  ASSERT_FALSE(title.isEmpty());
  struct Case {
    QString text;
    bool passes;
  } cases[] = {{title, true},
               {" " + title + "  ", true},
               {title.left(2) + " " + title.mid(2), true},
               {title.left(2) + QChar(0x3000) + title.mid(2) + QChar(0x3000), true},
               {title + "\t", true},
               {title.left(4) + "单", false},
               {title.left(4), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Every case starts from a fresh copy of the template, so that A1 is the only cell that can
    // differ.
    auto g = grid(22, 5);
    ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *g));
    g->setText(1, 1, c.text);
    EXPECT_EQ(CheckTitleArea("BALANCE", *g, *templ), c.passes);
  }
  auto other = grid(3, 3);
  other->setText(1, 1, "anything");
  // A report without areas has nothing to compare, so the check passes whatever the grid holds.
  EXPECT_TRUE(CheckTitleArea("NOAREAS", *other, *grid(3, 3)));
}

QByteArray storedTemplate(const std::string& report, int type) { return DisplayTemplateBytes(report, type); }

// The grid was loaded as type 1, and saving must write back to that type alone. Type 3 has to stay
// the same byte for byte, and the row count of 2 shows that the row was updated and not added.
TEST_F(ReportsTest, SaveDisplayTemplateWritesTheGridsTypeOnly) {
  const QByteArray english = storedTemplate("BALANCE", 3);
  ASSERT_FALSE(english.isEmpty());
  auto g = grid(22, 5);
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *g));
  g->setText(5, 3, "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
  g->setText(6, 3, "=C5*2");
  SaveDisplayTemplate("BALANCE", *g);
  EXPECT_EQ(storedTemplate("BALANCE", 3), english);
  EXPECT_EQ(scalar("select count(*) from zq_TableDispTemp where Fnumber='BALANCE'"), "2");
  // Starts as a single cell, so reading C5 afterwards also shows that loading enlarges the grid.
  auto back = grid(1, 1);
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *back));
  EXPECT_EQ(back->cellText(5, 3), "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
  EXPECT_EQ(back->cellText(1, 1), g->cellText(1, 1));

  // openpyxl reads the formula texts as texts of the workbook.
  const QString file = QString::fromStdString(folder + "/t1.xlsx");
  {
    // The inner block closes the file, and so flushes it, before Python opens it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(storedTemplate("BALANCE", 1));
  }
  const std::string out = run(python(), {"-c",
                                         "import openpyxl,sys\n"
                                         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "print(ws['C5'].data_type, ws['C5'].value)\nprint(ws['C6'].value)",
                                         file});
  // The type "s" is a text cell; openpyxl would answer "f" for a real workbook formula.
  EXPECT_EQ(out, "s =Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")\n=C5*2");
}

// This grid never loaded a template, so saving has to fall back to type 1 and create the row
// together with its name. The name of type 3 is read from the table, so the test does not depend
// on its wording.
TEST_F(ReportsTest, SaveDisplayTemplateInsertsTheChineseRowWhenThereIsNone) {
  exec("delete from zq_TableDispTemp where Fnumber='PROFIT' and FtypeId=1");
  auto g = grid(3, 3);
  g->setText(1, 1, "利润表");
  SaveDisplayTemplate("PROFIT", *g);
  EXPECT_EQ(rows("select FtypeId, Fname from zq_TableDispTemp where Fnumber='PROFIT' order by FtypeId"),
            (std::vector<std::string>{"1 中文  Chinese", "3 " + scalar("select Fname from zq_TableDispTemp where "
                                                                     "Fnumber='PROFIT' and FtypeId=3")}));
  auto back = grid(1, 1);
  ASSERT_TRUE(LoadDisplayTemplate("PROFIT", 1, *back));
  EXPECT_EQ(back->cellText(1, 1), "利润表");
}

// Kind 1 gives the Chinese texts and kind 2 the English ones. Find knows both, replace only the
// Chinese; any other kind tried here answers null.
TEST_F(ReportsTest, FindDialogsByKind) {
  auto g = grid(5, 5);
  g->setText(3, 2, "货币资金");
  EXPECT_EQ(ShowFindDialog(3, *g), nullptr);
  EXPECT_EQ(ShowReplaceDialog(2, *g), nullptr);
  struct Case {
    TGridFindDialog* dialog;
    QString caption;
  } cases[] = {{ShowFindDialog(1, *g), "查找"}, {ShowFindDialog(2, *g), "Find"}, {ShowReplaceDialog(1, *g), "替换 "}};
  for (const Case& c : cases) {
    ASSERT_NE(c.dialog, nullptr);
    EXPECT_EQ(c.dialog->windowTitle(), c.caption);
  }
  TGridFindDialog* find = cases[0].dialog;
  find->findEdit()->setText("资金");
  EXPECT_TRUE(find->findNext());
  EXPECT_EQ(find->currentRow(), 3);
  EXPECT_EQ(find->currentColumn(), 2);
  // The search goes on from the last hit and does not wrap round, so the only match is not found a
  // second time and the message appears.
  EXPECT_FALSE(find->findNext());
  EXPECT_EQ(shownTexts().back(), "没有找到");
  TGridFindDialog* replace = cases[2].dialog;
  replace->findEdit()->setText("资金");
  EXPECT_TRUE(replace->findNext());
  // Row 0 and column 0 lie before the first cell, so the next search covers the whole grid again,
  // including the cell just found.
  replace->setCurrent(0, 0);
  replace->findEdit()->setText("货币");
  replace->replaceEdit()->setText("现金");
  // One cell changes, and only in the part that matched: "货币资金" becomes "现金资金".
  EXPECT_EQ(replace->replaceAll(), 1);
  EXPECT_EQ(g->cellText(3, 2), "现金资金");
  replace->findEdit()->setText("nothing");
  replace->setCurrent(0, 0);
  EXPECT_FALSE(replace->findNext());
  // The replace dialog reports a failed search in other words than the find dialog does.
  EXPECT_EQ(shownTexts().back(), "没有继续找到");
  EXPECT_EQ(ChineseReplaceTexts().replaceAll, "全部替换");
  EXPECT_EQ(ChineseFindTexts().ok, "确定");
  EXPECT_EQ(ChineseReplaceTexts().ok, "确认");
  // The dialogs work on g, which goes away with this test, so they are closed while it still
  // exists.
  for (auto* d : {cases[0].dialog, cases[1].dialog, cases[2].dialog}) d->close();
}

}  // namespace
}  // namespace fis::reports
