/*
 * Feeds a whole stream through the buffer operations in chunks and appends the result, which has
 * the same length as the source.
 */
#include <cmath>

#include "Algorithms.h"

namespace fis::engine {

void TEncryptAlgo::processStream(ByteView src, Bytes& dst, bool encode) {
  const ProgressEvent& progress = encode ? onEncodeProgress : onDecodeProgress;
  // A multiple of the 8-byte cipher block, so only the last chunk can leave a partial block.
  constexpr size_t kChunk = 4096;
  const size_t size = src.size();
  if (progress) progress(0);
  size_t at = dst.size();
  // May move the storage, so src must not view dst.
  dst.resize(at + size);
  for (size_t done = 0; done < size;) {
    size_t n = std::min(kChunk, size - done);
    uint8_t* out = dst.data() + at + done;
    if (encode)
      encodeBuffer(src.data() + done, out, n);
    else
      decodeBuffer(src.data() + done, out, n);
    done += n;
    // For 10000 bytes this reports 41, 82 and 100.
    if (progress) progress(static_cast<int>(std::lround(double(done) / double(size) * 100.0)));
  }
  if (progress) progress(0);
}

void TEncryptAlgo::encodeStream(ByteView src, Bytes& dst) { processStream(src, dst, true); }
void TEncryptAlgo::decodeStream(ByteView src, Bytes& dst) { processStream(src, dst, false); }

}  // namespace fis::engine
