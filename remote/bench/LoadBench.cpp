// Load of fiscana-appserver's core on loopback: 50 clients at once, each running 200
// GetDataBySQL calls of a 100-row query through its own connector object; then the same
// calls in process, each client thread on a data-access object of its own. Prints the calls
// per second of both and their ratio, and the slowest first call (from the client's start
// to its first answer) and later call.
//   remote_load_bench [CLIENTS] [CALLS] [remote|inprocess|both]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "AppServer.h"
#include "AttachmentPool.h"
#include "CntCore.h"
#include "DBToken.h"
#include "DataPacket.h"
#include "DemoFolder.h"
#include "DspBackend.h"
#include "coDspCore.h"

using fis::com::Variant;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double seconds = 0;
  double slowestFirst = 0;  // ms, from the client's start to its first answer
  double slowestLater = 0;  // ms
  int failures = 0;
};

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Runs `clients` threads at once; each makes its caller (connect, or make its object), then
// `calls` queries through it.
Figures run(int clients, int calls, const std::function<std::function<Variant()>()>& makeCaller) {
  Figures f;
  std::atomic<int> failures{0};
  std::vector<double> first(static_cast<size_t>(clients), 0), later(static_cast<size_t>(clients), 0);
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k)
    threads.emplace_back([&, k] {
      try {
        auto begun = Clock::now();
        std::function<Variant()> call = makeCaller();
        for (int i = 0; i < calls; ++i) {
          auto t0 = i == 0 ? begun : Clock::now();
          Variant p = call();
          double ms = msSince(t0);
          double& slot = i == 0 ? first[static_cast<size_t>(k)] : later[static_cast<size_t>(k)];
          slot = std::max(slot, ms);
          if (fis::dataset::DataPacket::fromVariant(p).rows.size() != 100) ++failures;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d: %s\n", k, e.what());
        ++failures;
      }
    });
  for (auto& t : threads) t.join();
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  f.slowestFirst = *std::max_element(first.begin(), first.end());
  f.slowestLater = *std::max_element(later.begin(), later.end());
  f.failures = failures.load();
  return f;
}

void print(const char* what, const Figures& f, long total) {
  std::printf("%-11s %6ld calls in %6.2f s: %7.0f calls/s, slowest first call %7.1f ms, slowest later call %6.1f ms%s\n",
              what, total, f.seconds, total / f.seconds, f.slowestFirst, f.slowestLater,
              f.failures ? " (failures)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  std::string mode = argc > 3 ? argv[3] : "both";
  if (mode != "remote" && mode != "inprocess" && mode != "both") {
    std::fprintf(stderr, "usage: remote_load_bench [CLIENTS] [CALLS] [remote|inprocess|both]\n");
    return 2;
  }
  std::string dir = fis::remote::testing::makeDemoFolder("remote_load_bench", 100);
  // As fiscana-appserver does: the data-access objects share their attachments.
  auto pool = std::make_shared<fis::remote::AttachmentPool>();
  fis::dsp::setDspBackend(std::make_unique<fis::remote::PooledBackend>(pool));
  const std::string token = fis::dsp::makeDBToken(static_cast<long long>(fis::dsp::oleToday()), 0);
  const Variant sql("select * from T_ITEM order by FID");
  const long total = static_cast<long>(clients) * calls;
  std::printf("%d clients at once x %d GetDataBySQL calls of 100 rows\n", clients, calls);

  Figures remote, local;
  if (mode != "inprocess") {
    fis::remote::AppServerOptions opt;
    opt.port = 0;
    opt.configDir = dir;
    fis::remote::AppServer server(opt, [] { return fis::dsp::createDspCore(); }, [](const std::string&) {});
    server.start();
    {
      fis::remote::CntCore c;
      c.call("SetRemote", {Variant(0), Variant(server.port()), Variant(1), Variant("")});
      fis::com::VariantList a{Variant(token), Variant::arrayOf({"ADMIN", fis::remote::testing::kAdminPassword, "", "", "", ""}), Variant()};
      c.invoke("UserLogin", a);
    }
    remote = run(clients, calls, [&] {
      auto c = std::make_shared<fis::remote::CntCore>();
      c->call("SetRemote", {Variant(0), Variant(server.port()), Variant(1), Variant("")});
      return [c, &token, &sql] { return c->call("GetDataBySQL", {Variant(token), sql, Variant(-1)}); };
    });
    server.stop();
    print("remote", remote, total);
  }
  if (mode != "remote") {
    local = run(clients, calls, [&] {
      fis::com::DispatchPtr core = fis::dsp::createDspCore();
      core->call("GetDBConfig", {Variant(dir)});
      return [core, &token, &sql] { return core->call("GetDataBySQL", {Variant(token), sql, Variant(-1)}); };
    });
    print("in process", local, total);
  }
  if (mode == "both")
    std::printf("remote throughput / in-process throughput: %.2f\n", local.seconds / remote.seconds);
  pool->clear();
  return remote.failures + local.failures ? 1 : 0;
}
