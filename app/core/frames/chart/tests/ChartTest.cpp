// The chart builder and the chart widgets.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QAction>
#include <QPieSeries>
#include <QTabWidget>

#include "../../../tests/FakeData.h"
#include "ChartBuilder.h"
#include "FrameChart.h"

namespace fis::app {
namespace {

using dataset::ClientDataSet;
using dataset::FieldType;

// Widgets and charts need a running Qt application object, so the set-up provides one before a
// test body creates any.
class ChartTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    testing::ensureQtApp();
  }
};

// Rows named r1.. with `values` value columns v1.. of 10 * row + column.
void rowsOf(ClientDataSet& ds, int rows, int values, const char* nameField = "FName", bool recNo = true) {
  // The layout is the name field at 0, the values at 1 to `values` and FRecNo, when wanted, after
  // them. Other name fields and the missing FRecNo serve the cases that the builder should turn
  // down or treat apart.
  ds.fieldDefs() = {{.name = nameField, .type = FieldType::String, .size = 20}};
  for (int c = 1; c <= values; ++c) ds.fieldDefs().push_back({.name = "v" + std::to_string(c), .type = FieldType::Float});
  if (recNo) ds.fieldDefs().push_back({.name = "FRecNo", .type = FieldType::Integer});
  ds.createDataSet();
  for (int r = 1; r <= rows; ++r) {
    ds.append();
    ds.field(0).setAsString("r" + std::to_string(r));
    // Every cell can be told from its value: row 2, column 3 holds 23.
    for (int c = 1; c <= values; ++c) ds.field(c).setAsFloat(10 * r + c);
    if (recNo) ds.field(values + 1).setAsInteger(r);
    ds.post();
  }
}

TEST_F(ChartTest, PaletteAsBlueGreenRed) {
  struct Case {
    int index;
    QColor want;
  };
  // Samples from the start, middle and end of the palette, and -1 as an index outside it, which
  // has to give black.
  for (const Case& c : {Case{0, QColor(0x80, 0, 0x80)}, Case{1, QColor(0xFF, 0, 0)}, Case{2, QColor(0, 0, 0xFF)},
                        Case{6, QColor(0x80, 0x80, 0)}, Case{13, QColor(0xFF, 0xFF, 0)}, Case{-1, Qt::black}})
    EXPECT_EQ(ChartColor(c.index), c.want) << c.index;
}

TEST_F(ChartTest, SeriesByKind) {
  struct Case {
    const char* name;
    int rows, values, kind;
    bool byColumn;
    bool drawn;
    int series;
    int points;  // pie slices, bar sets of the first series or points of the first line
    const char* nameField = "FName";
    bool recNo = true;
  };
  // Per row, 3 rows with 2 values give one bar series of 3 sets; by column they give a single set
  // of 6 bars. A single row with one value and no FRecNo is refused as a line but drawn as a bar.
  // No rows, or no FNAME field, must leave the chart without series.
  const std::vector<Case> cases = {
      {"pie of 2 rows x 3", 2, 3, kPieChart, false, true, 1, 6},
      {"bars per row", 3, 2, kBarChart, false, true, 1, 3},
      {"bars by column", 3, 2, kBarChart, true, true, 1, 1},
      {"lines per row", 2, 3, kLineChart, false, true, 2, 3},
      {"one row, a line, two fields", 1, 1, kFastLineChart, false, false, 0, 0, "FName", false},
      {"one row, a bar, two fields", 1, 1, kBarChart, false, true, 1, 1, "FName", false},
      {"no rows", 0, 2, kBarChart, false, false, 0, 0},
      {"no FNAME", 2, 2, kBarChart, false, false, 0, 0, "Caption"},
      {"area", 2, 2, kAreaChart, false, true, 2, 2},
  };
  for (const Case& c : cases) {
    ClientDataSet ds;
    rowsOf(ds, c.rows, c.values, c.nameField, c.recNo);
    QChart chart;
    // The captions are one string split at the equals signs, in field order with the name field
    // first. The return value must agree with whether anything was drawn.
    EXPECT_EQ(DrawChart(ds, &chart, true, c.byColumn, "名称=甲=乙=丙=FRecNo=", c.kind, false), c.drawn) << c.name;
    ASSERT_EQ(static_cast<int>(chart.series().size()), c.series) << c.name;
    // The checks below read the first series, which the refused cases do not have.
    if (!c.series) continue;
    QAbstractSeries* s = chart.series()[0];
    if (auto* p = qobject_cast<QPieSeries*>(s)) {
      EXPECT_EQ(p->count(), c.points) << c.name;
      // Slice 1 is the first row's second value, so it takes the caption after 甲. This shows that
      // captions are matched by position.
      EXPECT_EQ(p->slices()[1]->label(), "r1_乙") << c.name;
    } else if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) {
      EXPECT_EQ(b->count(), c.points) << c.name;
      // By column all cells go into one set, rows times values; per row each set holds only its
      // own values.
      EXPECT_EQ(b->barSets()[0]->count(), c.byColumn ? c.rows * c.values : c.values) << c.name;
    } else if (auto* l = qobject_cast<QLineSeries*>(s)) {
      EXPECT_EQ(l->count(), c.points) << c.name;
      EXPECT_EQ(l->name(), "r1");
    }
  }
}

TEST_F(ChartTest, FrameCodesPagesAndPicture) {
  TFrameChart f;
  // 431 leaves 31 after 400: kind 1 is fixed, which hides the type menu, and flags 3 show the
  // rows/columns button pressed.
  f.BuildFrame(431);
  EXPECT_EQ(f.fixedKind(), 1);
  EXPECT_FALSE(f.BtnType->isVisible() && f.isVisible());
  EXPECT_FALSE(f.BtnType->isVisible());
  EXPECT_TRUE(f.BtnSwap->isVisible());
  EXPECT_TRUE(f.BtnSwap->isChecked());
  EXPECT_EQ(f.typeItems[0]->text(), "折线图");
  EXPECT_EQ(f.BtnSwap->toolTip(), "行列互换");
  // The texts are written only in BuildFrame, so the new language needs the call that follows.
  // Code 0 also frees the kind again: the type menu returns and the rows/columns button goes.
  UserInfo.LangID = 1033;
  f.BuildFrame(0);
  EXPECT_EQ(f.typeItems[2]->text(), "HorizBar Series");
  EXPECT_EQ(f.BtnC3D->toolTip(), "View 3D Chart");
  EXPECT_TRUE(f.BtnType->isVisible());
  EXPECT_FALSE(f.BtnSwap->isVisible());

  ClientDataSet a, b;
  rowsOf(a, 2, 2);
  rowsOf(b, 1, 3);
  // A negative page index is refused before any page is made, so the next call still starts with
  // page 0.
  EXPECT_FALSE(f.SyncWithDataSet(&a, 2, "", -1));
  EXPECT_TRUE(f.SyncWithDataSet(&a, 0, "n=x=y=FRecNo=", 0));
  EXPECT_EQ(f.pageKind(0), 1);  // Index 0 starts as 1
  EXPECT_TRUE(f.SyncWithDataSet(&b, 2, "n=x=y=z=FRecNo=", 1));
  EXPECT_EQ(f.pageCount(), 2);
  // The tab caption stays Chinese although the language is now English, as it is not taken from
  // the translated texts.
  EXPECT_EQ(f.pages->tabText(1), "图表2");
  EXPECT_EQ(f.currentPage(), 1);
  // With index -1 the null dataset is never stored, so page 0 keeps its rows. The test needs that
  // page current, because N1Click acts on the current page.
  f.SyncWithDataSet(nullptr, -1, "", 0);  // the feeding grid's page changed
  EXPECT_EQ(f.currentPage(), 0);
  // Item 5 carries kind 6. It replaces the kind 1 the page started with and redraws at once from
  // the stored dataset.
  f.N1Click(f.typeItems[5]);  // pie
  EXPECT_EQ(f.pageKind(0), 6);
  ASSERT_EQ(f.chartOf(0)->series().size(), 1);
  EXPECT_NE(qobject_cast<QPieSeries*>(f.chartOf(0)->series()[0]), nullptr);

  const std::string dir = testing::freshFolder("chart_export");
  EXPECT_TRUE(f.ExportToFile(dir + "/OUT.htm"));
  QFile jpg(QString::fromStdString(dir + "/OUT.jpg"));
  ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
  // Reads the first bytes to prove that the content is a JPEG and not merely a file with that
  // extension.
  EXPECT_EQ(jpg.read(3).toHex(), "ffd8ff");
  // A widget without pages has no current chart, so its export must return false.
  TFrameChart empty;
  EXPECT_FALSE(empty.ExportToFile(dir + "/none.htm"));
}

TEST_F(ChartTest, ParetoOfValuesAndCumulativePercents) {
  ClientDataSet ds;
  ds.fieldDefs() = {{.name = "Fxh", .type = FieldType::Integer},
                    {.name = "Fname", .type = FieldType::String, .size = 80},
                    {.name = "v1", .type = FieldType::Float},
                    {.name = "v2", .type = FieldType::Float},
                    {.name = "v3", .type = FieldType::Float}};
  ds.createDataSet();
  // The values add up to 100, so the cumulative column is 50, 80, 100. The first name ends in a
  // blank to show that field names are trimmed.
  for (auto [n, v, cum] : {std::tuple{"货币资金 ", 50.0, 50.0}, std::tuple{"应收账款", 30.0, 80.0}, std::tuple{"存货", 20.0, 100.0}})
    ds.appendRecord({com::Variant(), com::Variant(std::string(n)), com::Variant(v), com::Variant(), com::Variant(cum)});
  ClientDataSet rows;
  BuildParetoRows(ds, rows);
  // The name field plus one field for each of the three source rows.
  ASSERT_EQ(rows.fieldCount(), 4);
  EXPECT_EQ(rows.field(1).fieldName(), "货币资金");
  rows.first();
  EXPECT_EQ(rows.field(0).asString(), "数值");
  EXPECT_EQ(rows.field(2).asFloat(), 30);
  rows.next();
  EXPECT_EQ(rows.field(0).asString(), "累计百分比");
  EXPECT_EQ(rows.field(3).asFloat(), 100);

  TFrameChart2 f;
  // A new widget starts in style 1, so loading draws the pie, with the slice of 50 as the largest
  // and pulled out.
  f.LoadData(ds);
  ASSERT_EQ(f.chart()->series().size(), 1);
  auto* pie = qobject_cast<QPieSeries*>(f.chart()->series()[0]);
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->count(), 3);
  EXPECT_TRUE(pie->slices()[0]->isExploded());
  // No data is passed: the second style is drawn from the clone kept by LoadData, and the bars
  // come before the line.
  f.N2Click();
  ASSERT_EQ(f.chart()->series().size(), 2);
  EXPECT_EQ(f.chart()->series()[0]->name(), "数值");
  auto* line = qobject_cast<QLineSeries*>(f.chart()->series()[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->at(1).y(), 80);
  // Only the points go while the series stay in the chart, so the line pointer can still be read.
  f.ClearSeries();
  EXPECT_EQ(line->count(), 0);
}

}  // namespace
}  // namespace fis::app
