// The binary layout shared by data packets, delta packets and client-dataset files.
//
//   magic "FDSP", u8 packet kind (1 data, 2 delta), u16 format version, u32 flags,
//   u32 field count, the field definitions, u32 row count, the rows, then the kind's own tail.
// A field definition: name (u32 length + UTF-8), u8 type code (0..37), i32 size, i32 precision,
// i32 scale, u16 attributes (see FieldAttr).
// A row: a bitmap of Null fields (bit set = Null), then each non-Null value in field order.
// A partial row (delta new values, inserted records) starts with a bitmap of the fields it holds;
// only those are in its Null bitmap and values.
// Values by storage class: Int32 i32, Int64 i64, Bool u8 (0/1), Double f64, Currency i64 (scaled
// by 10000), Date f64 (OLE day number), String and Bytes u32 length + bytes, Any the Variant codec.
// Everything is little-endian. Readers check every count and length against the buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "FieldDef.h"
#include "FieldValue.h"
#include "PlainValue.h"
#include "UpdateStatus.h"
#include "VariantCodec.h"

namespace fis::dataset::packet {

enum class Kind : uint8_t { Data = 1, Delta = 2 };
constexpr uint16_t kVersion = 1;
constexpr uint32_t kFlagChangeLog = 1;  // a data packet that carries pending changes
constexpr uint32_t kMaxFields = 4096;

enum FieldAttr : uint16_t {
  Required = 1, ReadOnly = 2, AutoIncrement = 4, InKey = 8, InWhere = 16, InUpdate = 32,
  AllAttrs = 63,
};

struct Header {
  Kind kind;
  uint32_t flags = 0;
};

void writeHeader(com::ByteWriter& w, Kind kind, uint32_t flags);
Header readHeader(com::ByteReader& r);  // checks magic, kind and version

// Names as a packet carries them: an empty name becomes "COLUMN<n>" (n from 1), a name met
// before (ignoring case) gets "_1", "_2", ... appended, as unnamed and repeated columns of a
// query would otherwise make a packet that cannot be read.
std::vector<std::string> packetFieldNames(const FieldDefs& defs);
void writeFieldDefs(com::ByteWriter& w, const FieldDefs& defs);
FieldDefs readFieldDefs(com::ByteReader& r);

// Writes a full row; values not yet of the field's kind are converted (Empty counts as Null).
void writeRow(com::ByteWriter& w, const FieldDefs& defs, const Row& row);
Row readRow(com::ByteReader& r, const FieldDefs& defs);

// writeRow for many rows of the same fields: what each field needs is worked out once, and a
// row whose values already have their fields' kinds is written without conversions.
class RowEncoder {
 public:
  explicit RowEncoder(FieldDefs defs);
  void write(com::ByteWriter& w, const Row& row) const;

  // The quick form: a value of its field's own kind (and one a range-checked field allows) is
  // written without a conversion, the bytes writeRow gives. plainSize is SIZE_MAX for a value
  // that must take the general way; putPlain writes plainSize bytes at p.
  size_t plainSize(size_t field, const com::Variant& v) const;
  uint8_t* putPlain(uint8_t* p, size_t field, const com::Variant& v) const;
  // The same for a row of values with no Variant, by what its fields take as it is (plainRule).
  // plainRowSize is the row's bytes (Null bitmap included) when all are taken (SIZE_MAX for a
  // row of the wrong length); putPlainRow writes them at p, which must have 8 bytes of room
  // beyond, or gives false when a value must take the general way.
  size_t plainRowSize(std::span<const PlainValue> row) const;
  bool putPlainRow(uint8_t* p, std::span<const PlainValue> row) const;
  const PlainRule& plainRule(size_t field) const { return rules_[field]; }

 private:
  struct Field {
    StorageClass cls;
    com::VarKind kind;  // Empty for the Any class
    bool rangeChecked;
  };
  static PlainRule plainRuleOf(StorageClass c, FieldType t);
  bool appendPlain(com::Bytes& out, const Row& row) const;
  std::vector<PlainRule> rules_;
  FieldDefs defs_;
  std::vector<Field> plan_;
};

template <class T>
uint8_t* putLE(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof(T));  // one store
  } else {
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  }
  return p + sizeof(T);
}

// A u32 length, then the bytes.
inline uint8_t* putCounted(uint8_t* p, const void* data, size_t n) {
  p = putLE(p, static_cast<uint32_t>(n));
  if (n > 0) std::memcpy(p, data, n);
  return p + n;
}

inline size_t RowEncoder::plainSize(size_t i, const com::Variant& v) const {
  const Field& f = plan_[i];
  if (v.kind() != f.kind || f.kind == com::VarKind::Empty) return SIZE_MAX;
  if (f.rangeChecked && !inFieldRange(defs_[i], v)) return SIZE_MAX;
  switch (f.cls) {
    case StorageClass::Int32: return 4;
    case StorageClass::Bool: return 1;
    case StorageClass::Int64:
    case StorageClass::Double:
    case StorageClass::Currency:
    case StorageClass::Date: return 8;
    case StorageClass::String: return v.str().size() > 0xFFFFFFFFu ? SIZE_MAX : 4 + v.str().size();
    case StorageClass::Bytes: return v.asBytes().size() > 0xFFFFFFFFu ? SIZE_MAX : 4 + v.asBytes().size();
    case StorageClass::Any: return SIZE_MAX;
  }
  return SIZE_MAX;
}

inline uint8_t* RowEncoder::putPlain(uint8_t* p, size_t i, const com::Variant& v) const {
  switch (plan_[i].cls) {
    case StorageClass::Int32: return putLE(p, static_cast<uint32_t>(v.toInt32()));
    case StorageClass::Int64: return putLE(p, static_cast<uint64_t>(v.toInt64()));
    case StorageClass::Bool: *p++ = v.toBool() ? 1 : 0; return p;
    case StorageClass::Double: return putLE(p, std::bit_cast<uint64_t>(v.toDouble()));
    case StorageClass::Currency: return putLE(p, static_cast<uint64_t>(v.toCurrency().scaled));
    case StorageClass::Date: return putLE(p, std::bit_cast<uint64_t>(v.toDate().days));
    case StorageClass::String: return putCounted(p, v.str().data(), v.str().size());
    case StorageClass::Bytes: return putCounted(p, v.asBytes().data(), v.asBytes().size());
    case StorageClass::Any: return p;  // not taken: plainSize refuses it
  }
  return p;
}


// Writes a partial row: Empty values are the fields left out.
void writePartialRow(com::ByteWriter& w, const FieldDefs& defs, const Row& row);
Row readPartialRow(com::ByteReader& r, const FieldDefs& defs);

// A count of items that each take at least `minBytes`, checked against what is left.
uint32_t readCount(com::ByteReader& r, size_t minBytes, const char* what);

// Raises a PacketError with the message.
[[noreturn]] void fail(const std::string& message);

// The bytes of a packet a Variant carries: a byte string as it is, or an array of byte values
// copied into `held`. Anything else raises a PacketError naming `what` ("data packet", ...).
std::span<const uint8_t> variantBytes(const com::Variant& v, const char* what, com::Bytes& held);

}  // namespace fis::dataset::packet
