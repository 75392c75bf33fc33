// Fetches 100,000 rows from an embedded Firebird table into a data packet and reports the
// split: time spent in the database client (fetch and value conversion) versus time spent
// building the packet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "DbPacket.h"
#include "FirebirdConnection.h"

namespace {

using namespace fis;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;

const dbx::ConnectionParams& benchDatabase() {
  static dbx::ConnectionParams p = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("fiscana-dbx-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    dbx::ConnectionParams params;
    params.kind = dbx::kind::Firebird;
    params.database = (folder / "BENCH.FDB").string();
    std::filesystem::remove(params.database);
    dbx::FirebirdConnection::createDatabase(params);
    auto c = dbx::openConnection(params);
    c->execute("create table T_ROWS (ID integer not null primary key, FNUMBER varchar(20), FNAME varchar(80), "
               "FAMOUNT numeric(18,4), FDATE date, FNOTE varchar(200))");
    c->execute("execute block as declare i integer = 0; begin while (i < " + std::to_string(kRows) +
               ") do begin insert into T_ROWS values (:i, 'A' || :i, '科目名称 ' || :i, :i * 1.25, "
               "dateadd(mod(:i, 3650) day to date '2015-01-01'), 'note ' || :i); i = i + 1; end end");
    return params;
  }();
  return p;
}

void BM_FetchIntoPacket(benchmark::State& state) {
  auto conn = dbx::openConnection(benchDatabase());
  double dbSeconds = 0, packetSeconds = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto cursor = conn->openCursor("select * from T_ROWS");
    dataset::DataPacketWriter writer(dbx::fieldDefsOf(cursor->columns()));
    dbSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    dbx::Row row;
    for (;;) {
      t0 = Clock::now();
      const bool more = cursor->fetch(row);
      const auto t1 = Clock::now();
      dbSeconds += std::chrono::duration<double>(t1 - t0).count();
      if (!more) break;
      writer.addRow(row);
      packetSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
    }
    t0 = Clock::now();
    cursor->close();
    const auto t1 = Clock::now();
    const com::Bytes packet = writer.finish();
    packetSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
    dbSeconds += std::chrono::duration<double>(t1 - t0).count();
    if (writer.rowCount() != kRows) state.SkipWithError("wrong row count");
    bytes = packet.size();
    benchmark::DoNotOptimize(packet.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["db_ms"] = dbSeconds * 1000 / n;
  state.counters["packet_ms"] = packetSeconds * 1000 / n;
  state.counters["packet_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * kRows);
  std::printf("split per fetch of %d rows: database client %.1f ms, packet building %.1f ms\n", kRows,
              dbSeconds * 1000 / n, packetSeconds * 1000 / n);
}
BENCHMARK(BM_FetchIntoPacket)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::path(benchDatabase().database).parent_path());
  return 0;
}
