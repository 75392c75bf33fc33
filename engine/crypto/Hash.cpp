/*
 * Computes SHA-0 and CRC-32 and turns digests into text. Data passes through add in pieces of any
 * size, finish closes the calculation, and digest then only serialises the state. The helpers at
 * the end run that sequence on a fresh object.
 */
#include "Hash.h"

#include <algorithm>

namespace fis::engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

struct CrcTable {
  uint32_t t[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Works out eight single-bit steps, lowest bit first, so that add can take a whole byte per
      // lookup.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};
const CrcTable kCrc;

}  // namespace

std::string base64LikeText(ByteView d) {
  std::string out;
  for (size_t i = 0; i < d.size(); i += 3) {
    uint32_t v = uint32_t(d[i]) << 16;
    if (i + 1 < d.size()) v |= uint32_t(d[i + 1]) << 8;
    if (i + 2 < d.size()) v |= d[i + 2];
    for (int k = 0; k < 4; ++k) {
      int remaining = 24 - 6 * k;  // bits not yet emitted
      // Bytes 4D 00 00 give "TQ", where ordinary Base64 gives "TQAA". Lengths therefore vary with
      // the data, and the padding below depends only on the input size.
      if ((v & ((1u << remaining) - 1)) == 0) break;
      out += kAlphabet[(v >> (remaining - 6)) & 63];
    }
  }
  if (d.size() % 3 == 1) out += "==";
  if (d.size() % 3 == 2) out += "=";
  return out;
}

std::string digestText(ByteView d, int form) {
  if (form == kFormBase64Like) return base64LikeText(d);
  std::string out;
  if (form == kFormHex) {
    for (uint8_t b : d) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return out;
  }
  return toString(d);
}

void THash_SHA::init() {
  h_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  bufLen_ = 0;
  totalBytes_ = 0;
  finished_ = false;
}

void THash_SHA::transform(const uint8_t* block) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 |
           uint32_t(block[4 * t + 2]) << 8 | block[4 * t + 3];
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];  // no rotation: SHA-0
  uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t tmp = rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = tmp;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}

void THash_SHA::add(const uint8_t* data, size_t n) {
  totalBytes_ += n;
  while (n > 0) {
    // Fills the block buffer to at most 64 bytes; a full one is hashed at once, so bufLen_ is
    // below 64 on return.
    size_t take = std::min(n, 64 - bufLen_);
    std::memcpy(buf_.data() + bufLen_, data, take);
    bufLen_ += take;
    data += take;
    n -= take;
    if (bufLen_ == 64) {
      transform(buf_.data());
      bufLen_ = 0;
    }
  }
}

void THash_SHA::finish() {
  if (finished_) return;
  // Taken before padding, because add counts the padding bytes as well.
  uint64_t bits = totalBytes_ * 8;
  uint8_t pad[72] = {0x80};
  // Pads to 56 bytes modulo 64, leaving eight for the length: 3 buffered bytes take 53, while 56
  // take 64 and spill into another block.
  size_t padLen = (bufLen_ < 56) ? 56 - bufLen_ : 120 - bufLen_;
  add(pad, padLen);
  uint8_t len[8];
  // The bit count goes out highest byte first.
  for (int i = 0; i < 8; ++i) len[i] = uint8_t(bits >> (56 - 8 * i));
  add(len, 8);
  // Makes a second finish harmless to the digest; init must run before the object hashes new data.
  finished_ = true;
}

Bytes THash_SHA::digest() const {
  Bytes out(20);
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) out[4 * i + k] = uint8_t(h_[i] >> (24 - 8 * k));
  return out;
}

void THash_CRC32::add(const uint8_t* data, size_t n) {
  uint32_t c = crc_;
  for (size_t i = 0; i < n; ++i) c = (c >> 8) ^ kCrc.t[(c ^ data[i]) & 0xFF];
  crc_ = c;
}

Bytes THash_CRC32::digest() const {
  Bytes out(4);
  // Lowest byte first, unlike the SHA digest: 0xCBF43926 becomes 26 39 F4 CB.
  putI32(out.data(), static_cast<int32_t>(final_));
  return out;
}

Bytes sha0(ByteView data) {
  THash_SHA h;
  h.add(data);
  h.finish();
  return h.digest();
}

uint32_t crc32Of(ByteView data) {
  THash_CRC32 h;
  h.add(data);
  h.finish();
  return h.value();
}

// The 20-byte digest gives at most 28 characters, the final "=" included.
std::string passwordCheckText(std::string_view password) { return base64LikeText(sha0(view(password))); }

}  // namespace fis::engine
