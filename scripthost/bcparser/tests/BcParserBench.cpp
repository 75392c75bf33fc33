// Evaluations per second of a parsed expression with three variables.
#include <benchmark/benchmark.h>

#include "BcParser.h"

using namespace fis::script;

// Times AssignVar plus Evaluate on a tree that is parsed once, before the timed loop starts.
static void BM_EvaluateThreeVariables(benchmark::State& state) {
  TbcParser p;
  p.CreateVar("A", 1);
  p.CreateVar("B", 2);
  p.CreateVar("C", 3);
  p.SetExpression("(A+B*C)/(A+1)-IF(A>B,A,C)^2+MAX(A,B)");
  p.Parse();
  BcFloat sink = 0;
  int64_t i = 0;
  for (auto _ : state) {
    // A runs through 0 to 99, so the divisor A+1 is never zero and both branches of IF(A>B,A,C)
    // are taken.
    p.AssignVar("A", static_cast<BcFloat>(i++ % 100));
    sink += p.Evaluate();
  }
  // Keeps the sum alive so that the evaluations are not optimised away.
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations());
  state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateThreeVariables)->Iterations(1000000);

BENCHMARK_MAIN();
