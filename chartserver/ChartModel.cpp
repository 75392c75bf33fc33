/*
 * Turns a packet's rows into a ChartSpec and formats the text of point marks. buildChart takes the
 * kind from the first row, resolves the column positions once, settles the legend and hands the
 * rows to the builder for that kind, which appends the series to the spec. The caller's legend is
 * copied into the spec and changed only there, so a failed build leaves it as it was. markText
 * works later, on a finished series, and needs no packet.
 */
#include "ChartModel.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "Dispatch.h"
#include "Strings.h"

namespace fis::pellow {

namespace {

struct KindName {
  const char* text;
  ChartKind kind;
};
const KindName kKinds[] = {
    {"饼图", ChartKind::Pie},
    {"柱图", ChartKind::Bar},
    {"折线图", ChartKind::Line},
    {"柱图+折线", ChartKind::BarLine},
};

struct StyleName {
  const char* upperText;
  MarkStyle style;
};
const StyleName kMarkStyles[] = {
    {"SMSVALUE", MarkStyle::Value},
    {"SMSPERCENT", MarkStyle::Percent},
    {"SMSLABEL", MarkStyle::Label},
};

// FlabelVisible 1..4; 0 hides the legend, other values leave it alone.
const LegendPlace kLegendPlaces[] = {LegendPlace::Top, LegendPlace::Bottom, LegendPlace::Left, LegendPlace::Right};

// Text widths of the per-series working rows (bytes of the system code page).
constexpr size_t kLabelWidth = 80;
constexpr size_t kPointLabelWidth = 30;

const char* const kBarType = "Bar";
const char* const kLineType = "Line";

// Column positions of one packet, looked up once; a missing column raises DatabaseError.
struct Columns {
  int chartType = -1, labelVisible = -1, seriesNo = -1, label = -1, content = -1, result = -1;
  int mark = -1, markType = -1, seriesType = -1, xh = -1, cxh = -1;
};

// Columns that a kind does not use stay at -1 and may be missing from its packet: a pie does not
// need FxSeriesContent, for example. A builder must therefore read only the positions that are
// looked up here for its kind.
Columns findColumns(const PacketRows& rows, ChartKind kind) {
  Columns c;
  c.chartType = rows.fieldIndex("FChartType");
  c.labelVisible = rows.fieldIndex("FlabelVisible");
  c.seriesNo = rows.fieldIndex("FseriesNo");
  c.label = rows.fieldIndex("Flabel");
  c.result = rows.fieldIndex("fResult");
  c.mark = rows.fieldIndex("Fmark");
  c.markType = rows.fieldIndex("FmarkType");
  if (kind != ChartKind::Pie) c.content = rows.fieldIndex("FxSeriesContent");
  if (kind == ChartKind::Bar || kind == ChartKind::Line) {  // copied into the series' working rows
    c.xh = rows.fieldIndex("Fxh");
    c.cxh = rows.fieldIndex("Fcxh");
  }
  if (kind == ChartKind::BarLine) c.seriesType = rows.fieldIndex("FxSeriesType");
  return c;
}

// Reads a value and names the field and row when it has the wrong kind.
template <class F>
auto readField(const PacketRows& rows, int row, int field, F read) -> decltype(read()) {
  try {
    return read();
  } catch (const dataset::DatabaseError&) {
    // A DatabaseError passes through as it is; only other exceptions get the field and row put in
    // front of their message.
    throw;
  } catch (const std::exception& e) {
    // Rows are counted from 0 in the code and from 1 in the message, so row 0 is reported as row
    // 1.
    throw dataset::DatabaseError("Field '" + rows.fieldName(field) + "', row " + std::to_string(row + 1) + ": " + e.what());
  }
}
std::string textAt(const PacketRows& r, int row, int f) { return readField(r, row, f, [&] { return r.text(row, f); }); }
int32_t intAt(const PacketRows& r, int row, int f) { return readField(r, row, f, [&] { return r.integer(row, f); }); }
double numberAt(const PacketRows& r, int row, int f) { return readField(r, row, f, [&] { return r.number(row, f); }); }

// A text stored into a string field of `width` bytes of the system code page, where an ASCII
// character takes one byte and every other character two; no character is split.
std::string cutToWidth(const std::string& s, size_t width) {
  // With width 5, "ab饼图" costs 1 + 1 + 2 = 4 after the third character; the fourth would make 6,
  // so "ab饼" is kept.
  size_t used = 0, i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // Length of the UTF-8 sequence, read from its first byte: 0xE0 to 0xEF starts three bytes. A
    // stray continuation byte advances by one, so the loop moves on even in malformed text.
    const size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const size_t cost = lead < 0x80 ? 1 : 2;
    if (used + cost > width) break;
    used += cost;
    i += bytes;
  }
  // A sequence broken off at the end of the text can carry i past its size.
  return s.substr(0, std::min(i, s.size()));
}

void applyLegend(const PacketRows& rows, const Columns& c, int row, LegendState& legend) {
  int32_t v = intAt(rows, row, c.labelVisible);
  // Hiding leaves the place untouched, so a later packet that starts from this state still knows
  // it.
  if (v == 0) legend.visible = false;
  if (v >= 1 && v <= 4) {
    legend.visible = true;
    legend.place = kLegendPlaces[v - 1];
  }
}

// Marks from the first of `candidates` whose FseriesNo is `seriesNo`; unchanged without one.
void applyMarks(const PacketRows& rows, const Columns& c, const std::vector<int>& candidates, int32_t seriesNo,
                Marks& marks) {
  for (int row : candidates) {
    if (intAt(rows, row, c.seriesNo) != seriesNo) continue;
    marks.visible = intAt(rows, row, c.mark) == 1;
    // The style text is compared without surrounding blanks and ASCII case. An unknown text keeps
    // the style the marks already had.
    const std::string style = text::upperAscii(text::trim(textAt(rows, row, c.markType)));
    for (const auto& s : kMarkStyles)
      if (style == s.upperText) marks.style = s.style;
    // The first matching row decides alone, even when its style text was not recognised.
    return;
  }
}

std::vector<int> allRows(const PacketRows& rows) {
  std::vector<int> out;
  for (int r = 0; r < rows.rowCount(); ++r) out.push_back(r);
  return out;
}

// Bar and line charts: one series per run of equal consecutive FseriesNo values; series i
// takes every row whose FseriesNo is i.
void buildBarOrLine(const PacketRows& rows, const Columns& c, ChartSpec& spec) {
  const SeriesShape shape = spec.kind == ChartKind::Bar ? SeriesShape::Bar : SeriesShape::Line;
  std::vector<int32_t> numbers;
  for (int r = 0; r < rows.rowCount(); ++r) numbers.push_back(intAt(rows, r, c.seriesNo));
  // Numbers 1, 1, 2 give two runs: series 1 takes rows 0 and 1, series 2 takes row 2. Numbers 1,
  // 2, 1 give three runs: series 1 takes rows 0 and 2, and series 3 has no rows, so it stays
  // without points and title.
  int runs = 0;
  std::map<int32_t, std::vector<int>> rowsOf;  // series number -> its rows in packet order
  for (size_t r = 0; r < numbers.size(); ++r) {
    if (r == 0 || numbers[r] != numbers[r - 1]) ++runs;
    rowsOf[numbers[r]].push_back(static_cast<int>(r));
  }
  for (int i = 1; i <= runs; ++i) {
    ChartSeries s;
    s.shape = shape;
    auto found = rowsOf.find(i);
    const std::vector<int> own = found == rowsOf.end() ? std::vector<int>{} : found->second;
    for (int r : own) {
      // Every copied field is read, as the row copy does.
      intAt(rows, r, c.xh);
      intAt(rows, r, c.cxh);
      // The text is cut first and trimmed afterwards, so leading blanks use up part of the 30
      // bytes.
      s.points.push_back({text::trim(cutToWidth(textAt(rows, r, c.content), kPointLabelWidth)),
                          numberAt(rows, r, c.result)});
    }
    // All rows in own carry the number i, so the series' first row sets its marks.
    applyMarks(rows, c, own, i, s.marks);
    if (!own.empty()) s.title = cutToWidth(textAt(rows, own.front(), c.label), kLabelWidth);
    spec.series.push_back(std::move(s));
  }
}

void buildPie(const PacketRows& rows, const Columns& c, ChartSpec& spec) {
  ChartSeries s;
  s.shape = SeriesShape::Pie;
  // The whole pie takes its marks from the first row numbered 1, wherever it stands; without one
  // they stay hidden.
  applyMarks(rows, c, allRows(rows), 1, s.marks);
  for (int r = 0; r < rows.rowCount(); ++r)
    s.points.push_back({text::trim(textAt(rows, r, c.label)), numberAt(rows, r, c.result)});
  spec.explodeBiggestPercent = 10;
  spec.series.push_back(std::move(s));
}

ChartSeries seriesOfType(const PacketRows& rows, const Columns& c, const char* type, SeriesShape shape) {
  ChartSeries s;
  s.shape = shape;
  std::vector<int> own;
  for (int r = 0; r < rows.rowCount(); ++r)
    if (com::sameTextAscii(textAt(rows, r, c.seriesType), type)) own.push_back(r);
  // A type without rows still yields a series, with no title, no points and default marks.
  if (!own.empty()) {
    s.title = textAt(rows, own.front(), c.label);
    applyMarks(rows, c, own, intAt(rows, own.front(), c.seriesNo), s.marks);
  }
  for (int r : own) s.points.push_back({text::trim(textAt(rows, r, c.content)), numberAt(rows, r, c.result)});
  return s;
}

void buildBarLine(const PacketRows& rows, const Columns& c, ChartSpec& spec) {
  // The bar series is added first and the line second, whatever the order of the rows and even
  // when one is empty. Their indexes, from which the painter picks colours, thus stay fixed.
  spec.series.push_back(seriesOfType(rows, c, kBarType, SeriesShape::Bar));
  ChartSeries line = seriesOfType(rows, c, kLineType, SeriesShape::Line);
  line.rightAxis = true;
  line.penWidth = 2;
  spec.series.push_back(std::move(line));
}

// "#,##0.###"
std::string formatValue(double v) {
  // These values print without a decimal point, which the splitting below relies on.
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // As long as the number needs: a fixed buffer cut large values before their decimal point.
  std::string digits(static_cast<size_t>(std::snprintf(nullptr, 0, "%.3f", std::fabs(v))), '\0');
  // The extra byte is for the terminator, which falls on the string's own closing null.
  std::snprintf(digits.data(), digits.size() + 1, "%.3f", std::fabs(v));
  size_t dot = digits.find('.');
  std::string frac = digits.substr(dot + 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string whole = digits.substr(0, dot), grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes where the digits still to come are a multiple of three: 1234567.5 has whole
    // part "1234567", gets commas before i = 1 and i = 4, and ends as "1,234,567.5".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  // A small negative value such as -0.0004 rounds to "0.000" and is shown as "0", without a sign.
  bool zero = whole == "0" && frac.empty();
  return (v < 0 && !zero ? "-" : "") + grouped + (frac.empty() ? "" : "." + frac);
}

}  // namespace

std::optional<ChartKind> chartKindFromText(const std::string& textValue) {
  const std::string t = text::trim(textValue);
  for (const auto& k : kKinds)
    if (t == k.text) return k.kind;
  return std::nullopt;
}

std::optional<ChartSpec> buildChart(const PacketRows& rows, const LegendState& legend) {
  // Looked up before the row count is tested, so a packet lacking this column raises an error even
  // when it has no rows.
  const int chartType = rows.fieldIndex("FChartType");
  if (rows.rowCount() == 0) return std::nullopt;
  std::optional<ChartKind> kind = chartKindFromText(textAt(rows, 0, chartType));
  if (!kind) return std::nullopt;
  const Columns c = findColumns(rows, *kind);
  ChartSpec spec;
  spec.kind = *kind;
  spec.legend = legend;
  // Pie and bar-with-line charts take the legend setting from the first row, bar and line charts
  // from the last.
  const bool legendFromFirst = *kind == ChartKind::Pie || *kind == ChartKind::BarLine;
  applyLegend(rows, c, legendFromFirst ? 0 : rows.rowCount() - 1, spec.legend);
  switch (*kind) {
    case ChartKind::Pie: buildPie(rows, c, spec); break;
    case ChartKind::BarLine: buildBarLine(rows, c, spec); break;
    default: buildBarOrLine(rows, c, spec); break;
  }
  return spec;
}

std::string markText(const ChartSeries& s, size_t point) {
  const ChartPoint& p = s.points.at(point);
  switch (s.marks.style) {
    case MarkStyle::Value: return formatValue(p.value);
    case MarkStyle::Percent: {
      // Shares are taken of the sum of absolute values: for 1, 3 and -4 the total is 8, and 3
      // gives 37.5, printed as "37.50" and shortened to "37.5 %". A total of zero gives "0 %".
      double total = 0;
      for (const auto& q : s.points) total += std::fabs(q.value);
      double pct = total == 0 ? 0 : std::fabs(p.value) * 100.0 / total;
      if (!std::isfinite(pct)) return formatValue(pct) + " %";
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", pct);
      std::string t(buf);
      while (t.back() == '0') t.pop_back();
      // Two decimals are always printed, so the stripping of zeros stops at the point at the
      // latest: "100.00" becomes "100." and then "100".
      if (t.back() == '.') t.pop_back();
      return t + " %";
    }
    case MarkStyle::Label: return p.label.empty() ? formatValue(p.value) : p.label;
  }
  return {};
}

}  // namespace fis::pellow
