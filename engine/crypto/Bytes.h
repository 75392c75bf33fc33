// Byte buffers and little-endian access at any offset (the file format is packed).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fis::engine {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Building the value from single bytes makes it independent of alignment and host byte order; four
// bytes must be readable. The unsigned casts keep a top byte of 0x80 or more from overflowing a
// signed shift: FE FF FF FF gives -2.
inline int32_t getI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}
inline uint32_t getU32(const uint8_t* p) { return static_cast<uint32_t>(getI32(p)); }
inline void putI32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}
inline int16_t getI16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
inline void putI16(uint8_t* p, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
}
// Starts at the highest byte, so each shift by eight makes room for the next lower one.
inline int64_t getI64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  return static_cast<int64_t>(u);
}
inline void putI64(uint8_t* p, int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(u >> (8 * i));
}
// The bits go through a 64-bit integer and memcpy, which avoids reading a double through an
// unaligned or wrongly typed pointer.
inline double getF64(const uint8_t* p) {
  int64_t i = getI64(p);
  double d;
  std::memcpy(&d, &i, 8);
  return d;
}
inline void putF64(uint8_t* p, double d) {
  int64_t i;
  std::memcpy(&i, &d, 8);
  putI64(p, i);
}
// The old size is kept as an offset because resize may move the storage.
inline void appendI32(Bytes& b, int32_t v) {
  size_t n = b.size();
  b.resize(n + 4);
  putI32(b.data() + n, v);
}
// Borrows the characters, so the text must outlive the view.
inline ByteView view(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline Bytes toBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string toString(ByteView b) { return std::string(b.begin(), b.end()); }

}  // namespace fis::engine
