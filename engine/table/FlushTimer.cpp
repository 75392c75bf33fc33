/*
 * Runs a callback on its own thread at a fixed interval until stopped. The thread waits on a
 * condition variable, so stop() ends a wait at once, then joins the thread before it returns.
 */
#include "FlushTimer.h"

#include <chrono>
#include <system_error>

#include "SmartSession.h"
#include "TableMessages.h"

namespace fis::engine {

void FlushTimer::start(int intervalMs, std::function<void()> tick) {
  stop();
  stopping_ = false;
  auto interval = std::chrono::milliseconds(intervalMs < 1 ? 1 : intervalMs);
  try {
    thread_ = std::thread([this, interval, tick = std::move(tick)] {
      std::unique_lock lock(mutex_);
      while (!stopping_) {
        if (wake_.wait_for(lock, interval, [this] { return stopping_; })) break;
        // Released during the tick so stop() can set the flag meanwhile; its join then waits for
        // the tick to end.
        lock.unlock();
        try {
          tick();
        } catch (...) {
          // A failed flush is tried again at the next tick.
        }
        lock.lock();
      }
    });
  } catch (const std::system_error&) {
    raiseTableError(tablemsg::kNoTimers);
  }
}

void FlushTimer::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace fis::engine
