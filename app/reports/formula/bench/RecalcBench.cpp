// Recalculation of a report-sized sheet and of a large one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "GridFormula.h"
#include "SheetModel.h"

using fis::reports::TGridFormula;
using fis::sheet::SheetModel;

namespace {

// `rows` rows: A a number, B =A*1.1, C =SUM(A1:B<row>), D =ROUND(C<row>/(ROW+1)), E a text formula.
void fill(SheetModel& m, int rows) {
  // Column C sums from row 1 down to its own row, so the work grows with the square of the rows:
  // the ranges cover 2,550 cells for 50 rows and 250,500 for 500.
  for (int r = 1; r <= rows; ++r) {
    QString n = QString::number(r);
    m.setText(r, 1, QString::number(r * 3.5));
    m.setText(r, 2, "=A" + n + "*1.1");
    m.setText(r, 3, "=SUM(A1:B" + n + ")");
    m.setText(r, 4, "=ROUND(C" + n + "/(ROW+1))");
    m.setText(r, 5, "=CONCATENATE(\"row \",A" + n + ")");
  }
}

void BM_Recalculate(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  SheetModel m(rows, 6);
  TGridFormula f;
  m.setFormulaEngine(&f);
  fill(m, rows);
  for (auto _ : state) m.recalculate(1);
  // Four formulas per row, B to E; the plain numbers in A are not counted.
  state.SetItemsProcessed(state.iterations() * rows * 4);
}
BENCHMARK(BM_Recalculate)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Formula(benchmark::State& state) {
  SheetModel m(10, 10);
  TGridFormula f;
  m.setText(1, 1, "12.5");
  // Each round parses the text again, so the time covers setFormula as well as the evaluation.
  for (auto _ : state) benchmark::DoNotOptimize(f.calculate("(A1*2+SQRT(16))/3-ROUND(A1)+LEN(\"abc\")", 5, 5, m));
}
BENCHMARK(BM_Formula);

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform when the application object is built, so this must come first; it
  // allows runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
