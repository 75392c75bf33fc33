// Appends 100,000 records to a table with a unique index, then looks each one up by key;
// the same with SQLite in one transaction. Prints both times and their ratio.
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

constexpr int kRecords = 100000;
double gEngineSeconds = 0, gSqliteSeconds = 0;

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

fs::path benchDir() {
  fs::path d = fs::temp_directory_path() / ("fiscana_storage_bench_" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

void Engine(benchmark::State& st) {
  registerStandardAlgorithms(true);
  auto ks = keys();
  for (auto _ : st) {
    std::string path = (benchDir() / "bench.dat").string();
    fs::remove(path);
    createDatabaseFile(path, parseSchemaText("table T\n field K string 12\n field V integer\n field S string 30\n"
                                             " index k K unique\n"),
                       {});
    auto start = std::chrono::steady_clock::now();
    TSmartDBFileIO db;
    db.open(path);
    TSmartTableIO t(db, "T");
    t.load();
    TFieldBuffers b = t.newBuffers();
    for (int i = 0; i < kRecords; ++i) {
      slot::setText(b.item(0).data.data(), 13, ks[size_t(i)]);
      slot::setInt(FieldType::Integer, b.item(1).data.data(), i);
      slot::setText(b.item(2).data.data(), 31, "value " + ks[size_t(i)]);
      t.append(b);
    }
    int64_t sum = 0;
    for (int i = 0; i < kRecords; ++i) {
      slot::setText(b.item(0).data.data(), 13, ks[size_t(i)]);
      TSearchResult r = t.search(b, 1, 0, false);
      if (r.code != 0) st.SkipWithError("key not found");
      TFieldBuffers out = t.newBuffers();
      t.read(t.list(1)[size_t(r.position)].recno, out);
      sum += slot::getInt(FieldType::Integer, out.item(1).data.data());
    }
    t.release();
    gEngineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(sum);
    fs::remove_all(benchDir());
  }
}

void Sqlite(benchmark::State& st) {
  auto ks = keys();
  for (auto _ : st) {
    std::string path = (benchDir() / "bench.sqlite").string();
    fs::remove(path);
    auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "create table T (K text unique, V integer, S text)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into T values (?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      std::string s = "value " + ks[size_t(i)];
      sqlite3_bind_text(ins, 1, ks[size_t(i)].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 2, i);
      sqlite3_bind_text(ins, 3, s.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) st.SkipWithError("insert failed");
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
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
    sqlite3_close(db);
    gSqliteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(sum);
    fs::remove_all(benchDir());
  }
}

}  // namespace

BENCHMARK(Engine)->Name("engine/append_then_lookup_100k")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite)->Name("sqlite/append_then_lookup_100k")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gEngineSeconds > 0 && gSqliteSeconds > 0)
    std::printf("\nengine %.3f s, sqlite %.3f s, ratio engine/sqlite %.1f\n", gEngineSeconds, gSqliteSeconds,
                gEngineSeconds / gSqliteSeconds);
  return 0;
}
