// Stored statements on a real account set: save, overwrite, load.
#include <gtest/gtest.h>

#include "ReportStore.h"
#include "SilentAbort.h"
#include "MessageService.h"
#include "StoreFixture.h"

namespace fis::reports {
namespace {

using testing::StoreTest;
using Rows = std::vector<std::string>;

// Takes the entries of every report, without a filter on the header id, so it suits only moments
// when a single report is stored.
constexpr const char* kEntries = "select fentryid, Fposition, FRow, Fvalue from zq_FinanceDataEntry order by fentryid";

class ReportStore : public StoreTest {
 protected:
  // Report T2: the area of Fxh 2 is inserted before the one of Fxh 1.
  void SetUp() override {
    StoreTest::SetUp();
    addAreas("T2", {{2, "B2", "B4"}, {1, "D2", "E3"}});
  }
  // The cells cover what a save has to sort out: blanks around a number, text that is no number, a
  // formula that needs a cell below it, a thousands comma, a negative number, and A1, which lies
  // outside both areas.
  void fill(sheet::SheetModel& g) {
    struct Cell {
      const char* name;
      const char* text;
    };
    for (const Cell& c : {Cell{"B2", " 10 "}, Cell{"B3", "abc"}, Cell{"D2", "=D3*2"}, Cell{"D3", "=B2*3"},
                          Cell{"E2", "1,234.50"}, Cell{"E3", "-7"}, Cell{"A1", "outside"}}) {
      int r, col;
      ASSERT_TRUE(sheet::SheetModel::parseCellName(c.name, r, col));
      g.setText(r, col, c.text);
    }
  }
};

// The area with Fxh 1, D2 to E3, is stored first although it was inserted second, and each area
// runs down one column before the next. D3 is 10*3 = 30 and D2 is 30*2 = 60. The text in B3 and
// the empty B4 are both stored as 0, and A1 is not stored.
TEST_F(ReportStore, NewKeyStoresEveryAreaCellInAreaOrderColumnByColumn) {
  auto g = grid();
  fill(*g);
  ASSERT_TRUE(SaveReportData(2006, 12, "T2", "001", *g));
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(rows("select Fyear, Fperiod, Fnumber, FcompNumber, Finterid from zq_FinanceData"),
            Rows{"2006 12 T2 001 1"});
  // D2 depends on D3 below it: right only after the second pass.
  EXPECT_EQ(rows(kEntries), (Rows{"1 D2 2 60", "2 D3 3 30", "3 E2 2 1234.5", "4 E3 3 -7", "5 B2 2 10", "6 B3 3 0",
                                  "7 B4 4 0"}));
  EXPECT_EQ(scalar("select distinct FinterId from zq_FinanceDataEntry"), "1");
  EXPECT_EQ(g->cell(2, 2).text, "10");  // trimmed in the grid
  EXPECT_EQ(g->cell(1, 1).text, "outside");
  EXPECT_EQ(counter(), 2);
}

// Takes one key through three saves: new, refused and confirmed. After that it changes the period
// and the company.
TEST_F(ReportStore, ExistingKeyAsksAndNoWritesNothingYesKeepsTheId) {
  // A report whose number merely begins with BALANCE; its two cells must not add to the 68 entries
  // below.
  addAreas("BALANCE2", {{1, "C5", "C6"}});
  auto g = grid();
  g->setText(5, 3, "100");
  g->setText(6, 3, "200");
  ASSERT_TRUE(SaveReportData(2006, 12, "BALANCE", "001", *g));
  const Rows first = rows(kEntries);
  ASSERT_EQ(first.size(), 68u);  // the template: C4:C20, D4:D20, G4:G20 and H4:H20
  EXPECT_EQ(first[0], "1 C4 4 0");
  EXPECT_EQ(first[1], "2 C5 5 100");

  // The grid now differs from the database, so the unchanged entries after No prove that nothing
  // was written.
  g->setText(5, 3, "111");
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(SaveReportData(2006, 12, "BALANCE", "001", *g));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, "2006年12月BALANCE已存在，是否覆盖？");
  EXPECT_EQ(rows(kEntries), first);
  EXPECT_EQ(counter(), 2);

  messages->answers = {app::IDYES_};
  // C6 held 200 in the first save. Emptying it shows that an overwrite replaces the old entries:
  // the cell is stored as 0 and the old number is gone.
  g->setText(6, 3, "");
  EXPECT_TRUE(SaveReportData(2006, 12, "BALANCE", "001", *g));
  EXPECT_EQ(rows("select Finterid from zq_FinanceData"), Rows{"1"});
  const Rows second = rows(kEntries);
  ASSERT_EQ(second.size(), 68u);
  EXPECT_EQ(second[1], "2 C5 5 111");
  EXPECT_EQ(second[2], "3 C6 6 0");
  EXPECT_EQ(counter(), 2);  // no new id for a replaced report
  // Another company or period is another key.
  EXPECT_TRUE(SaveReportData(2006, 11, "BALANCE", "001", *g));
  EXPECT_TRUE(SaveReportData(2006, 12, "BALANCE", "002", *g));
  EXPECT_EQ(rows("select Finterid from zq_FinanceData order by Finterid"), (Rows{"1", "2", "3"}));
  // Still the two questions from the refused and the confirmed save: the new keys were stored
  // without asking.
  EXPECT_EQ(messages->shown.size(), 2u);
}

// The existence test looks at the header, so even a report without entries is found on the second
// save, asks, and keeps id 1.
TEST_F(ReportStore, AReportWithoutDataAreasStillGetsItsHeader) {
  auto g = grid();
  ASSERT_TRUE(SaveReportData(2007, 1, "NOAREA", "001", *g));
  EXPECT_EQ(rows("select Fnumber, Finterid from zq_FinanceData"), Rows{"NOAREA 1"});
  messages->answers = {app::IDYES_};
  ASSERT_TRUE(SaveReportData(2007, 1, "NOAREA", "001", *g));
  EXPECT_EQ(rows("select Fnumber, Finterid from zq_FinanceData"), Rows{"NOAREA 1"});
}

TEST_F(ReportStore, QuotesInKeysAreStoredAsTyped) {
  // The helper is given the quote already doubled, while the store functions below get the key as
  // typed and do the doubling themselves.
  addAreas("O''K", {{1, "B2", "B2"}});
  auto g = grid();
  g->setText(2, 2, "5");
  ASSERT_TRUE(SaveReportData(2006, 3, "O'K", "0'1", *g));
  EXPECT_TRUE(ReportDataExists(2006, 3, "O'K", "0'1"));
  EXPECT_EQ(GetReportDataId(2006, 3, "O'K", "0'1"), 1);
  EXPECT_EQ(rows(kEntries), Rows{"1 B2 2 5"});
  // A fresh grid, so the 5 can only have come from the database.
  auto h = grid();
  LoadReportDataToGrid(2006, 3, "O'K", "0'1", *h);
  EXPECT_EQ(h->cell(2, 2).text, "5");
}

// The key's texts match whatever their case, for the report number as well as the company. The
// last check changes only the period and finds no header, which gives -1.
TEST_F(ReportStore, UpperCasedNumbersFindLowerCaseHeaders) {
  exec("insert into zq_FinanceData values (2006, 5, 'balance', 'xcompany', 7)");
  EXPECT_TRUE(ReportDataExists(2006, 5, "BALANCE", "xCompany"));
  EXPECT_EQ(GetReportDataId(2006, 5, "BALANCE", "XCOMPANY"), 7);
  EXPECT_EQ(GetReportDataId(2006, 6, "BALANCE", "xCompany"), -1);
}

TEST_F(ReportStore, LoadWritesStoredCellsAndSkipsBadPositions) {
  exec("insert into zq_FinanceData values (2006, 12, 'T2', '001', 4)");
  struct Entry {
    int id;
    const char* position;
    const char* value;
  };
  // Entries 1 to 3 are usable: blanks around a value or a position are cut, the small letter in c3
  // is accepted, and an empty value is written as 0. The others are skipped without an error: no
  // position, a column far too large, row 0, a cell outside this small grid, and a digit before
  // the letter.
  for (const Entry& e : {Entry{1, "B2", " 12.5 "}, Entry{2, "c3", ""}, Entry{3, " D4", "-3"}, Entry{4, "", "9"},
                         Entry{5, "ZZZZZZZ1", "9"}, Entry{6, "C0", "9"}, Entry{7, "Q999", "9"}, Entry{8, "7B", "9"}})
    exec("insert into zq_FinanceDataEntry values (4, " + std::to_string(e.id) + ", '" + e.position + "', 0, '" +
         e.value + "')");
  // A null value is treated like an empty one, so E5 shows 0.
  exec("insert into zq_FinanceDataEntry values (4, 9, 'E5', 5, null)");
  auto g = grid(10, 6);
  g->setText(6, 6, "kept");
  g->setText(1, 1, "title");
  LoadReportDataToGrid(2006, 12, "T2", "001", *g);
  struct Expect {
    int row, column;
    const char* text;
  };
  for (const Expect& e : {Expect{2, 2, "12.5"}, Expect{3, 3, "0"}, Expect{4, 4, "-3"}, Expect{5, 5, "0"},
                          Expect{6, 6, "kept"}, Expect{1, 1, "title"}})
    EXPECT_EQ(g->cell(e.row, e.column).text.toStdString(), e.text) << e.row << "," << e.column;
  // Four cells written by the load and the two set before it; a skipped position that had landed
  // somewhere would raise the number.
  EXPECT_EQ(g->usedCells().size(), 6u);

  auto none = grid(10, 6);
  none->setText(2, 2, "untouched");
  LoadReportDataToGrid(2006, 11, "T2", "001", *none);  // no header
  EXPECT_EQ(none->cell(2, 2).text, "untouched");
  EXPECT_EQ(none->usedCells().size(), 1u);
}

// The id is taken before the statements are sent. When the header is refused neither table gets a
// row, but the counter stays at 2, so the next successful save has id 2 and id 1 is never used.
TEST_F(ReportStore, AFailedSaveWritesNothingAndItsIdStaysTaken) {
  addAreas("T3", {{1, "B2", "B2"}});
  auto g = grid();
  g->setText(2, 2, "1");
  const std::string tooLong(60, 'N');  // longer than a company number may be
  EXPECT_THROW(SaveReportData(2006, 12, "T3", tooLong, *g), app::SilentAbort);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(rows("select * from zq_FinanceData"), Rows{});
  EXPECT_EQ(rows(kEntries), Rows{});
  EXPECT_EQ(counter(), 2);
  // No answer is prepared here: the failed save left no header, so the same report saves without a
  // question.
  ASSERT_TRUE(SaveReportData(2006, 12, "T3", "001", *g));
  EXPECT_EQ(rows("select Finterid from zq_FinanceData"), Rows{"2"});
}

}  // namespace
}  // namespace fis::reports
