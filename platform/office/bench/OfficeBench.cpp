// Writing and reading a statement-sized and a large sheet as .xlsx.
#include <benchmark/benchmark.h>

#include "Workbook.h"

namespace {

// Column 1 holds text, and the others numbers passed as text under one shared money format: row 2,
// column 3 gets 2 * 1000.5 + 3 = 2004. The comment at (2, 2) needs at least two rows and columns.
std::unique_ptr<fis::sheet::SheetModel> sheetOf(int rows, int columns) {
  auto m = std::make_unique<fis::sheet::SheetModel>(rows, columns);
  fis::sheet::CellFormat money;
  money.numberFormat = QStringLiteral("###,##0.00;-###,##0.00; ");
  money.hAlign = fis::sheet::HAlign::Right;
  money.borders = {true, true, true, true};
  for (int r = 1; r <= rows; ++r) {
    m->setText(r, 1, QStringLiteral("项目%1").arg(r));
    for (int c = 2; c <= columns; ++c) {
      m->setText(r, c, QString::number(r * 1000.5 + c));
      m->setFormat(r, c, money);
    }
  }
  m->mergeCells(1, 1, 1, columns);
  m->setComment(2, 2, QStringLiteral("注释"));
  return m;
}

void BM_Write(benchmark::State& state) {
  const auto m = sheetOf(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) benchmark::DoNotOptimize(fis::office::writeXlsx({{QStringLiteral("s"), m.get()}}));
  // Items are cells: ten columns make 200 per iteration at 20 rows and 20,000 at 2000 rows.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_Write)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State& state) {
  const auto m = sheetOf(static_cast<int>(state.range(0)), 10);
  // The file is written once before the loop, so its cost stays out of the reading time.
  const QByteArray bytes = fis::office::writeXlsx({{QStringLiteral("s"), m.get()}});
  for (auto _ : state) benchmark::DoNotOptimize(fis::office::readWorkbook(bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_Read)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
