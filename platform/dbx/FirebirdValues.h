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

// Exact numerics with more than four decimals do not fit the BCD field.
constexpr int kMaxBcdScale = 4;

constexpr int32_t kIscDateOfOleZero = 15018;  // 1899-12-30 counted from 1858-11-17
constexpr double kIscTimePerDay = 86400.0 * 10000.0;

// 10 to the n, for 0 <= n <= 18 (an exact numeric's scale); 0 outside.
inline int64_t pow10i(int n) {
  constexpr int64_t kPowers[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                                 100000000LL, 1000000000LL, 10000000000LL, 100000000000LL,
                                 1000000000000LL, 10000000000000LL, 100000000000000LL,
                                 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                                 1000000000000000000LL};
  return n >= 0 && n <= 18 ? kPowers[n] : 0;
}

// Firebird dates: days since 1858-11-17 and ten-thousandths of a second since midnight.
inline double oleFromIsc(int32_t iscDate, uint32_t iscTime) {
  const double day = static_cast<double>(iscDate - kIscDateOfOleZero);
  const double frac = static_cast<double>(iscTime) / kIscTimePerDay;
  // OLE dates before 1899-12-30 keep the time as a positive fraction below the day.
  return day >= 0 ? day + frac : day - frac;
}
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
inline ScaledNumber scaledNumber(int64_t raw, int scale, bool wide) {
  if (scale >= 0) return wide ? ScaledNumber{ScaledNumber::Int64, raw} : ScaledNumber{ScaledNumber::Int32, int32_t(raw)};
  if (-scale <= kMaxBcdScale) return {ScaledNumber::Currency, raw * pow10i(kMaxBcdScale + scale)};
  return {ScaledNumber::Double, 0, static_cast<double>(raw) / static_cast<double>(pow10i(-scale))};
}
Variant variantOf(const ScaledNumber& n);
// A Variant as the raw integer of a column with that scale (rounded half away from zero).
int64_t rawFromVariant(const Variant& v, int scale);

// Removes blanks and one trailing ";" at the end of a statement (the engine refuses it).
std::string_view trimStatement(std::string_view sql);

}  // namespace fis::dbx::fbv
