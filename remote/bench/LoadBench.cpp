// Load of fiscana-appserver's core on loopback: 50 clients at once, each running 200
// GetDataBySQL calls of a 100-row query through its own connector object. Prints the calls
// per second and the slowest call.
//   remote_load_bench [CLIENTS] [CALLS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "AppServer.h"
#include "CntCore.h"
#include "DBToken.h"
#include "DataPacket.h"
#include "DemoFolder.h"
#include "coDspCore.h"

using fis::com::Variant;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  std::string dir = fis::remote::testing::makeDemoFolder("remote_load_bench", 100);
  fis::remote::AppServerOptions opt;
  opt.port = 0;
  opt.configDir = dir;
  fis::remote::AppServer server(opt, [] { return fis::dsp::createDspCore(); }, [](const std::string&) {});
  server.start();
  std::string token = fis::dsp::makeDBToken(static_cast<long long>(fis::dsp::oleToday()), 0);
  {
    fis::remote::CntCore c;
    c.call("SetRemote", {Variant(0), Variant(server.port()), Variant(1), Variant("")});
    fis::com::VariantList a{Variant(token), Variant::arrayOf({"ADMIN", fis::remote::testing::kAdminPassword, "", "", "", ""}), Variant()};
    c.invoke("UserLogin", a);
  }
  std::atomic<int> failures{0};
  std::vector<double> slowest(static_cast<size_t>(clients), 0);
  std::vector<double> slowestLater(static_cast<size_t>(clients), 0);  // without each client's first call
  auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int k = 0; k < clients; ++k)
    threads.emplace_back([&, k] {
      try {
        fis::remote::CntCore c;
        c.call("SetRemote", {Variant(0), Variant(server.port()), Variant(1), Variant("")});
        for (int i = 0; i < calls; ++i) {
          auto t0 = Clock::now();
          Variant p = c.call("GetDataBySQL", {Variant(token), Variant("select * from T_ITEM order by FID"), Variant(-1)});
          double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
          slowest[static_cast<size_t>(k)] = std::max(slowest[static_cast<size_t>(k)], ms);
          if (i > 0) slowestLater[static_cast<size_t>(k)] = std::max(slowestLater[static_cast<size_t>(k)], ms);
          if (fis::dataset::DataPacket::fromVariant(p).rows.size() != 100) ++failures;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "client %d: %s\n", k, e.what());
        ++failures;
      }
    });
  for (auto& t : threads) t.join();
  double secs = std::chrono::duration<double>(Clock::now() - start).count();
  server.stop();
  long total = static_cast<long>(clients) * calls;
  std::printf("%d clients x %d GetDataBySQL calls of 100 rows: %ld calls in %.2f s\n", clients, calls, total, secs);
  std::printf("calls per second: %.0f\n", total / secs);
  std::printf("slowest call: %.1f ms\n", *std::max_element(slowest.begin(), slowest.end()));
  std::printf("slowest call after each client's first (which opens its database connection): %.1f ms\n",
              *std::max_element(slowestLater.begin(), slowestLater.end()));
  std::printf("failed calls: %d\n", failures.load());
  return failures ? 1 : 0;
}
