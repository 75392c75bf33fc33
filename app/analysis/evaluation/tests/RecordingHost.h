// A script host that records every ExecScript (the script text and the user-parameter vector)
// and answers from a queue: a value, or an error it raises. Safe to call from a worker thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/Dispatch.h"
#include "com/Variant.h"

namespace fis::analysis::testing {

class RecordingHost : public com::Dispatch {
 public:
  struct Run {
    std::string script;
    com::Variant params;  // the user-parameter vector
  };
  void answer(const com::Variant& v);
  void fail(const std::string& message);  // the next run raises
  // Called at every run before it answers (set it before the runs start).
  std::function<void()> onRun;

  com::Variant invoke(std::string_view method, com::VariantList& args) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return "RecordingHost"; }

  std::vector<Run> runs() const;
  // Item `i` of run `n`'s vector.
  com::Variant item(size_t n, int i) const;

 private:
  mutable std::mutex m_;
  std::vector<Run> runs_;
  std::deque<std::pair<std::optional<std::string>, com::Variant>> queue_;
};

// The indicator rows of step 1 as a data packet: Fxh, FtypeName, FitemName, FindexName,
// Fpower, Fvalue, Fresult; one row per FtypeName given (an empty text leaves it Null).
com::Variant IndicatorPacket(const std::vector<std::string>& typeNames);

}  // namespace fis::analysis::testing
