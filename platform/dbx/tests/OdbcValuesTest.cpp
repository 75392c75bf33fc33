// ODBC type mappings and value conversions, without a database.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "OdbcValues.h"

namespace fis::dbx {
namespace {

TEST(OdbcValues, ColumnsMapToFieldTypes) {
  struct Case {
    int sqlType;
    uint64_t size;
    int digits;
    const char* typeName;
    FieldType type;
    int colSize;
  };
  // The type code alone does not decide: "money" and "numeric" both arrive as SQL_DECIMAL with
  // four decimals, and the type name makes the first Currency. Other decimals are BCD until they
  // pass 18 digits, as 28,2 does, or four decimals, as 18,6 does; then they are FMTBcd. Only
  // bounded text and bytes keep a size, so the huge length of a long text is reported as 0.
  const Case cases[] = {
      {SQL_INTEGER, 10, 0, "int", FieldType::Integer, 0},
      {SQL_SMALLINT, 5, 0, "smallint", FieldType::SmallInt, 0},
      {SQL_TINYINT, 3, 0, "tinyint", FieldType::SmallInt, 0},
      {SQL_BIGINT, 19, 0, "bigint", FieldType::LargeInt, 0},
      {SQL_FLOAT, 53, 0, "float", FieldType::Float, 0},
      {SQL_DECIMAL, 18, 4, "numeric", FieldType::BCD, 0},
      {SQL_DECIMAL, 19, 4, "money", FieldType::Currency, 0},
      {SQL_DECIMAL, 10, 4, "smallmoney", FieldType::Currency, 0},
      {SQL_NUMERIC, 28, 2, "decimal", FieldType::FMTBcd, 0},
      {SQL_NUMERIC, 18, 6, "decimal", FieldType::FMTBcd, 0},
      {SQL_VARCHAR, 50, 0, "varchar", FieldType::String, 50},
      {SQL_WVARCHAR, 50, 0, "nvarchar", FieldType::String, 50},
      {SQL_CHAR, 10, 0, "char", FieldType::FixedChar, 10},
      {SQL_LONGVARCHAR, 2147483647, 0, "text", FieldType::Memo, 0},
      {SQL_TYPE_DATE, 10, 0, "date", FieldType::Date, 0},
      {SQL_TYPE_TIMESTAMP, 23, 3, "datetime", FieldType::DateTime, 0},
      {SQL_BIT, 1, 0, "bit", FieldType::Boolean, 0},
      {SQL_LONGVARBINARY, 2147483647, 0, "image", FieldType::Blob, 0},
      {SQL_BINARY, 16, 0, "binary", FieldType::Bytes, 16},
      {SQL_GUID, 36, 0, "uniqueidentifier", FieldType::Guid, 0},
      {-150, 0, 0, "sql_variant", FieldType::Unknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    const ColumnInfo col = odbcv::describeColumn(c.sqlType, c.size, c.digits, c.typeName);
    EXPECT_EQ(static_cast<int>(col.type), static_cast<int>(c.type));
    EXPECT_EQ(col.size, c.colSize);
  }
}

TEST(OdbcValues, DecimalTexts) {
  struct Case {
    const char* text;
    int scale;
    bool ok;
    Variant value;
  };
  // Up to four decimals give an exact Currency in ten-thousandths, so "7.10" is 71000; six
  // decimals give a double. In "-0.5" the sign must survive although the whole part is zero. A
  // plus sign, a missing leading zero and outer blanks are accepted, but a text without digits is
  // refused.
  const Case cases[] = {{"1234.5678", 4, true, Variant(com::Currency{12345678})},
                        {"-0.5", 2, true, Variant(com::Currency{-5000})},
                        {"+12", 0, true, Variant(com::Currency{120000})},
                        {".25", 2, true, Variant(com::Currency{2500})},
                        {" 7.10 ", 2, true, Variant(com::Currency{71000})},
                        {"1.234567", 6, true, Variant(1.234567)},
                        {"abc", 4, false, Variant()},
                        {"", 4, false, Variant()},
                        {"-", 2, false, Variant()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Variant v;
    EXPECT_EQ(odbcv::decimalValue(c.text, c.scale, v), c.ok);
    // The value is compared after a success only; a refused text promises nothing about it.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(OdbcValues, CurrencyTexts) {
  struct Case {
    int64_t scaled;
    const char* text;
  };
  // Four decimals are always written, with zeros filled in: -5 is "-0.0005", where the sign cannot
  // come from the whole part. INT64_MIN has no positive counterpart in 64 bits, so the conversion
  // must not simply negate it.
  const Case cases[] = {{12345678, "1234.5678"}, {-5, "-0.0005"}, {0, "0.0000"}, {INT64_MIN, "-922337203685477.5808"}};
  for (const Case& c : cases) EXPECT_EQ(odbcv::currencyText(com::Currency{c.scaled}), c.text);
}

TEST(OdbcValues, ConnectionTextValues) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A semicolon, an equals sign, a closing brace or a leading blank calls for braces, as each
  // could be misread in a connection text. Inside them a closing brace is doubled, so "x}y"
  // becomes "{x}}y}". Plain and empty values stay as they are.
  const Case cases[] = {{"plain", "plain"}, {"a;b", "{a;b}"}, {"x}y", "{x}}y}"}, {"k=v", "{k=v}"}, {" pad", "{ pad}"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(odbcv::connectValue(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace fis::dbx
