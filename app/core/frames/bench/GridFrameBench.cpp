// The grid of a 20,000-row, 12-column table: from the packet's arrival to the grid painted with
// its rows and footer (target under 300 ms), and one page of scrolling repainted (under 10 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include "CdsSource.h"
#include "FrameGridEH.h"

using namespace fis::app;
using fis::com::Variant;

namespace {

constexpr int kRows = 20000;

// The QApplication is made on the first call and shared by both benchmarks. It keeps a reference
// to argc and uses argv for its whole life, hence the statics, and the platform variable must be
// set before the constructor reads it.
QApplication& app() {
  static int argc = 1;
  static char name[] = "grid_frame_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

Variant packet() {
  fis::dataset::DataPacket p;
  for (int c = 0; c < 12; ++c) {
    fis::dataset::FieldDef d;
    d.name = "F" + std::to_string(c);
    // The types cycle through string, float and integer, four columns of each; the cell values
    // below follow the same c % 3 rule and must stay in step with it.
    d.type = c % 3 == 0 ? fis::dataset::FieldType::String : c % 3 == 1 ? fis::dataset::FieldType::Float
                                                                      : fis::dataset::FieldType::Integer;
    d.size = 40;
    p.fields.push_back(d);
  }
  for (int r = 0; r < kRows; ++r) {
    fis::dataset::Row row;
    for (int c = 0; c < 12; ++c)
      row.push_back(c % 3 == 0 ? Variant("行 " + std::to_string(r) + "/" + std::to_string(c))
                    : c % 3 == 1 ? Variant(r * 1.5 + c)
                                 : Variant(static_cast<int32_t>(r + c)));
    p.rows.push_back(std::move(row));
  }
  return p.toVariant();
}

TFormTable table() {
  TFormTable t;
  t.FTabName = "zq_Bench";
  for (int c = 0; c < 12; ++c) {
    TFormField f;
    // These ids must equal the packet's field names, "F0" to "F11", for the grid columns to find
    // their data.
    f.FFieldID = "F" + std::to_string(c);
    f.FFieldName = "列" + std::to_string(c);
    f.FVisible = 1;
    f.FLen = 10;
    f.FInputed = c == 0;
    f.FReadOnly = c == 1;
    t.Fields.push_back(f);
  }
  t.DataSet = std::make_shared<fis::dataset::ClientDataSet>();
  return t;
}

void BM_PacketIntoGrid(benchmark::State& state) {
  app();
  const Variant data = packet();
  for (auto _ : state) {
    // A fresh table and view per iteration keep one run's rows out of the next; building and
    // showing them stays outside the measured span.
    TFormTable t = table();
    CdsSource src(t.DataSet, 1);
    t.DataSource = &src;
    TGridView view(t, false, nullptr);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    t.DataSet->setData(data);  // the packet has arrived
    src.notifyChanged();
    // repaint() paints at once, where update() would only queue it; processEvents then brings work
    // still queued into the measured time.
    view.viewport()->repaint();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (view.gridModel()->rowCount() != kRows) state.SkipWithError("rows missing");
  }
}
// UseManualTime reports the span given to SetIterationTime, so the setup inside the loop is not
// counted.
BENCHMARK(BM_PacketIntoGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollOnePage(benchmark::State& state) {
  app();
  TFormTable t = table();
  CdsSource src(t.DataSet, 1);
  t.DataSource = &src;
  TGridView view(t, false, nullptr);
  view.resize(1200, 700);
  view.show();
  t.DataSet->setData(packet());
  src.notifyChanged();
  QApplication::processEvents();
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    int next = bar->value() + bar->pageStep();
    // Jumping back to the top keeps the view moving: at value 95 with page step 10 and maximum
    // 100, the next position is 0.
    if (next > bar->maximum()) next = 0;
    bar->setValue(next);
    view.viewport()->repaint();
  }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
