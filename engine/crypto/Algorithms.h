// Compression and encryption algorithms of the table engine. A database names them in its
// engine header; they are found in two process-wide registries (AlgorithmRegistry.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Bytes.h"
#include "Cipher.h"

namespace fis::engine {

using ProgressEvent = std::function<void(int percent)>;

class TDataProcessAlgo {
 public:
  virtual ~TDataProcessAlgo() = default;
  virtual const char* className() const = 0;
  // Encodes (decodes) the whole of `src`, appending the result to `dst`.
  virtual void encodeStream(ByteView src, Bytes& dst) = 0;
  virtual void decodeStream(ByteView src, Bytes& dst) = 0;

  ProgressEvent onEncodeProgress;
  ProgressEvent onDecodeProgress;
};

// Levels: 0 maximum, 1 normal, 2 fast, 3 fastest.
class TCompressAlgo : public TDataProcessAlgo {
 public:
  virtual void setLevel(int level) { (void)level; }
  virtual int level() const { return 1; }
};

class TEncryptAlgo : public TDataProcessAlgo {
 public:
  // Streams run in chunks of at most 4096 bytes through the buffer operations; the cipher
  // state runs on from chunk to chunk.
  void encodeStream(ByteView src, Bytes& dst) override;
  void decodeStream(ByteView src, Bytes& dst) override;

  virtual void setMode(int mode) { (void)mode; }
  virtual int mode() const { return 0; }
  virtual void initKey(const std::string& password) = 0;
  virtual void done() = 0;
  virtual void encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) = 0;
  virtual void decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) = 0;

 private:
  void processStream(ByteView src, Bytes& dst, bool encode);
};

// An encryption algorithm over one cipher object of the class the concrete algorithm names.
class TEncAlgo_Base : public TEncryptAlgo {
 public:
  explicit TEncAlgo_Base(std::unique_ptr<TEncrypt> cipher) : cipher_(std::move(cipher)) {}
  void setMode(int mode) override { cipher_->setMode(mode); }
  int mode() const override { return cipher_->mode(); }
  void initKey(const std::string& password) override { cipher_->initKey(password); }
  void done() override { cipher_->done(); }
  void encodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) override { cipher_->encodeBuffer(src, dst, n); }
  void decodeBuffer(const uint8_t* src, uint8_t* dst, size_t n) override { cipher_->decodeBuffer(src, dst, n); }
  TEncrypt& cipher() { return *cipher_; }

 private:
  std::unique_ptr<TEncrypt> cipher_;
};

class TEncAlgo_Gost : public TEncAlgo_Base {
 public:
  TEncAlgo_Gost() : TEncAlgo_Base(std::make_unique<TEnc_Gost>()) {}
  const char* className() const override { return "TEncAlgo_Gost"; }
};

// "Zip": UCL NRV2E over 4096-byte source blocks, each written as [length LE32][bytes].
class TCompressAlgo_UCL : public TCompressAlgo {
 public:
  static constexpr size_t kBlock = 4096;
  static constexpr size_t kBound = kBlock + kBlock / 8 + 256;  // 4864
  TCompressAlgo_UCL();
  const char* className() const override { return "TCompressAlgo_UCL"; }
  void setLevel(int level) override { level_ = level; }
  int level() const override { return level_; }
  void encodeStream(ByteView src, Bytes& dst) override;
  // Corrupt input (a frame over the bound, a short read, a failed decompression) raises.
  void decodeStream(ByteView src, Bytes& dst) override;

 private:
  int uclLevel() const;
  int level_ = 1;
};

// "ZLIB": [source length LE32][zlib stream], or [-length][raw] when it does not shrink.
class TCompAlgo_Zlib : public TCompressAlgo {
 public:
  const char* className() const override { return "TCompAlgo_Zlib"; }
  void setLevel(int level) override { level_ = level; }
  int level() const override { return level_; }
  void encodeStream(ByteView src, Bytes& dst) override;
  void decodeStream(ByteView src, Bytes& dst) override;

 private:
  int zlibLevel() const;
  int level_ = 1;
};

}  // namespace fis::engine
