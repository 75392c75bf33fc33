// The tax analysis 纳税分析 (2200000) on the demo account set (Firebird): companies by months of
// 税额 whose grand total is the sum of the bills' amounts, and its chart after 绘制图形, drawn
// on the form's chart frame (pictures in build/screenshots/).
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <cstdlib>

#include "ChartFrame.h"
#include "DataClient.h"
#include "DmMain.h"
#include "FakeData.h"
#include "FrameHCube.h"
#include "FrmStruts.h"
#include "Launcher.h"
#include "PivotTable.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

// The demo tool creates the administrator with this and SetUp logs in with it, so both must use
// the same constant.
constexpr const char* kAdminPassword = "Pivot-Pass.7";

// FISCANA_BIN must be set, because a std::string cannot be made from a null pointer.
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

class PivotDemoTest : public testing::SessionTest {
 protected:
  // Makes the demo account set once for the whole suite, since that runs a separate program. The
  // outcome is kept in a static flag that SetUp checks, so a failed run stops a test with a clear
  // message.
  static void SetUpTestSuite() {
    testing::ensureQtApp();
    folder = new std::string(testing::freshFolder("pivot_demo"));
    // Set before the demo program starts, because a child process inherits the environment as it
    // is at that moment.
    setenv("FISCANA_REGISTRY", (*folder + "/classes.reg").c_str(), 1);
    made = QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                             {QString::fromStdString(*folder + "/demo"), "--admin-password", kAdminPassword}) == 0;
    registerListForms();
    registerChartFrames();
    registerPivotFrames();
  }
  static void TearDownTestSuite() {
    unsetenv("FISCANA_REGISTRY");
    delete folder;
  }
  void SetUp() override {
    ASSERT_TRUE(made) << "fiscana-demo failed";
    SessionTest::SetUp();
    session().factory = nullptr;
    session().ConfigFolder = *folder + "/demo";
    UserInfo.UserCode = "ADMIN";
    UserInfo.UserPass = kAdminPassword;
    UserInfo.LangID = 2052;
    const Variant sets = GetDBConfig();
    // Stays -1 when the result is no array or no entry matches, and the assertion below then stops
    // before the index is used.
    int index = -1;
    for (int i = 0; sets.isArray() && i < sets.countedSize(); ++i)
      if (sets.at(i).at(5).toStringOr() == "001") index = i;
    ASSERT_GE(index, 0);
    // The chosen set's token and database flag are put in place before the login, which runs
    // against that set.
    MakeDBToken(index);
    SetFireBirdFlag(sets.at(index).at(6).toStringOr());
    ASSERT_TRUE(UserLogin()) << ::testing::PrintToString(messages->texts());
    dm = std::make_unique<TDmMain>();
    // The global only borrows the object that dm owns, so TearDown clears the global before it
    // resets dm.
    DmMain = dm.get();
  }
  void TearDown() override {
    // Deleting one window can take others with it. The guarded pointers turn null in that case, so
    // the second loop skips them instead of deleting twice.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (auto& w : windows)
      if (w && dynamic_cast<TFrmBase*>(w.data())) delete w.data();
    DmMain = nullptr;
    dm.reset();
    UserInfo.LangID = 0;
    CloseSession();
    SessionTest::TearDown();
  }
  // Returns the first field of the first row, or -1 when the query gives no open data set or no
  // row.
  double scalar(const std::string& sql) {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL(sql, -1));
    return ds.active() && !ds.isEmpty() ? ds.field(0).asFloat() : -1;
  }
  static std::string* folder;
  static bool made;
  std::unique_ptr<TDmMain> dm;
};
std::string* PivotDemoTest::folder = nullptr;
bool PivotDemoTest::made = false;

std::string saveShot(QWidget* w, const std::string& name) {
  const std::string dir = std::string(std::getenv("FISCANA_BIN")) + "/../screenshots";
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  // The window is shown and its pending events are handled before the grab, so that layout is
  // settled in the picture. A failed save returns an empty string, which the tests check for.
  w->show();
  QApplication::processEvents();
  return w->grab().save(QString::fromStdString(path)) ? path : std::string();
}

TEST_F(PivotDemoTest, TheTaxAnalysisTotalsTheBillsAndChartsTheCompanies) {
  auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(2200000, ""));
  ASSERT_NE(f, nullptr) << ::testing::PrintToString(messages->texts());
  f->resize(900, 640);
  f->show();
  QApplication::processEvents();
  auto* cube = dynamic_cast<TFrameHCube*>(f->frame(rgTop));
  auto* chartFrame = dynamic_cast<TChartRegionFrame*>(f->frame(rgBottom));
  ASSERT_NE(cube, nullptr);
  ASSERT_NE(chartFrame, nullptr);
  ASSERT_TRUE(cube->CubeData.active());
  // Rows: the two companies (code and name) and the total; columns: the total first, then the
  // twelve months of 2025; 税额 and 税负率 under each.
  const auto& rows = cube->CubeData.rowLines();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].path.at(0), "001 演示公司甲");
  EXPECT_TRUE(rows[2].total);
  const auto& cols = cube->CubeData.columnLines();
  ASSERT_EQ(cols.size(), 13u);
  EXPECT_TRUE(cols[0].total);
  EXPECT_EQ(cols[1].path.at(0), "2025-01");
  ASSERT_EQ(cube->CubeData.items().size(), 2u);
  EXPECT_EQ(cube->CubeData.items()[0].caption, "税额_合计_数值");
  const double total = scalar("select sum(FAmount) from zq_DemoTaxBill");
  EXPECT_DOUBLE_EQ(total, 391024);
  // Row 2 is the total line and data column 0 the first item under the total column, so this is
  // the grand total. Half a cent of tolerance allows for rounding in the summed doubles.
  EXPECT_NEAR(cube->CubeData.value(2, 0).value_or(-1), total, 0.005);
  EXPECT_NEAR(cube->CubeData.value(0, 0).value_or(-1), scalar("select sum(FAmount) from zq_DemoTaxBill where FcompNumber='001'"),
              0.005);
  // Data column 1 is the second item under the same total column. Its expected value is the ratio
  // of the two sums times 100, not a sum of the monthly rates.
  EXPECT_NEAR(cube->CubeData.value(2, 1).value_or(-1),
              total / scalar("select sum(FTaxBase) from zq_DemoTaxBill") * 100, 1e-6);
  EXPECT_FALSE(saveShot(f, "form_2200000").empty());

  // 绘制图形: the companies' 税额 by month on the chart frame.
  EXPECT_EQ(cube->tbChart->toolTip().toStdString(), "绘制图形");
  ASSERT_TRUE(guarded([&] { cube->tbChart->trigger(); })) << ::testing::PrintToString(messages->texts());
  ASSERT_NE(cube->chartData(), nullptr);
  EXPECT_EQ(cube->chartData()->recordCount(), 2);
  // One name field and twelve months: the total column and the second measure are left out, as the
  // total row is from the two records.
  EXPECT_EQ(cube->chartData()->fieldCount(), 1 + 12);
  TFrameChart* ch = chartFrame->chart();
  ASSERT_EQ(ch->pageCount(), 1);
  QChart* qc = ch->chartOf(0);
  ASSERT_FALSE(qc->series().isEmpty());
  auto* bars = qobject_cast<QAbstractBarSeries*>(qc->series()[0]);
  ASSERT_NE(bars, nullptr);
  // The bars of two companies over twelve months must add up to the grand total, so a bar that is
  // missing, doubled or taken from a total would show here.
  double drawn = 0;
  for (QBarSet* s : bars->barSets())
    for (int i = 0; i < s->count(); ++i) drawn += s->at(i);
  EXPECT_NEAR(drawn, total, 0.005);
  EXPECT_FALSE(saveShot(f, "form_2200000_pivot_chart").empty());
}

}  // namespace
}  // namespace fis::app
