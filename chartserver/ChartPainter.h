// Draws a ChartSpec into a bitmap: the chart's panel (a gradient from sky blue to white under
// an empty title line), the legend, the axes and the series. Series are drawn without
// anti-aliasing so that every series keeps exactly its own colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "ChartModel.h"

namespace fis::pellow {

constexpr int kChartWidth = 400;
constexpr int kChartHeight = 250;

// Colour of series i (bar and line charts) or slice i (pie), cycling through the palette.
QColor seriesColor(size_t i);
size_t paletteSize();

// Panel colours: the gradient's top and bottom.
QColor gradientTopColor();
QColor gradientBottomColor();

QImage renderChart(const ChartSpec& spec, QSize size = QSize(kChartWidth, kChartHeight));

// The empty chart: panel and title line only.
QImage renderEmptyChart(QSize size = QSize(kChartWidth, kChartHeight));

}  // namespace fis::pellow
