// Data and delta packets: round trips of every storage class and the errors of malformed input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DataPacket.h"
#include "DatabaseError.h"
#include "DeltaPacket.h"
#include "FieldValue.h"

using namespace fis::dataset;
using fis::com::Bytes;
using fis::com::Currency;
using fis::com::Variant;

namespace {

// Encodes data and delta packets, decodes them and compares, then damages the bytes and expects
// PacketError. The same rows also go through DataPacketWriter, as Variants, plain values or raw
// bytes, and its finish() must give exactly what DataPacket::encode() gives. mixedFields and
// mixedRow are the shared ten-column table: they match by position, and several tests address
// columns by index, so a column added in the middle shifts them all. The byte-level tests rely on
// the layout of the small goodData() packet instead.
FieldDefs mixedFields() {
  return {
      {.name = "FID", .type = FieldType::Integer, .required = true, .inKey = true},
      {.name = "FName", .type = FieldType::String, .size = 40},
      {.name = "FBig", .type = FieldType::LargeInt},
      {.name = "FOk", .type = FieldType::Boolean},
      {.name = "FRate", .type = FieldType::Float},
      {.name = "FMoney", .type = FieldType::Currency},
      {.name = "FDate", .type = FieldType::DateTime},
      {.name = "FPic", .type = FieldType::Blob, .inWhere = false},
      {.name = "FAny", .type = FieldType::Variant},
      {.name = "FAuto", .type = FieldType::AutoInc, .readOnly = true, .inUpdate = false},
  };
}

// Rows differ by i: mixedRow(1) has 名称1, false, 1.5 and 101. The fixed values are chosen for their
// storage: 1 << 40 needs more than 32 bits, Currency{12345} is 1.2345 scaled by 10000, and
// 45000.25 has a time of day.
Row mixedRow(int i) {
  return {Variant(i), Variant("名称" + std::to_string(i)), Variant(int64_t{1} << 40), Variant(i % 2 == 0),
          Variant(1.5 * i), Variant(Currency{12345}), Variant::fromDate(45000.25), Variant(Bytes{1, 2, 3}),
          Variant::arrayOf({Variant(1), Variant("x")}), Variant(i + 100)};
}

}  // namespace

TEST(DataPacketTest, RoundTripKeepsDefinitionsValuesAndNulls) {
  DataPacket p;
  p.fields = mixedFields();
  p.rows.push_back(mixedRow(1));
  // Null in every column, FID included: being marked required does not stop a Null from being
  // encoded or decoded.
  Row nulls(p.fields.size(), Variant::null());
  p.rows.push_back(nulls);
  p.rows.push_back(mixedRow(2));
  DataPacket q = DataPacket::fromVariant(p.toVariant());
  EXPECT_EQ(q.fields, p.fields);
  ASSERT_EQ(q.rows.size(), 3u);
  EXPECT_EQ(q.rows[0], p.rows[0]);
  EXPECT_EQ(q.rows[1], nulls);
  // Rows count from 0, so row 2 is mixedRow(2), and the name is found whatever its case.
  EXPECT_EQ(q.value(2, "fname").str(), "名称2");
}

TEST(DataPacketTest, ValuesAreConvertedToTheFieldKind) {
  struct Case {
    FieldType type;
    Variant in;
    Variant out;
  };
  // A packet's rows hold values as they were given; encoding converts them to the field's kind. A
  // Date loses its time of day, so 45000.75 comes back as 45000, and an unassigned Variant comes
  // back as Null.
  const Case cases[] = {
      {FieldType::Integer, Variant(int64_t{7}), Variant(int32_t{7})},
      {FieldType::Integer, Variant("42"), Variant(int32_t{42})},
      {FieldType::LargeInt, Variant(int32_t{5}), Variant(int64_t{5})},
      {FieldType::Float, Variant(int32_t{2}), Variant(2.0)},
      {FieldType::String, Variant(int32_t{12}), Variant("12")},
      {FieldType::Date, Variant::fromDate(45000.75), Variant::fromDate(45000)},
      {FieldType::Memo, Variant(Bytes{'a', 'b'}), Variant("ab")},
      {FieldType::Blob, Variant("ab"), Variant(Bytes{'a', 'b'})},
      {FieldType::Integer, Variant(), Variant::null()},
  };
  for (const auto& c : cases) {
    DataPacket p;
    p.fields = {{.name = "F", .type = c.type}};
    p.rows = {{c.in}};
    EXPECT_EQ(DataPacket::decode(p.encode()).rows[0][0], c.out) << fieldTypeName(c.type);
  }
}

TEST(DataPacketTest, UnstorableValuesAreRefused) {
  struct Case {
    FieldType type;
    Variant in;
  };
  // Encoding must refuse these, not cut them to fit: 40000 is above the SmallInt limit of 32767,
  // Word has no negative values, and 1 << 40 does not fit in 32 bits.
  const Case cases[] = {
      {FieldType::SmallInt, Variant(int32_t{40000})},
      {FieldType::Word, Variant(int32_t{-1})},
      {FieldType::Integer, Variant(int64_t{1} << 40)},
      {FieldType::Integer, Variant("abc")},
      {FieldType::Float, Variant("1.2.3")},
  };
  for (const auto& c : cases) {
    DataPacket p;
    p.fields = {{.name = "F", .type = c.type}};
    p.rows = {{c.in}};
    EXPECT_THROW(p.encode(), DatabaseError) << fieldTypeName(c.type) << " " << c.in.debugString();
  }
}

TEST(DataPacketTest, WriterBuildsTheSamePacketAndDropsRefusedRows) {
  DataPacket p;
  p.fields = mixedFields();
  DataPacketWriter w(p.fields);
  for (int i = 0; i < 5; ++i) {
    p.rows.push_back(mixedRow(i));
    w.addRow(mixedRow(i));
  }
  // One row fails on its value, the other on its length, one value for ten fields. Neither may add
  // to the count or leave bytes behind, which the comparison with p.encode() shows.
  Row bad = mixedRow(9);
  bad[0] = Variant("not a number");
  EXPECT_THROW(w.addRow(bad), DatabaseError);
  EXPECT_THROW(w.addRow(Row{Variant(1)}), DatabaseError);
  EXPECT_EQ(w.rowCount(), 5u);
  Bytes b = w.finish();
  EXPECT_EQ(b, p.encode());
  // finish() ends the writer; a second call is an error, not an empty or repeated packet.
  EXPECT_THROW(w.finish(), DatabaseError);
}

namespace {

// The PlainValue of a Variant of a plain kind (texts and bytes point into the Variant).
PlainValue plainOf(const Variant& v) {
  using fis::com::VarKind;
  PlainValue p;
  // Kinds without a plain form, such as arrays, fall to the default and become Null, as unassigned
  // values do. A test that passes rows through here must replace the array of mixedRow first, or
  // the two packets would differ.
  switch (v.kind()) {
    case VarKind::Int32: p.setInt32(v.toInt32()); break;
    case VarKind::Int64: p.setInt64(v.toInt64()); break;
    case VarKind::Bool: p.setBool(v.toBool()); break;
    case VarKind::Double: p.setDouble(v.toDouble()); break;
    case VarKind::Currency: p.setCurrency(v.toCurrency().scaled); break;
    case VarKind::Date: p.setDate(v.toDate().days); break;
    case VarKind::String: p.setText(v.str()); break;
    case VarKind::Bytes: p.setBytes(v.asBytes().data(), v.asBytes().size()); break;
    default: p.setNull(); break;
  }
  return p;
}

}  // namespace

// A source with no Row (a query's message buffer) gives whole rows of plain values; the packet
// is the one addRow gives, texts and byte strings going into fields of other kinds included, and
// a refused row leaves nothing behind.
TEST(DataPacketTest, RowsOfPlainValuesEncodeAsRowsDo) {
  DataPacket p;
  p.fields = mixedFields();
  p.fields.push_back({.name = "FText", .type = FieldType::Integer});  // a text that converts
  p.fields.push_back({.name = "FMemo", .type = FieldType::Memo});     // bytes that convert
  p.fields.push_back({.name = "FSmall", .type = FieldType::SmallInt});  // a range to check
  p.fields.push_back({.name = "FDay", .type = FieldType::Date});        // a whole day kept
  DataPacketWriter w(p.fields);
  auto putRow = [&](const Row& r) {
    std::vector<PlainValue> plain;
    // The loop variable has to be a reference: the plain values point into the Variants of r, and
    // a copy would be gone before putRow reads them.
    for (const Variant& v : r) plain.push_back(plainOf(v));
    w.putRow(plain);
  };
  const size_t anyField = 8;  // FAny: a text that the Variant field keeps as it converts it
  // Row 3, for example, adds the text "33", the bytes m3, the number 3000 and the date 45003.5.
  // Row 2 is made all Null, so Nulls also stand between rows with values.
  for (int i = 0; i < 4; ++i) {
    Row r = mixedRow(i);
    r[anyField] = Variant("x" + std::to_string(i));
    r.push_back(Variant(std::to_string(i * 11)));
    r.push_back(Variant(Bytes{'m', uint8_t('0' + i)}));
    r.push_back(Variant(int64_t{i * 1000}));              // converts to the SmallInt's Int32
    r.push_back(Variant::fromDate(45000.5 + i));          // the time of day is dropped
    if (i == 2) r.assign(r.size(), Variant::null());
    p.rows.push_back(r);
    putRow(r);
  }
  // The four added fields have the indexes 10 to 13, after the ten of mixedFields; the refused
  // rows below spoil FText at 10 and FSmall at 12. The rest of those rows is Null, so the one
  // value is the cause of the refusal.
  Row nulls(p.fields.size(), Variant::null());
  struct Refused {
    const char* why;
    Row row;
  } refused[] = {
      {"text that is no number", [&] { Row r = nulls; r[10] = Variant("x1"); return r; }()},
      {"too few values", {Variant(1)}},
      {"out of the SmallInt's range", [&] { Row r = nulls; r[12] = Variant(70000); return r; }()},
      {"too many values", Row(p.fields.size() + 1, Variant::null())},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.why);
    EXPECT_THROW(putRow(r.row), DatabaseError);
  }
  // Written after the refused rows: bytes left over from any of them would stand before this row
  // and break the comparison. It also tries an empty byte string and a negative SmallInt.
  Row last = mixedRow(7);
  last[anyField] = Variant::null();
  last.push_back(Variant("77"));
  last.push_back(Variant(Bytes{}));
  last.push_back(Variant(int32_t{-5}));
  last.push_back(Variant::fromDate(45001));
  p.rows.push_back(last);
  putRow(last);
  // Four rows from the loop and the last one; the refused rows are not counted.
  EXPECT_EQ(w.rowCount(), 5u);
  EXPECT_EQ(w.finish(), p.encode());
}


// Whole rows of plain values give the packet addRow gives: values of their fields' kinds as
// they are, others converted (value by value), refused rows and rows of the wrong length
// leave nothing; raw rows the caller lays out count only once ended.
TEST(DataPacketTest, WholeRowsEncodeAsRowsDo) {
  const FieldDefs fields = {
      {.name = "FID", .type = FieldType::Integer},    {.name = "FName", .type = FieldType::String, .size = 40},
      {.name = "FBig", .type = FieldType::LargeInt},  {.name = "FOk", .type = FieldType::Boolean},
      {.name = "FRate", .type = FieldType::Float},    {.name = "FMoney", .type = FieldType::BCD, .precision = 18, .scale = 4},
      {.name = "FDay", .type = FieldType::Date},      {.name = "FTime", .type = FieldType::Time},
      {.name = "FPic", .type = FieldType::Blob},      {.name = "FSmall", .type = FieldType::SmallInt},
      {.name = "FAny", .type = FieldType::Variant},   {.name = "FNum", .type = FieldType::Integer},
  };
  // The rows include both ends of the SmallInt range, -32768 and 32767, and a negative date. Empty
  // texts and bytes have a row of their own because they must stay different from Null. In the
  // last row nearly every value needs converting, such as 45000.75 to a whole day.
  struct Case {
    const char* what;
    Row row;
  } rows[] = {
      {"every value of its field's kind",
       {Variant(1), Variant("科目"), Variant(int64_t{1} << 40), Variant(true), Variant(0.25), Variant(Currency{-12345}),
        Variant::fromDate(45000), Variant::fromDate(0.5), Variant(Bytes{0, 1, 255}), Variant(-32768), Variant::null(),
        Variant(9)}},
      {"Nulls", Row(fields.size(), Variant::null())},
      {"empty texts and bytes", {Variant(0), Variant(""), Variant(int64_t{0}), Variant(false), Variant(-1.0),
                                 Variant(Currency{0}), Variant::fromDate(-700), Variant::fromDate(0), Variant(Bytes{}),
                                 Variant(32767), Variant::null(), Variant::null()}},
      {"values that convert",
       {Variant(int64_t{5}), Variant(42), Variant(3), Variant(1), Variant(2), Variant(1.5), Variant::fromDate(45000.75),
        Variant::fromDate(0.25), Variant("raw"), Variant(int64_t{1000}), Variant(7), Variant("12")}},
  };
  DataPacket p;
  p.fields = fields;
  DataPacketWriter w(fields);
  for (const Case& c : rows) {
    SCOPED_TRACE(c.what);
    std::vector<PlainValue> plain;
    for (const Variant& v : c.row) plain.push_back(plainOf(v));
    w.putRow(plain);
    p.rows.push_back(c.row);
  }
  // ok has to stay alive and unchanged to the end of the test, because plain points at its text
  // and bytes and is written again further down.
  Row ok = rows[0].row;
  std::vector<PlainValue> plain;
  for (const Variant& v : ok) plain.push_back(plainOf(v));
  struct Refused {
    const char* why;
    size_t field;
    Variant value;
  } refused[] = {
      {"text that is no number", 11, Variant("x1")},
      {"out of the SmallInt's range", 9, Variant(70000)},
      {"a rate that is no number", 4, Variant(std::nan(""))},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.why);
    // Spoils one field of a row that is otherwise good. With FNum, the last of the twelve fields,
    // eleven good values come before the bad one, and none of them may stay in the packet.
    std::vector<PlainValue> bad = plain;
    bad[r.field] = plainOf(r.value);
    EXPECT_THROW(w.putRow(bad), DatabaseError);
  }
  // One value too few and one too many: the length of the row must match the fields exactly.
  for (size_t n : {fields.size() - 1, fields.size() + 1}) {
    std::vector<PlainValue> wrong(n);
    EXPECT_THROW(w.putRow(wrong), DatabaseError);
  }
  // A raw row: the bytes of the first row again, laid out by hand from a packet of it alone.
  DataPacketWriter one(fields);
  one.putRow(plain);
  const Bytes alone = one.finish();
  DataPacket head;
  head.fields = fields;
  // A packet of the same fields without rows is the header and a row count of fixed width, so the
  // difference in size is the length of the single row. The row stands at the end, since there is
  // no change log.
  const size_t rowBytes = alone.size() - head.encode().size();
  const uint8_t* rowAt = alone.data() + alone.size() - rowBytes;
  uint8_t* room = w.rawRowRoom(rowBytes + 100);
  std::fill(room, room + rowBytes + 100, 0xEE);  // not ended: leaves nothing
  // Asking for room again gives up the earlier request: the 0xEE bytes were never ended and must
  // not show in the packet.
  room = w.rawRowRoom(rowBytes);
  std::copy(rowAt, rowAt + rowBytes, room);
  // Ending with far more bytes than were asked for is refused. The room stays usable, as the
  // correct call that follows still counts the row.
  EXPECT_THROW(w.endRawRow(rowBytes + (1 << 20)), DatabaseError);
  w.endRawRow(rowBytes);
  p.rows.push_back(ok);
  // An ordinary row after a raw one shows that both ways can be mixed in one packet.
  w.putRow(plain);
  p.rows.push_back(ok);
  EXPECT_EQ(w.rowCount(), std::size(rows) + 2);
  EXPECT_EQ(w.finish(), p.encode());
}

TEST(DataPacketTest, PendingChangesRoundTrip) {
  DataPacket p;
  p.fields = {{.name = "A", .type = FieldType::Integer}, {.name = "B", .type = FieldType::String}};
  p.rows = {{Variant(1), Variant("x")}, {Variant(2), Variant::null()}};
  // A change holds its status, a row position, the old values and one flag per field. The deleted
  // row is no longer in rows, so its values live only in the log, and its position 2 may equal the
  // row count. For the insert the flags say which fields were given a value: A was, B was not and
  // is Null in row 1.
  p.changes = {{UpdateStatus::Modified, 0, {Variant(1), Variant("old")}, {}},
               {UpdateStatus::Deleted, 2, {Variant(3), Variant("gone")}, {}},
               {UpdateStatus::Inserted, 1, {}, {true, false}}};
  EXPECT_EQ(DataPacket::decode(p.encode()), p);
}

TEST(DeltaPacketTest, RoundTripKeepsUnchangedApartFromNull) {
  DeltaPacket d;
  d.fields = mixedFields();
  // A new Row holds unassigned values, which in a delta mean that the field was not changed.
  // Setting field 4 to Null is a change in its own right and must not be read back as unassigned.
  Row changed(d.fields.size());
  changed[1] = Variant("new");
  changed[4] = Variant::null();
  Row inserted(d.fields.size());
  inserted[0] = Variant(9);
  inserted[2] = Variant::null();
  // A modified record carries old and new values, an inserted one only new values, a deleted one
  // only old values.
  d.records = {{UpdateStatus::Modified, mixedRow(1), changed},
               {UpdateStatus::Inserted, {}, inserted},
               {UpdateStatus::Deleted, mixedRow(2), {}}};
  DeltaPacket e = DeltaPacket::fromVariant(d.toVariant());
  EXPECT_EQ(e, d);
  const auto& m = e.records[0];
  EXPECT_TRUE(m.isAssigned(1));
  EXPECT_TRUE(m.isAssigned(4));
  EXPECT_TRUE(m.newValues[4].isNull());
  EXPECT_FALSE(m.isAssigned(0));
  // For a field that was not changed the current value is the old one, here the 1 of mixedRow(1).
  EXPECT_EQ(m.currentValue(0), Variant(1));
  EXPECT_FALSE(e.records[1].isAssigned(1));
  EXPECT_TRUE(e.records[1].isAssigned(2));
}

namespace {

// The tests below patch this packet at fixed offsets, so another field, a longer name or a longer
// text here moves them.
Bytes goodData() {
  DataPacket p;
  p.fields = {{.name = "A", .type = FieldType::Integer}, {.name = "B", .type = FieldType::String}};
  p.rows = {{Variant(1), Variant("xy")}};
  return p.encode();
}
// Offsets in goodData(): 0 magic, 4 kind, 5 version, 7 flags, 11 field count, 15 name length of A,
// 19 'A', 20 type, 21 size, 25 precision, 29 scale, 33 attrs; 35 field B ... row count at 66.
constexpr size_t kRowCountAt = 35 + 4 + 1 + 1 + 12 + 2;

// Overwrites bytes without changing the length, so each case has one defect. Numbers are stored
// low byte first: {0, 0x80} at 33 sets the top bit of the attributes. at() throws if an offset
// lies outside the packet.
Bytes patched(size_t at, std::initializer_list<uint8_t> bytes) {
  Bytes b = goodData();
  size_t i = at;
  for (uint8_t x : bytes) b.at(i++) = x;
  return b;
}

}  // namespace

TEST(DataPacketTest, MalformedPacketsGiveErrors) {
  Bytes good = goodData();
  ASSERT_NO_THROW(DataPacket::decode(good));
  // Checks the computed offset first: if the layout moved, the cases below would damage other
  // bytes than their names say.
  ASSERT_EQ(good[kRowCountAt], 1);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes trailing = good;
  trailing.push_back(0);
  DeltaPacket delta;
  delta.fields = {{.name = "A", .type = FieldType::Integer}};
  Bytes dupName = goodData();
  // Skips the four length bytes of field B and turns its name into a second A.
  dupName[35 + 4] = 'A';
  Bytes spareNullBit = good;
  // The first row's Null bitmap follows the four bytes of the row count. Two fields use the two
  // lowest bits, so 0x80 sets a bit that belongs to no field.
  spareNullBit[kRowCountAt + 4] = 0x80;
  // The sizes and counts are far larger than the packet and must be refused as PacketError; an
  // attempt to allocate that much would end in another exception. The last case patches offset 9
  // after the row count: 4 bytes of count, 1 of bitmap and 4 of A lead to the length of "xy",
  // which becomes 255.
  const Case cases[] = {
      {"empty", {}},
      {"short", {'F', 'D', 'S'}},
      {"bad signature", patched(0, {'X'})},
      {"unknown kind", patched(4, {9})},
      {"delta where data expected", delta.encode()},
      {"future version", patched(5, {2})},
      {"unknown flags", patched(7, {0x10})},
      {"huge field count", patched(11, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"empty field name", patched(15, {0, 0, 0, 0})},
      {"name longer than packet", patched(15, {0xFF, 0xFF, 0, 0})},
      {"unknown field type", patched(20, {38})},
      {"negative size", patched(21, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"unknown attribute", patched(33, {0, 0x80})},
      {"duplicate field name", dupName},
      {"row count past the end", patched(kRowCountAt, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"spare Null bit set", spareNullBit},
      {"truncated row", truncated},
      {"trailing bytes", trailing},
      {"text length past the end", patched(kRowCountAt + 9, {0xFF})},
  };
  for (const auto& c : cases) EXPECT_THROW(DataPacket::decode(c.bytes), PacketError) << c.what;
  // Unassigned, Null and text hold no packet at all, and they give the same error type as damaged
  // bytes.
  EXPECT_THROW(DataPacket::fromVariant(Variant()), PacketError);
  EXPECT_THROW(DataPacket::fromVariant(Variant::null()), PacketError);
  EXPECT_THROW(DataPacket::fromVariant(Variant("text")), PacketError);
}

TEST(DeltaPacketTest, MalformedDeltasGiveErrors) {
  DeltaPacket d;
  d.fields = {{.name = "A", .type = FieldType::Integer}};
  d.records = {{UpdateStatus::Deleted, {Variant(1)}, {}}};
  Bytes good = d.encode();
  ASSERT_NO_THROW(DeltaPacket::decode(good));
  size_t statusAt = good.size() - 1 - 1 - 4;  // status, Null bitmap, i32 value
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b.at(at) = v;
    return b;
  };
  DeltaPacket badBits;
  badBits.fields = d.fields;
  badBits.records = {{UpdateStatus::Inserted, {}, {Variant(1)}}};
  Bytes nullButNotHeld = badBits.encode();
  nullButNotHeld[nullButNotHeld.size() - 6] = 0;  // held bitmap cleared, Null bit left
  nullButNotHeld[nullButNotHeld.size() - 5] = 1;
  // The statuses 0 and 4 are not accepted in a delta. A sound data packet is refused as well,
  // because the decoder checks the kind of packet it is given.
  const Bytes cases[] = {
      with(statusAt, 0), with(statusAt, 4), Bytes(good.begin(), good.end() - 2), goodData(), nullButNotHeld,
  };
  for (const auto& b : cases) EXPECT_THROW(DeltaPacket::decode(b), PacketError);
}

TEST(DataPacketTest, EveryCorruptedByteIsAnErrorOrAPacket) {
  DataPacket p;
  p.fields = mixedFields();
  p.rows = {mixedRow(1), Row(p.fields.size(), Variant::null())};
  p.changes = {{UpdateStatus::Modified, 0, mixedRow(2), {}}};
  DeltaPacket d;
  d.fields = mixedFields();
  Row changed(d.fields.size());
  changed[1] = Variant("x");
  d.records = {{UpdateStatus::Modified, mixedRow(1), changed}, {UpdateStatus::Deleted, mixedRow(2), {}}};
  const Bytes sources[] = {p.encode(), d.encode()};
  int decodedAnyway = 0;
  for (const Bytes& good : sources) {
    for (size_t i = 0; i < good.size(); ++i) {
      // Tries zero, all bits set, the lowest bit flipped and the value plus one, where 255 wraps
      // to 0. A value equal to the original byte is skipped, as it would test nothing.
      for (uint8_t v : {uint8_t{0}, uint8_t{0xFF}, static_cast<uint8_t>(good[i] ^ 1), static_cast<uint8_t>(good[i] + 1)}) {
        if (v == good[i]) continue;
        Bytes b = good;
        b[i] = v;
        try {
          // Compares addresses to choose the decoder, which works only while good is a reference
          // to the array's element.
          if (&good == &sources[0]) DataPacket::decode(b);
          else DeltaPacket::decode(b);
          ++decodedAnyway;  // a value byte changed: still a packet
        } catch (const PacketError&) {
        } catch (const std::exception& e) {
          // Whatever else is thrown, such as a failed allocation or a range error, means that the
          // damage got past the decoder's own checks.
          ADD_FAILURE() << "byte " << i << " = " << int(v) << ": " << e.what();
        }
      }
      // Takes every shorter length, from no bytes up to one byte less than the whole.
      Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_THROW(DataPacket::decode(cut), PacketError) << "cut at " << i;
    }
  }
  // If nothing had decoded, the loop would prove only that everything is refused.
  EXPECT_GT(decodedAnyway, 0);
}

TEST(DataPacketTest, UnnamedAndRepeatedColumnsGetNamesThatCanBeRead) {
  // A column without a name gets its position counted from 1, so the first becomes COLUMN1 and the
  // fifth COLUMN5. Names are compared without regard to case: fid repeats FID and becomes fid_1,
  // and the given FID_1 then clashes with that and becomes FID_1_1. The earlier column keeps its
  // name.
  FieldDefs defs = {{.name = "", .type = FieldType::Integer},
                    {.name = "FID", .type = FieldType::Integer},
                    {.name = "fid", .type = FieldType::Integer},
                    {.name = "FID_1", .type = FieldType::Integer},
                    {.name = "", .type = FieldType::Integer}};
  DataPacket p;
  p.fields = defs;
  p.rows = {{Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)}};
  DataPacket q = DataPacket::decode(p.encode());
  std::vector<std::string> names;
  for (const auto& f : q.fields) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COLUMN1", "FID", "fid_1", "FID_1_1", "COLUMN5"}));
  DataPacketWriter w(defs);
  // The writer has settled the names before any row is added, so a caller can read the final ones
  // from fields().
  EXPECT_EQ(w.fields()[2].name, "fid_1");
  w.addRow(p.rows[0]);
  EXPECT_EQ(w.finish(), p.encode());
}

TEST(DataPacketTest, MalformedChangeLogsGiveErrors) {
  // Encoding writes the log as given, even a wrong one; the checks under test are those of decode.
  auto withChanges = [](std::vector<PendingChange> changes) {
    DataPacket p;
    p.fields = {{.name = "A", .type = FieldType::Integer}};
    p.rows = {{Variant(1)}, {Variant(2)}};
    p.changes = std::move(changes);
    return p.encode();
  };
  Bytes good = withChanges({{UpdateStatus::Modified, 1, {Variant(5)}, {}}});
  ASSERT_NO_THROW(DataPacket::decode(good));
  Bytes badStatus = good;
  // Counted back from the end: 4 bytes of value, 1 of Null bitmap, 4 of row position, then the
  // status byte itself.
  badStatus[badStatus.size() - 1 - 4 - 1 - 4] = 0;  // status byte before row, Null bitmap, value
  const Bytes cases[] = {
      badStatus,
      withChanges({{UpdateStatus::Modified, 2, {Variant(5)}, {}}}),  // row past the end
      withChanges({{UpdateStatus::Inserted, 0, {}, {true}}, {UpdateStatus::Modified, 0, {Variant(1)}, {}}}),
      withChanges({{UpdateStatus::Deleted, 3, {Variant(9)}, {}}}),
  };
  for (const auto& b : cases) EXPECT_THROW(DataPacket::decode(b), PacketError);
  // A deleted row may stand just past the last one: with two rows position 2 is valid and 3 is
  // not. A modified row has to exist, so for it 2 is already too far.
  EXPECT_NO_THROW(DataPacket::decode(withChanges({{UpdateStatus::Deleted, 2, {Variant(9)}, {}}})));
}

// Rows straight from a query (every value already of its field's kind) take a shorter way
// into the packet; it must give the bytes the general way gives for the same values.
TEST(DataPacketTest, RowsOfTheFieldKindsEncodeAsConvertedRowsDo) {
  struct Case {
    FieldType type;
    Variant ofKind;   // the value as the field stores it
    Variant another;  // a value of another kind that converts to it
  };
  // Both values of a case must encode to the same bytes. The double for 1 << 40 is exact, since a
  // double holds every whole number up to 1 << 53.
  const Case cases[] = {
      {FieldType::Integer, Variant(int32_t{-7}), Variant(int64_t{-7})},
      {FieldType::SmallInt, Variant(int32_t{300}), Variant(int64_t{300})},
      {FieldType::LargeInt, Variant(int64_t{1} << 40), Variant(static_cast<double>(int64_t{1} << 40))},
      {FieldType::Float, Variant(2.5), Variant("2.5")},
      {FieldType::String, Variant("12"), Variant(int32_t{12})},
      {FieldType::Date, Variant::fromDate(45000), Variant::fromDate(45000.75)},
      {FieldType::DateTime, Variant::fromDate(45000.25), Variant(45000.25)},
      {FieldType::Memo, Variant("ab"), Variant(Bytes{'a', 'b'})},
      {FieldType::Blob, Variant(Bytes{'a', 0, 'b'}), Variant(std::string("a\0b", 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fieldTypeName(c.type));
    DataPacket a, b;
    a.fields = b.fields = {{.name = "F", .type = c.type}, {.name = "G", .type = FieldType::Integer}};
    // The second rows swap Null and unassigned, so equal bytes also show that a data packet makes
    // no difference between the two.
    a.rows = {{c.ofKind, Variant(int32_t{3})}, {Variant::null(), Variant()}};
    b.rows = {{c.another, Variant(int64_t{3})}, {Variant(), Variant::null()}};
    EXPECT_EQ(a.encode(), b.encode());
    DataPacketWriter w(a.fields);
    for (const Row& r : a.rows) w.addRow(r);
    EXPECT_EQ(w.finish(), a.encode());
  }
}

TEST(DataPacketTest, RowBytesAreTheDocumentedLayout) {
  DataPacket p;
  p.fields = {{.name = "I", .type = FieldType::Integer},  {.name = "B", .type = FieldType::Boolean},
              {.name = "C", .type = FieldType::Currency}, {.name = "S", .type = FieldType::String},
              {.name = "N", .type = FieldType::String},   {.name = "D", .type = FieldType::Float}};
  p.rows = {{Variant(int32_t{0x01020304}), Variant(true), Variant(Currency{0x0A0B}), Variant("ab"), Variant::null(),
             Variant(1.0)}};
  // The bitmap comes first, with bit 4 for the fifth field, and a Null takes no further bytes, so
  // D follows S directly. Numbers are stored low byte first, a text has a length of 4 bytes before
  // it, and 1.0 is 0x3FF0000000000000 as a double.
  const Bytes row = {0x10,                                        // N is Null
                     0x04, 0x03, 0x02, 0x01,                      // I
                     0x01,                                        // B
                     0x0B, 0x0A, 0, 0, 0, 0, 0, 0,                // C, scaled by 10000
                     2, 0, 0, 0, 'a', 'b',                        // S
                     0, 0, 0, 0, 0, 0, 0xF0, 0x3F};               // D
  Bytes all = p.encode();
  ASSERT_GE(all.size(), row.size() + 4);
  EXPECT_EQ(Bytes(all.end() - static_cast<long>(row.size()), all.end()), row);
  // The row count stands directly before the first row, and with no change log nothing follows the
  // last one, so both can be found from the end.
  const Bytes count(all.end() - static_cast<long>(row.size()) - 4, all.end() - static_cast<long>(row.size()));
  EXPECT_EQ(count, (Bytes{1, 0, 0, 0}));
}
