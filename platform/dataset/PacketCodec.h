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

#include <span>

#include "FieldDef.h"
#include "FieldValue.h"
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

  // Value by value, for a source that has no Row (a query's message buffer), giving the bytes
  // write() gives for the same values: the row's Null bitmap (nullBitmapBytes, zero, a bit set
  // per Null), then each non-Null value in field order.
  size_t nullBitmapBytes() const;
  void writeValue(com::ByteWriter& w, size_t field, const com::Variant& v) const;  // v not Null
  void writeText(com::ByteWriter& w, size_t field, std::string_view s) const;
  void writeBytes(com::ByteWriter& w, size_t field, std::span<const uint8_t> b) const;
  // The quick forms: a value of the field's own kind (a text for a text field) appended as
  // writeValue would; false, with `out` untouched, for anything that needs a conversion.
  bool appendPlainValue(com::Bytes& out, size_t field, const com::Variant& v) const;
  bool appendPlainText(com::Bytes& out, size_t field, std::string_view s) const;

 private:
  struct Field {
    StorageClass cls;
    com::VarKind kind;  // Empty for the Any class
    bool rangeChecked;
  };
  bool appendPlain(com::Bytes& out, const Row& row) const;
  size_t plainSize(size_t field, const com::Variant& v) const;
  uint8_t* putPlain(uint8_t* p, size_t field, const com::Variant& v) const;
  FieldDefs defs_;
  std::vector<Field> plan_;
};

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
