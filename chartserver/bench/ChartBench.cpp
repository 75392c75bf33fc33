// What one ReDraw costs: reading the packet into series and painting the bitmap.
#include <benchmark/benchmark.h>

#include "ChartPainter.h"
#include "GuiApplication.h"
#include "../tests/PacketFixture.h"

namespace {

using fis::pellow::testing::ChartRow;

// Rows come series by series, odd series marked Bar and even ones Line for the mixed chart. The
// remainder keeps the values between 100 and 189: series 1 starts at 100 + 11 = 111.
fis::com::Variant packet(const char* kind, int series, int points) {
  std::vector<ChartRow> rows;
  for (int s = 1; s <= series; ++s)
    for (int p = 0; p < points; ++p)
      rows.push_back({kind, 4, s, "系列" + std::to_string(s), std::to_string(p + 1) + "月", 100.0 + (p * 37 + s * 11) % 90,
                      1, "smsValue", s % 2 ? "Bar" : "Line"});
  return fis::pellow::testing::chartPacket(rows);
}

void drawPacket(benchmark::State& state, const char* kind, int series, int points) {
  // Must come before any painting; like the packet, it is made outside the loop so that setup is
  // not timed.
  fis::pellow::ensureGuiApplication();
  const fis::com::Variant v = packet(kind, series, points);
  for (auto _ : state) {
    // Each pass starts from an empty legend, so no pass depends on the one before.
    auto spec = fis::pellow::buildChart(fis::pellow::PacketRows::open(v), {});
    QImage img = fis::pellow::renderChart(*spec);
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_Bar2x12(benchmark::State& s) { drawPacket(s, "柱图", 2, 12); }
void BM_Line3x1000(benchmark::State& s) { drawPacket(s, "折线图", 3, 1000); }
void BM_Pie8(benchmark::State& s) { drawPacket(s, "饼图", 1, 8); }
void BM_BarLine2x12(benchmark::State& s) { drawPacket(s, "柱图+折线", 2, 12); }

// Uses the packet of BM_Line3x1000 but stops before painting, so the gap between the two is
// roughly the painting cost.
void BM_ReadLine3x1000(benchmark::State& state) {
  const fis::com::Variant v = packet("折线图", 3, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(fis::pellow::buildChart(fis::pellow::PacketRows::open(v), {}));
}
BENCHMARK(BM_ReadLine3x1000);
BENCHMARK(BM_Bar2x12);
BENCHMARK(BM_Line3x1000);
BENCHMARK(BM_Pie8);
BENCHMARK(BM_BarLine2x12);

}  // namespace

BENCHMARK_MAIN();
