/*
 * Packs the whole source as one unit behind a signed length, whose sign tells decoding whether a
 * zlib stream or raw bytes follow. Decoding therefore needs exactly one unit, not several joined
 * together.
 */
#include <zlib.h>

#include "Algorithms.h"
#include "EngineError.h"

namespace fis::engine {

namespace {
[[noreturn]] void corrupt(const char* what) { throw EDatabaseError(formatMessage(msg::kCorruptCompressed, what)); }
// Deflate never expands data by more than about 1032:1 the other way round; a header
// length beyond that cannot be genuine.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace

int TCompAlgo_Zlib::zlibLevel() const {
  switch (level_) {
    case 0: return 9;
    case 1: return Z_DEFAULT_COMPRESSION;
    case 2:
    case 3: return 1;
    // Level 0 only stores, so the result does not shrink and encodeStream writes the raw form.
    default: return 0;
  }
}

void TCompAlgo_Zlib::encodeStream(ByteView src, Bytes& dst) {
  if (src.empty()) return;
  uLongf bound = compressBound(static_cast<uLong>(src.size()));
  Bytes z(bound);
  int r = compress2(z.data(), &bound, src.data(), static_cast<uLong>(src.size()), zlibLevel());
  if (r != Z_OK) throw EDatabaseError(msg::kGeneralError);
  // compress2 has replaced the bound with the actual size; a tie is stored raw.
  if (bound < src.size()) {
    appendI32(dst, static_cast<int32_t>(src.size()));
    dst.insert(dst.end(), z.begin(), z.begin() + bound);
  } else {
    appendI32(dst, -static_cast<int32_t>(src.size()));
    dst.insert(dst.end(), src.begin(), src.end());
  }
}

void TCompAlgo_Zlib::decodeStream(ByteView src, Bytes& dst) {
  if (src.empty()) return;
  if (src.size() < 4) corrupt("short length");
  // Held in 64 bits so that negating the lowest 32-bit value cannot overflow.
  int64_t len = getI32(src.data());
  ByteView rest = src.subspan(4);
  if (len < 0) {
    if (static_cast<uint64_t>(-len) != rest.size()) corrupt("stored length mismatch");
    dst.insert(dst.end(), rest.begin(), rest.end());
    return;
  }
  // Checked before dst grows: 10 stream bytes allow at most 10384.
  if (static_cast<uint64_t>(len) > rest.size() * kMaxInflateRatio + 64) corrupt("length out of range");
  size_t at = dst.size();
  dst.resize(at + static_cast<size_t>(len));
  uLongf outLen = static_cast<uLongf>(len);
  int r = uncompress(dst.data() + at, &outLen, rest.data(), static_cast<uLong>(rest.size()));
  if (r != Z_OK || outLen != static_cast<uLongf>(len)) {
    // Restores dst to its former size before raising.
    dst.resize(at);
    corrupt("decompression failed");
  }
}

}  // namespace fis::engine
