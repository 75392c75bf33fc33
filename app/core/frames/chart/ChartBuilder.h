// The chart builder: the rows of a dataset drawn as series of one of seven kinds
// (0 line, 1 fast line, 2 bar, 3 horizontal bar, 4 area, 5 point, 6 pie) on a chart.
#pragma once

#include <QColor>
#include <string>
#include <vector>

#include "ClientDataSet.h"

QT_BEGIN_NAMESPACE
class QChart;
class QWidget;
QT_END_NAMESPACE

namespace fis::app {

enum ChartKind { kLineChart = 0, kFastLineChart, kBarChart, kHorizBarChart, kAreaChart, kPointChart, kPieChart };

// The palette, index mod 10; a negative index gives black.
QColor ChartColor(int index);

// Fields that carry values: integer, float and BCD fields, except FNAME and FRECNO.
std::vector<int> ChartValueColumns(dataset::ClientDataSet& ds);
// A dataset can be drawn with a text field FNAME and at least one value column.
bool CanDrawDataSet(dataset::ClientDataSet& ds);

// Draws the rows of `ds` on `chart`. Captions are items separated by "=", item i naming the
// field at position i. Answers false (and leaves the chart empty) for a dataset without rows or
// one that cannot be drawn, and for one row of a line kind with fewer than three fields.
bool DrawChart(dataset::ClientDataSet& ds, QChart* chart, bool legendVisible, bool byColumn,
               const std::string& captions, int kind, bool marksVisible);
// Marks (value labels) of every series of the chart.
void SetMarksVisible(QChart* chart, bool visible);
// Removes every series and axis.
void ClearChart(QChart* chart);
// The look of the frames' charts: white plot area, a gradient from light green to white,
// no title, legend shown.
void ApplyChartLook(QChart* chart, bool gradient = true);
// Saves the chart view's picture as JPEG (quality 90) with the gradient off; false when it
// cannot be written.
bool SaveChartJpeg(QWidget* view, QChart* chart, const std::string& fileName);
// The file name with its extension replaced by ".jpg".
std::string ChartPictureName(const std::string& fileName);

}  // namespace fis::app
