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
  // A row value by value, straight into the packet (no Row, nothing allocated per value):
  // beginRow, then for each field in order putNull, put (a value of any kind, converted as
  // addRow converts it), putText or putBytes, then endRow. The packet's bytes are those addRow
  // gives for the same values. A value that cannot be stored raises and leaves no part of the
  // row; so does cancelRow.
  void beginRow();
  void putNull();
  void put(const com::Variant& v);
  void putText(std::string_view s);
  void putBytes(std::span<const uint8_t> b);
  // Typed forms of put, for a source with no Variant: the same as put(Variant(value)).
  void putInt32(int32_t v);
  void putInt64(int64_t v);
  void putBool(bool v);
  void putDouble(double v);
  void putCurrency(int64_t scaled);  // scaled by 10000
  void putDate(double oleDays);
  void endRow();
  // A whole row at once (one value per field, in order): the bytes and the errors of beginRow,
  // the typed put of each value and endRow, with the row's room taken in one step.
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
  void cancelRow();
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
  size_t used_ = 0;      // bytes of out_ written; the rest is room (values put one by one)
  size_t rowMark_ = 0;   // where the row being put began
  size_t rowField_ = 0;  // the next field of that row
  bool inRow_ = false;
  template <class F>
  void putWith(F write);
  uint8_t* take(size_t n);
  template <class T, class Fits>
  bool putAsIs(Fits fits, T bits);
  bool done_ = false;
};

}  // namespace fis::dataset
