// Binary form of a Variant: used by data packets, client-dataset files and the remote wire.
// Layout: one kind byte, then the payload (little-endian):
//   Empty, Null: nothing; Bool: 1 byte; Int32: 4; Int64: 8; Double: 8 (IEEE); Currency: 8;
//   Date: 8 (IEEE day number); String: u32 length + UTF-8 bytes; Bytes: u32 length + bytes;
//   Array: i32 low, u32 count, then count Variants. Dispatch cannot be encoded.
// Decoding checks every length against the buffer and nests at most 64 arrays deep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "Variant.h"

namespace fis::com {

class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends little-endian values to a byte buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u32(uint32_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v);
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  void f64(double v);
  void raw(const void* p, size_t n);
  void str(std::string_view s);  // u32 length + bytes
  Bytes& buffer() { return out_; }

 private:
  Bytes& out_;
};

// Reads little-endian values with bounds checks; every overrun raises CodecError.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  explicit ByteReader(std::span<const uint8_t> s) : ByteReader(s.data(), s.size()) {}
  uint8_t u8();
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64();
  int64_t i64() { return static_cast<int64_t>(u64()); }
  double f64();
  std::string str();  // u32 length + bytes
  Bytes bytes(size_t n);
  void skip(size_t n);
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  bool atEnd() const { return p_ == end_; }

 private:
  void need(size_t n) const;
  const uint8_t* p_;
  const uint8_t* end_;
};

class VariantCodec {
 public:
  static void encode(const Variant& v, ByteWriter& w);
  static Bytes encode(const Variant& v);
  static Variant decode(ByteReader& r);
  // Decodes exactly one Variant that fills the whole buffer.
  static Variant decode(std::span<const uint8_t> buffer);

 private:
  static Variant decodeAt(ByteReader& r, int depth);
};

}  // namespace fis::com
