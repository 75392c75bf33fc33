// Rows per second for a packet of 100,000 rows of 10 mixed fields: building it, encoding it,
// decoding it and loading it into a client dataset (items_per_second is rows per second).
#include <benchmark/benchmark.h>

#include "ClientDataSet.h"

using namespace fis::dataset;
using fis::com::Variant;

namespace {

constexpr int kRows = 100000;

FieldDefs benchFields() {
  return {{.name = "FID", .type = FieldType::Integer},      {.name = "FNumber", .type = FieldType::String, .size = 20},
          {.name = "FName", .type = FieldType::String, .size = 80}, {.name = "FAmount", .type = FieldType::Float},
          {.name = "FMoney", .type = FieldType::Currency},  {.name = "FDate", .type = FieldType::DateTime},
          {.name = "FFlag", .type = FieldType::Boolean},    {.name = "FBig", .type = FieldType::LargeInt},
          {.name = "FQty", .type = FieldType::SmallInt},    {.name = "FMemo", .type = FieldType::Memo}};
}

Row benchRow(int i) {
  return {Variant(i),
          Variant("A" + std::to_string(100000 + i)),
          Variant("科目名称 account " + std::to_string(i)),
          Variant(i * 1.25),
          Variant(fis::com::Currency{int64_t{i} * 10000}),
          Variant::fromDate(45000.0 + i % 365),
          Variant(i % 2 == 0),
          Variant(int64_t{i} << 20),
          i % 7 == 0 ? Variant::null() : Variant(static_cast<int32_t>(i % 1000)),
          i % 3 == 0 ? Variant::null() : Variant("memo text for row " + std::to_string(i))};
}

DataPacket buildPacket() {
  DataPacket p;
  p.fields = benchFields();
  p.rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) p.rows.push_back(benchRow(i));
  return p;
}

void BM_Build(benchmark::State& state) {
  for (auto _ : state) {
    DataPacketWriter w(benchFields());
    for (int i = 0; i < kRows; ++i) w.addRow(benchRow(i));
    benchmark::DoNotOptimize(w.finish());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Encode(benchmark::State& state) {
  DataPacket p = buildPacket();
  size_t bytes = 0;
  for (auto _ : state) {
    auto b = p.encode();
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.counters["packet_bytes"] = static_cast<double>(bytes);
}

void BM_Decode(benchmark::State& state) {
  auto bytes = buildPacket().encode();
  for (auto _ : state) benchmark::DoNotOptimize(DataPacket::decode(bytes));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Load(benchmark::State& state) {
  DataPacket p = buildPacket();
  for (auto _ : state) {
    ClientDataSet ds;
    ds.loadFromPacket(p);
    benchmark::DoNotOptimize(ds.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// What a client does with a server's answer: decode the Variant and load it.
void BM_DecodeAndLoad(benchmark::State& state) {
  Variant v = buildPacket().toVariant();
  for (auto _ : state) {
    ClientDataSet ds;
    ds.setData(v);
    benchmark::DoNotOptimize(ds.recordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Filling a dataset through the editing interface, as a restore or a script does.
void BM_AppendRecords(benchmark::State& state) {
  for (auto _ : state) {
    ClientDataSet ds;
    ds.fieldDefs() = benchFields();
    ds.createDataSet();
    for (int i = 0; i < kRows; ++i) ds.appendRecord(benchRow(i));
    benchmark::DoNotOptimize(ds.changeCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows of a packet written the two ways a writer takes them: Rows of Variants (addRow), and
// rows of plain values (putRow; the texts as views).
void BM_WriteRows(benchmark::State& state) {
  const DataPacket p = buildPacket();
  for (auto _ : state) {
    DataPacketWriter w(p.fields);
    for (const Row& r : p.rows) w.addRow(r);
    benchmark::DoNotOptimize(w.finish().size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows as plain values, made before the clock runs (what a cursor has in its message buffer).
void BM_WritePlainRows(benchmark::State& state) {
  const DataPacket p = buildPacket();
  std::vector<std::vector<PlainValue>> rows;
  rows.reserve(p.rows.size());
  for (const Row& r : p.rows) {
    std::vector<PlainValue>& out = rows.emplace_back(r.size());
    for (size_t f = 0; f < r.size(); ++f) {
      const Variant& v = r[f];
      using fis::com::VarKind;
      switch (v.kind()) {
        case VarKind::Int32: out[f].setInt32(v.toInt32()); break;
        case VarKind::Int64: out[f].setInt64(v.toInt64()); break;
        case VarKind::Bool: out[f].setBool(v.toBool()); break;
        case VarKind::Double: out[f].setDouble(v.toDouble()); break;
        case VarKind::Currency: out[f].setCurrency(v.toCurrency().scaled); break;
        case VarKind::Date: out[f].setDate(v.toDate().days); break;
        case VarKind::String: out[f].setText(v.str()); break;
        default: out[f].setNull(); break;
      }
    }
  }
  for (auto _ : state) {
    DataPacketWriter w(p.fields);
    for (const auto& r : rows) w.putRow(r);
    benchmark::DoNotOptimize(w.finish().size());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
