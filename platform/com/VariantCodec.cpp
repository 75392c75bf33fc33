/*
 * Turns Variants into bytes and back. The writer appends to a buffer owned by the caller, and the
 * reader moves a pointer through memory it does not own, so both buffers must outlive them. The
 * encoder and decodeAt each switch on the kind and call themselves for array items, so any change
 * of order or width in one switch needs the same change in the other.
 */
#include "VariantCodec.h"

#include <cstring>

#include "Dispatch.h"

namespace fis::com {

namespace {
// Bounds the recursion in decodeAt. The outermost array is at depth 0, so 64 nested arrays decode
// and a 65th raises.
constexpr int kMaxDepth = 64;
}

void ByteWriter::u32(uint32_t v) {
  // Shifting, not copying memory, fixes the byte order on any host: 0x01020304 is written as 04 03
  // 02 01.
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void ByteWriter::u64(uint64_t v) {
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void ByteWriter::f64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  u64(u);
}
void ByteWriter::raw(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out_.insert(out_.end(), b, b + n);
}
void ByteWriter::str(std::string_view s) {
  if (s.size() > 0xFFFFFFFFu) throw CodecError("Text too long to encode");
  u32(static_cast<uint32_t>(s.size()));
  raw(s.data(), s.size());
}

void ByteReader::need(size_t n) const {
  // Compares against the bytes left instead of forming p_ + n, which could run past the buffer for
  // a large n.
  if (static_cast<size_t>(end_ - p_) < n) throw CodecError("Truncated data: buffer ends early");
}
uint8_t ByteReader::u8() {
  need(1);
  return *p_++;
}
uint32_t ByteReader::u32() {
  need(4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
  p_ += 4;
  return v;
}
uint64_t ByteReader::u64() {
  need(8);
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
  p_ += 8;
  return v;
}
double ByteReader::f64() {
  uint64_t u = u64();
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
std::string ByteReader::str() {
  uint32_t n = u32();
  // Checked before the string is built, so a corrupt length raises instead of causing a huge
  // allocation.
  need(n);
  std::string s(reinterpret_cast<const char*>(p_), n);
  p_ += n;
  return s;
}
Bytes ByteReader::bytes(size_t n) {
  need(n);
  Bytes b(p_, p_ + n);
  p_ += n;
  return b;
}
void ByteReader::skip(size_t n) {
  need(n);
  p_ += n;
}

void VariantCodec::encode(const Variant& v, ByteWriter& w) {
  // The kind byte is the enum value, which is also the index in Variant's storage: reordering
  // either changes the format.
  w.u8(static_cast<uint8_t>(v.kind()));
  switch (v.kind()) {
    case VarKind::Empty: case VarKind::Null: break;
    case VarKind::Bool: w.u8(std::get<bool>(v.v_) ? 1 : 0); break;
    case VarKind::Int32: w.i32(std::get<int32_t>(v.v_)); break;
    case VarKind::Int64: w.i64(std::get<int64_t>(v.v_)); break;
    case VarKind::Double: w.f64(std::get<double>(v.v_)); break;
    case VarKind::Currency: w.i64(std::get<Currency>(v.v_).scaled); break;
    case VarKind::Date: w.f64(std::get<DateTime>(v.v_).days); break;
    case VarKind::String: w.str(std::get<std::string>(v.v_)); break;
    case VarKind::Bytes: {
      const Bytes& b = std::get<Bytes>(v.v_);
      if (b.size() > 0xFFFFFFFFu) throw CodecError("Byte array too long to encode");
      w.u32(static_cast<uint32_t>(b.size()));
      w.raw(b.data(), b.size());
      break;
    }
    case VarKind::Array: {
      const VarArray& a = v.arr();
      w.i32(a.low);
      w.u32(static_cast<uint32_t>(a.items.size()));
      // Each item carries its own kind byte, so kinds can mix. An array with low 0 and one Empty
      // item takes 1 + 4 + 4 + 1 = 10 bytes.
      for (const Variant& item : a.items) encode(item, w);
      break;
    }
    case VarKind::Dispatch: throw CodecError("An object reference cannot be encoded");
  }
}

Bytes VariantCodec::encode(const Variant& v) {
  Bytes out;
  ByteWriter w(out);
  encode(v, w);
  return out;
}

// Leaves the reader just after the value, so values can be read one after another.
Variant VariantCodec::decode(ByteReader& r) { return decodeAt(r, 0); }

Variant VariantCodec::decode(std::span<const uint8_t> buffer) {
  ByteReader r(buffer);
  Variant v = decodeAt(r, 0);
  if (!r.atEnd()) throw CodecError("Malformed data: bytes left after the value");
  return v;
}

Variant VariantCodec::decodeAt(ByteReader& r, int depth) {
  uint8_t k = r.u8();
  switch (static_cast<VarKind>(k)) {
    case VarKind::Empty: return Variant();
    case VarKind::Null: return Variant::null();
    case VarKind::Bool: {
      uint8_t b = r.u8();
      // Accepting other non-zero bytes as true would give one value several encodings.
      if (b > 1) throw CodecError("Malformed data: bad Boolean value");
      return Variant(b == 1);
    }
    case VarKind::Int32: return Variant(r.i32());
    case VarKind::Int64: return Variant(r.i64());
    case VarKind::Double: return Variant(r.f64());
    case VarKind::Currency: return Variant(Currency{r.i64()});
    case VarKind::Date: return Variant(DateTime{r.f64()});
    case VarKind::String: return Variant(r.str());
    case VarKind::Bytes: {
      uint32_t n = r.u32();
      return Variant(r.bytes(n));
    }
    case VarKind::Array: {
      if (depth >= kMaxDepth) throw CodecError("Malformed data: arrays nested too deeply");
      int32_t low = r.i32();
      uint32_t n = r.u32();
      // Each item takes at least one byte: a count beyond the rest of the buffer is corrupt.
      if (n > r.remaining()) throw CodecError("Malformed data: array count exceeds the buffer");
      // Worked out in 64 bits: low 2147483647 with 2 items gives 2147483648, which is refused here
      // instead of wrapping.
      const int64_t high = static_cast<int64_t>(low) + n - 1;
      if (high > INT32_MAX || high < INT32_MIN)
        throw CodecError("Malformed data: array bounds overflow");
      std::vector<Variant> items;
      items.reserve(n);
      for (uint32_t i = 0; i < n; ++i) items.push_back(decodeAt(r, depth + 1));
      return Variant::arrayOf(std::move(items), low);
    }
    default:
      throw CodecError("Malformed data: unknown value kind " + std::to_string(k));
  }
}

}  // namespace fis::com
