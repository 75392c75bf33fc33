// The report browser and the item dictionary on the demo account set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QTableView>

#include "MessageService.h"
#include "ReportBrowser.h"
#include "ReportsDemoFixture.h"
#include "SheetModel.h"
#include "Workbook.h"

namespace fis::reports::testing {
namespace {

// Runs the browser and the item dictionary against the demo tables that the fixture supplies.
// Tests queue the dialog replies in messages->answers before the call that asks, then compare
// table counts taken before and after.
class Browser : public ReportsDemoTest {
 protected:
  // Rows of the report in each table the deletion covers, "table=count".
  static std::vector<std::string> counts(const std::string& report, bool rules = true) {
    // The cell count is pushed last, so balance.back() is "cells=N" whatever the rules flag says.
    // With rules false zq_TableVerify is not queried at all, which lets the helper run after that
    // table has been dropped.
    std::vector<std::string> out;
    for (const char* t : {"zq_TableManage", "zq_ColProperty", "zq_ColCode", "zq_DataArea", "zq_KeyItemTable",
                          "zq_TableDispTemp", "ZQ_TABLEFORMULARTEMP", "zq_TitleArea", "zq_TableVerify",
                          "zq_FinanceData"})
      if (rules || std::string(t) != "zq_TableVerify") out.push_back(std::string(t) + "=" + scalar(std::string("select count(*) from ") + t + " where Fnumber='" +
                                                  report + "'"));
    // Cells carry no report number here and are found through their headers. Once the headers are
    // gone this count is 0 even if cells were left behind, so it cannot prove by itself that the
    // cells were deleted.
    out.push_back("cells=" + scalar("select count(*) from zq_FinanceDataEntry where Finterid in (select Finterid from "
                                    "zq_FinanceData where Fnumber='" + report + "')"));
    return out;
  }
  // Counts cells without going through the headers, so orphans left by a deletion still show up in
  // the total.
  static std::string allCells() { return scalar("select count(*) from zq_FinanceDataEntry"); }
  std::string writeFile(const std::string& name, const QByteArray& bytes) {
    const std::string path = folder + "/" + name;
    // The file object closes when the function returns, so the bytes are on disk before the caller
    // opens the path.
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }
};

TEST_F(Browser, ListsTheTemplates) {
  TFRptBrows b;
  ASSERT_GE(b.grid()->model()->rowCount(), 2);
  EXPECT_TRUE(b.selectReport("BALANCE"));
  EXPECT_EQ(b.currentReport(), "BALANCE");
  screenshot(&b, "browser");
}

TEST_F(Browser, DeletionTakesTheTemplateAndEveryStoredStatement) {
  // Adds a verification rule for BALANCE, so the deletion has at least one row to remove from
  // zq_TableVerify.
  exec("insert into zq_TableVerify (fnumber, fType, fxh, fname, Fexpression) values ('BALANCE', 1, 1, '平衡', 'C12=C20')");
  const std::string before = allCells();
  const auto balance = counts("BALANCE");
  const auto profit = counts("PROFIT");
  // Guards the test's worth: with no stored cells at the start, the later zero counts would prove
  // nothing about them.
  ASSERT_NE(balance.back(), "cells=0");
  TFRptBrows b;
  ASSERT_TRUE(b.selectReport("BALANCE"));
  // A No answer must return false and leave the counts as they were.
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(b.DeleteCurrent());
  EXPECT_EQ(counts("BALANCE"), balance);
  messages->answers = {app::IDYES_};
  ASSERT_TRUE(b.selectReport("BALANCE"));
  EXPECT_TRUE(b.DeleteCurrent());
  // The text from the equals sign on is compared, so "zq_ColCode=0" gives "=0"; the full entry is
  // printed on failure to name the table.
  for (const std::string& c : counts("BALANCE")) EXPECT_EQ(c.substr(c.find('=')), "=0") << c;
  EXPECT_EQ(counts("PROFIT"), profit);  // another template keeps everything
  // Dropping the six characters of "cells=" leaves the number, so "cells=40" gives 40. The total
  // over all reports must fall by exactly that much: a smaller drop means orphaned cells, a larger
  // one means another report lost data.
  EXPECT_EQ(std::stoi(allCells()), std::stoi(before) - std::stoi(balance.back().substr(6)));
  EXPECT_FALSE(b.selectReport("BALANCE"));  // the list was reloaded
}

TEST_F(Browser, DeletingATemplateWithoutStoredDataSucceeds) {
  // The cells go first because the subquery finds them through the headers that the next statement
  // removes.
  exec("delete from zq_FinanceDataEntry where Finterid in (select Finterid from zq_FinanceData where Fnumber='PROFIT')");
  exec("delete from zq_FinanceData where Fnumber='PROFIT'");
  TFRptBrows b;
  ASSERT_TRUE(b.selectReport("PROFIT"));
  messages->answers = {app::IDYES_};
  // Deletes that match no cells and no headers must not count as a failure.
  EXPECT_TRUE(b.DeleteCurrent());
  EXPECT_EQ(scalar("select count(*) from zq_TableManage where Fnumber='PROFIT'"), "0");
}

TEST_F(Browser, AFailureOnTheLastStatementKeepsEveryRow) {
  // The rules table is left out of the count, since it no longer exists when the same count is
  // repeated at the end.
  const auto balance = counts("BALANCE", false);
  ASSERT_NE(balance.back(), "cells=0");
  // The rule table gone, the batch's last statement fails.
  exec("drop table zq_TableVerify");
  TFRptBrows b;
  ASSERT_TRUE(b.selectReport("BALANCE"));
  messages->answers = {app::IDYES_};
  // The failure has to reach the caller as an exception, not as a false return, which stands for a
  // refused deletion in the tests above.
  EXPECT_ANY_THROW(b.DeleteCurrent());
  // Equal counts show that the deletes which ran before the failing one were undone with it.
  EXPECT_EQ(counts("BALANCE", false), balance);
}

TEST_F(Browser, ImportReplacesTheFirstTemplateRowOnly) {
  sheet::SheetModel grid(3, 3);
  // Some text in the grid gives the workbook content; its byte size is what the test later looks
  // for in the table.
  grid.setText(1, 1, "导入的模版");
  const QByteArray xlsx = office::writeXlsx({{"Sheet1", &grid}});
  const std::string file = writeFile("new.xlsx", xlsx);
  const std::string other = scalar("select count(*) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=3");
  ASSERT_EQ(other, "1");
  // The type-3 row is remembered by its stored size, to show afterwards that the import left it
  // alone.
  const std::string english =
      scalar("select octet_length(FsFile) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=3");
  TFRptBrows b;
  ASSERT_TRUE(b.selectReport("BALANCE"));
  // Refusing the question stops the import; the same file is then accepted with a Yes.
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(b.ImportCurrent(QString::fromStdString(file)));
  messages->answers = {app::IDYES_};
  EXPECT_TRUE(b.ImportCurrent(QString::fromStdString(file)));
  EXPECT_EQ(shownTexts().back(), "BALANCE 模版导入成功");
  EXPECT_EQ(scalar("select octet_length(FsFile) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=1"),
            std::to_string(xlsx.size()));
  EXPECT_EQ(scalar("select octet_length(FsFile) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=3"), english);
}

TEST_F(Browser, ImportRefusesWhatIsNoWorkbookAndInsertsAMissingRow) {
  const std::string before = scalar("select octet_length(FsFile) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=1");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Three kinds of unusable content: plain text under a workbook name, the four-byte zip signature
  // followed by seven letters of junk (hence the length 11), and a file of no bytes. The extension
  // alone must not get a file accepted.
  for (const Case& c : std::vector<Case>{{"notes.xlsx", "项目,金额\n货币资金,1\n"},
                                        {"broken.xlsx", QByteArray("PK\x03\x04garbage", 11)},
                                        {"empty.xls", QByteArray()}}) {
    SCOPED_TRACE(c.name);
    // Yes is queued, so a false result cannot come from the user declining.
    messages->answers = {app::IDYES_};
    TFRptBrows b;
    ASSERT_TRUE(b.selectReport("BALANCE"));
    EXPECT_FALSE(b.ImportCurrent(QString::fromStdString(writeFile(c.name, c.bytes))));
    EXPECT_EQ(scalar("select octet_length(FsFile) from zq_TableDispTemp where Fnumber='BALANCE' and FtypeId=1"),
              before);
  }
  // A report without any display template gets a Chinese one.
  exec("delete from zq_TableDispTemp where Fnumber='PROFIT'");
  sheet::SheetModel grid(2, 2);
  grid.setText(1, 1, "利润表");
  TFRptBrows b;
  ASSERT_TRUE(b.selectReport("PROFIT"));
  messages->answers = {app::IDYES_};
  EXPECT_TRUE(b.ImportCurrent(QString::fromStdString(writeFile("p.xlsx", office::writeXlsx({{"Sheet1", &grid}})))));
  // Exactly one row is expected and its type is 1, so the import inserted a single row where there
  // was none to replace.
  EXPECT_EQ(rows("select FtypeId from zq_TableDispTemp where Fnumber='PROFIT'"), std::vector<std::string>{"1"});
}

TEST_F(Browser, DictionaryFiltersByTheNote) {
  // The doubled quote is SQL escaping; the stored note is O'Brien表. A note with an apostrophe
  // checks that the filter takes the text literally.
  exec("insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (901, '9901', '特别项目', 'O''Brien表')");
  TFReportItem d;
  const int all = d.grid()->model()->rowCount();
  ASSERT_GT(all, 1);
  EXPECT_EQ(d.filterCombo()->itemText(0).toStdString(), "全部");
  EXPECT_EQ(d.filterCombo()->currentIndex(), 0);
  const int quoted = d.filterCombo()->findText("O'Brien表");
  // findText gives -1 for a missing text and index 0 is "全部", so a usable note sits above 0.
  ASSERT_GT(quoted, 0);
  d.filterCombo()->setCurrentIndex(quoted);
  ASSERT_EQ(d.grid()->model()->rowCount(), 1);
  EXPECT_EQ(d.grid()->model()->index(0, 2).data().toString().toStdString(), "特别项目");
  const int balance = d.filterCombo()->findText("资产负债表");
  ASSERT_GT(balance, 0);
  d.filterCombo()->setCurrentIndex(balance);
  const int n = d.grid()->model()->rowCount();
  EXPECT_GT(n, 0);
  // Strictly fewer rows than the whole list, since the row added above has a different note; an
  // ignored filter would fail here.
  EXPECT_LT(n, all);
  for (int r = 0; r < n; ++r) EXPECT_EQ(d.grid()->model()->index(r, 3).data().toString().toStdString(), "资产负债表");
  screenshot(&d, "item_dictionary");
  // Going back to the first entry must bring back the full row count, not filter for a note of
  // that text.
  d.filterCombo()->setCurrentIndex(0);
  EXPECT_EQ(d.grid()->model()->rowCount(), all);
}

}  // namespace
}  // namespace fis::reports::testing
