// Hashes of the table engine: SHA-0 for the password check and the cipher key, CRC-32 for
// the read-back check of blob writes, and the digest text forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Bytes.h"

namespace fis::engine {

// Text forms of a digest: 16 upper-case hex, 64 the Base64-like form; any other form gives
// the digest bytes themselves.
enum DigestForm : int { kFormHex = 16, kFormBase64Like = 64 };
std::string digestText(ByteView digest, int form = kFormBase64Like);
// Base64-like text: each 3-byte group stops once its remaining bits are all zero.
std::string base64LikeText(ByteView digest);

class THash {
 public:
  virtual ~THash() = default;
  virtual void init() = 0;
  virtual void add(const uint8_t* data, size_t n) = 0;
  virtual void finish() = 0;
  virtual Bytes digest() const = 0;
  virtual size_t digestSize() const = 0;
  void add(ByteView b) { add(b.data(), b.size()); }
  std::string digestText(int form = kFormBase64Like) const { return fis::engine::digestText(digest(), form); }
};

// SHA-0 (FIPS 180, 1993): the SHA schedule without the one-bit rotation.
class THash_SHA : public THash {
 public:
  THash_SHA() { init(); }
  using THash::add;
  void init() override;
  void add(const uint8_t* data, size_t n) override;
  void finish() override;
  Bytes digest() const override;
  size_t digestSize() const override { return 20; }

 private:
  void transform(const uint8_t* block);
  std::array<uint32_t, 5> h_{};
  std::array<uint8_t, 64> buf_{};
  size_t bufLen_ = 0;
  uint64_t totalBytes_ = 0;
  bool finished_ = false;
};

// CRC-32 with the reflected polynomial 0xEDB88320.
class THash_CRC32 : public THash {
 public:
  THash_CRC32() { init(); }
  using THash::add;
  void init() override { crc_ = 0xFFFFFFFFu; final_ = 0; }
  void add(const uint8_t* data, size_t n) override;
  void finish() override { final_ = ~crc_; }
  Bytes digest() const override;
  size_t digestSize() const override { return 4; }
  uint32_t value() const { return final_; }

 private:
  uint32_t crc_ = 0xFFFFFFFFu;
  uint32_t final_ = 0;
};

Bytes sha0(ByteView data);
uint32_t crc32Of(ByteView data);
// The password-check text: the Base64-like form of the SHA-0 digest of the password bytes.
std::string passwordCheckText(std::string_view password);

}  // namespace fis::engine
