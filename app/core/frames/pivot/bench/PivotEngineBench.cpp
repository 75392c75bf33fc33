// The cube of 100,000 rows: a row dimension of 1,000 members under a column dimension of 12,
// Sum and Median of two measures. Built (target under 300 ms), and swapped and rebuilt (under
// 300 ms).
#include <benchmark/benchmark.h>

#include <random>

#include "PivotEngine.h"

using namespace fis::app::pivot;

namespace {

constexpr size_t kRows = 100000;

// Builds the rows on the first call and hands the same shared object to each engine after that.
std::shared_ptr<PivotRows> rows() {
  static std::shared_ptr<PivotRows> r = [] {
    auto p = std::make_shared<PivotRows>();
    p->rowCount = kRows;
    // These references are used after later add calls, so add must leave existing columns where
    // they are.
    PivotColumn& comp = p->add("FComp", false);
    PivotColumn& month = p->add("FMonth", false);
    PivotColumn& amount = p->add("FAmount", true);
    PivotColumn& base = p->add("FBase", true);
    // A fixed seed gives the same rows on each run, which keeps timings comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> money(0, 10000);
    for (size_t i = 0; i < kRows; ++i) {
      // The remainder runs from 0 to 999, so the members are C1000 to C1999.
      comp.texts.push_back("C" + std::to_string(1000 + rng() % 1000));
      month.texts.push_back("2025-" + std::to_string(1 + rng() % 12));
      const double a = money(rng), b = money(rng);
      amount.numbers.push_back(a);
      amount.texts.push_back(std::to_string(a));
      base.numbers.push_back(b);
      base.texts.push_back(std::to_string(b));
    }
    // One flag per row, all zero: no value is null.
    for (PivotColumn& c : p->columns) c.nulls.assign(kRows, 0);
    return p;
  }();
  return r;
}

// Returns a configured engine that is not built yet; the caller runs build().
PivotEngine engine() {
  PivotEngine e;
  e.setRows(rows());
  PivotDimension r;
  r.name = "公司";
  r.fields = {"FComp"};
  PivotDimension c;
  c.name = "月份";
  c.fields = {"FMonth"};
  c.area = PivotArea::Columns;
  e.config().dimensions = {r, c};
  for (const char* f : {"FAmount", "FBase"}) {
    PivotSummary s;
    s.name = f;
    s.field = f;
    s.showFunction(fnSum);
    s.showFunction(fnMedian);
    e.config().summaries.push_back(s);
  }
  return e;
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    // Made inside the loop, so configuring a fresh engine is timed together with its build.
    PivotEngine e = engine();
    e.build();
    // Reading a value and passing it on stops the compiler from dropping the work.
    benchmark::DoNotOptimize(e.value(0, 0));
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

void BM_SwapAndRebuild(benchmark::State& state) {
  PivotEngine e = engine();
  e.build();
  for (auto _ : state) {
    // Each pass swaps the result of the one before, so the two orientations alternate. The first
    // build stays outside the timing.
    e.swap();
    benchmark::DoNotOptimize(e.value(0, 0));
  }
}
BENCHMARK(BM_SwapAndRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
