/*
 * Writes and reads the binary form of datasets: a header, the field definitions, and rows in a
 * full or a partial form. Except in fields of the Any class, the values carry no type of their
 * own, so rows can be read only with the definitions they were written with, and each reader must
 * take exactly what its writer put. RowEncoder adds quicker ways to write full rows, and their
 * bytes must equal those of writeRow, which also handles the values that need conversion.
 * Malformed input is refused through fail, which raises PacketError.
 */
#include "PacketCodec.h"

#include <bit>
#include <cstring>
#include <unordered_set>

#include "DatabaseError.h"
#include "FieldValue.h"
#include "Strings.h"

namespace fis::dataset::packet {

using com::ByteReader;
using com::ByteWriter;
using com::Variant;

namespace {
constexpr uint8_t kMagic[4] = {'F', 'D', 'S', 'P'};
// In bytes. A name length read from a packet is held against it before the name itself is taken.
constexpr size_t kMaxNameLength = 1024;

// Rounds up to whole bytes: 8 fields need one byte, 9 need two, none need none.
size_t bitmapBytes(size_t n) { return (n + 7) / 8; }

// Expects a value that is neither Empty nor Null, as callers record those in the bitmap only.
// `converted` is filled just for a value that is not yet in the field's form; otherwise the stored
// one is written without a copy.
void writeValue(ByteWriter& w, const FieldDef& def, const Variant& stored) {
  Variant converted;
  const Variant* p = &stored;
  if (!isNormalized(def, stored)) {
    converted = normalizeValue(def, stored);
    p = &converted;
  }
  const Variant& v = *p;
  switch (storageClassOf(def.type)) {
    case StorageClass::Int32: w.i32(v.toInt32()); break;
    case StorageClass::Int64: w.i64(v.toInt64()); break;
    case StorageClass::Bool: w.u8(v.toBool() ? 1 : 0); break;
    case StorageClass::Double: w.f64(v.toDouble()); break;
    // The scaled integer is stored, so an amount comes back exactly and not rounded through a
    // floating-point number.
    case StorageClass::Currency: w.i64(v.toCurrency().scaled); break;
    case StorageClass::Date: w.f64(v.toDate().days); break;
    case StorageClass::String: w.str(v.str()); break;
    case StorageClass::Bytes: {
      const auto& b = v.asBytes();
      w.u32(static_cast<uint32_t>(b.size()));
      w.raw(b.data(), b.size());
      break;
    }
    // The field type does not tell what kind of value is here, so the encoding has to carry the
    // kind itself.
    case StorageClass::Any: com::VariantCodec::encode(v, w); break;
  }
}

// `v` is converted when it has another kind; normalizeValue raises for what cannot be stored.
Variant readValue(ByteReader& r, const FieldDef& def) {
  // Mirrors writeValue case by case. A change of width or order in one needs the same change in
  // the other, or every later value is read from the wrong place.
  switch (storageClassOf(def.type)) {
    case StorageClass::Int32: return Variant(r.i32());
    case StorageClass::Int64: return Variant(r.i64());
    case StorageClass::Bool: {
      uint8_t b = r.u8();
      // Only 0 and 1 are ever written, so another byte means a damaged packet or a reader out of
      // step.
      if (b > 1) fail("Field '" + def.name + "': bad Boolean value");
      return Variant(b == 1);
    }
    case StorageClass::Double: return Variant(r.f64());
    case StorageClass::Currency: return Variant(com::Currency{r.i64()});
    case StorageClass::Date: return Variant::fromDate(r.f64());
    case StorageClass::String: return Variant(r.str());
    case StorageClass::Bytes: {
      uint32_t n = r.u32();
      return Variant(r.bytes(n));
    }
    case StorageClass::Any: {
      Variant v = com::VariantCodec::decode(r);
      // Empty stands for "not held" in partial rows and is expressed by their bitmap, so it may
      // not turn up as a stored value.
      if (v.isEmpty()) fail("Field '" + def.name + "': Empty value in a row");
      return v;
    }
  }
  return Variant::null();
}

void writeBitmap(ByteWriter& w, const std::vector<uint8_t>& bits) { w.raw(bits.data(), bits.size()); }

// Field i is bit i % 8 of byte i / 8, counted from the lowest bit: field 10 is bit 2 of byte 1.
bool bitSet(const uint8_t* bits, size_t i) { return (bits[i / 8] >> (i % 8)) & 1; }

// The bits above the last field must be zero; with 10 fields these are bits 2 to 7 of byte 1. When
// n is a multiple of 8 there are none, and bits[n / 8] would lie past the bitmap.
void checkSpareBits(const uint8_t* bits, size_t n) {
  if (n % 8 != 0 && (bits[n / 8] >> (n % 8)) != 0) fail("Bad row bitmap");
}

}  // namespace

void fail(const std::string& message) { throw PacketError(message); }

// The result views either the bytes inside `v` or those in `held`, so both must outlive it. A
// Bytes value is passed on without a copy, and only an array is converted into `held`.
std::span<const uint8_t> variantBytes(const Variant& v, const char* what, com::Bytes& held) {
  if (v.isEmptyOrNull()) fail(std::string("No ") + what);
  if (v.kind() == com::VarKind::Bytes) return v.asBytes();
  if (!v.isArray()) fail(std::string("Not a ") + what + ": a value of type " + com::varKindName(v.kind()));
  try {
    held = v.toBytes();
  } catch (const std::exception& e) {
    fail(std::string("Not a ") + what + ": " + e.what());
  }
  return held;
}

// Puts 11 bytes: four of signature, one of kind, two of version with the low byte first, and four
// of flags.
void writeHeader(ByteWriter& w, Kind kind, uint32_t flags) {
  w.raw(kMagic, 4);
  w.u8(static_cast<uint8_t>(kind));
  w.u8(static_cast<uint8_t>(kVersion & 0xFF));
  w.u8(static_cast<uint8_t>(kVersion >> 8));
  w.u32(flags);
}

Header readHeader(ByteReader& r) {
  // One test covers the 11 bytes of the header, so a short input is reported as such and not as a
  // failed read.
  if (r.remaining() < 11) fail("Not a data packet: too short");
  uint8_t magic[4];
  for (auto& m : magic) m = r.u8();
  if (std::memcmp(magic, kMagic, 4) != 0) fail("Not a data packet: bad signature");
  Header h;
  uint8_t kind = r.u8();
  // The number must be known before it is cast, as later code relies on the enum holding a
  // declared kind.
  if (kind != static_cast<uint8_t>(Kind::Data) && kind != static_cast<uint8_t>(Kind::Delta))
    fail("Unknown packet kind " + std::to_string(kind));
  h.kind = static_cast<Kind>(kind);
  uint16_t version = r.u8();
  version |= static_cast<uint16_t>(r.u8() << 8);
  if (version != kVersion) fail("Unsupported packet version " + std::to_string(version));
  h.flags = r.u32();
  return h;
}

// Gives each field a name that is unique when ASCII case is ignored, because readFieldDefs refuses
// duplicates. Unnamed fields are called after their position, and repeats get the first free
// number: ID, id, Id become ID, id_1, Id_2.
std::vector<std::string> packetFieldNames(const FieldDefs& defs) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < defs.size(); ++i) {
    std::string base = defs[i].name.empty() ? "COLUMN" + std::to_string(i + 1) : defs[i].name;
    if (base.size() > kMaxNameLength) fail("Field name too long: '" + base.substr(0, 40) + "...'");
    std::string name = base;
    for (int k = 1; !seen.insert(text::upperAscii(name)).second; ++k) name = base + "_" + std::to_string(k);
    names.push_back(std::move(name));
  }
  return names;
}

void writeFieldDefs(ByteWriter& w, const FieldDefs& defs) {
  if (defs.size() > kMaxFields) fail("Too many fields");
  const auto names = packetFieldNames(defs);
  w.u32(static_cast<uint32_t>(defs.size()));
  for (size_t k = 0; k < defs.size(); ++k) {
    const FieldDef& d = defs[k];
    w.str(names[k]);
    w.u8(static_cast<uint8_t>(d.type));
    w.i32(d.size);
    w.i32(d.precision);
    w.i32(d.scale);
    // The six flags are packed into 16 bits and stored low byte first, as readFieldDefs expects.
    uint16_t a = 0;
    if (d.required) a |= Required;
    if (d.readOnly) a |= ReadOnly;
    if (d.autoIncrement) a |= AutoIncrement;
    if (d.inKey) a |= InKey;
    if (d.inWhere) a |= InWhere;
    if (d.inUpdate) a |= InUpdate;
    w.u8(static_cast<uint8_t>(a & 0xFF));
    w.u8(static_cast<uint8_t>(a >> 8));
  }
}

FieldDefs readFieldDefs(ByteReader& r) {
  uint32_t n = r.u32();
  // Checked before reserve, so that a wrong count cannot ask for a huge allocation.
  if (n > kMaxFields) fail("Too many fields: " + std::to_string(n));
  FieldDefs defs;
  defs.reserve(n);
  std::unordered_set<std::string> seen;
  for (uint32_t i = 0; i < n; ++i) {
    FieldDef d;
    uint32_t len = r.u32();
    if (len == 0 || len > kMaxNameLength) fail("Bad field name length in field " + std::to_string(i + 1));
    auto raw = r.bytes(len);
    d.name.assign(raw.begin(), raw.end());
    if (!seen.insert(text::upperAscii(d.name)).second) fail("Duplicate field name '" + d.name + "'");
    uint8_t type = r.u8();
    // The range is tested before the cast, as storageClassOf and the switches later depend on a
    // known type.
    if (type >= kFieldTypeCount) fail("Field '" + d.name + "': unknown field type " + std::to_string(type));
    d.type = static_cast<FieldType>(type);
    d.size = r.i32();
    d.precision = r.i32();
    d.scale = r.i32();
    if (d.size < 0 || d.precision < 0 || d.scale < 0) fail("Field '" + d.name + "': negative size");
    uint16_t a = r.u8();
    a |= static_cast<uint16_t>(r.u8() << 8);
    // An unknown bit is refused and not dropped, so an attribute this reader does not understand
    // cannot get lost unnoticed.
    if (a & ~AllAttrs) fail("Field '" + d.name + "': unknown attributes");
    d.required = a & Required;
    d.readOnly = a & ReadOnly;
    d.autoIncrement = a & AutoIncrement;
    d.inKey = a & InKey;
    d.inWhere = a & InWhere;
    d.inUpdate = a & InUpdate;
    defs.push_back(std::move(d));
  }
  return defs;
}

namespace {


// The Variant kind of each storage class but Any (which takes the general path).
com::VarKind kindOf(StorageClass c) {
  // Any has no single kind, and Empty marks that here.
  switch (c) {
    case StorageClass::Int32: return com::VarKind::Int32;
    case StorageClass::Int64: return com::VarKind::Int64;
    case StorageClass::Bool: return com::VarKind::Bool;
    case StorageClass::Double: return com::VarKind::Double;
    case StorageClass::Currency: return com::VarKind::Currency;
    case StorageClass::Date: return com::VarKind::Date;
    case StorageClass::String: return com::VarKind::String;
    case StorageClass::Bytes: return com::VarKind::Bytes;
    case StorageClass::Any: break;
  }
  return com::VarKind::Empty;
}

// Types whose values of the right kind may still be out of the field's range.
bool rangeChecked(FieldType t) {
  return t == FieldType::SmallInt || t == FieldType::Word || t == FieldType::Date || t == FieldType::Time ||
         t == FieldType::Float || t == FieldType::FMTBcd;
}

// What the writer's typed puts take as it is, by the field's class: its own kind, for the
// range-checked types after their check.
uint16_t plainKindOf(StorageClass c) {
  using K = PlainValue::Kind;
  // Each kind is one bit of a mask, so a rule can hold a set of kinds and test one with a single
  // AND. Any gives an empty mask.
  switch (c) {
    case StorageClass::Int32: return 1u << unsigned(K::Int32);
    case StorageClass::Int64: return 1u << unsigned(K::Int64);
    case StorageClass::Bool: return 1u << unsigned(K::Bool);
    case StorageClass::Double: return 1u << unsigned(K::Double);
    case StorageClass::Currency: return 1u << unsigned(K::Currency);
    case StorageClass::Date: return 1u << unsigned(K::Date);
    case StorageClass::String: return 1u << unsigned(K::Text);
    case StorageClass::Bytes: return 1u << unsigned(K::Bytes);
    case StorageClass::Any: break;
  }
  return 0;
}

}  // namespace

// The first mask holds the kinds taken without a look at the value, the second those taken after a
// range check. A String field takes Null and Text freely; a SmallInt field takes Null freely and
// Int32 after its check. An Any field takes only Null this way.
PlainRule RowEncoder::plainRuleOf(StorageClass c, FieldType t) {
  const uint16_t own = plainKindOf(c);
  const uint16_t null = 1u << unsigned(PlainValue::Kind::Null);
  // Int64 and Currency values in a range-checked type (none today) take the general way.
  const bool checks = rangeChecked(t) && (c == StorageClass::Int32 || c == StorageClass::Double || c == StorageClass::Date);
  if (rangeChecked(t)) return {null, checks ? own : uint16_t(0), t};
  return {static_cast<uint16_t>(null | own), 0, t};
}

// `plan_` and `rules_` run parallel to `defs_`, with entry i for field i. They are worked out once
// so that writing a row does not have to classify the field types again.
RowEncoder::RowEncoder(FieldDefs defs) : defs_(std::move(defs)) {
  plan_.reserve(defs_.size());
  for (const FieldDef& d : defs_) {
    StorageClass c = storageClassOf(d.type);
    plan_.push_back({c, kindOf(c), rangeChecked(d.type)});
    rules_.push_back(plainRuleOf(c, d.type));
  }
}

// A row whose values all have their field's kind already (the usual case: values straight
// from a query) goes into the buffer in one step: its size first, then its bytes in place,
// with nothing allocated per value. The same bytes as writeValue gives; false leaves `out`
// alone and the row to the general path.
bool RowEncoder::appendPlain(com::Bytes& out, const Row& row) const {
  // The first pass only measures, so a row that must take the general path is found before `out`
  // is touched. The row must have one value per field, which write checks beforehand.
  const size_t nb = bitmapBytes(plan_.size());
  size_t total = nb;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i].isEmptyOrNull()) continue;
    const size_t n = plainSize(i, row[i]);
    if (n == SIZE_MAX) return false;
    total += n;
  }
  const size_t at = out.size();
  out.resize(at + total);
  // Taken after the resize, which may move the buffer. The null bits are only OR-ed in below, so
  // they count on the new bytes being zero.
  uint8_t* p = out.data() + at;
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i].isEmptyOrNull()) p[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  p += nb;
  for (size_t i = 0; i < row.size(); ++i)
    if (!row[i].isEmptyOrNull()) p = putPlain(p, i, row[i]);
  return true;
}

namespace {
// The stored size of a value by PlainValue::Kind, counted strings without their bytes.
constexpr uint8_t kPlainBytes[] = {0, 4, 8, 1, 8, 8, 8, 4, 4};
}  // namespace

// The row's bytes if every value is taken as it is: what the values' kinds and lengths give.
size_t RowEncoder::plainRowSize(std::span<const PlainValue> row) const {
  // SIZE_MAX means the row cannot be written this way. Kinds are not compared with the rules here;
  // putPlainRow does that. An Int32, a Null and a text of three bytes take 1 + 4 + 0 + 7 = 12
  // bytes.
  if (row.size() != rules_.size()) return SIZE_MAX;
  size_t total = bitmapBytes(rules_.size());
  for (const PlainValue& v : row) {
    total += kPlainBytes[static_cast<unsigned>(v.kind)];
    if (v.kind >= PlainValue::Kind::Text) {
      if (v.size > 0xFFFFFFFFu) return SIZE_MAX;  // no counted string holds it
      total += v.size;
    }
  }
  return total;
}

// A kind a field takes as it is costs a bit test, a kind within a range the field checks the
// check; anything else stops the row (false: what was written is to be dropped). Fixed-size
// values are stored eight bytes at a time (their value's bits, little-endian) and the pointer
// moves on by their size.
bool RowEncoder::putPlainRow(uint8_t* p, std::span<const PlainValue> row) const {
  using K = PlainValue::Kind;
  const size_t nb = bitmapBytes(rules_.size());
  // Cleared explicitly because only the bits of Null values are set afterwards.
  std::memset(p, 0, nb);
  uint8_t* q = p + nb;
  for (size_t i = 0; i < row.size(); ++i) {
    const PlainValue& v = row[i];
    if (!rules_[i].takes(v.kind, v.i32, v.d)) return false;
    if (v.kind == K::Null) {
      p[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    } else if (v.kind >= K::Text) {
      q = putCounted(q, v.data, v.size);
    } else if constexpr (std::endian::native == std::endian::little) {
      uint64_t bits;
      // Copies the eight bytes whichever 64-bit member was set. Bool and Int32 fill fewer bytes,
      // so the next lines take them from their own members and zero the rest.
      std::memcpy(&bits, &v.i64, 8);
      if (v.kind == K::Bool) bits = v.b ? 1 : 0;
      else if (v.kind == K::Int32) bits = static_cast<uint32_t>(v.i32);
      // Eight bytes are written even for a shorter value, and the next value overwrites the
      // surplus. After a final Bool, seven bytes beyond the row's size are touched, so the buffer
      // needs that much room.
      std::memcpy(q, &bits, 8);
      q += kPlainBytes[static_cast<unsigned>(v.kind)];
    } else {
      // On other byte orders each value is put by its own width, giving the same bytes as the
      // branch above. The default case serves Int64 and Currency.
      switch (v.kind) {
        case K::Int32: q = putLE(q, static_cast<uint32_t>(v.i32)); break;
        case K::Bool: *q++ = v.b ? 1 : 0; break;
        case K::Double:
        case K::Date: q = putLE(q, std::bit_cast<uint64_t>(v.d)); break;
        default: q = putLE(q, static_cast<uint64_t>(v.i64)); break;
      }
    }
  }
  return true;
}

// The count is checked before either path, because both pair values with fields by position. A
// false from appendPlain has left the buffer as it was, so writeRow can start the row there.
void RowEncoder::write(ByteWriter& w, const Row& row) const {
  if (row.size() != defs_.size())
    fail("Row has " + std::to_string(row.size()) + " values for " + std::to_string(defs_.size()) + " fields");
  if (!appendPlain(w.buffer(), row)) writeRow(w, defs_, row);
}

void writeRow(ByteWriter& w, const FieldDefs& defs, const Row& row) {
  if (row.size() != defs.size())
    fail("Row has " + std::to_string(row.size()) + " values for " + std::to_string(defs.size()) + " fields");
  // A fixed array avoids an allocation per row and holds the bits of at most kMaxFields fields,
  // the limit writeFieldDefs sets too.
  uint8_t nulls[kMaxFields / 8] = {};
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i].isEmptyOrNull()) nulls[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  w.raw(nulls, bitmapBytes(defs.size()));
  for (size_t i = 0; i < row.size(); ++i)
    if (!row[i].isEmptyOrNull()) writeValue(w, defs[i], row[i]);
}

// The bitmap comes first and decides which fields have bytes at all. The others follow in field
// order with nothing between them.
Row readRow(ByteReader& r, const FieldDefs& defs) {
  size_t nb = bitmapBytes(defs.size());
  auto nulls = r.bytes(nb);
  checkSpareBits(nulls.data(), defs.size());
  Row row;
  row.reserve(defs.size());
  for (size_t i = 0; i < defs.size(); ++i)
    row.push_back(bitSet(nulls.data(), i) ? Variant::null() : readValue(r, defs[i]));
  return row;
}

// Empty means the row does not hold the field, Null that it holds a Null. The row 7, Empty, Null
// gives the held bits 101 and the null bits 100, then the bytes of the 7 alone.
void writePartialRow(ByteWriter& w, const FieldDefs& defs, const Row& row) {
  if (row.size() != defs.size())
    fail("Row has " + std::to_string(row.size()) + " values for " + std::to_string(defs.size()) + " fields");
  std::vector<uint8_t> held(bitmapBytes(defs.size()), 0), nulls(bitmapBytes(defs.size()), 0);
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i].isEmpty()) continue;
    held[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    if (row[i].isNull()) nulls[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  writeBitmap(w, held);
  writeBitmap(w, nulls);
  for (size_t i = 0; i < row.size(); ++i)
    if (!row[i].isEmptyOrNull()) writeValue(w, defs[i], row[i]);
}

Row readPartialRow(ByteReader& r, const FieldDefs& defs) {
  size_t nb = bitmapBytes(defs.size());
  auto held = r.bytes(nb);
  auto nulls = r.bytes(nb);
  checkSpareBits(held.data(), defs.size());
  checkSpareBits(nulls.data(), defs.size());
  // Fields without a held bit keep the default value they get here.
  Row row(defs.size());
  for (size_t i = 0; i < defs.size(); ++i) {
    bool h = bitSet(held.data(), i), n = bitSet(nulls.data(), i);
    if (!h) {
      // The writer sets a null bit only together with the held bit, so a null bit alone shows a
      // damaged row.
      if (n) fail("Bad row bitmap");
      continue;
    }
    row[i] = n ? Variant::null() : readValue(r, defs[i]);
  }
  return row;
}

// Refuses a count whose items could not fit in the rest of the packet, before a caller acts on it.
// With 100 bytes left and at least 8 per item, 12 passes and 13 fails. Dividing avoids the
// overflow a product could have; a `minBytes` of 0 turns the test off.
uint32_t readCount(ByteReader& r, size_t minBytes, const char* what) {
  uint32_t n = r.u32();
  if (minBytes > 0 && n > r.remaining() / minBytes)
    fail(std::string("Bad ") + what + " count " + std::to_string(n));
  return n;
}

}  // namespace fis::dataset::packet
