// A run without a person (--login, --screenshot) must end by itself. The watchdog ends the
// process with exit code 1 and a line on standard error when the watched step has not
// finished in time, for instance a login that waits on a server that never answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace fis::app {

class RunWatchdog {
 public:
  // `what` says on standard error which step did not finish ("the login").
  RunWatchdog(std::string what, std::chrono::milliseconds limit);
  ~RunWatchdog();  // disarms
  void disarm();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

 private:
  std::string what_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace fis::app
