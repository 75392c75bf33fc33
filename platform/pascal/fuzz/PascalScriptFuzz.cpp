// A Pascal script from outside (a report's script, a stored script): parsed, and run when
// it names nothing that reaches the file system or creates server objects. A run that is
// still going after two seconds is cancelled, as a host cancels a script.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "FuzzTarget.h"
#include "Scripter.h"

namespace {

bool touchesTheSystem(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"file", "dir", "rename", "oleobject"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Cancels the script when it runs past its time.
class Canceller {
 public:
  explicit Canceller(fis::pascal::Scripter& s) : thread_([this, &s] {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) s.cancel();
  }) {}
  ~Canceller() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

FISCANA_FUZZ_TARGET(pascal_script) {
  const std::string_view text = fis::fuzz::textOf(data, size);
  try {
    fis::pascal::Scripter s;
    s.loadSource(text);
    if (touchesTheSystem(text)) return 0;
    Canceller c(s);
    s.run();
  } catch (const std::exception&) {
  }
  return 0;
}
