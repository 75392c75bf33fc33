// A timer thread that calls its tick every interval until stopped; the stand-in for the
// window-message timer of AutoFlush.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace fis::engine {

class FlushTimer {
 public:
  ~FlushTimer() { stop(); }
  // Starts (or restarts) the timer; raises "Not enough timers available" when no thread
  // can be started.
  void start(int intervalMs, std::function<void()> tick);
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace fis::engine
