// The analyses' charts and export: the rows ticked in the grid drawn by a chart widget, the
// Pareto chart of the structure analysis, and the grid with its chart as an HTML page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"

class QWidget;

namespace fis::app {
class TFrameChart;
class TFrameChart2;
}  // namespace fis::app

namespace fis::analysis {

class AnalysisGrid;

inline constexpr int kMaxChartRows = 21;  // the message speaks of 20

// Makes the chart widget on `parent` (filling it) when there is none yet.
void EnsureChartFrame(app::TFrameChart*& frame, QWidget* parent);
void EnsureParetoFrame(app::TFrameChart2*& frame, QWidget* parent);

enum class ToggleResult { Ignored, Added, Removed, Refused };
// A click on the grid's tick column adds the current row to the chart selection (fields of the
// other columns plus FRecNo) or removes it when it is there; with more than 20 rows held the
// click is refused with "选择超过了20行". The selection is handed to the frame (when given).
ToggleResult ToggleChartRow(int column, AnalysisGrid& grid, std::unique_ptr<dataset::ClientDataSet>& selection,
                            int chartKind, app::TFrameChart* frame);
// "title1=title2=...=FRecNo=" of the non-tick columns.
std::string ChartCaptions(const AnalysisGrid& grid);

void ShowParetoChart(dataset::ClientDataSet& ds, app::TFrameChart2* frame);
void ClearParetoChart(app::TFrameChart2* frame);

// Writes the grid's titles (stacked) and rows as an HTML table, UTF-8, names escaped.
std::string GridHtml(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows);
std::string HtmlEscape(const std::string& s);
// The page: GridHtml, then <img border="0" src="<name without extension>.jpg"></img>.
std::string GridChartPage(const AnalysisGrid& grid, const std::string& fileName);

// Asks for the file (unless one is given), writes the page and then the chart's picture beside
// it. False when cancelled, when the grid has no open dataset or when the file cannot be
// written (after an error box; no partial file is left).
bool ExportGridChartHtml(app::TFrameChart* frame, AnalysisGrid& grid, const std::string& fileName = {});
bool ExportParetoHtml(app::TFrameChart2* frame, AnalysisGrid& grid, const std::string& fileName = {});

}  // namespace fis::analysis
