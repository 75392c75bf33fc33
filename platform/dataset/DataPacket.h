// A data packet: field definitions and rows, carried across servers as a Variant of Bytes.
// A packet may also carry the pending changes of the client dataset it was taken from, so that
// a dataset saved to a file or handed on as data keeps its change log; readers that only want
// the rows can ignore them (the rows are the current values).
//
//   DataPacket p;
//   p.fields = {{.name = "FID", .type = FieldType::Integer}, {.name = "FName", .type = FieldType::String, .size = 40}};
//   p.rows.push_back({Variant(1), Variant("cash")});
//   Variant v = p.toVariant();                 // what GetDataBySQL answers
//   DataPacket q = DataPacket::fromVariant(v); // raises PacketError on anything malformed
#pragma once

#include <memory>
#include <span>

#include "FieldDef.h"
#include "PlainValue.h"
#include "UpdateStatus.h"
#include "Variant.h"

namespace fis::dataset {

// One pending change of a packet's change log.
struct PendingChange {
  UpdateStatus status = UpdateStatus::Modified;
  // Modified, Inserted: the index of the changed row in `rows`.
  // Deleted: the index in `rows` before which the deleted record stood (rows.size() at the end).
  uint32_t row = 0;
  Row original;                // Modified, Deleted: the values before the change
  std::vector<bool> assigned;  // Inserted: the fields that were assigned
  bool operator==(const PendingChange&) const = default;
};

class DataPacket {
 public:
  FieldDefs fields;
  std::vector<Row> rows;
  std::vector<PendingChange> changes;  // in change order; empty for a plain result set

  int fieldIndex(std::string_view name) const { return findFieldIndex(fields, name); }
  const com::Variant& value(size_t row, std::string_view field) const;  // raises for an unknown field

  com::Bytes encode() const;
  com::Variant toVariant() const { return com::Variant(encode()); }
  // Raises PacketError for anything that is not a well-formed data packet.
  static DataPacket decode(std::span<const uint8_t> bytes);
  // Accepts a Variant of Bytes (or an array of byte values); Empty, Null and other kinds raise.
  static DataPacket fromVariant(const com::Variant& v);

  bool operator==(const DataPacket&) const = default;
};

namespace packet {
class RowEncoder;
}

// Builds an encoded data packet row by row without keeping the rows: for large results.
//   DataPacketWriter w(fields);
//   w.addRow(values);      // values converted to the field types; raises DatabaseError
//   com::Bytes b = w.finish();
class DataPacketWriter {
 public:
  explicit DataPacketWriter(FieldDefs fields);
  ~DataPacketWriter();
  DataPacketWriter(DataPacketWriter&&) noexcept;
  void addRow(const Row& row);
  // A whole row of values with no Variant (one per field, in order), with the row's room taken
  // in one step: the bytes and the errors addRow gives for the same values as Variants.
  void putRow(std::span<const PlainValue> row);
  // For a source that lays a row's bytes out itself (the row layout of PacketCodec.h) from
  // values the fields take as they are: whether field `field` takes a value of kind k so (i32
  // the value of an Int32, d that of a Double or Date). rawRowRoom(most) gives room for a row of
  // at most `most` bytes; endRawRow(n) counts the n bytes written there as the next row, and a
  // row not ended leaves nothing.
  bool takesAsIs(size_t field, PlainValue::Kind k, int32_t i32, double d) const {
    return field < rules_.size() && rules_[field].takes(k, i32, d);
  }
  uint8_t* rawRowRoom(size_t most);
  void endRawRow(size_t n);
  size_t rowCount() const { return rows_; }
  const FieldDefs& fields() const { return fields_; }
  com::Bytes finish();  // the writer is spent afterwards

 private:
  FieldDefs fields_;
  std::unique_ptr<packet::RowEncoder> encoder_;
  std::vector<PlainRule> rules_;  // what each field takes as it is (the encoder's)
  com::Bytes out_;
  size_t countAt_ = 0;
  uint32_t rows_ = 0;
  size_t used_ = 0;  // bytes of out_ written; the rest is room (rows laid out in place)
  uint8_t* take(size_t n);
  bool done_ = false;
};

}  // namespace fis::dataset
