// Throughput of the two codecs and of the cipher in each mode, in MB/s.
#include <benchmark/benchmark.h>

#include <random>

#include "crypto/AlgorithmRegistry.h"

using namespace fis::engine;

namespace {

// Throughput in decimal megabytes per second, beside Google Benchmark's own bytes/s.
void reportMBps(benchmark::State& st, int64_t bytesPerIteration) {
  // Both Compress and Decompress pass the plain size, so their rates count uncompressed bytes and
  // can be compared directly.
  st.SetBytesProcessed(int64_t(st.iterations()) * bytesPerIteration);
  // kIsRate divides the total by elapsed time. An iteration over 1 << 20 bytes adds 1.048576 to
  // the counter before that division.
  st.counters["MB"] =
      benchmark::Counter(double(st.iterations()) * double(bytesPerIteration) / 1e6, benchmark::Counter::kIsRate);
}

Bytes sample(size_t n) {
  Bytes b(n);
  std::mt19937 rng(1);
  const char* words = "ledger account tax period 2026 balance ";
  // About one byte in eight is random. The rest repeat the 39-character phrase, so the data
  // compresses, but not to almost nothing. The fixed seed gives every run the same input.
  for (size_t i = 0; i < n; ++i) b[i] = (rng() % 8 == 0) ? uint8_t(rng()) : uint8_t(words[i % 39]);
  return b;
}

template <class Algo>
void Compress(benchmark::State& st) {
  Algo a;
  Bytes in = sample(size_t(st.range(0)));
  for (auto _ : st) {
    // A new buffer in each pass keeps output growth inside the measured time.
    Bytes out;
    a.encodeStream(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  reportMBps(st, st.range(0));
}

template <class Algo>
void Decompress(benchmark::State& st) {
  Algo a;
  Bytes in = sample(size_t(st.range(0))), enc;
  // Encoding happens once, before the timed loop, so only decoding is measured.
  a.encodeStream(in, enc);
  for (auto _ : st) {
    Bytes out;
    a.decodeStream(enc, out);
    benchmark::DoNotOptimize(out.data());
  }
  reportMBps(st, st.range(0));
}

void Encrypt(benchmark::State& st) {
  TEnc_Gost c;
  c.initKey("benchmark");
  c.setMode(int(st.range(0)));
  Bytes buf = sample(1 << 20);
  for (auto _ : st) {
    // Works in place, so each pass encrypts the previous pass's output. The size never changes,
    // and done resets the chaining between passes.
    c.encodeBuffer(buf.data(), buf.data(), buf.size());
    c.done();
    benchmark::ClobberMemory();
  }
  reportMBps(st, int64_t(buf.size()));
}

}  // namespace

BENCHMARK(Compress<TCompressAlgo_UCL>)->Name("Zip/compress")->Arg(1 << 20);
BENCHMARK(Decompress<TCompressAlgo_UCL>)->Name("Zip/decompress")->Arg(1 << 20);
BENCHMARK(Compress<TCompAlgo_Zlib>)->Name("ZLIB/compress")->Arg(1 << 20);
BENCHMARK(Decompress<TCompAlgo_Zlib>)->Name("ZLIB/decompress")->Arg(1 << 20);
BENCHMARK(Encrypt)->Name("Gost/encrypt_mode")->DenseRange(0, 4);

BENCHMARK_MAIN();
