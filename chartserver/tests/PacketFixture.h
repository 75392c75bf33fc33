// Builds the chart packets the tests draw: one ChartRow per packet row, all chart columns
// (or all but those named in `omit`).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "DataPacket.h"

namespace fis::pellow::testing {

// Turns short row literals into the packet Variant that a chart object's ReDraw takes. chartPacket
// lays each ChartRow out as one value per chart column, drops the omitted columns, and hands
// fields and rows to packetOf, which encodes them through DataPacket. Fields and values are
// matched by position alone, so both must keep the same order. The constructor's defaults let a
// test name only the values it cares about.
struct ChartRow {
  ChartRow(std::string chartType, int labelVisible = 0, int seriesNo = 1, std::string label = {}, std::string content = {},
           double result = 0, int mark = 0, std::string markType = {}, std::string seriesType = {})
      : chartType(std::move(chartType)), labelVisible(labelVisible), seriesNo(seriesNo), label(std::move(label)),
        content(std::move(content)), result(result), mark(mark), markType(std::move(markType)),
        seriesType(std::move(seriesType)) {}
  std::string chartType;
  int labelVisible = 0;
  int seriesNo = 1;
  std::string label;
  std::string content;
  double result = 0;
  int mark = 0;
  std::string markType;
  std::string seriesType;
};

struct PacketField {
  std::string name;
  dataset::FieldType type;
};

inline com::Variant packetOf(const std::vector<PacketField>& fields, const std::vector<std::vector<com::Variant>>& rows) {
  dataset::DataPacket p;
  // Only text fields carry a size, 100; the numeric ones pass 0.
  for (const auto& f : fields)
    p.fields.push_back({.name = f.name, .type = f.type, .size = f.type == dataset::FieldType::String ? 100 : 0});
  p.rows = rows;
  return p.toVariant();
}

inline com::Variant chartPacket(const std::vector<ChartRow>& rows, const std::vector<std::string>& omit = {}) {
  using dataset::FieldType;
  const std::vector<PacketField> all = {
      {"Fxh", FieldType::Integer},        {"FChartType", FieldType::String}, {"FlabelVisible", FieldType::Integer},
      {"FseriesNo", FieldType::Integer},  {"Flabel", FieldType::String},     {"FxSeriesContent", FieldType::String},
      {"fResult", FieldType::Float},      {"Fmark", FieldType::Integer},     {"FmarkType", FieldType::String},
      {"FxSeriesType", FieldType::String}, {"Fcxh", FieldType::Integer},
  };
  std::vector<PacketField> fields;
  // Positions in `all` that survive `omit`. The same list later picks the values of each row, so
  // fields and values cannot drift apart: with omit {"Fxh"} it holds 1 to 10 and every row starts
  // with FChartType.
  std::vector<size_t> keep;
  for (size_t i = 0; i < all.size(); ++i)
    if (std::find(omit.begin(), omit.end(), all[i].name) == omit.end()) {
      fields.push_back(all[i]);
      keep.push_back(i);
    }
  std::vector<std::vector<com::Variant>> out;
  int n = 0;
  for (const auto& r : rows) {
    ++n;
    // The values must stand in exactly the order of `all`, so a new column needs an entry in both
    // lists. The row number n, counted from 1, fills both Fxh and Fcxh.
    const std::vector<com::Variant> v = {
        com::Variant(int32_t{n}),        com::Variant(r.chartType), com::Variant(int32_t{r.labelVisible}),
        com::Variant(int32_t{r.seriesNo}), com::Variant(r.label),   com::Variant(r.content),
        com::Variant(r.result),          com::Variant(int32_t{r.mark}), com::Variant(r.markType),
        com::Variant(r.seriesType),      com::Variant(int32_t{n}),
    };
    std::vector<com::Variant> row;
    for (size_t i : keep) row.push_back(v[i]);
    out.push_back(row);
  }
  return packetOf(fields, out);
}

}  // namespace fis::pellow::testing
