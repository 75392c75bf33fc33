// Fetches 100,000 rows from an embedded Firebird table into a data packet and reports the
// split: time spent in the database client (fetch and value conversion) versus time spent
// building the packet, and the packet's share of the fetch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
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

// One pass over the query: fetch every row, and with `pack` write each into a packet.
double fetchPass(dbx::Connection& conn, bool pack, size_t& bytes) {
  const auto t0 = Clock::now();
  auto cursor = conn.openCursor("select * from T_ROWS");
  dataset::DataPacketWriter writer(dbx::fieldDefsOf(cursor->columns()));
  dbx::Row row;
  size_t rows = 0;
  while (cursor->fetch(row)) {
    ++rows;
    if (pack) writer.addRow(row);
  }
  cursor->close();
  if (pack) {
    const com::Bytes packet = writer.finish();
    bytes = packet.size();
    benchmark::DoNotOptimize(packet.data());
  }
  if (rows != kRows) throw std::runtime_error("wrong row count");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The split of a fetch into a packet: the fetch alone (database client: fetch and value
// conversion), and the same fetch writing each row into the packet; the difference is the
// packet building. Passes alternate and the fastest of each kind counts, so that no clock is
// read per row.
void BM_FetchIntoPacket(benchmark::State& state) {
  auto conn = dbx::openConnection(benchDatabase());
  double fetchOnly = 1e9, withPacket = 1e9;
  size_t bytes = 0;
  for (auto _ : state) {
    fetchOnly = std::min(fetchOnly, fetchPass(*conn, false, bytes));
    withPacket = std::min(withPacket, fetchPass(*conn, true, bytes));
  }
  const double packet = std::max(0.0, withPacket - fetchOnly);
  state.counters["db_ms"] = fetchOnly * 1000;
  state.counters["packet_ms"] = packet * 1000;
  state.counters["packet_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * kRows * 2);
  std::printf("split per fetch of %d rows: database client %.1f ms, packet building %.1f ms (%.0f%% of the fetch)\n",
              kRows, fetchOnly * 1000, packet * 1000, 100 * packet / fetchOnly);
}
BENCHMARK(BM_FetchIntoPacket)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::path(benchDatabase().database).parent_path());
  return 0;
}
