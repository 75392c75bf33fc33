// Fetches 100,000 rows from an embedded Firebird table into a data packet and reports the
// split: time spent in the database client versus time spent building the packet, and the
// packet's share of the fetch. Two ways: readPacket (the values go from the client's message
// buffer straight into the packet; the fetch alone is the client's fetch of each row without
// reading its values), and rows of values first (fetch into a Row, then addRow; the fetch alone
// is the fetch into Rows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>
#include <time.h>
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

enum class Pass { Skip, Rows, RowsIntoPacket, Straight };

// The processor time of the whole process (the embedded engine's threads included): the
// machine may be busy with other work, which stretches wall-clock times unevenly.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One pass over the query; its processor time.
double fetchPass(dbx::Connection& conn, Pass pass, size_t& bytes) {
  const double t0 = cpuSeconds();
  auto cursor = conn.openCursor("select * from T_ROWS");
  int64_t rows = 0;
  if (pass == Pass::Skip) {
    rows = cursor->skip(kRows + 1);
  } else if (pass == Pass::Straight) {
    const com::Bytes packet = dbx::readPacket(*cursor, -1, &rows);
    bytes = packet.size();
    benchmark::DoNotOptimize(packet.data());
  } else {
    dataset::DataPacketWriter writer(dbx::fieldDefsOf(cursor->columns()));
    dbx::Row row;
    while (cursor->fetch(row)) {
      ++rows;
      if (pass == Pass::RowsIntoPacket) writer.addRow(row);
    }
    if (pass == Pass::RowsIntoPacket) {
      const com::Bytes packet = writer.finish();
      bytes = packet.size();
      benchmark::DoNotOptimize(packet.data());
    }
  }
  cursor->close();
  if (rows != kRows) throw std::runtime_error("wrong row count");
  return cpuSeconds() - t0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Passes alternate, each packet pass right after the pass it is compared with, so that no clock
// is read per row. The fetch is the fastest pass; the packet building the median of the
// differences of the pairs (the machine's load drifts less within a pair than between passes).
void BM_FetchIntoPacket(benchmark::State& state) {
  auto conn = dbx::openConnection(benchDatabase());
  double best[4] = {1e9, 1e9, 1e9, 1e9};
  std::vector<double> straight, rowPacket;
  size_t bytes = 0, rowBytes = 0;
  for (auto _ : state) {
    double t[4];
    for (Pass p : {Pass::Skip, Pass::Straight, Pass::Rows, Pass::RowsIntoPacket}) {
      t[int(p)] = fetchPass(*conn, p, p == Pass::Straight ? bytes : rowBytes);
      best[int(p)] = std::min(best[int(p)], t[int(p)]);
    }
    straight.push_back(t[int(Pass::Straight)] - t[int(Pass::Skip)]);
    rowPacket.push_back(t[int(Pass::RowsIntoPacket)] - t[int(Pass::Rows)]);
  }
  if (bytes != rowBytes) state.SkipWithError("the two ways gave packets of different sizes");
  const double fetch = best[int(Pass::Skip)], rowFetch = best[int(Pass::Rows)];
  const double packet = std::max(0.0, median(straight)), packetOfRows = std::max(0.0, median(rowPacket));
  state.counters["db_ms"] = fetch * 1000;
  state.counters["packet_ms"] = packet * 1000;
  state.counters["packet_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * kRows * 4);
  std::printf("\nsplit per fetch of %d rows           database client   packet building   share of the fetch\n", kRows);
  std::printf("readPacket, straight into the packet   %9.1f ms      %9.1f ms      %5.1f%%\n", fetch * 1000,
              packet * 1000, 100 * packet / fetch);
  std::printf("rows of values, then addRow            %9.1f ms      %9.1f ms      %5.1f%%\n", rowFetch * 1000,
              packetOfRows * 1000, 100 * packetOfRows / rowFetch);
  std::printf("(processor time over %d passes of each: the fastest fetch, the median packet building; the first\n"
              " client time is the fetch of each row alone, the second the fetch into rows of values)\n",
              int(state.iterations()));
}
BENCHMARK(BM_FetchIntoPacket)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(std::filesystem::path(benchDatabase().database).parent_path());
  return 0;
}
