// fiscana-appserver: the application server the remote connector talks to.
//   fiscana-appserver [--listen HOST:PORT] [--config DIR] [--max-frame BYTES]
// It listens on 127.0.0.1:211 unless told otherwise and prints "listening on HOST:PORT".
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "AppServer.h"
#include "AttachmentPool.h"
#include "ServerObjects.h"
#include "coDspCore.h"

namespace {

// The handler only sets this flag; the loop in main polls it and does the actual shutdown outside
// signal context.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

int usage(const char* msg) {
  if (msg) std::fprintf(stderr, "fiscana-appserver: %s\n", msg);
  std::fprintf(stderr,
               "usage: fiscana-appserver [--listen HOST:PORT] [--config DIR] [--max-frame BYTES]\n"
               "  --listen     address to listen on (default 127.0.0.1:211; port 0 picks a free one)\n"
               "  --config     folder of the catalogue AccountManage.dat and DBlib/ (default: program folder)\n"
               "  --max-frame  largest accepted request in bytes (default 67108864)\n");
  return msg ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  fis::remote::AppServerOptions opt;
  opt.configDir = fis::com::programFolder();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the option's value. At the end of the arguments it gives null, so the option
    // falls through to the last branch and is reported as incomplete.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help" || a == "-h") return usage(nullptr);
    const char* v = nullptr;
    if (a == "--listen" && (v = next())) {
      try {
        fis::remote::parseHostPort(v, opt.host, opt.port);
      } catch (const std::exception& e) {
        return usage(e.what());
      }
    } else if ((a == "--config" || a == "--cfg") && (v = next())) {
      opt.configDir = v;
    } else if (a == "--max-frame" && (v = next())) {
      char* end = nullptr;
      unsigned long n = std::strtoul(v, &end, 10);
      // The whole text must be a number: "4096x" stops at the "x" and is refused. The upper bound
      // keeps the cast to uint32_t from cutting off digits.
      if (!end || *end || n < 1024 || n > 0xFFFFFFFFul) return usage("bad --max-frame");
      opt.maxFrame = static_cast<uint32_t>(n);
    } else {
      return usage(("unknown or incomplete option " + a).c_str());
    }
  }
  std::error_code ec;
  // The error_code form reports a failed lookup as false instead of throwing. An empty path fails
  // here too, so back() below has a character to look at.
  if (!std::filesystem::is_directory(opt.configDir, ec)) return usage(("no such folder: " + opt.configDir).c_str());
  if (opt.configDir.back() != '/') opt.configDir += '/';

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Without this, writing to a connection the client has closed could end the whole process
  // instead of returning an error.
  std::signal(SIGPIPE, SIG_IGN);
  // Every client's data-access object draws its database attachments from one pool.
  auto pool = std::make_shared<fis::remote::AttachmentPool>();
  // Set before the server starts, so the backend is in place when the factory first runs on a
  // client's thread.
  fis::dsp::setDspBackend(std::make_unique<fis::remote::PooledBackend>(pool));
  fis::remote::AppServer server(opt, [] { return fis::dsp::createDspCore(); });
  try {
    server.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fiscana-appserver: %s\n", e.what());
    return 1;
  }
  // Asks the server for the port, since port 0 in the options means one is picked at bind time.
  // The flush gets the line out at once when stdout is a pipe.
  std::printf("listening on %s:%d\n", opt.host.c_str(), server.port());
  std::fflush(stdout);
  while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Joins the client threads before the pool is cleared, so none of them is still borrowing while
  // the idle attachments are closed.
  server.stop();
  pool->clear();
  return 0;
}
