// The analysis grid: columns, shown texts, the chart selection and the HTML page.
#include <gtest/gtest.h>

#include <QChart>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "../../../core/tests/FakeData.h"
#include "AnalysisCharts.h"
#include "AnalysisData.h"
#include "AnalysisGrid.h"
#include "FrameChart.h"

namespace fis::analysis {
namespace {

class AnalysisGridTest : public app::testing::SessionTest {
 protected:
  // The base set-up runs first. The Qt application must exist before a test creates a widget.
  void SetUp() override {
    SessionTest::SetUp();
    app::testing::ensureQtApp();
  }
};

// A same-period grid of `rows` items with A = 1000 * row.
void sameGrid(AnalysisGrid& grid, ClientDataSet& ds, int rows) {
  DefineContrastLayout(ds, {""});
  std::vector<std::string> items;
  for (int i = 1; i <= rows; ++i) items.push_back("项目" + std::to_string(i));
  AppendItemRows(ds, items);
  int i = 0;
  for (ds.first(); !ds.eof(); ds.next()) {
    ds.edit();
    // Row 1 gets -1000.5 and row 2 -2001. The negative value with a fraction lets the page test
    // see sign, separator and decimals at once, as -1,000.50.
    ds.fieldByName("A").setAsFloat(++i * -1000.5);
    ds.post();
  }
  grid.columns() = {{.field = "Fcheck", .title = "选择", .width = 30, .checkBox = true},
                    {.field = "Fname", .title = "项目名称", .width = 250},
                    {.field = "A", .title = "本期", .width = 120},
                    {.field = "E", .title = "比上期", .width = 120}};
  grid.setDataSet(&ds);
  FormatFloatColumns(grid);
}

TEST_F(AnalysisGridTest, TickingFillsTheChartUpTo21Rows) {
  AnalysisGrid grid;
  ClientDataSet ds;
  sameGrid(grid, ds, 23);
  app::TFrameChart frame;
  // Starts out null. The first toggle creates the selection, which is why the loop may dereference
  // it right after the call.
  std::unique_ptr<ClientDataSet> sel;
  struct Step {
    int row, column;
    ToggleResult want;
    int held;
  };
  std::vector<Step> steps;
  for (int r = 0; r < 21; ++r) steps.push_back({r, 0, ToggleResult::Added, r + 1});
  steps.push_back({21, 0, ToggleResult::Refused, 21});  // the 22nd
  steps.push_back({3, 0, ToggleResult::Removed, 20});   // a ticked row again
  steps.push_back({21, 0, ToggleResult::Added, 21});
  steps.push_back({5, 1, ToggleResult::Ignored, 21});   // not the tick column
  for (const Step& s : steps) {
    // The grid's current row counts from 0 and the dataset's record from 1. Both are moved to the
    // same row before each toggle, as a real click would leave them.
    grid.setCurrentIndex(grid.model()->index(s.row, 0));
    ds.setRecNo(s.row + 1);
    EXPECT_EQ(ToggleChartRow(s.column, grid, sel, 2, &frame), s.want) << "row " << s.row;
    EXPECT_EQ(sel->recordCount(), s.held) << "row " << s.row;
  }
  // One message for all the steps: only the refused 22nd row reports anything, not the removal or
  // the ignored column.
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"选择超过了20行"});
  // The selection: the fields of the non-tick columns and FRecNo; the chart a bar per row.
  std::vector<std::string> names;
  for (int i = 0; i < sel->fieldCount(); ++i) names.push_back(sel->field(i).fieldName());
  EXPECT_EQ(names, (std::vector<std::string>{"Fname", "A", "E", "FRecNo"}));
  EXPECT_EQ(ChartCaptions(grid), "项目名称=本期=比上期=FRecNo=");
  ASSERT_EQ(frame.pageCount(), 1);
  // The page kind is the 2 passed to ToggleChartRow. The toggles all work on the same page and do
  // not add new ones.
  EXPECT_EQ(frame.pageKind(0), 2);
  EXPECT_EQ(frame.chartOf(0)->series().size(), 1);
}

TEST_F(AnalysisGridTest, ShownTextsFormatsTicksAndRepeats) {
  AnalysisGrid grid;
  ClientDataSet ds;
  BuildPeriodDataSet(3, 1, ds);
  AppendPeriodRows(ds, {{"001", "甲"}}, {"a", "b"});
  ds.first();
  ds.edit();
  ds.fieldByName("FV1").setAsFloat(-1234.5);
  ds.post();
  ds.next();
  ds.edit();
  ds.fieldByName("FV1").setAsFloat(0);
  ds.post();
  std::vector<std::string> labels;
  SetupPeriodColumns(2006, 12, 3, labels, grid, 1);
  grid.setDataSet(&ds);
  ApplyColumnFields(grid, {"Fcheck|30", "fname|200", "Fname2|200"});
  ApplyColumnCaptions(grid, {"选择|30", "项目名称|200", "单位名称|200"});
  FormatFloatColumns(grid);
  EXPECT_EQ(grid.titles(), (std::vector<std::string>{"选择", "项目名称", "单位名称", "2006年|四季度|12月"}));
  struct Cell {
    int row, col;
    std::string want;
  };
  // Row 1 repeats the company of the row above, so its name is shown empty. A zero amount appears
  // as one blank, while the untouched tick shows as "0".
  for (const Cell& c : {Cell{0, 0, "0"}, Cell{0, 1, "a"}, Cell{0, 2, "甲"}, Cell{1, 2, ""}, Cell{0, 3, "-1,234.50"},
                        Cell{1, 3, " "}})
    EXPECT_EQ(grid.cellText(c.row, c.col), c.want) << c.row << "," << c.col;
  int clicked = -1;
  grid.onCellClicked = [&](int col) { clicked = col; };
  // A click on the tick column calls the handler and also changes the record: Fcheck of record 2
  // becomes 1, and the second click sets it back to 0.
  grid.clickCell(1, 0);
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(grid.cellText(1, 0), "1");
  ds.setRecNo(2);
  EXPECT_EQ(ds.fieldByName("Fcheck").asInteger(), 1);
  grid.clickCell(1, 0);
  EXPECT_EQ(grid.cellText(1, 0), "0");
}

TEST_F(AnalysisGridTest, PageEscapesNamesAndStacksTitles) {
  EXPECT_EQ(HtmlEscape("a&b<c>\"d\""), "a&amp;b&lt;c&gt;&quot;d&quot;");
  // Equal upper titles of neighbouring columns share one cell with colspan 2, and the title
  // without a second level gets rowspan 2.
  const std::string h = GridHtml({"选择", "甲&乙|本期数", "甲&乙|比上期"}, {{"0", "<x>"}});
  EXPECT_NE(h.find("charset=utf-8"), std::string::npos);
  EXPECT_NE(h.find("<th rowspan=\"2\">选择</th><th colspan=\"2\">甲&amp;乙</th>"), std::string::npos);
  EXPECT_NE(h.find("<td>&lt;x&gt;</td>"), std::string::npos);
  AnalysisGrid grid;
  ClientDataSet ds;
  sameGrid(grid, ds, 1);
  // The picture takes the page's path with only the last extension replaced. The dot in the folder
  // name must survive, so cutting at the first dot would break the link.
  const std::string page = GridChartPage(grid, "/tmp/out.dir/OUT.htm");
  EXPECT_NE(page.find("<img border=\"0\" src=\"/tmp/out.dir/OUT.jpg\"></img>"), std::string::npos);
  EXPECT_NE(page.find("<td>-1,000.50</td>"), std::string::npos);
}

TEST_F(AnalysisGridTest, ExportToAnUnwritableFolderLeavesNothing) {
  AnalysisGrid grid;
  ClientDataSet ds;
  sameGrid(grid, ds, 2);
  const std::string folder = app::testing::freshFolder("grid_export");
  // The folder does not exist, so the page cannot be opened for writing. The call returns false
  // and gives exactly one message, and the same grid can then be exported to a valid path.
  EXPECT_FALSE(ExportGridChartHtml(nullptr, grid, folder + "/missing/OUT.htm"));
  ASSERT_EQ(messages->texts().size(), 1u);
  EXPECT_TRUE(ExportGridChartHtml(nullptr, grid, folder + "/OUT.htm"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/OUT.htm")));
}

TEST_F(AnalysisGridTest, CancelledDialogWritesNothing) {
  AnalysisGrid grid;
  ClientDataSet ds;
  sameGrid(grid, ds, 1);
  app::TFrameChart frame;
  const std::string folder = app::testing::freshFolder("grid_cancel");
  // HOME points to an empty folder, so a file written there despite the cancel would show up in
  // the listing below.
  setenv("HOME", folder.c_str(), 1);
  bool closed = false;
  // The export blocks in the dialog's own event loop. The timer has to be set before the call and
  // fires inside that loop, where it closes the dialog.
  QTimer::singleShot(300, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      w->close();
      closed = true;
    }
  });
  EXPECT_FALSE(ExportGridChartHtml(&frame, grid));
  // Proves that a dialog was really open. Without it, an export that failed before asking would
  // pass as a cancel.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(messages->texts().empty());
}

}  // namespace
}  // namespace fis::analysis
