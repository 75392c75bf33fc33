/*
 * Turns grid rows into charts and HTML pages. Ticks collect rows in a separate selection dataset,
 * which is handed to the chart frame after each change; the Pareto frame draws straight from the
 * dataset it is given. Export goes from the grid's columns and cells through GridHtml to a
 * complete page, writes it, and then has the frame save its picture under the name the page refers
 * to. Frames are optional in these functions, apart from the two that create them.
 */
#include "AnalysisCharts.h"

#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

#include "AnalysisData.h"
#include "AnalysisGrid.h"
#include "ChartBuilder.h"
#include "FileDialogs.h"
#include "FrameChart.h"
#include "MessageService.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {

// Shared by both frame classes. The caller's pointer doubles as the "already built" mark, so it
// must start as null; the parent widget owns the frame.
template <class Frame>
void ensure(Frame*& frame, QWidget* parent) {
  if (frame) return;
  frame = new Frame(parent);
  frame->setObjectName("FrameChart");
  frame->BuildFrame(0);
  // An existing layout is reused, because a widget can hold only one; a new one gets no margins so
  // that the frame fills the parent.
  QLayout* lay = parent->layout();
  if (!lay) {
    lay = new QVBoxLayout(parent);
    lay->setContentsMargins(0, 0, 0, 0);
  }
  lay->addWidget(frame);
}

// Takes the base name from the picture's own name, so page and picture agree: "page.htm" becomes
// "page.jpg", and cutting four characters leaves "page".
std::string cutFileExt(const std::string& name) {
  const std::string jpg = app::ChartPictureName(name);
  return jpg.substr(0, jpg.size() - 4);
}

template <class Frame>
bool exportPage(Frame* frame, AnalysisGrid& grid, std::string fileName) {
  // Asks only when no name was given; a negative result means the dialog was cancelled.
  if (fileName.empty() && app::SelectExportFile(fileName, "HTML file (*.htm)|*.htm") < 0) return false;
  if (fileName.empty()) return false;
  if (!grid.dataSet() || !grid.dataSet()->active()) return false;
  const std::string page = GridChartPage(grid, fileName);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves an earlier page intact.
  QSaveFile f(QString::fromStdString(fileName));
  if (!f.open(QIODevice::WriteOnly) || f.write(page.data(), static_cast<qint64>(page.size())) < 0 || !f.commit()) {
    app::ShowErrorMsg("文件 " + fileName + " 不能写入: " + f.errorString().toStdString());
    return false;
  }
  // Runs only after the page is saved. Without a frame the page is still written and the result is
  // true, but no picture is made.
  if (frame) frame->ExportToFile(fileName);
  return true;
}

}  // namespace

void EnsureChartFrame(app::TFrameChart*& frame, QWidget* parent) { ensure(frame, parent); }
void EnsureParetoFrame(app::TFrameChart2*& frame, QWidget* parent) { ensure(frame, parent); }

std::string ChartCaptions(const AnalysisGrid& grid) {
  std::string out;
  for (const GridColumn& c : grid.columns())
    if (!c.checkBox && !c.field.empty()) out += c.title + "=";
  return out + "FRecNo=";
}

ToggleResult ToggleChartRow(int column, AnalysisGrid& grid, std::unique_ptr<dataset::ClientDataSet>& selection,
                            int chartKind, app::TFrameChart* frame) {
  const auto& cols = grid.columns();
  dataset::ClientDataSet* ds = grid.dataSet();
  if (!ds || column < 0 || column >= static_cast<int>(cols.size()) || !cols[column].checkBox) return ToggleResult::Ignored;
  // The structure is copied from the grid's dataset on the first tick and kept from then on;
  // resetting the pointer is what makes the next tick build it afresh.
  if (!selection) {
    selection = std::make_unique<dataset::ClientDataSet>();
    dataset::FieldDefs defs;
    for (const GridColumn& c : cols) {
      if (c.checkBox || c.field.empty()) continue;
      const int f = dataset::findFieldIndex(ds->fieldDefs(), c.field);
      if (f >= 0 && dataset::findFieldIndex(defs, c.field) < 0) defs.push_back(ds->fieldDefs()[f]);
    }
    defs.push_back({.name = "FRecNo", .type = dataset::FieldType::Integer});
    selection->fieldDefs() = defs;
    selection->createDataSet();
  }
  // The record number identifies a row in the selection, so a second click on the same row finds
  // it and takes it out.
  const int recNo = ds->recNo();
  ToggleResult result;
  if (selection->locate("FRecNo", com::Variant(recNo))) {
    selection->deleteRecord();
    result = ToggleResult::Removed;
  } else if (selection->recordCount() > kMaxChartRows - 1) {
    // With 20 rows held the next is still accepted; with 21 held, 21 > 21 - 1 refuses it. The
    // chart is not redrawn, as the selection did not change.
    app::ShowInfoMsg("选择超过了20行");
    return ToggleResult::Refused;
  } else {
    selection->append();
    selection->fieldByName("FRecNo").setAsInteger(recNo);
    // Copies by field name, since positions in the selection differ from the source once tick
    // columns are left out.
    for (int i = 0; i < selection->fieldCount(); ++i) {
      dataset::Field& f = selection->field(i);
      if (text::sameText(f.fieldName(), "FRecNo")) continue;
      f.setValue(ds->fieldByName(f.fieldName()).value());
    }
    selection->post();
    result = ToggleResult::Added;
  }
  if (frame) frame->SyncWithDataSet(selection.get(), chartKind, ChartCaptions(grid), 0);
  return result;
}

void ShowParetoChart(dataset::ClientDataSet& ds, app::TFrameChart2* frame) {
  if (frame) frame->DrawChart(ds);
}
void ClearParetoChart(app::TFrameChart2* frame) {
  if (frame) frame->ClearSeries();
}

std::string HtmlEscape(const std::string& s) { return text::htmlEscape(s); }

// Leaves body and html open on purpose: GridChartPage adds the image and then closes them.
std::string GridHtml(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows) {
  const StackedTitles st = StackTitles(titles);
  std::string h = "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n<body>\n";
  h += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n";
  for (int level = 0; level < st.levels; ++level) {
    h += "<tr>";
    for (const TitleCell& c : st.cells) {
      // One pass over the cells per title level; a cell is written only in the row where it
      // starts, and its rowspan covers the levels below.
      if (c.level != level) continue;
      h += "<th";
      if (c.columnSpan > 1) h += " colspan=\"" + std::to_string(c.columnSpan) + "\"";
      if (c.levelSpan > 1) h += " rowspan=\"" + std::to_string(c.levelSpan) + "\"";
      h += ">" + HtmlEscape(c.text) + "</th>";
    }
    h += "</tr>\n";
  }
  for (const auto& row : rows) {
    h += "<tr>";
    // A non-breaking space keeps the cell from being empty, so its border is drawn.
    for (const std::string& cell : row) h += "<td>" + (cell.empty() ? std::string("&nbsp;") : HtmlEscape(cell)) + "</td>";
    h += "</tr>\n";
  }
  h += "</table>\n";
  return h;
}

std::string GridChartPage(const AnalysisGrid& grid, const std::string& fileName) {
  std::vector<std::string> titles;
  // Grid positions of the exported columns. A column counts only if columnOfField leads from its
  // field back to it, which drops columns without a field. The grid must have a dataset here;
  // exportPage checks that first.
  std::vector<int> shown;
  for (size_t i = 0; i < grid.columns().size(); ++i)
    if (!grid.columns()[i].field.empty() && grid.columnOfField(dataset::findFieldIndex(grid.dataSet()->fieldDefs(), grid.columns()[i].field)) == static_cast<int>(i)) {
      titles.push_back(grid.columns()[i].title);
      shown.push_back(static_cast<int>(i));
    }
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c : shown) row.push_back(grid.cellText(r, c));
    rows.push_back(std::move(row));
  }
  std::string page = GridHtml(titles, rows);
  page += "<img border=\"0\" src=\"" + HtmlEscape(cutFileExt(fileName)) + ".jpg\"></img>\n</body>\n</html>\n";
  return page;
}

bool ExportGridChartHtml(app::TFrameChart* frame, AnalysisGrid& grid, const std::string& fileName) {
  return exportPage(frame, grid, fileName);
}
bool ExportParetoHtml(app::TFrameChart2* frame, AnalysisGrid& grid, const std::string& fileName) {
  return exportPage(frame, grid, fileName);
}

}  // namespace fis::analysis
