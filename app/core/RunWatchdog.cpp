/*
 * Bounds a step's running time with a second thread that waits on a condition variable until
 * disarm sets done_ or the limit ends the process.
 */
#include "RunWatchdog.h"

#include <unistd.h>

#include <cstdio>

namespace fis::app {

RunWatchdog::RunWatchdog(std::string what, std::chrono::milliseconds limit) : what_(std::move(what)) {
  thread_ = std::thread([this, limit] {
    std::unique_lock<std::mutex> lock(mu_);
    if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr, "fiscana: %s did not finish within %lld s\n", what_.c_str(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    std::fflush(stderr);
    ::_exit(1);
  });
}

RunWatchdog::~RunWatchdog() {
  disarm();
  if (thread_.joinable()) thread_.join();
}

void RunWatchdog::disarm() {
  {
    // Setting done_ under the mutex keeps the notification from falling between the thread's test
    // of it and its sleep.
    std::lock_guard<std::mutex> lock(mu_);
    done_ = true;
  }
  cv_.notify_all();
}

}  // namespace fis::app
