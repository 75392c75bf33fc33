// The formula fetch window on the demo: its refusals, pages, formula commands, wizards, save and
// template files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

#include "FamularReadData.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "MessageService.h"
#include "OpenArgs.h"
#include "ReportsDemoFixture.h"

namespace fis::reports::testing {
namespace {

// Builds the window directly instead of through the launcher. Messages are collected and answered
// by the fixture, and modal dialogs are handed to onModal, so no test waits for a user.
class Fetch : public ReportsDemoTest {
 protected:
  std::unique_ptr<TFamularReadData> open(const std::string& args) {
    // 0 is the flag the launcher passes for -2200.
    auto w = std::make_unique<TFamularReadData>(0);
    // Empty arguments leave the window as constructed, without pages, which is the state the
    // refusal tests start from.
    if (!args.empty()) w->applyOpenArgs(app::OpenArgs::parse(args));
    return w;
  }
  static sheet::SheetModel& grid(TFamularReadData& w, int page) { return *w.pages()[page].grid; }
  // Makes a page and a cell current, since the formula bar, wizards and template commands work on
  // those. The tab is switched first. Rows and columns count from 1 here and from 0 in the Qt
  // model, so D5, given as 5, 4, becomes index(4, 3).
  static void select(TFamularReadData& w, int page, int row, int column) {
    w.tabs()->setCurrentWidget(w.pages()[page].view);
    auto* v = w.pages()[page].view;
    v->setCurrentIndex(v->model()->index(row - 1, column - 1));
  }
  // Returns the stored value as text, so callers compare strings such as "50000" and not numbers.
  static std::string stored(const std::string& report, const std::string& company, int y, int m,
                            const std::string& cell) {
    return scalar("select d.Fvalue from zq_FinanceData h join zq_FinanceDataEntry d on d.Finterid = h.Finterid "
                  "where h.Fyear = " + std::to_string(y) + " and h.Fperiod = " + std::to_string(m) +
                  " and h.Fnumber = '" + report + "' and h.FcompNumber = '" + company + "' and d.Fposition = '" +
                  cell + "'");
  }
  // Each row reads like "2 C5 =Acct(...)", ordered by fxh, so the entry at index n - 1 carries
  // number n. Company "0" selects the presets.
  static std::vector<std::string> formulaRows(const std::string& company, const std::string& report) {
    return rows("select fxh, fposition, fformular from ZQ_TABLEFORMULARTEMP where FcompNumber='" + company +
                "' and fnumber='" + report + "' order by fxh");
  }
  std::string file(const std::string& name) { return folder + "/" + name; }
};

TEST_F(Fetch, CommandsNeedPages) {
  auto w = open("");
  // Each command is paired with the name shown when its check fails. The file commands get a path,
  // so no file dialog is involved in the refusal.
  const std::vector<std::pair<const char*, std::function<bool()>>> commands{
      {"读入（预设）报表公式", [&] { return w->LoadPresetFormulas(); }},
      {"保存（预设）公式", [&] { return w->SavePresetFormulas(); }},
      {"读入本公司公式", [&] { return w->LoadOwnFormulas(); }},
      {"保存本公司公式", [&] { return w->SaveOwnFormulas(); }},
      {"数据状态", [&] { return w->SetState(1); }},
      {"重新计算", [&] { return w->Recalculate(); }},
      {"Acct", [&] { return w->AcctWizard(); }},
      {"GetT", [&] { return w->GetTWizard(); }},
      {"保存", [&] { return w->Save(); }},
      {"模版读取", [&] { return w->TemplateRead(QString::fromStdString(file("x.xlsx"))); }},
      {"模版保存", [&] { return w->TemplateSave(QString::fromStdString(file("x.xlsx"))); }},
      {"查找", [&] { return w->Find(); }},
      {"替换", [&] { return w->Replace(); }},
      {"数据格式", [&] { return w->DataFormat(); }}};
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    // Cleared for every command, so the comparison below proves that this command showed the
    // message, and showed it once.
    messages->shown.clear();
    EXPECT_FALSE(run());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"没有已打开的报表"});
  }
  // The refused TemplateSave must stop before it creates its file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file("x.xlsx"))));
}

TEST_F(Fetch, QueryRefusesAnAccessLinkAndNeedsAReport) {
  auto w = open("reports=BALANCE");
  // The link type is changed after the window was opened, so Query has to look at the link as it
  // is now and not at a value kept from construction.
  exec("update zq_DBList set FsystemType = '800' where Fused = 1");
  EXPECT_FALSE(w->Query());
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"该连接不支持直接帐套取数,请重新设置连接！"});
  EXPECT_TRUE(w->pages().empty());
  // The link is made acceptable again first; otherwise its refusal would hide the one for missing
  // reports.
  exec("update zq_DBList set FsystemType = '6' where Fused = 1");
  for (int i = 0; i < w->reportList()->count(); ++i) w->reportList()->item(i)->setCheckState(Qt::Unchecked);
  messages->shown.clear();
  EXPECT_FALSE(w->Query());
  // With no report checked Query returns false without a message, unlike the refused link above.
  EXPECT_TRUE(shownTexts().empty());
  EXPECT_TRUE(w->pages().empty());
}

TEST_F(Fetch, PagesKeepTheirReportsAndLockOutsideTheDataAreas) {
  auto w = open("reports=PROFIT,BALANCE;company=001;period=2006-12");
  ASSERT_TRUE(w->Query());
  ASSERT_EQ(w->pages().size(), 2u);
  EXPECT_EQ(w->tabs()->count(), 3);  // 模版 and the two reports
  EXPECT_EQ(w->tabs()->tabText(0).toStdString(), "模版");
  // The list's order, not the argument's: PROFIT stands before BALANCE there.
  EXPECT_EQ(w->pages()[0].report, "PROFIT");
  EXPECT_EQ(w->pages()[1].report, "BALANCE");
  EXPECT_EQ(w->pages()[0].view->objectName().toStdString(), "Gd1");
  EXPECT_EQ(w->tabs()->tabText(1).toStdString(), "利润表");
  EXPECT_EQ(w->tabs()->tabText(2).toStdString(), "资产负债表");
  struct Cell {
    int row, column;
    bool readOnly;
  };
  // Samples both sides of each border: C5, D20, G4 and H20 lie in the data columns and may be
  // edited, while the label columns A, B, E and F and the heading rows 1 and 3 are locked.
  for (const Cell& c : std::vector<Cell>{{5, 1, true}, {1, 1, true}, {5, 3, false}, {20, 4, false}, {3, 3, true}, {12, 2, true},
                                         {5, 5, true}, {20, 8, false}, {4, 7, false}, {12, 6, true}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    EXPECT_EQ(grid(*w, 1).cell(c.row, c.column).format.readOnly, c.readOnly);
  }
  // A second query frees the pages of the first.
  ASSERT_TRUE(w->Query());
  // Still one template tab and two reports; pages left over from the first query would make it
  // five.
  EXPECT_EQ(w->tabs()->count(), 3);
}

TEST_F(Fetch, FormulaBarLeavesReadOnlyCellsAlone) {
  auto w = open("reports=BALANCE;company=001;period=2006-12;run");
  select(*w, 0, 5, 1);
  EXPECT_EQ(w->formulaBar()->text().toStdString(), "货币资金");
  w->formulaBar()->setText("改了");
  // The commit is dropped silently for a locked cell: the label keeps its text although the bar
  // holds another.
  w->CommitFormulaBar();
  EXPECT_EQ(grid(*w, 0).cellText(5, 1).toStdString(), "货币资金");
  select(*w, 0, 5, 4);
  // The window is still in data state, yet the bar and cellText give the formula. The computed
  // result is read through value.number instead.
  EXPECT_EQ(w->formulaBar()->text().toStdString(), "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
  w->formulaBar()->setText("=1+2");
  w->CommitFormulaBar();
  EXPECT_EQ(grid(*w, 0).cellText(5, 4).toStdString(), "=1+2");
  // One undo restores the old formula, so a commit from the bar has to be a single step on the
  // stack.
  grid(*w, 0).undoStack()->undo();
  EXPECT_EQ(grid(*w, 0).cellText(5, 4).toStdString(), "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
}

TEST_F(Fetch, WizardsOnlyInFormulaModeOnDataCells) {
  auto w = open("reports=BALANCE;company=001;period=2006-12;run");
  // C5 is a data cell, so the only reason left for the refusal is the state of the window.
  select(*w, 0, 5, 3);
  EXPECT_FALSE(w->AcctWizard());
  EXPECT_EQ(shownTexts().back(), "请在公式模式下使用");
  ASSERT_TRUE(w->SetState(1));
  EXPECT_EQ(w->stateButton()->text().toStdString(), "公式状态");
  // Now the state is right and the cell is wrong: A5 is a label outside the data area.
  select(*w, 0, 5, 1);
  // Both wizards have to make the same cell check, so they run through one pair of expectations.
  for (auto run : {&TFamularReadData::AcctWizard, &TFamularReadData::GetTWizard}) {
    messages->shown.clear();
    EXPECT_FALSE(((*w).*run)());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"单元格不在数据区内"});
  }
  // The refusals must come before a dialog is created, not after the user has filled it in.
  EXPECT_TRUE(modalShown.empty());
}

TEST_F(Fetch, AcctWizardWritesItsFormulaAndGettCancelEmptiesTheCellUndoably) {
  auto w = open("reports=BALANCE;company=002;period=2006-12;run");
  ASSERT_TRUE(w->SetState(1));
  select(*w, 0, 6, 3);
  // Stands in for the user while the modal dialog is open, and its return value becomes the
  // dialog's result. The static_cast relies on the wizard opening this very class; the names
  // compared at the end of the test confirm the order.
  onModal = [](QDialog* d) {
    auto* g = static_cast<TFFormulaGuid*>(d);
    g->account()->setText("1122");
    g->company()->setText("XCOMPANY");
    // The dialog finds the company through a global, while the formula itself keeps the
    // placeholder XCOMPANY and so stays usable for other companies.
    EXPECT_EQ(FormulaCompany, "002");  // the window's company
    g->Confirm();
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(w->AcctWizard());
  // Only the account and the company were filled in; the fields between them are what the dialog
  // supplies when left alone.
  EXPECT_EQ(grid(*w, 0).cellText(6, 3).toStdString(), "=Acct(\"1122,01,0,0,0,0,XCOMPANY\")");
  onModal = [](QDialog* d) {
    // Cancelling still counts as a completed command: GetTWizard returns true and the cell ends up
    // empty, not unchanged.
    static_cast<TFGetTguid*>(d)->Cancel();
    return int(QDialog::Rejected);
  };
  ASSERT_TRUE(w->GetTWizard());
  EXPECT_EQ(grid(*w, 0).cellText(6, 3).toStdString(), "");
  // The emptying is one undo step of its own, so undo brings back the formula the first wizard
  // wrote and nothing older.
  grid(*w, 0).undoStack()->undo();
  EXPECT_EQ(grid(*w, 0).cellText(6, 3).toStdString(), "=Acct(\"1122,01,0,0,0,0,XCOMPANY\")");
  EXPECT_EQ(modalShown, (std::vector<std::string>{"FFormulaGuid", "FGetTguid"}));
}

TEST_F(Fetch, RecalculationReadsTheChosenCompanysLedger) {
  // Set to the other company on purpose. A window that failed to replace it would compute 001's
  // cash of 120000 in D5 instead of 002's 50000.
  FormulaCompany = "001";
  auto w = open("reports=BALANCE,PROFIT;company=002;period=2006-12;run");
  EXPECT_EQ(FormulaCompany, "002");
  ASSERT_EQ(w->pages()[1].report, "BALANCE");
  EXPECT_DOUBLE_EQ(grid(*w, 1).cell(5, 4).value.number, 50000);  // 002's 货币资金
  // And it is stored as 002's statement, equal to what the demo stored.
  const std::string before = stored("BALANCE", "002", 2006, 12, "D19");
  // Both statements of 2006-12 are already stored, so Save asks once per page and needs two
  // answers.
  messages->answers = {app::IDYES_, app::IDYES_};
  ASSERT_TRUE(w->Save());
  EXPECT_EQ(shownTexts().back(), "完成保存");
  EXPECT_EQ(stored("BALANCE", "002", 2006, 12, "D5"), "50000");
  EXPECT_EQ(stored("BALANCE", "002", 2006, 12, "D19"), before);
}

TEST_F(Fetch, SaveStopsAtTheFirstAnswerThatIsNotYes) {
  auto w = open("reports=BALANCE,PROFIT;company=001;period=2006-12;run");
  // The pages in the list's order: PROFIT, then BALANCE.
  ASSERT_EQ(w->pages()[0].report, "PROFIT");
  const std::string cash = stored("BALANCE", "001", 2006, 12, "D5");
  const std::string headers = scalar("select count(*) from zq_FinanceData");
  // In formula state the typed constants go into the cells; D5 of BALANCE and D19 of PROFIT get
  // values that cannot be mistaken for the stored ones.
  ASSERT_TRUE(w->SetState(1));
  select(*w, 1, 5, 4);
  w->formulaBar()->setText("123.5");
  w->CommitFormulaBar();
  select(*w, 0, 19, 4);
  w->formulaBar()->setText("7");
  w->CommitFormulaBar();
  // Answers are used in page order: Yes lets PROFIT be overwritten, No stops at BALANCE. Save then
  // returns false, but the page already written is not rolled back.
  messages->answers = {app::IDYES_, app::IDNO_};
  EXPECT_FALSE(w->Save());
  EXPECT_EQ(stored("PROFIT", "001", 2006, 12, "D19"), "7");     // the first kept
  EXPECT_EQ(stored("BALANCE", "001", 2006, 12, "D5"), cash);    // the second untouched
  // Overwriting must reuse or replace the statement's header; a second header for the same report,
  // company and month would raise the count.
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData"), headers);
  const auto texts = shownTexts();
  // Just the two questions: the completion message must not appear after a stop.
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], "2006年12月BALANCE已存在，是否覆盖？");
}

TEST_F(Fetch, AnEmptyCompanyIsRefused) {
  auto w = open("reports=BALANCE;period=2006-12;run");
  // Cleared after the run, so pages exist and the refusal can only come from the company.
  w->company()->clear();
  const std::string rowsBefore = scalar("select count(*) from ZQ_TABLEFORMULARTEMP");
  const std::string headers = scalar("select count(*) from zq_FinanceData");
  for (auto run : {&TFamularReadData::Save, &TFamularReadData::SaveOwnFormulas}) {
    messages->shown.clear();
    // Yes is ready for any question, so a command that asked before checking the company would go
    // on and write rows; the counts below would show it.
    messages->answers = {app::IDYES_, app::IDYES_};
    EXPECT_FALSE(((*w).*run)());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"未选择公司"});
  }
  EXPECT_EQ(scalar("select count(*) from ZQ_TABLEFORMULARTEMP"), rowsBefore);
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData"), headers);
}

TEST_F(Fetch, OwnFormulasOfACompanyLeaveThePresetsAlone) {
  const auto presets = formulaRows("0", "BALANCE");
  ASSERT_EQ(presets.size(), 68u);
  auto w = open("reports=BALANCE;company=002;period=2006-12;run");
  ASSERT_TRUE(w->SetState(1));
  select(*w, 0, 5, 3);
  w->formulaBar()->setText("=Acct(\"1001,05,0,0,0,0,XCOMPANY\")");
  w->CommitFormulaBar();
  // With No nothing may be written, not even a part of the formulas.
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(w->SaveOwnFormulas());
  EXPECT_TRUE(formulaRows("002", "BALANCE").empty());
  messages->answers = {app::IDYES_};
  ASSERT_TRUE(w->SaveOwnFormulas());
  EXPECT_EQ(shownTexts().back(), "保存成功");
  const auto own = formulaRows("002", "BALANCE");
  EXPECT_EQ(own.size(), 68u);  // one per data-area cell
  // Numbering runs down a column: C4 is 1 and C5 is 2, found at index 1.
  EXPECT_EQ(own[1], "2 C5 =Acct(\"1001,05,0,0,0,0,XCOMPANY\")");
  EXPECT_EQ(formulaRows("0", "BALANCE"), presets);
  // 读入本公司公式 with own brings them back; 001 has none and keeps the presets.
  auto again = open("reports=BALANCE;company=002;period=2006-12;own;run");
  ASSERT_TRUE(again->SetState(1));
  EXPECT_EQ(grid(*again, 0).cellText(5, 3).toStdString(), "=Acct(\"1001,05,0,0,0,0,XCOMPANY\")");
}

TEST_F(Fetch, SavedPresetsAreReadBack) {
  auto w = open("reports=BALANCE;company=001;period=2006-12;run");
  ASSERT_TRUE(w->SetState(1));
  select(*w, 0, 7, 4);
  w->formulaBar()->setText("=Acct(\"1122:1123,05,0,0,0,0,XCOMPANY\")");
  w->CommitFormulaBar();
  messages->answers = {app::IDYES_};
  ASSERT_TRUE(w->SavePresetFormulas());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"确认要保存当前的公式吗？", "保存成功"}));
  // A new window is needed, because the first one would show the edited text even if nothing had
  // reached the database. Without "own" it loads the presets.
  auto again = open("reports=BALANCE;company=001;period=2006-12;run");
  ASSERT_TRUE(again->SetState(1));
  EXPECT_EQ(grid(*again, 0).cellText(7, 4).toStdString(), "=Acct(\"1122:1123,05,0,0,0,0,XCOMPANY\")");
  // Column C takes numbers 1 to 17 for rows 4 to 20, so D4 is 18 and D7 is 21, found at index 20.
  EXPECT_EQ(formulaRows("0", "BALANCE")[20], "21 D7 =Acct(\"1122:1123,05,0,0,0,0,XCOMPANY\")");
  EXPECT_EQ(scalar("select count(*) from zq_TableDispTemp where Fnumber='BALANCE'"), "2");  // 1 and 3
}

TEST_F(Fetch, TemplateFilesRoundTripAndAnotherTitleIsRefused) {
  auto w = open("reports=BALANCE,PROFIT;company=001;period=2006-12;run");
  ASSERT_TRUE(w->SetState(1));
  // The template commands work on the current page, so selecting a cell here chooses BALANCE, the
  // second page.
  select(*w, 1, 5, 3);
  const QString balanceFile = QString::fromStdString(file("balance"));  // gets .xlsx
  ASSERT_TRUE(w->TemplateSave(balanceFile));
  ASSERT_TRUE(QFile::exists(balanceFile + ".xlsx"));
  // An existing file needs Yes.
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(w->TemplateSave(balanceFile + ".xlsx"));
  EXPECT_EQ(shownTexts().back(), (balanceFile + ".xlsx已存在，是否覆盖").toStdString());
  // Changed after saving, so the old formula can only return by being read from the file.
  grid(*w, 1).editText(5, 4, "=1");
  ASSERT_TRUE(w->TemplateRead(balanceFile + ".xlsx"));
  EXPECT_EQ(grid(*w, 1).cellText(5, 4).toStdString(), "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
  // PROFIT's workbook (the first page) on the BALANCE page.
  select(*w, 0, 5, 3);
  ASSERT_TRUE(w->TemplateSave(QString::fromStdString(file("profit.xlsx"))));
  select(*w, 1, 5, 3);
  // A marker that must survive: the heading is checked before any cell is replaced, so a refused
  // workbook leaves the page as it was.
  grid(*w, 1).editText(5, 3, "=2");
  messages->shown.clear();
  EXPECT_FALSE(w->TemplateRead(QString::fromStdString(file("profit.xlsx"))));
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"表头检查不通过,可能是模版选择非当前页报表,请对照模板"});
  EXPECT_EQ(grid(*w, 1).cellText(5, 3).toStdString(), "=2");
}

TEST_F(Fetch, OpenArgumentsThatDoNotApplyAreErrors) {
  // One fault per entry: an unknown report, an unknown company, a month beyond 12 and an unknown
  // key. The error passes through open(), whose unique_ptr frees the window on the way out.
  for (const char* args : {"reports=NOSUCH", "company=999", "period=2006-13", "colour=red"}) {
    SCOPED_TRACE(args);
    EXPECT_THROW(open(args), app::OpenArgError);
  }
}

}  // namespace
}  // namespace fis::reports::testing
