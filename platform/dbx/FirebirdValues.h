// Firebird's wire types: how a column of a message maps to a field type and how values are
// read from and written into message buffers.
#pragma once

#include <cstdint>
#include <string>

#include "DbTypes.h"

namespace fis::dbx::fbv {

// Firebird character set ids that change how texts are read.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;

// Type of a message item (SQL_* without the nullable bit), its sub-type, scale, byte length
// and character set, described as a column.
ColumnInfo describeItem(unsigned sqlType, int subType, int scale, unsigned length, unsigned charSet);

// The SQL_* type of a column type code of the system tables (RDB$FIELDS.RDB$FIELD_TYPE).
unsigned sqlTypeOfFieldType(int rdbFieldType);

// Firebird dates: days since 1858-11-17 and ten-thousandths of a second since midnight.
double oleFromIsc(int32_t iscDate, uint32_t iscTime);
void iscFromOle(double ole, int32_t& iscDate, uint32_t& iscTime);

// A scaled integer as the Variant a column of that scale gives: Currency for up to four
// decimals, Double beyond, the integer itself without decimals.
Variant scaledValue(int64_t raw, int scale, bool wide);
// The same number without a Variant: what kind scaledValue gives, and its value.
struct ScaledNumber {
  enum Kind { Int32, Int64, Currency, Double } kind;
  int64_t integer = 0;  // Int32, Int64, and Currency (scaled by 10000)
  double real = 0;      // Double
};
ScaledNumber scaledNumber(int64_t raw, int scale, bool wide);
Variant variantOf(const ScaledNumber& n);
// A Variant as the raw integer of a column with that scale (rounded half away from zero).
int64_t rawFromVariant(const Variant& v, int scale);

// Removes blanks and one trailing ";" at the end of a statement (the engine refuses it).
std::string_view trimStatement(std::string_view sql);

}  // namespace fis::dbx::fbv
