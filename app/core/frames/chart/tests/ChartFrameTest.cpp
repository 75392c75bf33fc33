// The chart frame on a list form: the grid's selected rows drawn on the chart page of the grid's
// page, the frame code's kind and buttons, and the picture of the current page.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAction>
#include <QChart>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPieSeries>
#include <QTabWidget>

#include "ChartFrame.h"
#include "FrameGridEH.h"
#include "ListFormFixture.h"
#include "SilentAbort.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// Joins the chart frame to the factory for each test and builds forms with a grid on top and a
// chart below, so that selecting rows in the grid drives the chart through the real frames.
class ChartFrameTest : public testing::ListFormTest {
 protected:
  void SetUp() override {
    ListFormTest::SetUp();
    registerChartFrames();
  }
  void TearDown() override {
    // The registration outlives the fixture object, so it is taken back before the base class
    // cleans up and other tests do not find the chart frame.
    registerFrameKind(FrameKind::Chart, nullptr);
    ListFormTest::TearDown();
  }
  // Form `id`: `pages` top tables of companies with three tax columns, the chart below.
  void chartForm(int bottom, int pages = 1, const char* nameField = "FNAME", int id = 73) {
    // Only the bottom code varies between tests; it is the chart's frame code, from which kind and
    // buttons are decoded.
    addForm(id, 100, 0, 100, bottom);
    const std::string ro = std::string(nameField) + ",FVAT,FPIT,FCIT";
    for (int p = 1; p <= pages; ++p) {
      // One source name per page, zq_Tax1, zq_Tax2 and so on. It links the table's settings to the
      // packet stored under the same name below.
      const std::string src = "zq_Tax" + std::to_string(p);
      addTable(id, p, 100, src, "T" + std::to_string(p),
               {{"FKeyField", Variant(std::string("#") + nameField)}, {"FReadOnlyField", Variant(ro)}});
      addField(id, p, 0, nameField, {{"FMTitle", Variant("公司")}});
      addField(id, p, 1, "FVAT", {{"FMTitle", Variant("增值税")}});
      addField(id, p, 2, "FPIT", {{"FMTitle", Variant("个人所得税")}});
      addField(id, p, 3, "FCIT", {{"FMTitle", Variant("企业所得税")}});
      // Two rows with three values each: the expected counts in the tests, such as 6 slices or 3
      // points per line, follow from this size.
      tables[src] = makePacket({nameField, "f:FVAT", "f:FPIT", "f:FCIT"},
                               {{Variant("甲"), Variant(10.0), Variant(2.0), Variant(5.0)},
                                {Variant("乙"), Variant(20.0), Variant(4.0), Variant(7.0)}});
    }
  }
  // The cast is unchecked and relies on the form having a grid in its top region, as chartForm
  // sets it up.
  TFrameGridEH* grid(TFrmStruts* f) { return static_cast<TFrameGridEH*>(f->frame(rgTop)); }
  TFrameChart* chart(TFrmStruts* f) {
    // Checked, unlike the grid: null means that the factory did not deliver a chart frame for the
    // bottom region.
    auto* c = dynamic_cast<TChartRegionFrame*>(f->frame(rgBottom));
    return c ? c->chart() : nullptr;
  }
};

TEST_F(ChartFrameTest, SelectedRowsAreDrawnWithTheCodesKind) {
  struct Case {
    int code;
    bool typeMenu, swapShown, swapPressed;
    int series;  // after selecting both rows
    int points;  // of the first series (slices of a pie, bar sets: one per row)
    bool line, pie;
  };
  // The units digit gives the kind and the tens digit the button flags. Two rows by three columns
  // make 6 points when drawn as one series by column or as a pie, but 2 lines of 3 points when
  // drawn per row. The bar chart is one series holding a set per row, hence 2.
  const Case cases[] = {
      {431, false, true, true, 1, 6, true, false},   // fast line by column: one series, row x column
      {406, false, false, false, 1, 6, false, true},  // pie of two rows and three columns
      {400, true, false, false, 2, 3, true, false},   // user's choice: the first kind is the grid's region (top, fast line)
      {412, false, true, false, 1, 2, false, false},  // bar, rows/columns shown released
  };
  int id = 73;
  for (const Case& c : cases) {
    // Each case gets a form number of its own, from 74 on, so settings added for an earlier code
    // cannot mix with the next.
    ++id;
    chartForm(c.code, 1, "FNAME", id);
    // The number to open is built from the form number: form 74 opens as 7400100.
    TFrmStruts* f = open(id * 100000 + 100);
    TFrameChart* ch = chart(f);
    ASSERT_NE(ch, nullptr) << c.code;
    // This is the visible flag of the action, which does not depend on whether the window is
    // shown.
    EXPECT_EQ(ch->BtnType->isVisible(), c.typeMenu) << c.code;
    EXPECT_EQ(ch->BtnSwap->isVisible(), c.swapShown) << c.code;
    EXPECT_EQ(ch->BtnSwap->isChecked(), c.swapPressed) << c.code;
    ASSERT_TRUE(grid(f)->chartSelection()) << c.code;
    // The first argument is the grid page, the second the row. Both selections must land on the
    // same chart page, so one page is expected afterwards.
    ASSERT_TRUE(guarded([&] { grid(f)->ToggleChartRow(0, 0); }));
    ASSERT_TRUE(guarded([&] { grid(f)->ToggleChartRow(0, 1); }));
    ASSERT_EQ(ch->pageCount(), 1) << c.code;
    EXPECT_EQ(ch->pages->tabText(0), "图表1") << c.code;
    QChart* qc = ch->chartOf(0);
    ASSERT_NE(qc, nullptr);
    ASSERT_EQ(static_cast<int>(qc->series().size()), c.series) << c.code;
    QAbstractSeries* s = qc->series()[0];
    if (c.line) {
      auto* ls = qobject_cast<QLineSeries*>(s);
      ASSERT_NE(ls, nullptr) << c.code;
      EXPECT_EQ(ls->count(), c.points) << c.code;
      EXPECT_EQ(ls->pen().width(), 2) << c.code;
    }
    if (!c.line && !c.pie) {
      auto* bs = qobject_cast<QAbstractBarSeries*>(s);
      ASSERT_NE(bs, nullptr) << c.code;
      EXPECT_EQ(bs->count(), c.points) << c.code;
    }
    if (c.pie) {
      auto* ps = qobject_cast<QPieSeries*>(s);
      ASSERT_NE(ps, nullptr) << c.code;
      EXPECT_EQ(ps->count(), c.points) << c.code;
      // Slices run through the columns of the first row before the second row, and each label
      // joins the row's name and the column's title.
      EXPECT_EQ(ps->slices()[0]->label().toStdString(), "甲_增值税") << c.code;
    }
  }
}

TEST_F(ChartFrameTest, RowsWithoutANameColumnDrawNothing) {
  // The name column is called FCOMP here, so the builder finds no FNAME to label the rows with.
  chartForm(412, 1, "FCOMP");
  TFrmStruts* f = open(7300100);
  ASSERT_TRUE(guarded([&] { grid(f)->ToggleChartRow(0, 0); }));
  TFrameChart* ch = chart(f);
  // The page and its view are made before the builder turns the data down, so the test expects an
  // empty chart rather than a missing one.
  ASSERT_EQ(ch->pageCount(), 1);
  EXPECT_TRUE(ch->chartOf(0)->series().isEmpty());
}

TEST_F(ChartFrameTest, TheChartPageFollowsTheGridsPage) {
  chartForm(402, 2);
  TFrmStruts* f = open(7300100);
  TFrameGridEH* g = grid(f);
  ASSERT_NE(g->PageControl, nullptr);
  ASSERT_TRUE(guarded([&] { g->ToggleChartRow(0, 0); }));
  // The chart has only page 0 at this point, and a page change alone creates none. The second page
  // comes with the row toggled next.
  g->PageControl->setCurrentIndex(1);
  ASSERT_TRUE(guarded([&] { g->ToggleChartRow(1, 1); }));
  TFrameChart* ch = chart(f);
  ASSERT_EQ(ch->pageCount(), 2);
  EXPECT_EQ(ch->pages->tabText(1), "图表2");
  EXPECT_EQ(ch->currentPage(), 1);
  // From here no row is toggled: the chart page has to follow the grid's page alone.
  g->PageControl->setCurrentIndex(0);
  EXPECT_EQ(ch->currentPage(), 0);
  g->PageControl->setCurrentIndex(1);
  EXPECT_EQ(ch->currentPage(), 1);
}

TEST_F(ChartFrameTest, TheFrameExportsTheCurrentPageAsJpeg) {
  chartForm(402);
  TFrmStruts* f = open(7300100);
  const std::string dir = testing::freshFolder("chart_frame_export");
  TFrameBase* frame = f->frame(rgBottom);
  // No row is selected, so the chart has no tab, the current page is -1 and the export reports
  // false.
  EXPECT_FALSE(frame->ExportToFile(dir + "/none.htm", 0, true));  // no page yet
  ASSERT_TRUE(guarded([&] { grid(f)->ToggleChartRow(0, 0); }));
  // The caller passes the name of a page file; the chart replaces the extension and writes OUT.jpg
  // beside it. The last check makes sure that no file with the original name appears.
  ASSERT_TRUE(frame->ExportToFile(dir + "/OUT.htm", 0, true));
  QImage img(QString::fromStdString(dir + "/OUT.jpg"));
  EXPECT_FALSE(img.isNull());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/OUT.htm")));
}

}  // namespace
}  // namespace fis::app
