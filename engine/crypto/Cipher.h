// The block-cipher framework of the table engine (five processing modes, key set-up from a
// password) and the GOST 28147-89 cipher behind the encryption algorithm "5akxtqj".
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Bytes.h"

namespace fis::engine {

class EEncryptException : public std::runtime_error {
 public:
  EEncryptException(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

inline constexpr int kErrNotInitialized = 3;

// Modes: 0 chaining of the first row, 1 CBC, 2 8-bit CFB, 3 8-bit OFB, 4 ECB.
class TEncrypt {
 public:
  static constexpr int kMaxBlock = 8;
  virtual ~TEncrypt();

  virtual const char* className() const = 0;
  virtual size_t blockSize() const = 0;
  virtual size_t maxKeySize() const = 0;

  void setMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }
  bool initialized() const { return initialized_; }
  bool keyFromPassword() const { return keyFromPassword_; }

  // Key bytes (cut to the key area); without an initial vector the vector is E(FF..FF).
  void init(const uint8_t* key, size_t keyLen, const uint8_t* iv = nullptr);
  // Key = SHA-0 digest of the password bytes, no initial vector.
  void initKey(std::string_view password);
  // Returns the feedback register to the initial vector.
  void done();
  // Clears both flags, the vector and register to 0xFF, scratch and key area to 0.
  void wipe();

  // Source and destination may be the same buffer.
  void encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n);
  void decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n);

  const uint8_t* initialVector() const { return iv_.data(); }

 protected:
  TEncrypt();
  virtual void setupKey(const uint8_t* keyArea) = 0;
  virtual void encodeBlock(const uint8_t* in, uint8_t* out) const = 0;
  virtual void decodeBlock(const uint8_t* in, uint8_t* out) const = 0;

 private:
  void checkInit() const;
  void tailXor(const uint8_t* src, uint8_t* dst, size_t r, bool updateFeedback);
  void shiftIn(uint8_t b);

  std::array<uint8_t, kMaxBlock> iv_{};
  std::array<uint8_t, kMaxBlock> fb_{};
  std::array<uint8_t, kMaxBlock> scratch_{};
  std::array<uint8_t, 32> keyArea_{};
  int mode_ = 0;
  bool initialized_ = false;
  bool keyFromPassword_ = false;
};

class TEnc_Gost : public TEncrypt {
 public:
  TEnc_Gost() { wipe(); }
  ~TEnc_Gost() override;
  const char* className() const override { return "TEnc_Gost"; }
  size_t blockSize() const override { return 8; }
  size_t maxKeySize() const override { return 32; }

 protected:
  void setupKey(const uint8_t* keyArea) override;
  void encodeBlock(const uint8_t* in, uint8_t* out) const override;
  void decodeBlock(const uint8_t* in, uint8_t* out) const override;

 private:
  std::array<uint32_t, 8> k_{};
};

}  // namespace fis::engine
