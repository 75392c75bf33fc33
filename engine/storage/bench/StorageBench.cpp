// Appends 100,000 records to a table with a unique index, then looks each one up by key and
// reads its record; the same with SQLite, the appends in one transaction and the look-ups in
// another. Prints the times of both phases, their ratios and the memory the engine holds
// per cached key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "crypto/AlgorithmRegistry.h"
#include "storage/DatabaseCreator.h"
#include "storage/FieldValue.h"
#include "storage/SmartTableIO.h"

using namespace fis::engine;
namespace fs = std::filesystem;

namespace {

// Each benchmark function rebuilds its database from nothing in every iteration, times the two
// phases separately and keeps the smaller time in a global Phases. All of them work through the
// same shuffled key list, so they do the same inserts and searches in the same order. main reads
// those globals after the benchmark library has finished, so its table does not depend on the
// library's own timings, which also include setup and clean-up.
constexpr int kRecords = 100000;
// The fastest of the runs of each phase: the machine may be busy with other work.
struct Phases {
  // 1e9 seconds stands for "not run": the first std::min replaces it, and main tests for it before
  // printing.
  double append = 1e9, lookup = 1e9;
};
constexpr int kRuns = 3;
Phases gEngine, gEngineHeld, gSqlite;  // gEngineHeld: each phase under one hold of the file lock
double gKeyBytes = 0;  // memory per cached key
size_t gKeySize = 0;   // the key's own size
using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Zero padding makes text order equal number order: 42 becomes "K0000042", which sorts before
// "K0000100". The shuffle makes inserts land all over the index instead of at its end, and the
// fixed seed gives every call the same order.
std::vector<std::string> keys() {
  std::vector<std::string> k;
  for (int i = 0; i < kRecords; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%07d", i);
    k.push_back(buf);
  }
  std::shuffle(k.begin(), k.end(), std::mt19937(42));
  return k;
}

// The process id keeps simultaneous runs apart. Each iteration deletes the directory at its end,
// so it is created again on demand here.
fs::path benchDir() {
  fs::path d = fs::temp_directory_path() / ("fiscana_storage_bench_" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

void runEngine(benchmark::State& st, bool holdLock, Phases& out) {
  registerStandardAlgorithms(true);
  auto ks = keys();
  for (auto _ : st) {
    std::string path = (benchDir() / "bench.dat").string();
    fs::remove(path);
    createDatabaseFile(path, parseSchemaText("table T\n field K string 12\n field V integer\n field S string 30\n"
                                             " index k K unique\n"),
                       {});
    // Creating the file is not timed, but opening it and loading the table count towards the
    // appends.
    auto start = Clock::now();
    TSmartDBFileIO db;
    db.open(path);
    TSmartTableIO t(db, "T");
    t.load();
    TFieldBuffers b = t.newBuffers();
    if (holdLock) db.lock();
    for (int i = 0; i < kRecords; ++i) {
      // The sizes passed are one more than the declared lengths, 13 for string 12 and 31 for
      // string 30. All three slots are overwritten each time, so the buffer can be reused.
      slot::setText(b.item(0).data.data(), 13, ks[size_t(i)]);
      slot::setInt(FieldType::Integer, b.item(1).data.data(), i);
      slot::setText(b.item(2).data.data(), 31, "value " + ks[size_t(i)]);
      t.append(b);
    }
    // Unlocking comes before the clock is read, so its cost belongs to the phase.
    if (holdLock) db.unlock();
    out.append = std::min(out.append, since(start));
    gKeyBytes = double(t.keyCache().memoryBytes()) / kRecords;
    gKeySize = size_t(t.fieldDefs()[0].slotSize);
    auto lookups = Clock::now();
    int64_t sum = 0;
    if (holdLock) db.lock();
    TFieldBuffers rec = t.newBuffers();
    for (int i = 0; i < kRecords; ++i) {
      slot::setText(b.item(0).data.data(), 13, ks[size_t(i)]);
      // List 1 is the key order of index 0, and a field count of 0 compares the whole key, so
      // filling the K slot is enough; the other slots still hold the last appended record.
      TSearchResult r = t.search(b, 1, 0, false);
      if (r.code != 0) st.SkipWithError("key not found");
      // The position is a rank in key order, not a record number: "K0000042" is at position 42,
      // whenever it was appended. Reading into a second buffer leaves the search key's buffer
      // alone.
      t.read(t.list(1)[size_t(r.position)].recno, rec);
      sum += slot::getInt(FieldType::Integer, rec.item(1).data.data());
    }
    if (holdLock) db.unlock();
    out.lookup = std::min(out.lookup, since(lookups));
    t.release();
    benchmark::DoNotOptimize(sum);
    fs::remove_all(benchDir());
  }
}

void Engine(benchmark::State& st) { runEngine(st, false, gEngine); }
void EngineHeldLock(benchmark::State& st) { runEngine(st, true, gEngineHeld); }

void Sqlite(benchmark::State& st) {
  auto ks = keys();
  for (auto _ : st) {
    std::string path = (benchDir() / "bench.sqlite").string();
    fs::remove(path);
    // Here the clock also covers creating the table.
    auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "create table T (K text unique, V integer, S text)", nullptr, nullptr, nullptr);
    // Without an explicit transaction, SQLite would commit after every insert.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into T values (?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      std::string s = "value " + ks[size_t(i)];
      // SQLITE_TRANSIENT makes SQLite copy the text, needed for s below, which dies at the end of
      // each pass while its binding outlives the reset.
      sqlite3_bind_text(ins, 1, ks[size_t(i)].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 2, i);
      sqlite3_bind_text(ins, 3, s.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) st.SkipWithError("insert failed");
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    gSqlite.append = std::min(gSqlite.append, since(start));
    auto lookups = Clock::now();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "select V from T where K = ?", -1, &sel, nullptr);
    int64_t sum = 0;
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_text(sel, 1, ks[size_t(i)].c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(sel) != SQLITE_ROW) st.SkipWithError("key not found");
      sum += sqlite3_column_int(sel, 0);
      sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    // Statements must be finalized first, or sqlite3_close refuses with SQLITE_BUSY.
    sqlite3_close(db);
    gSqlite.lookup = std::min(gSqlite.lookup, since(lookups));
    benchmark::DoNotOptimize(sum);
    fs::remove_all(benchDir());
  }
}

}  // namespace

// A fixed iteration count stops the library from choosing its own, so each benchmark body runs
// kRuns times.
BENCHMARK(Engine)->Name("engine/append_then_lookup_100k")->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineHeldLock)->Name("engine/append_then_lookup_100k_one_lock")->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite)->Name("sqlite/append_then_lookup_100k")->Iterations(kRuns)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A command-line filter can leave some benchmarks out; the table needs all three.
  if (gEngine.append < 1e9 && gEngineHeld.append < 1e9 && gSqlite.append < 1e9) {
    // Ratios divide by SQLite's time: 0.5 s against 0.25 s prints 2.00, so above 1 means slower
    // than SQLite.
    auto line = [](const char* what, double e, double h, double q) {
      std::printf("%-20s %10.3f %8.2f %12.3f %8.2f %10.3f\n", what, e, e / q, h, h / q, q);
    };
    std::printf("\n100,000 records      %10s %8s %12s %8s %10s\n", "engine s", "/sqlite", "one lock s", "/sqlite",
                "sqlite s");
    line("appends", gEngine.append, gEngineHeld.append, gSqlite.append);
    line("look-ups and reads", gEngine.lookup, gEngineHeld.lookup, gSqlite.lookup);
    // These sums add the best time of each phase, which may come from different runs.
    line("both", gEngine.append + gEngine.lookup, gEngineHeld.append + gEngineHeld.lookup,
         gSqlite.append + gSqlite.lookup);
    std::printf("(fastest of %d runs; engine: the file lock taken by every append and read; one lock: held through each phase;\n"
                " sqlite: the appends in one transaction, the look-ups in another)\n", kRuns);
    std::printf("cached key memory: %.1f bytes per key (key size %zu bytes)\n", gKeyBytes, gKeySize);
  }
  return 0;
}
