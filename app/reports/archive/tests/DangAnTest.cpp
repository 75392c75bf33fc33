// The archive window on demo account sets: one page per report, "ok" in every stored month.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTabWidget>

#include "ArchiveFixture.h"
#include "FDangAn.h"
#include "OpenArgs.h"

namespace fis::reports {
namespace {

using testing::ArchiveTest;

// Constructing loads the lists from the database, so a test's extra rows must be stored before
// this call; run in args also performs the query.
std::unique_ptr<TDangAn> window(const std::string& args) {
  auto w = std::make_unique<TDangAn>();
  w->applyOpenArgs(app::OpenArgs::parse(args));
  return w;
}

// The grid as rows "<year>|<12 cells>", "." for an empty cell.
std::vector<std::string> table(QTableWidget* g) {
  std::vector<std::string> out;
  for (int r = 0; r < g->rowCount(); ++r) {
    std::string line = g->item(r, 0) ? g->item(r, 0)->text().toStdString() : "?";
    line += "|";
    // Each cell adds a trailing space, which the expected rows must carry too.
    for (int c = 1; c <= 12; ++c) line += g->item(r, c) ? g->item(r, c)->text().toStdString() + " " : std::string(". ");
    out.push_back(line);
  }
  return out;
}

// The fixture stores March 2006 alone for 003. The range starts in 2005, so row 0 is an empty year
// and the mark falls in row index 1, column 3.
TEST_F(ArchiveTest, AMarchOnlyCompanyShowsOkInRowTwoColumnThree) {
  auto w = window("reports=BALANCE;company=003;from=2005-01;to=2006-12;run");
  ASSERT_EQ(w->pages()->count(), 1);
  QTableWidget* g = w->pageGrid(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(w->pages()->widget(0)->objectName(), "Tab1");
  EXPECT_EQ(w->pages()->tabText(0), "资产负债表");
  EXPECT_EQ(g->columnCount(), 13);
  EXPECT_EQ(g->horizontalHeaderItem(3)->text(), "3月");
  EXPECT_EQ(g->columnWidth(12), 40);
  EXPECT_EQ(table(g), (std::vector<std::string>{"2005|. . . . . . . . . . . . ", "2006|. . ok . . . . . . . . . "}));
}

// November 2006 and October 2005 are stored but lie just outside the two ranges, so their blank
// cells prove the bounds, while March and October of the first case show that both ends count.
TEST_F(ArchiveTest, TheRangeTakesItsBoundsAndCrossesTheYear) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> rows;
  } cases[] = {
      {"2006-03", "2006-10", {"2006|. . ok ok ok ok ok ok ok ok . . "}},
      {"2005-11", "2006-02", {"2005|. . . . . . . . . . ok ok ", "2006|ok ok . . . . . . . . . . "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    auto w = window(std::string("reports=BALANCE;company=001;from=") + c.from + ";to=" + c.to + ";run");
    EXPECT_EQ(table(w->pageGrid(1)), c.rows);
  }
}

// The range runs to March 2007 but storage ends in February, so that month's blank comes from the
// data. Reports are passed as BALANCE,PROFIT to show that page order ignores argument order.
TEST_F(ArchiveTest, TheDemoCompanyHasEveryMonthUpToFebruary2007) {
  auto w = window("reports=BALANCE,PROFIT;company=001;from=2006-01;to=2007-03;run");
  ASSERT_EQ(w->pages()->count(), 2);
  // The pages in the report list's order: PROFIT stands before BALANCE there.
  EXPECT_EQ(w->pages()->tabText(0), "利润表");
  EXPECT_EQ(w->pages()->tabText(1), "资产负债表");
  EXPECT_EQ(table(w->pageGrid(2)),
            (std::vector<std::string>{"2006|ok ok ok ok ok ok ok ok ok ok ok ok ", "2007|ok ok . . . . . . . . . . "}));
  EXPECT_EQ(table(w->pageGrid(1)),
            (std::vector<std::string>{"2006|ok ok ok ok ok ok ok ok ok ok ok ok ", "2007|ok ok . . . . . . . . . . "}));
  // a second query frees the pages of the first
  w->applyOpenArgs(app::OpenArgs::parse("reports=PROFIT;run"));
  // Company and range were left out of these arguments and keep their values.
  ASSERT_EQ(w->pages()->count(), 1);
  EXPECT_EQ(w->pages()->tabText(0), "利润表");
}

TEST_F(ArchiveTest, NoReportCheckedAndTheCompanyCombo) {
  auto w = window("company=001");
  for (int i = 0; i < w->companyCombo()->count(); ++i) {
    const QString code = w->companyCombo()->itemText(i).section('|', 0, 0);
    EXPECT_NE(code, "000");
    EXPECT_NE(code.toLower(), "xcompany");
  }
  // Earlier messages are dropped so that the comparison sees only those from Query.
  messages->shown.clear();
  EXPECT_FALSE(w->Query());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"未选择报表"}));
  // The unknown code throws while being applied, without run.
  EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse("reports=NONE")), app::OpenArgError);
}

}  // namespace
}  // namespace fis::reports
