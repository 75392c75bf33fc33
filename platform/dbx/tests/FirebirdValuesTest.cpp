// Firebird type mappings and value conversions, without a database.
#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include "FirebirdValues.h"

namespace fis::dbx {
namespace {

TEST(FirebirdValues, ItemsMapToFieldTypes) {
  struct Case {
    unsigned sqlType;
    int subType, scale;
    unsigned length, charSet;
    FieldType type;
    int size, precision, colScale;
  };
  // Text lengths are in bytes and sizes in characters: 160 bytes of UTF-8 at four each make 40,
  // and 30 bytes of UNICODE_FSS at three each make 10. Octets become byte types and keep their
  // length. Scales arrive negative and leave positive, and the precision follows the storage: 4, 9
  // or 18 digits. Up to four decimals give BCD, five give FMTBcd. An unknown type code yields
  // Unknown, not an error.
  const Case cases[] = {
      {SQL_SHORT, 0, 0, 2, 0, FieldType::SmallInt, 0, 0, 0},
      {SQL_SHORT, 0, -2, 2, 0, FieldType::BCD, 0, 4, 2},
      {SQL_LONG, 0, 0, 4, 0, FieldType::Integer, 0, 0, 0},
      {SQL_LONG, 0, -4, 4, 0, FieldType::BCD, 0, 9, 4},
      {SQL_INT64, 0, 0, 8, 0, FieldType::LargeInt, 0, 0, 0},
      {SQL_INT64, 0, -4, 8, 0, FieldType::BCD, 0, 18, 4},
      {SQL_INT64, 0, -5, 8, 0, FieldType::FMTBcd, 0, 18, 5},
      {SQL_DOUBLE, 0, 0, 8, 0, FieldType::Float, 0, 0, 0},
      {SQL_FLOAT, 0, 0, 4, 0, FieldType::Float, 0, 0, 0},
      {SQL_VARYING, 0, 0, 160, fbv::kCharsetUtf8, FieldType::String, 40, 0, 0},
      {SQL_VARYING, 0, 0, 16, fbv::kCharsetOctets, FieldType::VarBytes, 16, 0, 0},
      {SQL_TEXT, 0, 0, 40, fbv::kCharsetUtf8, FieldType::FixedChar, 10, 0, 0},
      {SQL_TEXT, 0, 0, 30, fbv::kCharsetUnicodeFss, FieldType::FixedChar, 10, 0, 0},
      {SQL_TEXT, 0, 0, 8, fbv::kCharsetNone, FieldType::FixedChar, 8, 0, 0},
      {SQL_TEXT, 0, 0, 16, fbv::kCharsetOctets, FieldType::Bytes, 16, 0, 0},
      {SQL_TYPE_DATE, 0, 0, 4, 0, FieldType::Date, 0, 0, 0},
      {SQL_TYPE_TIME, 0, 0, 4, 0, FieldType::Time, 0, 0, 0},
      {SQL_TIMESTAMP, 0, 0, 8, 0, FieldType::DateTime, 0, 0, 0},
      {SQL_BLOB, 1, 0, 8, fbv::kCharsetUtf8, FieldType::Memo, 0, 0, 0},
      {SQL_BLOB, 0, 0, 8, 0, FieldType::Blob, 0, 0, 0},
      {SQL_BOOLEAN, 0, 0, 1, 0, FieldType::Boolean, 0, 0, 0},
      {12345, 0, 0, 1, 0, FieldType::Unknown, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.sqlType << " scale " << c.scale << " charset " << c.charSet);
    const ColumnInfo col = fbv::describeItem(c.sqlType, c.subType, c.scale, c.length, c.charSet);
    EXPECT_EQ(static_cast<int>(col.type), static_cast<int>(c.type));
    EXPECT_EQ(col.size, c.size);
    EXPECT_EQ(col.precision, c.precision);
    EXPECT_EQ(col.scale, c.colScale);
  }
}

TEST(FirebirdValues, DatesConvertBothWays) {
  struct Case {
    double ole;
    int32_t date;
    uint32_t time;
  };
  // Dates are day numbers in which 1899-12-30 is 15018, and times count ten-thousandths of a
  // second: noon is 43200 * 10000 = 432000000. In a negative OLE date the fraction still runs
  // forward within the day, so -1.25 is day -1 at 06:00, not six hours before it.
  const Case cases[] = {
      {0.0, 15018, 0},                          // 1899-12-30
      {45351.5, 15018 + 45351, 432000000},      // 2024-02-29 12:00
      {1.25, 15019, 216000000},                 // 1899-12-31 06:00
      {-1.25, 15017, 216000000},                // 1899-12-29 06:00
      {-700000.0, 15018 - 700000, 0},           // far before the engine's zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ole);
    int32_t d;
    uint32_t t;
    fbv::iscFromOle(c.ole, d, t);
    EXPECT_EQ(d, c.date);
    EXPECT_EQ(t, c.time);
    EXPECT_DOUBLE_EQ(fbv::oleFromIsc(c.date, c.time), c.ole);
  }
  int32_t d;
  uint32_t t;
  // The value lies far less than one time step before midnight. Rounding gives a full day of
  // 864000000 steps, which must carry into the date, because a time of day has to stay below that
  // number.
  fbv::iscFromOle(1.0 - 1e-12, d, t);  // rounds up to the next midnight, not to 24:00
  EXPECT_EQ(d, 15019);
  EXPECT_EQ(t, 0u);
}

TEST(FirebirdValues, ScaledIntegers) {
  struct Case {
    int64_t raw;
    int scale;
    Variant value;
  };
  // Up to four decimals become Currency, scaled to ten-thousandths: raw -1234 at scale -2 is
  // -12.34, hence -123400. Six decimals become a double, and unscaled values stay integers.
  const Case cases[] = {{5, 0, Variant(5)},
                        {12345678, -4, Variant(com::Currency{12345678})},
                        {-1234, -2, Variant(com::Currency{-123400})},
                        {1234567, -6, Variant(1.234567)},
                        {int64_t{1} << 40, 0, Variant(int64_t{1} << 40)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // The last argument asks for a 64-bit integer; it is true only for 1 << 40, which does not fit
    // 32 bits.
    const Variant v = fbv::scaledValue(c.raw, c.scale, c.raw > INT32_MAX);
    // Checked apart from the number, because an integer, a Currency and a double of equal value
    // would pass the comparison below.
    EXPECT_EQ(v.kind(), c.value.kind());
    EXPECT_DOUBLE_EQ(v.toDouble(), c.value.toDouble());
    EXPECT_EQ(fbv::rawFromVariant(v, c.scale), c.raw);
  }
  // The double nearest to 2.675 lies slightly below it, yet the result must round to 268 and not
  // be cut to 267. The integer after it only needs scaling: 3 * 100 = 300.
  EXPECT_EQ(fbv::rawFromVariant(Variant(2.675), -2), 268);
  EXPECT_EQ(fbv::rawFromVariant(Variant(3), -2), 300);
}

TEST(FirebirdValues, StatementsLoseOneTrailingSemicolon) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Blanks on both sides of the final semicolon go with it. The semicolon inside the literal
  // survives, since the text ends with a quote. Blank text shrinks to an empty statement without
  // failing.
  const Case cases[] = {{"select 1 from rdb$database;", "select 1 from rdb$database"},
                        {"delete from T ; \r\n", "delete from T"},
                        {"update T set A = ';'", "update T set A = ';'"},
                        {"  ", ""},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(fbv::trimStatement(c.in), c.out) << c.in;
}

TEST(FirebirdValues, SystemTableTypeCodes) {
  struct Case {
    int rdb;
    unsigned sql;
  };
  // These are the type numbers Firebird keeps in its system tables, which differ from the SQL type
  // codes used for statement columns. A number without a mapping gives SQL_NULL and raises
  // nothing.
  const Case cases[] = {{7, SQL_SHORT},   {8, SQL_LONG},        {16, SQL_INT64}, {27, SQL_DOUBLE},
                        {37, SQL_VARYING}, {35, SQL_TIMESTAMP}, {261, SQL_BLOB}, {999, SQL_NULL}};
  for (const Case& c : cases) EXPECT_EQ(fbv::sqlTypeOfFieldType(c.rdb), c.sql) << c.rdb;
}

}  // namespace
}  // namespace fis::dbx
