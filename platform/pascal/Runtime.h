// The run-time state of one script run: global slots, a stack of frames for routine locals,
// the call depth, cancellation and the exceptions being handled.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Token.h"
#include "Variant.h"

namespace fis::pascal {

using com::Variant;

// A script exception in flight: the exception object and where it was raised.
struct ScriptRaise {
  Variant object;
  SourcePos pos;
};

// The host cancelled the run. Script handlers do not catch it; finally blocks still run.
struct ScriptCancelled {
  SourcePos pos;
};

// Stack storage that never moves what it has handed out, so a by-reference parameter may
// point into a caller's frame.
template <class T>
class Arena {
 public:
  struct Mark {
    size_t chunk;
    size_t top;
  };
  // n fresh items (value-initialized: Empty Variants, zero integers).
  T* push(size_t n, Mark& mark) {
    mark = {chunk_, top_};
    if (top_ + n > cap_) nextChunk(n);
    T* p = base_ + top_;
    top_ += n;
    return p;
  }
  void pop(const Mark& mark, T* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = T();
    if (mark.chunk != chunk_) {
      chunk_ = mark.chunk;
      base_ = chunks_[chunk_].get();
      cap_ = sizes_[chunk_];
    }
    top_ = mark.top;
  }

 private:
  void nextChunk(size_t n) {
    size_t next = chunks_.empty() ? 0 : chunk_ + 1;
    size_t want = n > kChunk ? n : kChunk;
    if (next >= chunks_.size()) {
      chunks_.emplace_back(new T[want]());
      sizes_.push_back(want);
    } else if (sizes_[next] < want) {
      chunks_[next].reset(new T[want]());
      sizes_[next] = want;
    }
    chunk_ = next;
    top_ = 0;
    base_ = chunks_[chunk_].get();
    cap_ = sizes_[chunk_];
  }

  static constexpr size_t kChunk = 8192;
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<size_t> sizes_;
  size_t chunk_ = 0;
  size_t top_ = 0;
  T* base_ = nullptr;
  size_t cap_ = 0;
};

struct Interp {
  std::vector<Variant> globals;
  std::vector<int64_t> globalInts;  // Integer and Int64 variables of the main program
  Arena<Variant> values;
  Arena<Variant*> refs;
  Arena<int64_t> ints;
  int depth = 0;
  int maxDepth = 1000;
  const char* stackLimit = nullptr;  // calls fail once the machine stack grows past this
  const std::atomic<bool>* cancel = nullptr;
  std::vector<Variant> handling;  // exception objects of the handlers now running (for `raise;`)

  void checkCancel(SourcePos pos) const {
    if (cancel->load(std::memory_order_relaxed)) throw ScriptCancelled{pos};
  }
};

// Locals of one routine activation. `up` is the frame of the lexically enclosing routine.
// Integer and Int64 variables and value parameters live unboxed in `ints`.
struct Frame {
  Variant* vals = nullptr;
  Variant** refs = nullptr;
  Frame* up = nullptr;
  Interp* in = nullptr;
  int64_t* ints = nullptr;
};

}  // namespace fis::pascal
