// The five analyses on an embedded Firebird account set holding the demo's stored figures.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QProcess>

#include "../../../reports/store/tests/StoreFixture.h"
#include "AnalysisGrid.h"
#include "DataClient.h"
#include "FrameChart.h"
#include "OpenArgs.h"
#include "PeriodFigures.h"
#include "PeriodWindows.h"
#include "UserInfo.h"

namespace fis::analysis {
namespace {

using Kind = TFPeriodAnalysis::Kind;

// Checks the five period analyses through the texts their grids show, the messages they raise and
// the files they export. This fixture saves computed figures straight into the report store, while
// the second one has the formula tool fill the same reports from the demo ledgers. Each test then
// opens a window with an argument string, in which the word run starts the query, and compares
// cells by position. Both fixtures need the base set-up first, since it provides the account set,
// the folder and the message recorder they rely on.
class PeriodWindows : public reports::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    app::SetFireBirdFlag("FireBird");
    ASSERT_TRUE(testing::SaveDemoFigures());
  }
  // The window is never shown, so its lists are filled by way of applyOpenArgs and not by the
  // first show event.
  static std::unique_ptr<TFPeriodAnalysis> open(Kind k, const std::string& args) {
    auto w = std::make_unique<TFPeriodAnalysis>(k);
    w->applyOpenArgs(app::OpenArgs::parse(args));
    return w;
  }
};

// Row and column count from 0 and leave out the titles; the text is compared as formatted, with
// its thousands separators and two decimals.
struct Cell {
  int row, column;
  std::string text;
};

TEST_F(PeriodWindows, EachQueryGivesTheExpectedCells) {
  ASSERT_EQ(app::UserInfo.IsFireBird, 1);  // the substr form of the column-letter condition
  // A bar inside a title separates stacked heading levels, so 2006年|四季度|11月 is a year over a
  // quarter over a month.
  struct Case {
    const char* name;
    Kind kind;
    std::string args;
    std::vector<std::string> titles;
    std::vector<Cell> cells;
  };
  // For company 001 in 2007-01, 90,000 less December's 120,000 gives -30,000, and less the 80,000
  // of 2006-01 gives 10,000. The relative contrast divides by the current value: -30,000 / 90,000
  // is -33.33. Period on period divides the earlier value less the later one by the earlier:
  // (100,000 - 120,000) / 100,000 is -0.20, and the first period shows 1.00. Structure sorts by
  // value, so 120,000, 72,000 and 48,000 of 240,000 become 50, 30 and 20 percent whatever order
  // the items were named in.
  const std::vector<Case> cases = {
      {"same period 2007-01", Kind::Same, "report=BALANCE;column=QM;items=货币资金;company=001;period=2007-01;run",
       {"选择", "项目名称", "本期", "比上期", "比同期"},
       {{0, 1, "货币资金"}, {0, 2, "90,000.00"}, {0, 3, "-30,000.00"}, {0, 4, "10,000.00"}}},
      {"contrast 001/002", Kind::Contrast, "report=BALANCE;column=QM;items=货币资金;companies=001,002;period=2007-01;run",
       {"选择", "项目名称", "演示公司甲|本期数", "演示公司甲|比上期", "演示公司甲|比同期", "演示公司乙|本期数",
        "演示公司乙|比上期", "演示公司乙|比同期"},
       {{0, 2, "90,000.00"}, {0, 3, "-30,000.00"}, {0, 4, "10,000.00"}, {0, 5, "60,000.00"}, {0, 6, "10,000.00"},
        {0, 7, "20,000.00"}}},
      {"contrast relative", Kind::Contrast,
       "report=BALANCE;column=QM;items=货币资金;companies=001,002;period=2007-01;run;relative",
       {"选择", "项目名称", "演示公司甲|本期数", "演示公司甲|比上期(%)", "演示公司甲|比同期(%)", "演示公司乙|本期数",
        "演示公司乙|比上期(%)", "演示公司乙|比同期(%)"},
       {{0, 3, "-33.33"}, {0, 4, "11.11"}, {0, 5, "60,000.00"}, {0, 6, "16.67"}, {0, 7, "33.33"}}},
      {"trend 2006-11 .. 2007-02", Kind::Trend,
       "report=BALANCE;column=QM;items=货币资金,存货;companies=001,002;period=2006-11;to=2007-02;run",
       {"选择", "项目名称", "单位名称", "2006年|四季度|11月", "2006年|四季度|12月", "2007年|一季度|1月", "2007年|一季度|2月"},
       {{0, 1, "货币资金"}, {0, 2, "演示公司甲"}, {0, 3, "100,000.00"}, {0, 4, "120,000.00"}, {0, 5, "90,000.00"},
        {0, 6, "93,000.00"}, {1, 2, ""}, {1, 4, "48,000.00"}, {2, 2, "演示公司乙"}, {2, 4, "50,000.00"},
        {2, 5, "60,000.00"}}},
      {"period on period", Kind::Circle,
       "report=BALANCE;column=QM;items=货币资金;companies=001;period=2006-11;to=2007-01;run",
       {"选择", "项目名称", "单位名称", "2006年|四季度|11月", "2006年|四季度|12月", "2007年|一季度|1月"},
       {{0, 3, "1.00"}, {0, 4, "-0.20"}, {0, 5, "0.25"}}},
      {"structure 2006-12", Kind::Structure,
       "report=BALANCE;column=QM;items=存货,货币资金,应收账款;company=001;period=2006-12;run",
       {"序号", "项目名称", "数值", "百分比%", "累计百分比%"},
       {{0, 0, "1"}, {0, 1, "货币资金"}, {0, 2, "120,000.00"}, {0, 3, "50.00"}, {0, 4, "50.00"}, {1, 1, "应收账款"},
        {1, 3, "30.00"}, {1, 4, "80.00"}, {2, 0, "3"}, {2, 1, "存货"}, {2, 3, "20.00"}, {2, 4, "100.00"}}},
  };
  for (const Case& c : cases) {
    auto w = open(c.kind, c.args);
    // Non-fatal checks let the remaining cases run after a mismatch, and the case name tells which
    // one failed.
    EXPECT_EQ(w->grid->titles(), c.titles) << c.name;
    for (const Cell& cell : c.cells)
      EXPECT_EQ(w->grid->cellText(cell.row, cell.column), cell.text) << c.name << " " << cell.row << "," << cell.column;
  }
  EXPECT_TRUE(messages->texts().empty());
}

TEST_F(PeriodWindows, RefusalsAndMessages) {
  struct Case {
    Kind kind;
    std::string args;
    std::string message;
  };
  // The first case names no items, the second clears the companies with an empty list, and the
  // third ends before it starts.
  const std::vector<Case> cases = {
      {Kind::Same, "report=BALANCE;company=001;run", "没有选择项目"},
      {Kind::Contrast, "report=BALANCE;items=货币资金;companies=;run", "没有选择公司"},
      {Kind::Trend, "report=BALANCE;items=货币资金;companies=001;period=2007-02;to=2006-11;run", "结束期间不能早于开始期间"},
  };
  for (const Case& c : cases) {
    // The recorder is shared by all the cases, so it is emptied for each one to compare against
    // exactly one message.
    messages->shown.clear();
    auto w = open(c.kind, c.args);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message}) << c.args;
    // A refused query leaves the grid without a data set, so the refusal comes before any result
    // is attached.
    EXPECT_EQ(w->grid->dataSet(), nullptr) << c.args;
  }
  // Trend and period on period tick the first company; the consolidated 000 and xCompany are gone.
  auto w = open(Kind::Trend, "");
  EXPECT_EQ(w->checkedCompanies(), std::vector<std::string>{"001|演示公司甲"});
  EXPECT_EQ(w->lbCompanies->count(), 2);
  auto c = open(Kind::Contrast, "");  // the contrast keeps the consolidated company
  EXPECT_EQ(c->lbCompanies->item(0)->text().toStdString(), "000|合并报表");
  // An unknown report name throws instead of showing a message, and so does a companies list given
  // to a window that picks a single company.
  EXPECT_THROW(open(Kind::Same, "report=NOPE"), app::OpenArgError);
  EXPECT_THROW(open(Kind::Same, "companies=001"), app::OpenArgError);
}

TEST_F(PeriodWindows, TicksDrawRowsAndExportWritesPageAndPicture) {
  auto w = open(Kind::Circle, "report=BALANCE;column=QM;items=*;companies=001;period=2006-11;to=2007-02;run;tick=*");
  ASSERT_NE(w->chart, nullptr);
  ASSERT_NE(w->selection, nullptr);
  // The selection holds one record per ticked row; a single company stays below the tick limit, so
  // tick=* takes every row.
  EXPECT_EQ(w->selection->recordCount(), w->grid->rowCount());
  ASSERT_EQ(w->chart->pageCount(), 1);
  const std::string out = folder + "/OUT.htm";
  w->ExportFile(out);
  QFile page(QString::fromStdString(out));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const std::string html = page.readAll().toStdString();
  // November and December 2006 share one year heading, hence the span of two columns.
  EXPECT_NE(html.find("<th colspan=\"2\">2006年</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>流动资产合计</td>"), std::string::npos);
  // The picture takes the page's name with the extension changed to jpg, and the page refers to it
  // by its full path.
  EXPECT_NE(html.find("src=\"" + folder + "/OUT.jpg\""), std::string::npos);
  QFile jpg(QString::fromStdString(folder + "/OUT.jpg"));
  ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
  // These three bytes open a JPEG file, which shows that the picture was really encoded and not
  // just named so.
  EXPECT_EQ(jpg.read(3).toHex(), "ffd8ff");
  // python3's html parser finds the stacked titles and the item rows.
  const QString script =
      "import sys\nfrom html.parser import HTMLParser\nclass P(HTMLParser):\n  def __init__(s):\n    super().__init__(); "
      "s.th=[]; s.td=[]; s.cur=None\n  def handle_starttag(s,t,a): s.cur=t\n  def handle_data(s,d):\n    if s.cur=='th': "
      "s.th.append(d)\n    if s.cur=='td': s.td.append(d)\n  def handle_endtag(s,t): s.cur=None\np=P(); "
      "p.feed(open(sys.argv[1],encoding='utf-8').read())\nprint('|'.join(p.th)); print('货币资金' in p.td)\n";
  QProcess py;
  py.start("python3", {"-c", script, QString::fromStdString(out)});
  ASSERT_TRUE(py.waitForFinished(20000));
  const QString said = QString::fromUtf8(py.readAllStandardOutput());
  // Headings are read row by row: the three fixed titles and the years first, then the quarters,
  // then the months.
  EXPECT_TRUE(said.contains("选择|项目名称|单位名称|2006年|2007年|四季度|一季度|11月|12月|1月|2月")) << said.toStdString();
  EXPECT_TRUE(said.contains("True")) << said.toStdString();

  // 34 rows (the 17 lines of 资产 for each company): the 22nd and later are refused and stay unticked.
  messages->shown.clear();
  auto t = open(Kind::Trend, "report=BALANCE;column=QM;items=*;companies=001,002;period=2006-11;to=2006-12;run;tick=*");
  EXPECT_EQ(t->grid->rowCount(), 34);
  EXPECT_EQ(t->selection->recordCount(), 21);
  // One message appears for each refused row: 34 rows less the 21 accepted leaves 13. Row index 20
  // is therefore the last one ticked.
  EXPECT_EQ(messages->texts(), std::vector<std::string>(13, "选择超过了20行"));
  EXPECT_EQ(t->grid->cellText(20, 0), "1");
  EXPECT_EQ(t->grid->cellText(21, 0), "0");

  auto s = open(Kind::Structure, "report=BALANCE;column=QM;items=货币资金,应收账款,存货;company=001;period=2006-12;run");
  // The structure window draws on the pareto frame instead of the ordinary chart, with one record
  // for each item, and its export also writes a picture.
  ASSERT_NE(s->pareto, nullptr);
  EXPECT_EQ(s->pareto->vvCds.recordCount(), 3);
  s->ExportFile(folder + "/S.htm");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/S.jpg")));
}

// The demo folder's own stored reports, filled from its ledgers as the demo tool fills them.
class DemoPeriodWindows : public reports::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    app::SetFireBirdFlag("FireBird");
    // FISCANA_BIN must be set in the environment, as its value goes directly into a std::string.
    const QString tool = QString::fromStdString(std::string(std::getenv("FISCANA_BIN")) + "/fiscana-formula");
    // The call waits for the tool to end, and a failed start or a crash also gives a non-zero
    // result. The months reach back to 2006-01 because the 2007-01 queries compare with the same
    // month a year earlier.
    ASSERT_EQ(QProcess::execute(tool, {"fill", "--config", QString::fromStdString(folder + "/demo"), "--reports",
                                       "BALANCE", "--companies", "001,002", "--from", "2006-01", "--to", "2007-02"}),
              0);
  }
};

// The expected figures equal those of the directly saved reports, so a difference here alone
// points to the filling from the ledgers and not to the window's arithmetic.
TEST_F(DemoPeriodWindows, TheDemoFiguresInEveryWindow) {
  struct Case {
    Kind kind;
    std::string args;
    std::vector<Cell> cells;
  };
  const std::vector<Case> cases = {
      {Kind::Same, "report=BALANCE;column=QM;items=货币资金;company=001;period=2007-01;run",
       {{0, 2, "90,000.00"}, {0, 3, "-30,000.00"}, {0, 4, "10,000.00"}}},
      {Kind::Contrast, "report=BALANCE;column=QM;items=货币资金;companies=001,002;period=2007-01;run",
       {{0, 5, "60,000.00"}, {0, 6, "10,000.00"}, {0, 7, "20,000.00"}}},
      {Kind::Contrast, "report=BALANCE;column=QM;items=货币资金;companies=001,002;period=2007-01;run;relative",
       {{0, 6, "16.67"}, {0, 7, "33.33"}}},
      {Kind::Circle, "report=BALANCE;column=QM;items=货币资金;companies=001;period=2006-11;to=2007-01;run",
       {{0, 3, "1.00"}, {0, 4, "-0.20"}, {0, 5, "0.25"}}},
      {Kind::Structure, "report=BALANCE;column=QM;items=货币资金,应收账款,存货;company=001;period=2006-12;run",
       {{0, 3, "50.00"}, {1, 3, "30.00"}, {2, 3, "20.00"}, {0, 4, "50.00"}, {1, 4, "80.00"}, {2, 4, "100.00"}}},
  };
  for (const Case& c : cases) {
    auto w = std::make_unique<TFPeriodAnalysis>(c.kind);
    w->applyOpenArgs(app::OpenArgs::parse(c.args));
    for (const Cell& cell : c.cells)
      EXPECT_EQ(w->grid->cellText(cell.row, cell.column), cell.text) << c.args << " " << cell.row << "," << cell.column;
  }
}

}  // namespace
}  // namespace fis::analysis
