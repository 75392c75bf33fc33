/*
 * Compresses a stream as independent blocks, each behind its own length, so that decoding can walk
 * from frame to frame with one fixed buffer. Empty input gives empty output both ways.
 */
#include <ucl/ucl.h>

#include <mutex>

#include "Algorithms.h"
#include "EngineError.h"

namespace fis::engine {

namespace {
void initUcl() {
  static std::once_flag once;
  // If the initialisation throws, the flag stays unset and the next constructor tries again.
  std::call_once(once, [] {
    if (ucl_init() != UCL_E_OK) throw EDatabaseError("UCL library failed to initialise");
  });
}
[[noreturn]] void corrupt(const char* what) { throw EDatabaseError(formatMessage(msg::kCorruptCompressed, what)); }
}  // namespace

TCompressAlgo_UCL::TCompressAlgo_UCL() { initUcl(); }

int TCompressAlgo_UCL::uclLevel() const {
  // The scale is turned round: a lower engine level means a higher UCL level.
  switch (level_) {
    case 0: return 10;
    case 1: return 6;
    case 2: return 3;
    default: return 1;
  }
}

void TCompressAlgo_UCL::encodeStream(ByteView src, Bytes& dst) {
  uint8_t out[kBound];
  for (size_t at = 0; at < src.size(); at += kBlock) {
    // For 10000 bytes the blocks are 4096, 4096 and 1808.
    size_t n = std::min(kBlock, src.size() - at);
    // Passes the capacity in and receives the compressed size.
    ucl_uint outLen = kBound;
    int r = ucl_nrv2e_99_compress(src.data() + at, static_cast<ucl_uint>(n), out, &outLen, nullptr, uclLevel(),
                                  nullptr, nullptr);
    if (r != UCL_E_OK) throw EDatabaseError(msg::kGeneralError);
    appendI32(dst, static_cast<int32_t>(outLen));
    dst.insert(dst.end(), out, out + outLen);
  }
}

void TCompressAlgo_UCL::decodeStream(ByteView src, Bytes& dst) {
  uint8_t out[kBound];
  size_t at = 0;
  while (at < src.size()) {
    if (src.size() - at < 4) corrupt("short frame length");
    int32_t len = getI32(src.data() + at);
    at += 4;
    // The sign is tested first, as a negative length would turn huge in the cast.
    if (len <= 0 || static_cast<size_t>(len) > kBound) corrupt("frame length out of range");
    if (src.size() - at < static_cast<size_t>(len)) corrupt("short frame");
    ucl_uint outLen = kBound;
    int r = ucl_nrv2e_decompress_safe_8(src.data() + at, static_cast<ucl_uint>(len), out, &outLen, nullptr);
    if (r != UCL_E_OK) corrupt("decompression failed");
    at += static_cast<size_t>(len);
    // Output of earlier frames stays in dst if a later one raises.
    dst.insert(dst.end(), out, out + outLen);
  }
}

}  // namespace fis::engine
