// The deletion window on demo account sets: the listing by period range, the selection, the
// batch that deletes headers and cells together or, failing, nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTableView>

#include "ArchiveFixture.h"
#include "FReportDelete.h"
#include "FunctionId.h"
#include "OpenArgs.h"
#include "text/Strings.h"

namespace fis::reports {
namespace {

using testing::ArchiveTest;

// Builds the window without showing it. Arguments that end in "run" also do the query; without it
// the window is only filled in.
std::unique_ptr<TFReportDelete> window(const std::string& args) {
  auto w = std::make_unique<TFReportDelete>();
  w->applyOpenArgs(app::OpenArgs::parse(args));
  return w;
}

// "<year>-<month> <company>" of the listed rows, with the tick when it is set.
std::vector<std::string> listed(TFReportDelete& w) {
  std::vector<std::string> out;
  auto& ds = w.result();
  // An inactive dataset gives the same empty list as a query without rows.
  if (!ds.active()) return out;
  // Walks the window's own dataset and leaves its cursor at the end.
  for (ds.first(); !ds.eof(); ds.next())
    out.push_back(text::trim(ds.fieldByName("fyear").asString()) + "-" + text::trim(ds.fieldByName("Fperiod").asString()) +
                  " " + text::trim(ds.fieldByName("fcompNumber").asString()) +
                  (text::trim(ds.fieldByName("Fsel").asString()) == "1" ? " *" : ""));
  return out;
}

// Sets the tick through the grid's model and the check role rather than in the dataset, so the
// flags and setData of the model are tested too. The column is found by its heading, so its
// position may change. The ASSERT macros need a void function and leave only this helper, not the
// calling test.
void tick(TFReportDelete& w, int row) {
  QAbstractItemModel* m = w.grid()->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == "选择") {
      ASSERT_TRUE(m->flags(m->index(row, c)) & Qt::ItemIsUserCheckable);
      ASSERT_TRUE(m->setData(m->index(row, c), Qt::Checked, Qt::CheckStateRole));
      return;
    }
  FAIL() << "no 选择 column";
}

// Both ends of the range are included, and 2005-11 to 2006-02 gives four months across the year. A
// range with its end before its start lists nothing and raises no error.
TEST_F(ArchiveTest, TheRangeTakesItsBoundsAndCrossesTheYear) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> rows;
  } cases[] = {
      {"2006-03", "2006-10", {"2006-3 001", "2006-4 001", "2006-5 001", "2006-6 001", "2006-7 001", "2006-8 001",
                              "2006-9 001", "2006-10 001"}},
      {"2005-11", "2006-02", {"2005-11 001", "2005-12 001", "2006-1 001", "2006-2 001"}},
      {"2007-02", "2007-03", {"2007-2 001"}},
      {"2006-05", "2006-04", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    auto w = window(std::string("report=BALANCE;companies=001;from=") + c.from + ";to=" + c.to + ";run");
    EXPECT_EQ(listed(*w), c.rows);
    // The window is never shown, so isVisible would be false in each case; isVisibleTo asks
    // whether the grid would appear with its window.
    EXPECT_EQ(w->grid()->isVisibleTo(w.get()), !c.rows.empty());
  }
}

// The report name stands only in the first of its consecutive rows, while year, month and company
// are repeated in full.
TEST_F(ArchiveTest, TheGridShowsTicksAndBlanksRepeatedNames) {
  auto w = window("report=BALANCE;companies=001,002;from=2006-12;to=2007-01;run");
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 001", "2006-12 002", "2007-1 001", "2007-1 002"}));
  QAbstractItemModel* m = w->grid()->model();
  std::vector<std::string> shown;
  for (int r = 0; r < m->rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < m->columnCount(); ++c) {
      // Only columns a user can see are compared.
      if (w->grid()->isColumnHidden(c)) continue;
      // A valid check state marks the tick column, which is written as a box; other cells give
      // their display text.
      const QVariant check = m->data(m->index(r, c), Qt::CheckStateRole);
      cells.push_back(check.isValid() ? (check.toInt() == Qt::Checked ? "[x]" : "[ ]")
                                      : m->data(m->index(r, c)).toString().toStdString());
    }
    shown.push_back(text::join(cells, "|"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"[ ]|2006|12|资产负债表|演示公司甲", "[ ]|2006|12||演示公司乙",
                                             "[ ]|2007|1||演示公司甲", "[ ]|2007|1||演示公司乙"}));
  // SelectAll must reach the dataset field Fsel, which is what the listing reads.
  w->SelectAll(true);
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 001 *", "2006-12 002 *", "2007-1 001 *", "2007-1 002 *"}));
  w->SelectAll(false);
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 001", "2006-12 002", "2007-1 001", "2007-1 002"}));
}

// Ticks 2006-12 of 001 and 2007-1 of 002. A deletion that combined the chosen periods with the
// chosen companies freely would also take the two other rows, so those are checked to remain.
TEST_F(ArchiveTest, TwoSelectedRowsOfTwoCompaniesGoInOneBatchTheOthersStay) {
  auto w = window("report=BALANCE;companies=001,002;from=2006-12;to=2007-01;run");
  const auto kept = storedCells(2006, 12, "BALANCE", "002");
  // The id is read before the deletion, since afterwards no header is left to look it up by, and
  // leftover cells could not be found.
  const std::string id001 = scalar("select Finterid from zq_FinanceData where Fyear=2006 and Fperiod=12 and "
                                   "Fnumber='BALANCE' and FcompNumber='001'");
  tick(*w, 0);
  tick(*w, 3);
  // Drops the messages of the opening, so that the comparison below sees only those of the
  // deletion.
  messages->shown.clear();
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->DeleteSelected());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"确认吗?", "删除成功"}));
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 002", "2007-1 001"}));
  EXPECT_TRUE(storedCells(2006, 12, "BALANCE", "001").empty());
  EXPECT_TRUE(storedCells(2007, 1, "BALANCE", "002").empty());
  EXPECT_EQ(scalar("select count(*) from zq_FinanceDataEntry where FinterId=" + id001), "0");
  EXPECT_EQ(storedCells(2006, 12, "BALANCE", "002"), kept);
  EXPECT_EQ(storedCells(2007, 1, "BALANCE", "001").size(), 68u);
  EXPECT_EQ(storedCells(2006, 12, "PROFIT", "001").size(), 32u);  // another report of the same key
}

// The refusals come in order: nothing queried yet, a query without rows, the answer No, and no
// company ticked.
TEST_F(ArchiveTest, RefusalsAndAnswerNo) {
  auto w = window("report=BALANCE;companies=001;from=2006-12;to=2006-12");
  messages->shown.clear();
  EXPECT_FALSE(w->DeleteSelected());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"没有可删除的报表"}));
  // Later arguments change only what they name: the report and the company from the first call
  // still hold.
  w->applyOpenArgs(app::OpenArgs::parse("from=2009-01;to=2009-12;run"));
  messages->shown.clear();
  EXPECT_FALSE(w->DeleteSelected());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"没有可删除的报表"}));

  w->applyOpenArgs(app::OpenArgs::parse("from=2006-12;to=2006-12;run"));
  w->SelectAll(true);
  messages->shown.clear();
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->DeleteSelected());
  EXPECT_EQ(storedCells(2006, 12, "BALANCE", "001").size(), 68u);
  // Answering No keeps the tick as well as the row.
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 001 *"}));

  for (int i = 0; i < w->companyList()->count(); ++i) w->companyList()->item(i)->setCheckState(Qt::Unchecked);
  messages->shown.clear();
  EXPECT_FALSE(w->Query());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"未选择公司"}));
  // A company that is not in the list and an argument the window does not take are both errors,
  // not ignored.
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("companies=999")), app::OpenArgError);
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("period=2006-01")), app::OpenArgError);
}

// The trigger refuses to delete cells of company 002 only. Company 001 could be deleted by itself,
// so its 68 remaining cells show that the whole batch was undone.
TEST_F(ArchiveTest, AFailedBatchKeepsEveryRowInTheStoreAndInTheList) {
  auto w = window("report=BALANCE;companies=001,002;from=2006-12;to=2006-12;run");
  const std::string id002 = scalar("select Finterid from zq_FinanceData where Fyear=2006 and Fperiod=12 and "
                                   "Fnumber='BALANCE' and FcompNumber='002'");
  exec("create exception keep_cells 'cells kept'");
  exec("create trigger keep_002 for zq_FinanceDataEntry before delete as begin if (old.FinterId=" + id002 +
       ") then exception keep_cells; end");
  w->SelectAll(true);
  messages->answers = {com::kIdYes};
  messages->shown.clear();
  // Only the fact that the error reaches the caller is tested, not its type.
  EXPECT_ANY_THROW(w->DeleteSelected());
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-12 001 *", "2006-12 002 *"}));
  EXPECT_EQ(storedCells(2006, 12, "BALANCE", "001").size(), 68u);
  EXPECT_EQ(storedCells(2006, 12, "BALANCE", "002").size(), 68u);
  for (const std::string& t : shownTexts()) EXPECT_NE(t, "删除成功");
}

// The number B'X is doubled to B''X only inside SQL text; the open arguments and the store helper
// take it plain. Listing and deletion must both quote it.
TEST_F(ArchiveTest, AReportNumberWithAQuote) {
  exec("insert into zq_TableManage values (91, 'B''X', '引号表', 1, 0, '数据报表')");
  exec("insert into zq_DataArea values ('B''X', 1, 1, 'C5', 'C5')");
  store(2006, 6, "B'X", "002");
  auto w = window("report=B'X;companies=002;from=2006-01;to=2006-12;run");
  EXPECT_EQ(listed(*w), (std::vector<std::string>{"2006-6 002"}));
  w->SelectAll(true);
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->DeleteSelected());
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData where Fnumber='B''X'"), "0");
  // Another report of the same month and company must survive.
  EXPECT_EQ(storedCells(2006, 6, "BALANCE", "002").size(), 68u);
}

TEST_F(ArchiveTest, TheCompanyListFollowsTheConsolidatedFlag) {
  struct Case {
    bool hide;
    std::vector<std::string> items;
    int checked;
  } cases[] = {
      {true, {"001", "002", "003"}, 1},
      {false, {"000", "001", "002", "003"}, 0},
  };
  // The flag is global and would leak into other tests. The loop uses EXPECT and not ASSERT, so a
  // failed check still reaches the line that puts the old value back.
  const bool was = app::HideConsolidated;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hide);
    app::HideConsolidated = c.hide;
    TFReportDelete w;
    std::vector<std::string> codes;
    int checked = 0;
    for (int i = 0; i < w.companyList()->count(); ++i) {
      // The item text is the code, a bar and more text; only the code is compared.
      codes.push_back(w.companyList()->item(i)->text().section('|', 0, 0).toStdString());
      checked += w.companyList()->item(i)->checkState() == Qt::Checked;
    }
    // The codes are sorted first, so this test does not fix the order of the list.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, c.items);
    EXPECT_EQ(checked, c.checked);
    if (c.hide) EXPECT_EQ(w.companyList()->item(0)->checkState(), Qt::Checked);
  }
  app::HideConsolidated = was;
}

}  // namespace
}  // namespace fis::reports
