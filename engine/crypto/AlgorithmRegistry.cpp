/*
 * Keeps named compression and encryption algorithms in one process-wide registry per kind and lets
 * a manager hold the instance picked by name. registerStandardAlgorithms has to run before select
 * can find the names it adds. After select, the encryption calls reach the chosen instance through
 * need(), which throws if none was chosen, and each of them resets the cipher when it ends, so the
 * next call starts from the initial state.
 */
#include "AlgorithmRegistry.h"

#include <strings.h>

#include "EngineError.h"

namespace fis::engine {

template <class Algo>
std::optional<typename AlgorithmRegistry<Algo>::Entry> AlgorithmRegistry<Algo>::find(const std::string& name) const {
  std::lock_guard<std::mutex> g(mutex_);
  // The entry is copied while the lock is held, so the caller keeps no reference into the shared
  // list. Letter case is ignored and the first match wins.
  for (const Entry& e : entries_)
    if (strcasecmp(e.name.c_str(), name.c_str()) == 0) return e;
  return std::nullopt;
}

// The template bodies live in this file, so another algorithm base type needs its own line here to
// link.
template class AlgorithmRegistry<TCompressAlgo>;
template class AlgorithmRegistry<TEncryptAlgo>;

AlgorithmRegistry<TCompressAlgo>& compressionRegistry() {
  static AlgorithmRegistry<TCompressAlgo> r;
  return r;
}

AlgorithmRegistry<TEncryptAlgo>& encryptionRegistry() {
  static AlgorithmRegistry<TEncryptAlgo> r;
  return r;
}

void registerStandardAlgorithms(bool withZlib) {
  compressionRegistry().add<TCompressAlgo_UCL>(kZipName);
  if (withZlib) compressionRegistry().add<TCompAlgo_Zlib>(kZlibName);
  encryptionRegistry().add<TEncAlgo_Gost>(kGostName);
}

template <class Algo>
void TDataProcessMgr<Algo>::select(const std::string& name) {
  auto entry = registry().find(name);
  if (!entry) throw EDatabaseError(formatMessage(notFoundMessage(), name));
  // Choosing the same class again keeps the instance and whatever was set on it; a different class
  // destroys the old one before the new one is made.
  if (!algo_ || !cls_ || *cls_ != entry->cls) {
    algo_.reset();
    algo_ = entry->make();
    cls_ = entry->cls;
    // The manager's callback is looked up at each report, so it may be set after select; the
    // captured this requires the manager to stay at its address.
    algo_->onEncodeProgress = [this](int p) {
      if (onEncodeProgress) onEncodeProgress(p);
    };
    algo_->onDecodeProgress = [this](int p) {
      if (onDecodeProgress) onDecodeProgress(p);
    };
  }
}

template <class Algo>
Algo& TDataProcessMgr<Algo>::need() const {
  if (!algo_) throw EDatabaseError(msg::kGeneralError);
  return *algo_;
}

template class TDataProcessMgr<TCompressAlgo>;
template class TDataProcessMgr<TEncryptAlgo>;

const char* TCompressMgr::notFoundMessage() const { return msg::kCompressionNotFound; }
const char* TEncryptMgr::notFoundMessage() const { return msg::kEncryptionNotFound; }

namespace {
// Runs `f` and returns the cipher to its initial state afterwards, also on failure.
template <class F>
void thenDone(TEncryptAlgo& a, F&& f) {
  try {
    f();
  } catch (...) {
    a.done();
    throw;
  }
  a.done();
}
}  // namespace

void TEncryptMgr::encodeStream(ByteView src, Bytes& dst) {
  TEncryptAlgo& a = need();
  thenDone(a, [&] { a.encodeStream(src, dst); });
}
void TEncryptMgr::decodeStream(ByteView src, Bytes& dst) {
  TEncryptAlgo& a = need();
  thenDone(a, [&] { a.decodeStream(src, dst); });
}
void TEncryptMgr::encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) {
  TEncryptAlgo& a = need();
  thenDone(a, [&] { a.encodeBuffer(src, dst, n); });
}
void TEncryptMgr::decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) {
  TEncryptAlgo& a = need();
  thenDone(a, [&] { a.decodeBuffer(src, dst, n); });
}

}  // namespace fis::engine
