// The DuPont window and the calculation window of ANALYSIS and CASHFLOW against the demo account
// set: prerequisites, the first and the second analysis, recomputing, the pairing of cells with
// relation rows, the print and the picture; the calculation's wait and the stores by mode.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>

#include "../../indicators/tests/AnalysisFixture.h"
#include "DupontDiagram.h"
#include "FEditAndCacu.h"
#include "FduponAnalysis.h"
#include "ReportStore.h"
#include "com/MessageService.h"

namespace fis::analysis {
namespace {

using testing::AnalysisDbTest;

// Gives the tests the demo account set and short ways to prepare and open reports. A test that
// needs a DuPont calculation first stores both derived reports with storeDerived, then opens the
// window through dupont.
class DupontWindowTest : public AnalysisDbTest {
 protected:
  void SetUp() override {
    AnalysisDbTest::SetUp();
    // The wait is a global setting: it is switched off here for speed and set back to 3000 in
    // TearDown, so that it does not leak into other tests.
    CalculationWaitMs = 0;
  }
  void TearDown() override {
    CalculationWaitMs = 3000;
    AnalysisDbTest::TearDown();
  }
  // Computes and stores a derived report of 2006-12 through its window.
  static void storeDerived(int kind, int year = 2006, int month = 12) {
    // Kind 9100 stores CASHFLOW and 9000 stores ANALYSIS. A failed ASSERT leaves just this helper,
    // and the calling test goes on.
    TFEditAndCacu w(kind);
    w.yearSpin()->setValue(year);
    w.monthSpin()->setValue(month);
    ASSERT_TRUE(w.Compute());
    ASSERT_TRUE(w.Store());
  }
  static std::unique_ptr<TFduponAnalysis> dupont(int year = 2006, int month = 12) {
    auto w = std::make_unique<TFduponAnalysis>();
    // The unique_ptr owns the window; deletion on close as well would free it twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->yearSpin()->setValue(year);
    w->monthSpin()->setValue(month);
    return w;
  }
  static std::string label(const TFduponAnalysis& w, const char* field) {
    return w.diagram()->valueLabel(field)->text().toStdString();
  }
  static int dupontId() { return reports::GetReportDataId(2006, 12, "DUPON", "001"); }
};

TEST_F(DupontWindowTest, EachMissingPrerequisiteIsNamedWithItsMonth) {
  // The account set's February 2007 income statement is removed so that the last case gets past
  // the balance sheet and stops at PROFIT.
  exec("delete from zq_FinanceData where Fnumber='PROFIT' and FcompNumber='001' and Fyear=2007 and Fperiod=2");
  const struct {
    const char* stored;  // derived reports stored first, by kind
    int year, month;
    const char* message;
  } cases[] = {
      {"", 2006, 12, "2006年12月现金流量表数据不存在，请计算或导入！"},
      {"C", 2006, 12, "2006年12月财务分析数据不存在，请计算或导入！"},
      {"CA", 2008, 5, "2008年5月资产负债表数据不存在，请计算或导入！"},
      {"CA", 2007, 2, "2007年2月利润表数据不存在，请计算或导入！"},
  };
  int id = 90000;
  for (const auto& c : cases) {
    // Each letter adds one header row, C for CASHFLOW and A for ANALYSIS, under ids from 90001 on.
    // No cells are needed, since the check asks merely whether the report exists.
    for (const char* k = c.stored; *k; ++k)
      exec("insert into zq_FinanceData values (" + std::to_string(c.year) + ", " + std::to_string(c.month) + ", '" +
           (*k == 'C' ? "CASHFLOW" : "ANALYSIS") + "', '001', " + std::to_string(++id) + ")");
    EXPECT_EQ(MissingDupontPrerequisite(c.year, c.month), c.message);
    auto w = dupont(c.year, c.month);
    messages->shown.clear();
    EXPECT_FALSE(w->Analyse());
    EXPECT_FALSE(w->Recompute());
    // One message comes from Analyse and the same one from Recompute.
    EXPECT_EQ(shown(), (std::vector<std::string>{c.message, c.message}));
    // Recompute disables the window before it checks, so this covers its early way out.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(reports::GetReportDataId(c.year, c.month, "DUPON", "001"), -1);
    // Removes the inserted rows, because the next case starts from its own list.
    exec("delete from zq_FinanceData where Fnumber in ('ANALYSIS','CASHFLOW')");
  }
  // The calculation window needs only the balance sheet and the income statement.
  EXPECT_EQ(MissingStatementMessage(2006, 12), "");
  EXPECT_EQ(MissingStatementMessage(2008, 5), "2008年5月资产负债表数据不存在，请计算或导入！");
  EXPECT_EQ(MissingStatementMessage(2007, 2), "2007年2月利润表数据不存在，请计算或导入！");
}

TEST_F(DupontWindowTest, AFirstAnalysisStoresTheSecondShows) {
  storeDerived(9100);
  storeDerived(9000);
  auto w = dupont();
  // The first call finds no DUPON report: it stores one, returns false and leaves the labels
  // empty.
  EXPECT_FALSE(w->Analyse());
  EXPECT_FALSE(w->shown());
  EXPECT_EQ(label(*w, "a"), "");
  ASSERT_GE(dupontId(), 0);
  EXPECT_FALSE(w->PrintTo(folder() + "/none.pdf"));  // nothing shown: nothing printed
  ASSERT_TRUE(w->Analyse());
  // The figures agree with each other: 60,000 / 800,000 is 7.5%, times a turnover of 0.8 gives 6%,
  // and divided by the equity share of 60% gives 10%. The equity share itself is 100% less 400,000
  // / 1,000,000.
  const struct {
    const char* field;
    const char* text;
  } want[] = {{"a", "10.00%"}, {"b", "6.00%"},         {"c", "60.00%"},          {"d", "7.50%"},
              {"e", "0.80"},   {"f", "100.00%"},       {"g", "40.00%"},          {"h", "60,000.00"},
              {"i", "800,000.00"}, {"k", "1,000,000.00"}, {"m", "400,000.00"},  {"n", "800,000.00"},
              {"n1", "800,000.00"}};
  for (const auto& c : want) EXPECT_EQ(label(*w, c.field), c.text) << c.field;
  // The print row holds the same figures.
  EXPECT_DOUBLE_EQ(w->figures().at("a"), 10);
  EXPECT_DOUBLE_EQ(w->figures().at("f"), 1);
  // Every cell has its relation row and feeds its field.
  EXPECT_EQ(w->figures().size(), 45u);
  EXPECT_DOUBLE_EQ(w->figures().at("n1"), 800000);
}

TEST_F(DupontWindowTest, RecomputingAnExistingMonthAsks) {
  storeDerived(9100);
  storeDerived(9000);
  auto w = dupont();
  w->Analyse();
  const std::string id = std::to_string(dupontId());
  // Marks the stored cell with a value the calculation would not give, which shows afterwards
  // whether the report was overwritten.
  exec("update zq_FinanceDataEntry set Fvalue='99' where fentryid=1 and finterid=" + id);
  const struct {
    int answer;
    const char* stored;
  } cases[] = {{com::kIdNo, "99"}, {com::kIdYes, "800000"}};  // the first cell: 主营业务收入
  // No has to come first: it must leave the 99 in place, and Yes then replaces it with 800000. The
  // closing message appears after both answers, and Recompute returns true for both.
  for (const auto& c : cases) {
    messages->shown.clear();
    messages->answers = {c.answer};
    EXPECT_TRUE(w->Recompute());
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().front(), "2006年12月DUPON已存在，是否覆盖？");
    EXPECT_EQ(shown().back(), "计算完毕!");
    EXPECT_EQ(messages->shown.back().timeoutMs, 3000);
    EXPECT_EQ(scalar("select Fvalue from zq_FinanceDataEntry where fentryid=1 and finterid=" + id), c.stored);
    EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(DupontWindowTest, RelationRowsPairByTheirOrderNotByTheQuery) {
  storeDerived(9100);
  storeDerived(9000);
  const auto relations = rows("select Fxh, FfieldName from zq_dupontprintrelation order by Fxh");
  ASSERT_EQ(relations.size(), 45u);
  exec("delete from zq_dupontprintrelation");
  // Puts the same rows back from last to first, so that their physical order contradicts Fxh. Each
  // row arrives as text with a blank between number and name, for example "1 a", and is split
  // there.
  for (auto it = relations.rbegin(); it != relations.rend(); ++it) {
    const auto blank = it->find(' ');
    exec("insert into zq_dupontprintrelation (Fxh, FfieldName) values (" + it->substr(0, blank) + ", '" +
         it->substr(blank + 1) + "')");
  }
  ASSERT_EQ(rows("select Fxh from zq_dupontprintrelation").front(), "45");  // the query returns them reversed
  auto w = dupont();
  // This call only calculates and stores; the one below loads the report and pairs it with the
  // reversed rows.
  w->Analyse();
  ASSERT_TRUE(w->Analyse());
  EXPECT_EQ(label(*w, "a"), "10.00%");
  EXPECT_EQ(label(*w, "g"), "40.00%");
  EXPECT_EQ(label(*w, "n"), "800,000.00");
  EXPECT_EQ(label(*w, "f"), "100.00%");
}

TEST_F(DupontWindowTest, PrintAndPicture) {
  storeDerived(9100);
  storeDerived(9000);
  auto w = dupont();
  w->Analyse();
  ASSERT_TRUE(w->Analyse());
  EXPECT_EQ(w->printDate(), "2006年12月");
  const std::string pdf = folder() + "/dupont.pdf";
  ASSERT_TRUE(w->PrintTo(pdf));
  QFile f(QString::fromStdString(pdf));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The first bytes identify the format: "%PDF" here and "BM" for the bitmap below.
  EXPECT_TRUE(f.read(4).startsWith("%PDF"));
  // A folder with a "." keeps its name; the file name is cut at its first ".".
  const std::string dir = folder() + "/my.reports";
  std::filesystem::create_directories(dir);
  // The name is cut to "杜邦" and gets ".bmp"; the typed ".png" changes neither the extension nor
  // the format.
  ASSERT_TRUE(w->SavePicture(dir + "/杜邦.2006.png"));
  QFile bmp(QString::fromStdString(dir + "/杜邦.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  EXPECT_EQ(bmp.read(2), "BM");
}

TEST_F(DupontWindowTest, TheCalculationWindowStoresByMode) {
  const struct {
    int kind;
    const char* stored;
    const char* other;
    const char* caption;
  } cases[] = {{9100, "CASHFLOW", "ANALYSIS", "简易现金流量表计算/编辑"}, {9000, "ANALYSIS", "CASHFLOW", "财务指标计算/编辑"}};
  for (const auto& c : cases) {
    // Both reports are removed before each kind, otherwise the check that the other one does not
    // exist could meet a leftover of the previous round.
    exec("delete from zq_FinanceData where Fnumber in ('ANALYSIS','CASHFLOW')");
    TFEditAndCacu w(c.kind);
    EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
    w.yearSpin()->setValue(2006);
    w.monthSpin()->setValue(12);
    ASSERT_TRUE(w.Compute());
    ASSERT_TRUE(w.Store());
    EXPECT_TRUE(reports::ReportDataExists(2006, 12, c.stored, "001")) << c.kind;
    EXPECT_FALSE(reports::ReportDataExists(2006, 12, c.other, "001")) << c.kind;
  }
  // ANALYSIS as stored: the indicators of 2006-12 (资产负债率 in row 6, 总资产周转率 in row 9).
  sheet::SheetModel back(16, 4);
  reports::LoadReportDataToGrid(2006, 12, "ANALYSIS", "001", back);
  EXPECT_EQ(back.cell(6, 3).text, "40");
  EXPECT_EQ(back.cell(9, 3).text, "0.8");
  // Storing again asks; No keeps the stored report.
  TFEditAndCacu w(9000);
  w.yearSpin()->setValue(2006);
  w.monthSpin()->setValue(12);
  messages->shown.clear();
  // The No is queued before Store asks its question. Store must then return false, and the reload
  // below must still find 40 in the stored report.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w.Store());
  EXPECT_EQ(shown(), std::vector<std::string>{"2006年12月ANALYSIS已存在，是否覆盖？"});
  reports::LoadReportDataToGrid(2006, 12, "ANALYSIS", "001", back);
  EXPECT_EQ(back.cell(6, 3).text, "40");
}

TEST_F(DupontWindowTest, TheCalculationWaitsThreeSecondsWithTheEventLoopRunning) {
  // Brings back the real wait that SetUp switched off for the other tests.
  CalculationWaitMs = 3000;
  TFEditAndCacu w(9000);
  w.yearSpin()->setValue(2006);
  w.monthSpin()->setValue(12);
  bool handled = false, disabledMeanwhile = false;
  // The timer can fire during Compute only if the event loop keeps running there. It notes that it
  // ran and whether the window was disabled at that moment; a wait that blocked the thread would
  // leave both flags false.
  QTimer::singleShot(200, [&] {
    handled = true;
    disabledMeanwhile = !w.isEnabled();
  });
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(w.Compute());
  // Measures the wait itself; the 3000 checked further down is the display time of the message, a
  // separate setting.
  EXPECT_GE(t.elapsed(), 3000);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(w.isEnabled());
  EXPECT_EQ(shown(), std::vector<std::string>{"计算完毕!"});
  EXPECT_EQ(messages->shown.back().timeoutMs, 3000);
  EXPECT_EQ(w.grid().cell(6, 3).value.number, 40);  // 资产负债率
}

}  // namespace
}  // namespace fis::analysis
