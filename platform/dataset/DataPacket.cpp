/*
 * Turns tables into data-packet bytes and back: header, field definitions, row count, rows and,
 * when the header flag says so, the pending changes. encode and decode work on a whole DataPacket,
 * while DataPacketWriter builds the bytes row by row and cannot carry changes. In the writer,
 * bytes before used_ are finished rows and bytes after it are spare room, a split that each way of
 * adding a row has to keep. The row count is written as zero at first and filled in by finish,
 * after which the writer refuses further rows.
 */
#include "DataPacket.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "DatabaseError.h"
#include "PacketCodec.h"

namespace fis::dataset {

using com::ByteReader;
using com::ByteWriter;
using com::Variant;

const Variant& DataPacket::value(size_t row, std::string_view field) const {
  int f = fieldIndex(field);
  if (f < 0) throw DatabaseError("Field '" + std::string(field) + "' not found");
  if (row >= rows.size()) throw DatabaseError("Row " + std::to_string(row) + " out of range");
  return rows[row][static_cast<size_t>(f)];
}

namespace {

constexpr size_t kRoomPerRow = 4096;  // below this much room the buffer grows before a row
constexpr size_t kRoomStep = 16384;  // room made ahead for rows laid out in place

// Each change is a status byte, a four-byte row index and then either the original row or, for an
// insert, one bit per field telling which were assigned.
void writeChanges(ByteWriter& w, const DataPacket& p) {
  w.u32(static_cast<uint32_t>(p.changes.size()));
  for (const auto& c : p.changes) {
    w.u8(static_cast<uint8_t>(c.status));
    w.u32(c.row);
    switch (c.status) {
      case UpdateStatus::Modified:
      case UpdateStatus::Deleted:
        packet::writeRow(w, p.fields, c.original);
        break;
      case UpdateStatus::Inserted: {
        if (c.assigned.size() != p.fields.size()) packet::fail("Pending insert with a bad field mask");
        // Rounded up to whole bytes, lowest bit first: 10 fields take 2 bytes, and field 9 is bit
        // 1 of byte 1. readChanges unpacks in the same order.
        std::vector<uint8_t> bits((p.fields.size() + 7) / 8, 0);
        for (size_t i = 0; i < c.assigned.size(); ++i)
          if (c.assigned[i]) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        w.raw(bits.data(), bits.size());
        break;
      }
      default:
        packet::fail("Pending change without a status");
    }
  }
}

void readChanges(ByteReader& r, DataPacket& p) {
  // 5 is the least a change can take: the status byte and the row index.
  uint32_t n = packet::readCount(r, 5, "change");
  std::vector<bool> rowSeen(p.rows.size(), false);
  for (uint32_t k = 0; k < n; ++k) {
    PendingChange c;
    uint8_t s = r.u8();
    if (s < 1 || s > 3) packet::fail("Bad change status " + std::to_string(s));
    c.status = static_cast<UpdateStatus>(s);
    c.row = r.u32();
    // A deleted record is not among the rows, so its index may also be the one just past the end:
    // with 3 rows a delete may say 0 to 3, other changes 0 to 2.
    size_t limit = c.status == UpdateStatus::Deleted ? p.rows.size() + 1 : p.rows.size();
    if (c.row >= limit) packet::fail("Change refers to row " + std::to_string(c.row) + " outside the packet");
    // Deletes may share an index, and theirs can lie one past the end of rowSeen, so they stay out
    // of the duplicate check.
    if (c.status != UpdateStatus::Deleted) {
      if (rowSeen[c.row]) packet::fail("Two changes for row " + std::to_string(c.row));
      rowSeen[c.row] = true;
    }
    if (c.status == UpdateStatus::Inserted) {
      auto bits = r.bytes((p.fields.size() + 7) / 8);
      c.assigned.resize(p.fields.size());
      for (size_t i = 0; i < p.fields.size(); ++i) c.assigned[i] = (bits[i / 8] >> (i % 8)) & 1;
    } else {
      c.original = packet::readRow(r, p.fields);
    }
    p.changes.push_back(std::move(c));
  }
}

}  // namespace

com::Bytes DataPacket::encode() const {
  com::Bytes out;
  ByteWriter w(out);
  // The flag must follow the same condition as the writeChanges call below, since decode reads
  // changes only when it is set and otherwise refuses the extra bytes.
  packet::writeHeader(w, packet::Kind::Data, changes.empty() ? 0 : packet::kFlagChangeLog);
  packet::writeFieldDefs(w, fields);
  if (fields.empty() && !rows.empty()) packet::fail("Rows without fields");
  w.u32(static_cast<uint32_t>(rows.size()));
  const packet::RowEncoder rowEncoder(fields);
  for (const auto& row : rows) rowEncoder.write(w, row);
  if (!changes.empty()) writeChanges(w, *this);
  return out;
}

DataPacket DataPacket::decode(std::span<const uint8_t> bytes) {
  try {
    ByteReader r(bytes);
    auto h = packet::readHeader(r);
    if (h.kind != packet::Kind::Data) packet::fail("Not a data packet: a delta packet");
    if (h.flags & ~packet::kFlagChangeLog) packet::fail("Unknown packet flags");
    DataPacket p;
    p.fields = packet::readFieldDefs(r);
    // A row takes at least one bit per field, in whole bytes: 9 fields give 2.
    size_t rowMin = (p.fields.size() + 7) / 8;
    uint32_t n = packet::readCount(r, rowMin, "row");
    // Without fields the minimum row size is 0 and puts no bound on the count, so this has to come
    // before the reserve.
    if (p.fields.empty() && n != 0) packet::fail("Rows without fields");
    p.rows.reserve(n);
    for (uint32_t i = 0; i < n; ++i) p.rows.push_back(packet::readRow(r, p.fields));
    if (h.flags & packet::kFlagChangeLog) readChanges(r, p);
    if (!r.atEnd()) packet::fail("Trailing bytes after the data packet");
    return p;
  } catch (const PacketError&) {
    throw;
  } catch (const std::exception& e) {
    // Other exceptions, such as a failed allocation, become PacketError too, so callers have one
    // type to catch.
    throw PacketError(std::string("Malformed data packet: ") + e.what());
  }
}

DataPacket DataPacket::fromVariant(const Variant& v) {
  com::Bytes held;
  return decode(packet::variantBytes(v, "data packet", held));
}

DataPacketWriter::DataPacketWriter(FieldDefs fields) : fields_(std::move(fields)) {
  auto names = packet::packetFieldNames(fields_);
  // The names are replaced before the definitions are written and the encoder is built, so both
  // see the same ones.
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i].name = names[i];
  ByteWriter w(out_);
  packet::writeHeader(w, packet::Kind::Data, 0);
  packet::writeFieldDefs(w, fields_);
  // Remembers where the four count bytes start, for finish to overwrite.
  countAt_ = out_.size();
  w.u32(0);
  used_ = out_.size();
  encoder_ = std::make_unique<packet::RowEncoder>(fields_);
  for (size_t i = 0; i < fields_.size(); ++i) rules_.push_back(encoder_->plainRule(i));
}

DataPacketWriter::~DataPacketWriter() = default;
DataPacketWriter::DataPacketWriter(DataPacketWriter&&) noexcept = default;

// Large packets grow four times at a step: fewer copies of what was written, and the room not
// yet written to costs no memory until it is.
static void roomForRow(com::Bytes& out) {
  // Starts at 65536 bytes and then goes to 262144 once less than 4096 are free. Only capacity
  // changes, so the size still marks where the next row goes.
  if (out.capacity() - out.size() < kRoomPerRow) out.reserve(std::max(out.capacity() * 4, size_t{1} << 16));
}

void DataPacketWriter::addRow(const Row& row) {
  if (done_) throw DatabaseError("Data packet already finished");
  if (fields_.empty()) packet::fail("Rows without fields");
  // ByteWriter appends at the end of the buffer, so room left over from take is cut off first;
  // otherwise zero bytes would separate the rows.
  out_.resize(used_);
  roomForRow(out_);
  ByteWriter w(out_);
  try {
    encoder_->write(w, row);
  } catch (...) {
    out_.resize(used_);  // a refused row leaves nothing behind
    throw;
  }
  used_ = out_.size();
  ++rows_;
}

// Rows laid out in place are written into room made ahead (zero bytes past used_), a step at a
// time, so that a row costs no call that resizes the buffer.
uint8_t* DataPacketWriter::take(size_t n) {
  // With 20 bytes of room left and 100 wanted, the buffer is extended to used_ + 16384. Growing
  // may move it, so pointers from earlier calls do not survive.
  if (out_.size() - used_ < n) {
    const size_t want = used_ + std::max(n, kRoomStep);
    if (want > out_.capacity()) out_.reserve(std::max(out_.capacity() * 4, want));
    out_.resize(want);
  }
  uint8_t* p = out_.data() + used_;
  used_ += n;
  return p;
}

namespace {
Variant variantOf(const PlainValue& v) {
  using K = PlainValue::Kind;
  switch (v.kind) {
    case K::Null: break;
    case K::Int32: return Variant(v.i32);
    case K::Int64: return Variant(v.i64);
    case K::Bool: return Variant(v.b);
    case K::Double: return Variant(v.d);
    case K::Currency: return Variant(com::Currency{v.i64});
    case K::Date: return Variant::fromDate(v.d);
    case K::Text: return Variant(v.text());
    case K::Bytes: {
      const auto* p = static_cast<const uint8_t*>(v.data);
      return Variant(com::Bytes(p, p + v.size));
    }
  }
  return Variant::null();
}
}  // namespace

void DataPacketWriter::putRow(std::span<const PlainValue> row) {
  // A finished writer or one without fields skips the fast path, and addRow below raises the
  // error.
  if (!done_ && !fields_.empty()) {
    const size_t n = encoder_->plainRowSize(row);
    if (n != SIZE_MAX) {
      const size_t mark = used_;
      // Takes 8 bytes more than the row needs and gives them back afterwards: a 40-byte row takes
      // 48 and moves used_ on by 40.
      const bool plain = encoder_->putPlainRow(take(n + 8), row);
      used_ -= 8;  // the slack stays room
      if (plain) {
        ++rows_;
        return;
      }
      // Drops the partly written row, so that addRow starts again at the same place.
      used_ = mark;
    }
  }
  // A value that converts, or a row of the wrong length: as a Row of Variants, which addRow
  // converts or refuses.
  Row values;
  values.reserve(row.size());
  for (const PlainValue& v : row) values.push_back(variantOf(v));
  addRow(values);
}

uint8_t* DataPacketWriter::rawRowRoom(size_t most) {
  if (done_) throw DatabaseError("Data packet already finished");
  if (fields_.empty()) packet::fail("Rows without fields");
  uint8_t* p = take(most);
  // used_ is back where it was, so the row counts only once endRawRow is called, which must happen
  // before another row is added.
  used_ -= most;  // room until the row is ended
  return p;
}

void DataPacketWriter::endRawRow(size_t n) {
  if (done_) throw DatabaseError("Data packet already finished");
  if (n > out_.size() - used_) throw DatabaseError("Data packet row larger than its room");
  used_ += n;
  ++rows_;
}

com::Bytes DataPacketWriter::finish() {
  if (done_) throw DatabaseError("Data packet already finished");
  done_ = true;
  // Spare room must go, as decode refuses trailing bytes.
  out_.resize(used_);
  // Lowest byte first: 300 rows are stored as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out_[countAt_ + i] = static_cast<uint8_t>(rows_ >> (8 * i));
  return std::move(out_);
}

}  // namespace fis::dataset
