// The verification check and the rule window on a demo account set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableView>

#include "../../input/tests/ReportsFixture.h"
#include "DisplayTemplates.h"
#include "FProof.h"
#include "OpenArgs.h"
#include "ReportStore.h"
#include "VerifyReport.h"

namespace fis::reports {
namespace {

using testing::ReportsTest;

// Row 0 leaves the loaded figures alone and expects silence; the other cases spoil one cell and
// expect a single box that names the broken rule.
TEST_F(ReportsTest, StoredStatementsPassTheDemoRulesAndAChangedFigureFails) {
  struct Case {
    const char* report;
    const char* company;
    int month;
    int row, column;  // a cell changed, 0 none
    bool holds;
    const char* meaning;
  } cases[] = {{"BALANCE", "001", 12, 0, 0, true, ""},
               {"BALANCE", "002", 6, 0, 0, true, ""},
               {"PROFIT", "001", 12, 0, 0, true, ""},
               {"BALANCE", "001", 12, 19, 4, false, "期末数：资产总计 = 负债和所有者权益总计"},
               {"BALANCE", "001", 12, 20, 7, false, "年初数：资产总计 = 负债和所有者权益总计"},
               {"PROFIT", "002", 3, 19, 3, false, "本期数：净利润 = 利润总额 - 所得税费用"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + c.company + " " + std::to_string(c.row));
    // The fixture collects messages across cases, so the size check below needs an empty list at
    // each start.
    messages->shown.clear();
    auto g = grid(1, 1);
    ASSERT_TRUE(LoadDisplayTemplate(c.report, 1, *g));
    LoadReportDataToGrid(2006, c.month, c.report, c.company, *g);
    // The change comes after the load, so the loaded figures cannot replace it.
    if (c.row) g->setText(c.row, c.column, "1");
    EXPECT_EQ(VerifyReport(c.report, *g), c.holds);
    if (!c.holds) {
      ASSERT_EQ(shownTexts().size(), 1u);
      // rfind with position 0 is a prefix test: the box starts with the rule's Fexpression, and
      // the reason follows on the next line.
      EXPECT_EQ(shownTexts()[0].rfind(c.meaning, 0), 0u) << shownTexts()[0];
    } else {
      EXPECT_TRUE(shownTexts().empty());
    }
  }
  // A report without rules passes on any grid. The second number contains a quote, which has to be
  // escaped for the statement to run.
  auto none = grid(3, 3);
  EXPECT_TRUE(VerifyReport("NORULES", *none));
  EXPECT_TRUE(VerifyReport("O'Brien", *none));
}

// Lists "fxh fname" in dataset order. It leaves the cursor at the end, so a check of recNo has to
// come before the call.
std::vector<std::string> xhs(ReportsTest&, dataset::ClientDataSet& ds) {
  std::vector<std::string> out;
  for (ds.first(); !ds.eof(); ds.next())
    out.push_back(ds.fieldByName("fxh").asString() + " " + ds.fieldByName("fname").asString());
  return out;
}

// Follows the numbering through a whole edit: a rule added to three gets 4, and deleting the
// second moves the later ones up, both in the dataset and in the table after saving.
TEST_F(ReportsTest, ProofWindowAddsDeletesRenumbersAndSaves) {
  // Written before the window loads the report, so it is the third rule beside the two of the
  // demo.
  exec("insert into zq_TableVerify values ('BALANCE', 1, 3, 'C5=C5', '三')");
  TFproof w;
  app::OpenArgs args = app::OpenArgs::parse("report=BALANCE");
  w.applyOpenArgs(args);
  ASSERT_EQ(w.currentReport(), "BALANCE");
  ASSERT_EQ(w.rules().recordCount(), 3);
  w.AddRule();
  // AddRule leaves the cursor on the new row, so its preset fields can be read and edited without
  // a search.
  EXPECT_EQ(w.rules().fieldByName("fxh").asString(), "4");
  EXPECT_EQ(w.rules().fieldByName("fType").asString(), "1");
  EXPECT_EQ(w.rules().fieldByName("fnumber").asString(), "BALANCE");
  w.rules().edit();
  w.rules().fieldByName("fname").setValue(com::Variant(std::string("C6=C6")));
  w.rules().post();
  w.SaveRules();
  EXPECT_EQ(rows("select fxh, fname from zq_TableVerify where fnumber='BALANCE' order by fxh"),
            (std::vector<std::string>{"1 C19=G20", "2 D19=H20", "3 C5=C5", "4 C6=C6"}));

  w.Reload();
  // Grid row 1, counted from 0, is the second rule, "D19=H20"; the selection in the grid decides
  // what DeleteRule removes.
  w.grid()->setCurrentIndex(w.grid()->model()->index(1, 3));
  w.DeleteRule();
  // The cursor stays at position 2, where the former third rule now stands.
  EXPECT_EQ(w.rules().recNo(), 2);
  EXPECT_EQ(xhs(*this, w.rules()), (std::vector<std::string>{"1 C19=G20", "2 C5=C5", "3 C6=C6"}));
  w.SaveRules();
  EXPECT_EQ(rows("select fxh, fname from zq_TableVerify where fnumber='BALANCE' order by fxh"),
            (std::vector<std::string>{"1 C19=G20", "2 C5=C5", "3 C6=C6"}));
  // Column 2 is read only and column 3 can be edited.
  EXPECT_FALSE(w.grid()->model()->flags(w.grid()->model()->index(0, 2)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(w.grid()->model()->flags(w.grid()->model()->index(0, 3)).testFlag(Qt::ItemIsEditable));
}

TEST_F(ReportsTest, ProofWindowSavesNothingWithoutChangesAndRefusesAnUnknownReport) {
  TFproof w(nullptr, "PROFIT");
  EXPECT_EQ(w.currentReport(), "PROFIT");
  // Inserted behind the window's back with number 9. A save that renumbered or rewrote the rules
  // would lose the row or turn the 9 into something else.
  exec("insert into zq_TableVerify values ('PROFIT', 1, 9, 'C5=C5', 'elsewhere')");
  w.SaveRules();  // nothing changed here: the row written meanwhile stays as it is
  EXPECT_EQ(scalar("select count(*) from zq_TableVerify where fnumber='PROFIT'"), "3");
  EXPECT_EQ(scalar("select fxh from zq_TableVerify where fname='C5=C5'"), "9");
  // A report that is not in the list and an argument name the window does not know are both
  // refused with the same exception.
  EXPECT_THROW(w.applyOpenArgs(app::OpenArgs::parse("report=NOSUCH")), app::OpenArgError);
  EXPECT_THROW(w.applyOpenArgs(app::OpenArgs::parse("colour=red")), app::OpenArgError);
  // Every template of the account set is offered (the demo holds more than the two statements).
  EXPECT_EQ(w.reportCombo()->count(), std::stoi(scalar("select count(*) from zq_TableManage")));
}

}  // namespace
}  // namespace fis::reports
