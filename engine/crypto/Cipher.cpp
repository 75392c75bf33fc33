/*
 * Runs buffers through a block cipher in one of five modes and supplies the GOST block transform.
 * Setting a key fills the key area, lets the concrete cipher derive its round keys and then fixes
 * the initial vector. In modes 0 to 3 the buffer calls advance a feedback register that carries
 * over from call to call until it is reset, so decoding must start from the same register state as
 * encoding did.
 */
#include "Cipher.h"

#include <algorithm>

#include "EngineError.h"
#include "Hash.h"

namespace fis::engine {

TEncrypt::TEncrypt() = default;
TEncrypt::~TEncrypt() = default;

// The mode is left alone, so it can be chosen before or after the key is set.
void TEncrypt::wipe() {
  initialized_ = false;
  keyFromPassword_ = false;
  iv_.fill(0xFF);
  fb_.fill(0xFF);
  scratch_.fill(0);
  keyArea_.fill(0);
}

void TEncrypt::init(const uint8_t* key, size_t keyLen, const uint8_t* iv) {
  wipe();
  // A short key stays padded with the zeros wipe left: a 20-byte digest fills the first 20 of 32
  // bytes. A longer key is cut.
  size_t n = std::min({keyLen, maxKeySize(), keyArea_.size()});
  if (n > 0) std::memcpy(keyArea_.data(), key, n);
  // Must precede the vector below, since encodeBlock already needs the round keys.
  setupKey(keyArea_.data());
  const size_t b = blockSize();
  if (iv) {
    // A vector passed in must hold at least one whole block.
    std::memcpy(iv_.data(), iv, b);
  } else {
    uint8_t ff[kMaxBlock];
    std::memset(ff, 0xFF, sizeof ff);
    encodeBlock(ff, iv_.data());
  }
  std::memcpy(fb_.data(), iv_.data(), b);
  initialized_ = true;
}

void TEncrypt::initKey(std::string_view password) {
  Bytes digest = sha0(view(password));
  init(digest.data(), digest.size(), nullptr);
  // Set last, because init wipes this flag.
  keyFromPassword_ = true;
}

// Without this reset the next buffer would continue the chain of the previous one.
void TEncrypt::done() { std::memcpy(fb_.data(), iv_.data(), blockSize()); }

void TEncrypt::checkInit() const {
  if (!initialized_) throw EEncryptException(kErrNotInitialized, formatMessage(msg::kNotInitialized, className()));
}

// Drops the oldest byte and appends the new one at the end; the ranges overlap, hence memmove.
void TEncrypt::shiftIn(uint8_t b) {
  const size_t n = blockSize();
  std::memmove(fb_.data(), fb_.data() + 1, n - 1);
  fb_[n - 1] = b;
}

// Tail of modes 0 and 1: K = E(F); output = input xor K; mode 0 also folds K into F.
void TEncrypt::tailXor(const uint8_t* src, uint8_t* dst, size_t r, bool updateFeedback) {
  uint8_t k[kMaxBlock];
  // Both directions encrypt the register here, so the same call encodes and decodes a tail.
  encodeBlock(fb_.data(), k);
  for (size_t i = 0; i < r; ++i) dst[i] = src[i] ^ k[i];
  if (updateFeedback)
    for (size_t i = 0; i < blockSize(); ++i) fb_[i] ^= k[i];
}

void TEncrypt::encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) {
  checkInit();
  const size_t b = blockSize();
  uint8_t* t = scratch_.data();
  uint8_t k[kMaxBlock];
  if (mode_ == 2 || mode_ == 3) {
    // These modes work byte by byte, using one block encryption and only its first byte for each,
    // so data may be split between calls anywhere.
    for (size_t i = 0; i < n; ++i) {
      encodeBlock(fb_.data(), k);
      uint8_t c = src[i] ^ k[0];
      dst[i] = c;
      shiftIn(mode_ == 2 ? c : k[0]);
    }
    return;
  }
  // With 8-byte blocks, 20 bytes give 16 in whole blocks and a tail of 4. A tail belongs at the
  // end of a unit, so callers that split data must cut at block boundaries.
  size_t whole = n - n % b;
  for (size_t off = 0; off < whole; off += b) {
    const uint8_t* p = src + off;
    uint8_t* c = dst + off;
    switch (mode_) {
      case 0:
        for (size_t i = 0; i < b; ++i) t[i] = p[i] ^ fb_[i];
        encodeBlock(t, c);
        // The register thus holds the initial vector xored with every cipher block so far.
        for (size_t i = 0; i < b; ++i) fb_[i] ^= c[i];
        break;
      case 1:
        for (size_t i = 0; i < b; ++i) t[i] = p[i] ^ fb_[i];
        encodeBlock(t, c);
        std::memcpy(fb_.data(), c, b);
        break;
      default:  // 4 and any other value: electronic codebook
        std::memcpy(t, p, b);
        encodeBlock(t, c);
        break;
    }
  }
  size_t r = n - whole;
  if (r == 0) return;
  if (mode_ == 0 || mode_ == 1)
    tailXor(src + whole, dst + whole, r, mode_ == 0);
  else if (src != dst)
    std::memmove(dst + whole, src + whole, r);
}

void TEncrypt::decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) {
  checkInit();
  const size_t b = blockSize();
  uint8_t* t = scratch_.data();
  uint8_t k[kMaxBlock];
  uint8_t c[kMaxBlock];
  if (mode_ == 2 || mode_ == 3) {
    for (size_t i = 0; i < n; ++i) {
      // The key stream comes from encodeBlock in decoding too; decodeBlock serves only the block
      // modes.
      encodeBlock(fb_.data(), k);
      uint8_t ci = src[i];
      shiftIn(mode_ == 2 ? ci : k[0]);
      dst[i] = ci ^ k[0];
    }
    return;
  }
  size_t whole = n - n % b;
  for (size_t off = 0; off < whole; off += b) {
    // The cipher block is saved first because writing the plain text may overwrite it when both
    // buffers are the same, and the register still needs it.
    std::memcpy(c, src + off, b);
    uint8_t* p = dst + off;
    switch (mode_) {
      case 0: {
        decodeBlock(c, t);
        for (size_t i = 0; i < b; ++i) {
          // Uses the old register byte before the next line changes it.
          p[i] = t[i] ^ fb_[i];
          fb_[i] ^= c[i];
        }
        break;
      }
      case 1:
        decodeBlock(c, t);
        for (size_t i = 0; i < b; ++i) p[i] = t[i] ^ fb_[i];
        std::memcpy(fb_.data(), c, b);
        break;
      default:
        decodeBlock(c, p);
        break;
    }
  }
  size_t r = n - whole;
  if (r == 0) return;
  if (mode_ == 0 || mode_ == 1)
    tailXor(src + whole, dst + whole, r, mode_ == 0);
  else if (src != dst)
    std::memmove(dst + whole, src + whole, r);
}

// ---- GOST 28147-89 ----

namespace {

// Substitution boxes K1..K8 of the GOST R 34.11-94 test parameter set; K1 acts on the
// lowest four bits.
constexpr uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

// Four combined tables, two boxes each, with the 11-bit left rotation folded in.
struct GostTables {
  uint32_t t[4][256];
  GostTables() {
    for (int j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t v = uint32_t(kSBox[2 * j + 1][i >> 4]) << 4 | kSBox[2 * j][i & 15];
        v <<= 8 * j;
        // Example for j = 0, i = 0: the boxes give 14 and 4, so v is 0xE4, and rotated left by 11
        // it becomes 0x72000.
        t[j][i] = (v << 11) | (v >> 21);
      }
  }
};
const GostTables kGost;

inline uint32_t gostF(uint32_t x) {
  // Each table fills different result bits, so xor simply joins the four parts.
  return kGost.t[0][x & 0xFF] ^ kGost.t[1][(x >> 8) & 0xFF] ^ kGost.t[2][(x >> 16) & 0xFF] ^
         kGost.t[3][x >> 24];
}

}  // namespace

TEnc_Gost::~TEnc_Gost() { k_.fill(0); }

// Reads all 32 bytes as eight little-endian words, whatever the length of the key supplied.
void TEnc_Gost::setupKey(const uint8_t* keyArea) {
  for (int i = 0; i < 8; ++i) k_[i] = getU32(keyArea + 4 * i);
}

// Does 32 rounds: three passes with the keys in rising order, then one in falling order. Each loop
// step does two rounds with the halves in alternating roles, which saves a swap; the halves are
// exchanged once on output instead.
void TEnc_Gost::encodeBlock(const uint8_t* in, uint8_t* out) const {
  uint32_t n1 = getU32(in), n2 = getU32(in + 4);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 8; i += 2) {
      n2 ^= gostF(n1 + k_[i]);
      n1 ^= gostF(n2 + k_[i + 1]);
    }
  for (int i = 7; i > 0; i -= 2) {
    n2 ^= gostF(n1 + k_[i]);
    n1 ^= gostF(n2 + k_[i - 1]);
  }
  putI32(out, static_cast<int32_t>(n2));
  putI32(out + 4, static_cast<int32_t>(n1));
}

// The same rounds with the key order reversed: one rising pass, then three falling. Both words are
// read before any output, so both pointers may be equal.
void TEnc_Gost::decodeBlock(const uint8_t* in, uint8_t* out) const {
  uint32_t n1 = getU32(in), n2 = getU32(in + 4);
  for (int i = 0; i < 8; i += 2) {
    n2 ^= gostF(n1 + k_[i]);
    n1 ^= gostF(n2 + k_[i + 1]);
  }
  for (int r = 0; r < 3; ++r)
    for (int i = 7; i > 0; i -= 2) {
      n2 ^= gostF(n1 + k_[i]);
      n1 ^= gostF(n2 + k_[i - 1]);
    }
  putI32(out, static_cast<int32_t>(n2));
  putI32(out + 4, static_cast<int32_t>(n1));
}

}  // namespace fis::engine
