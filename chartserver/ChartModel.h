// What a chart packet asks for: the kind, the legend, the series with their titles, marks and
// points. Built from the packet's rows before anything is drawn, so that a packet missing a
// column fails before the picture changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PacketRows.h"

namespace fis::pellow {

enum class ChartKind { Pie, Bar, Line, BarLine };
enum class LegendPlace { Top, Bottom, Left, Right };
enum class MarkStyle { Value, Percent, Label };
enum class SeriesShape { Bar, Line, Pie };

// The legend belongs to the chart and keeps its settings from one drawing to the next.
struct LegendState {
  bool visible = true;
  LegendPlace place = LegendPlace::Right;
  bool operator==(const LegendState&) const = default;
};

struct Marks {
  bool visible = false;
  MarkStyle style = MarkStyle::Label;
  bool operator==(const Marks&) const = default;
};

struct ChartPoint {
  std::string label;
  double value = 0;
  bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
  SeriesShape shape = SeriesShape::Bar;
  std::string title;
  Marks marks;
  bool rightAxis = false;
  int penWidth = 1;
  std::vector<ChartPoint> points;
};

struct ChartSpec {
  ChartKind kind = ChartKind::Bar;
  LegendState legend;
  std::vector<ChartSeries> series;
  int explodeBiggestPercent = 0;  // pie: the biggest slice moved out by this share of the radius
};

// The chart kind named by the first row's trimmed FChartType; nothing for another text.
std::optional<ChartKind> chartKindFromText(const std::string& text);

// Reads the chart a packet describes; the legend starts from `legend` (the chart's current
// one). Nothing for a packet without rows or of another chart kind. Raises dataset::DatabaseError for a
// missing column or a value of the wrong kind.
std::optional<ChartSpec> buildChart(const PacketRows& rows, const LegendState& legend);

// Text of a point mark in the given style.
std::string markText(const ChartSeries& s, size_t point);

}  // namespace fis::pellow
