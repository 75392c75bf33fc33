// The pivot frame on a list form: the cube built from the table's fields, the tool hints by
// language with the function names in Chinese, swapping, tagging two row labels by two
// mouse-downs each and the chart of exactly those two rows on the form's chart frame, the
// measure box, the exports with the chart picture, the rebuild from new rows and the error for
// a measure column the table lacks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include "ChartFrame.h"
#include "FrameHCube.h"
#include "ListFormFixture.h"
#include "PivotExport.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

class FrameHCubeTest : public testing::ListFormTest {
 protected:
  void SetUp() override {
    ListFormTest::SetUp();
    registerPivotFrames();
    registerChartFrames();
    UserInfo.LangID = 2052;
  }
  void TearDown() override {
    registerFrameKind(FrameKind::Pivot, nullptr);
    registerFrameKind(FrameKind::Chart, nullptr);
    UserInfo.LangID = 0;
    ListFormTest::TearDown();
  }
  // Form 81: the cube of bills over a chart (companies x months of amounts).
  void cubeForm(const char* measure = "FAmount") {
    addForm(81, 300, 0, 300, 402);
    addTable(81, 1, 100, "zq_Bills", "纳税分析");
    addField(81, 1, 0, "FComp", {{"FFieldName", Variant("公司")}, {"FCalcType", Variant(0)}});
    addField(81, 1, 1, "FMonth", {{"FFieldName", Variant("月份")}, {"FCalcType", Variant(1)}});
    addField(81, 1, 2, measure, {{"FFieldName", Variant("税额")}, {"FCalcType", Variant(3)}});
    addField(81, 1, 3, "FNote", {{"FFieldName", Variant("备注")}, {"FCalcType", Variant(9)}});
    std::vector<std::vector<Variant>> rows;
    const char* comps[] = {"甲", "乙", "丙"};
    for (int c = 0; c < 3; ++c)
      for (int m = 1; m <= 3; ++m)
        rows.push_back({Variant(comps[c]), Variant("2025-0" + std::to_string(m)), Variant(100.0 * (c + 1) + m), Variant("")});
    tables["zq_Bills"] = makePacket({"FComp", "FMonth", "f:FAmount", "FNote"}, rows);
  }
  TFrameHCube* cube(TFrmStruts* f) { return dynamic_cast<TFrameHCube*>(f->frame(rgTop)); }
  TFrameChart* chart(TFrmStruts* f) {
    auto* c = dynamic_cast<TChartRegionFrame*>(f->frame(rgBottom));
    return c ? c->chart() : nullptr;
  }
  // The grid cell of a row label.
  QPoint labelPoint(TFrameHCube* h, const std::string& label) {
    const pivot::PivotTable& t = h->CubeGrid->table();
    for (int r = 0; r < t.rows; ++r)
      if (t.at(r, 0).kind == pivot::CellKind::RowLabel && t.at(r, 0).text == label)
        return h->CubeGrid->visualRect(h->CubeGrid->model()->index(r, 0)).center();
    return {-1, -1};
  }
};

TEST_F(FrameHCubeTest, TheCubeOfTheTableWithHintsByLanguage) {
  struct Case {
    int lang;
    const char* swap;
    const char* chart;
    const char* measure;
  } cases[] = {{1033, "Swap rows and columns", "Draw Chart", "税额_合计_Value"},
               {2052, "行列互换", "绘制图形", "税额_合计_数值"}};
  for (const Case& c : cases) {
    UserInfo.LangID = c.lang;
    cubeForm();
    TFrmStruts* f = open(8100000);
    TFrameHCube* h = cube(f);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->tbSwap->toolTip().toStdString(), c.swap);
    EXPECT_EQ(h->tbChart->toolTip().toStdString(), c.chart);
    EXPECT_EQ(h->tbSwap->property("Tag").toInt(), 1);
    EXPECT_EQ(h->CubeData.config().functionNames[0], "合计");
    EXPECT_EQ(h->tbChart->property("Tag").toInt(), 4);
    EXPECT_TRUE(h->PnlFrameB->isVisibleTo(f));
    ASSERT_EQ(h->measureBox->count(), 1);
    EXPECT_EQ(h->measureBox->currentText().toStdString(), c.measure);
    ASSERT_TRUE(h->CubeData.active());
    // 甲 乙 丙 sorted by name, the total; three months and the total.
    EXPECT_EQ(h->CubeData.rowLines().size(), 4u);
    EXPECT_EQ(h->CubeData.columnLines().size(), 4u);
    EXPECT_DOUBLE_EQ(h->CubeData.value(3, 3).value_or(-1), 1818);
    const pivot::PivotTable& t = h->CubeGrid->table();
    EXPECT_EQ(t.rows, 2 + 4);
    EXPECT_EQ(t.at(0, 1).text, "2025-01");
    EXPECT_FALSE(f->action("ActFuncLink")->isVisible());  // kind 300 has no links
    delete f;
  }
}

TEST_F(FrameHCubeTest, SwapAndExpandCollapse) {
  cubeForm();
  TFrmStruts* f = open(8100000);
  TFrameHCube* h = cube(f);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(guarded([&] { h->tbSwap->trigger(); }));
  EXPECT_EQ(h->CubeData.rowLines().at(0).path.at(0), "2025-01");
  EXPECT_EQ(h->CubeGrid->table().at(0, 1).text, h->CubeData.columnLines().at(0).path.at(0));
  ASSERT_TRUE(guarded([&] { h->tbExpand->trigger(); }));
  ASSERT_TRUE(guarded([&] { h->tbCollapse->trigger(); }));
  EXPECT_EQ(h->CubeData.rowLines().size(), 4u);
}

TEST_F(FrameHCubeTest, TwoTaggedLabelsChartExactlyTwoRows) {
  cubeForm();
  TFrmStruts* f = open(8100000);
  f->resize(900, 640);
  TFrameHCube* h = cube(f);
  ASSERT_NE(h, nullptr);
  QApplication::processEvents();
  // Nothing tagged: every company.
  ASSERT_TRUE(guarded([&] { h->tbChart->trigger(); }));
  ASSERT_NE(h->chartData(), nullptr);
  EXPECT_EQ(h->chartData()->recordCount(), 3);
  // Two mouse-downs at one X tag a label; the first alone only records the X.
  const QPoint a = labelPoint(h, "乙"), b = labelPoint(h, "丙");
  ASSERT_GE(a.x(), 0);
  h->GridMouseDown(a);
  EXPECT_TRUE(h->TaggedLabels.empty());
  h->GridMouseDown(a);
  EXPECT_EQ(h->TaggedLabels, (std::set<std::string>{"乙"}));
  EXPECT_EQ(h->TaggedLevel, 0);
  h->GridMouseDown(b);
  h->GridMouseDown(b);
  EXPECT_EQ(h->TaggedLabels, (std::set<std::string>{"乙", "丙"}));
  // The chart frame got the two rows: FName and one value column per month.
  dataset::ClientDataSet* ds = h->chartData();
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->recordCount(), 2);
  ASSERT_EQ(ds->fieldCount(), 4);
  EXPECT_EQ(ds->field(0).fieldName(), "FName");
  EXPECT_EQ(ds->field(3).fieldName(), "F3");
  ds->first();
  EXPECT_EQ(ds->field(0).asString(), "丙");  // grid order: 丙 E4 B8 99 before 乙 E4 B9 99
  EXPECT_DOUBLE_EQ(ds->field(1).asFloat(), 301);
  TFrameChart* ch = chart(f);
  ASSERT_NE(ch, nullptr);
  ASSERT_EQ(ch->pageCount(), 1);
  EXPECT_FALSE(ch->chartOf(0)->series().isEmpty());
  // The tagged labels are painted light blue; a total row is never tagged.
  const pivot::PivotTable& t = h->CubeGrid->table();
  int tagged = 0;
  for (int r = 0; r < t.rows; ++r)
    if (h->CubeGrid->pivotModel()->isTagged(r, 0)) ++tagged;
  EXPECT_EQ(tagged, 2);
  h->ToggleTag(t.rows - 1, 0);
  EXPECT_EQ(h->TaggedLabels.size(), 2u);
  // Tagging a label again removes its tag; with the mouse on the grid as with the calls.
  QTest::mousePress(h->CubeGrid->viewport(), Qt::LeftButton, {}, a);
  QTest::mouseRelease(h->CubeGrid->viewport(), Qt::LeftButton, {}, a);
  EXPECT_EQ(h->TaggedLabels.size(), 2u);
  QTest::mousePress(h->CubeGrid->viewport(), Qt::LeftButton, {}, a);
  EXPECT_EQ(h->TaggedLabels, (std::set<std::string>{"丙"}));
  EXPECT_EQ(h->chartData()->recordCount(), 1);
}

TEST_F(FrameHCubeTest, ExportsWithTheChartPicture) {
  cubeForm();
  TFrmStruts* f = open(8100000);
  f->resize(900, 640);
  TFrameHCube* h = cube(f);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(guarded([&] { h->tbChart->trigger(); }));
  const std::string dir = std::string(std::getenv("FISCANA_TEST_TMP")) + "/pivot_frame";
  QDir(QString::fromStdString(dir)).removeRecursively();
  QDir().mkpath(QString::fromStdString(dir));
  EXPECT_FALSE(h->ExportToFile(dir + "/a.txt", 3, true));
  // The list form's order: the chart frame writes its picture, the cube comes last.
  ASSERT_TRUE(f->frame(rgBottom)->ExportToFile(dir + "/tax.xls", 2, false));
  ASSERT_TRUE(QFile::exists(QString::fromStdString(dir + "/tax.jpg")));
  ASSERT_TRUE(h->ExportToFile(dir + "/tax.xls", 2, true));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/tax.xlsx")));
  ASSERT_TRUE(h->ExportToFile(dir + "/tax.html", 1, true));
  QFile html(QString::fromStdString(dir + "/tax.html"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  const QByteArray page = html.readAll();
  EXPECT_TRUE(page.contains("<img border=\"0\" src=\"tax.jpg\">"));
  ASSERT_TRUE(h->ExportToFile(dir + "/plain.html", 1, false));
  QFile plain(QString::fromStdString(dir + "/plain.html"));
  ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
  EXPECT_FALSE(plain.readAll().contains("<img"));
  h->CubeData.deactivate();
  EXPECT_FALSE(h->ExportToFile(dir + "/x.html", 1, false));
}

TEST_F(FrameHCubeTest, PageFiltersAndMembersExpandedFromTheirLabels) {
  cubeForm();
  // The note becomes a page dimension; the month a second row dimension under the company.
  meta.table("S_FormFields").rows.back()["FCalcType"] = Variant(-1);
  meta.table("S_FormFields").rows[1]["FCalcType"] = Variant(0);
  auto& rows = tables["zq_Bills"];
  dataset::ClientDataSet ds;
  ds.setData(rows);
  int i = 0;
  for (ds.first(); !ds.eof(); ds.next(), ++i) {
    ds.edit();
    ds.fieldByName("FNote").setAsString(i % 3 == 0 ? "A" : "B");
    ds.post();
  }
  ds.mergeChangeLog();
  rows = ds.data();
  TFrmStruts* f = open(8100000);
  TFrameHCube* h = cube(f);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->PageBoxes.size(), 1u);
  QComboBox* box = h->PageBoxes[0];
  ASSERT_EQ(box->count(), 3);  // all, A, B
  EXPECT_EQ(box->itemText(0).toStdString(), "备注 (全部)");
  // Refreshing replaces the page boxes with their tool bar actions.
  const qsizetype actions = h->TbCube->actions().size();
  for (int k = 0; k < 2; ++k) {
    const QPointer<QComboBox> previous = h->PageBoxes.at(0);
    h->RefreshView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h->TbCube->actions().size(), actions) << k;
    EXPECT_TRUE(previous.isNull()) << k;
  }
  ASSERT_EQ(h->PageBoxes.size(), 1u);
  box = h->PageBoxes[0];
  const auto total = [&] { return h->CubeData.value(static_cast<int>(h->CubeData.rowLines().size()) - 1, 0).value_or(-1); };
  EXPECT_DOUBLE_EQ(total(), 1818);
  const int page = h->CubeData.areaDimensions(pivot::PivotArea::Page).at(0);
  h->SetPageFilter(page, "A");  // the month-1 bills: 101 + 201 + 301
  EXPECT_DOUBLE_EQ(total(), 603);
  h->SetPageFilter(page, "");
  EXPECT_DOUBLE_EQ(total(), 1818);
  // The companies open collapsed; expanding 丙 shows its months and its total.
  ASSERT_EQ(h->CubeData.rowLines().size(), 4u);
  const pivot::PivotTable& t = h->CubeGrid->table();
  int row = -1;
  for (int r = 0; r < t.rows; ++r)
    if (t.at(r, 0).text == "丙") row = r;
  ASSERT_GE(row, 0);
  bool expanded = true;
  ASSERT_TRUE(h->MemberExpandable(row, 0, expanded));
  EXPECT_FALSE(expanded);
  EXPECT_FALSE(h->MemberExpandable(0, 1, expanded));  // a column label of the last column dimension
  h->TaggedLabels = {"乙"};
  h->ToggleMember(row, 0);
  ASSERT_TRUE(h->MemberExpandable(row, 0, expanded));
  EXPECT_TRUE(expanded);
  EXPECT_EQ(h->CubeData.rowLines().size(), 4u + 3);
  EXPECT_TRUE(h->TaggedLabels.empty());
  EXPECT_EQ(h->CubeGrid->table().at(row, 1).text, "2025-01");
  EXPECT_EQ(h->CubeGrid->table().at(row, 0).rowSpan, 4);
  h->ToggleMember(row, 0);
  EXPECT_EQ(h->CubeData.rowLines().size(), 4u);
}

TEST_F(FrameHCubeTest, RefreshViewRebuildsFromTheCurrentRows) {
  cubeForm();
  TFrmStruts* f = open(8100000);
  TFrameHCube* h = cube(f);
  ASSERT_NE(h, nullptr);
  TFormTable* t = h->CurTable;
  ASSERT_TRUE(t && t->DataSet);
  t->DataSet->appendRecord({Variant("丁"), Variant("2025-04"), Variant(7.0), Variant("")});
  h->RefreshView();
  EXPECT_EQ(h->CubeData.rowLines().size(), 5u);
  EXPECT_EQ(h->CubeData.columnLines().size(), 5u);
}

TEST_F(FrameHCubeTest, AVisibleMeasureMissingFromTheTableIsAnErrorNamingIt) {
  cubeForm("FGone");
  bool thrown = false;
  try {
    open(8100000);
  } catch (const std::exception& e) {
    thrown = true;
    EXPECT_NE(std::string(e.what()).find("FGone"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
}  // namespace fis::app
