/*
 * Turns a list of changed records into bytes and back, and answers what a field held before and
 * after a change. The encoded form is a header, the field definitions, a record count and then,
 * for each record, a status byte followed by the rows that status calls for. Encoding and decoding
 * must keep the same order, since only the status byte tells which rows follow.
 */
#include "DeltaPacket.h"

#include "DatabaseError.h"
#include "PacketCodec.h"

namespace fis::dataset {

using com::ByteReader;
using com::ByteWriter;
using com::Variant;

namespace {
// One shared Null, so that oldValue can return a reference even where no value is stored.
const Variant& nullValue() {
  static const Variant n = Variant::null();
  return n;
}
}  // namespace

const Variant& DeltaRecord::currentValue(size_t field) const {
  if (isAssigned(field)) return newValues[field];
  return oldValue(field);
}

const Variant& DeltaRecord::oldValue(size_t field) const {
  return field < oldValues.size() ? oldValues[field] : nullValue();
}

com::Bytes DeltaPacket::encode() const {
  com::Bytes out;
  ByteWriter w(out);
  packet::writeHeader(w, packet::Kind::Delta, 0);
  packet::writeFieldDefs(w, fields);
  // decode refuses such a packet too, so it is stopped before any record is written.
  if (fields.empty() && !records.empty()) packet::fail("Delta records without fields");
  w.u32(static_cast<uint32_t>(records.size()));
  for (const auto& rec : records) {
    w.u8(static_cast<uint8_t>(rec.status));
    switch (rec.status) {
      case UpdateStatus::Inserted:
        packet::writePartialRow(w, fields, rec.newValues);
        break;
      case UpdateStatus::Modified:
        packet::writeRow(w, fields, rec.oldValues);
        packet::writePartialRow(w, fields, rec.newValues);
        break;
      case UpdateStatus::Deleted:
        packet::writeRow(w, fields, rec.oldValues);
        break;
      default:
        packet::fail("Delta record without a change");
    }
  }
  return out;
}

DeltaPacket DeltaPacket::decode(std::span<const uint8_t> bytes) {
  try {
    ByteReader r(bytes);
    auto h = packet::readHeader(r);
    if (h.kind != packet::Kind::Delta) packet::fail("Not a delta packet: a data packet");
    if (h.flags != 0) packet::fail("Unknown packet flags");
    DeltaPacket d;
    d.fields = packet::readFieldDefs(r);
    // The smallest record is taken as a status byte plus one bit per field, rounded up to whole
    // bytes: 10 fields give 1 + 2 = 3.
    uint32_t n = packet::readCount(r, 1 + (d.fields.size() + 7) / 8, "record");
    if (d.fields.empty() && n != 0) packet::fail("Delta records without fields");
    d.records.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      DeltaRecord rec;
      uint8_t s = r.u8();
      // Checked before the cast, so the two tests below only meet a status from 1 to 3.
      if (s < 1 || s > 3) packet::fail("Bad record status " + std::to_string(s));
      rec.status = static_cast<UpdateStatus>(s);
      // A modified record has both rows, the old one first, as encode writes them.
      if (rec.status != UpdateStatus::Inserted) rec.oldValues = packet::readRow(r, d.fields);
      if (rec.status != UpdateStatus::Deleted) rec.newValues = packet::readPartialRow(r, d.fields);
      d.records.push_back(std::move(rec));
    }
    if (!r.atEnd()) packet::fail("Trailing bytes after the delta packet");
    return d;
  } catch (const PacketError&) {
    throw;
  } catch (const std::exception& e) {
    // Other exceptions, such as those of the reader, are wrapped so that callers need to catch
    // only PacketError.
    throw PacketError(std::string("Malformed delta packet: ") + e.what());
  }
}

DeltaPacket DeltaPacket::fromVariant(const Variant& v) {
  // Declared here so that bytes placed in it stay alive while decode reads the span.
  com::Bytes held;
  return decode(packet::variantBytes(v, "delta packet", held));
}

}  // namespace fis::dataset
