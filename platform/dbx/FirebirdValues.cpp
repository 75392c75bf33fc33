/*
 * Converts between Firebird's message representation and the library's own types, with plain
 * functions that keep no state. A column is described by a lookup in one table, followed by
 * adjustments for decimals, text blobs and character lengths. Numbers cross as scaled integers and
 * dates as a day count with a tick count; inline functions of the header do part of the
 * conversions and are the counterpart of those here.
 */
#include "FirebirdValues.h"

#include <firebird/Interface.h>

#include <array>
#include <cmath>

namespace fis::dbx::fbv {
namespace {

struct TypeRow {
  unsigned sqlType;
  FieldType plain;      // without decimals (or the only mapping)
  FieldType scaled;     // exact numeric with decimals, up to four
  FieldType octets;     // the text types in character set OCTETS
  int32_t precision;    // digits of the exact numerics
};

// A type that has no scaled or OCTETS form repeats its plain type there, so describeItem can pick
// a column without special cases. Codes unknown to sqlTypeOfFieldType come back as SQL_NULL and so
// end at Unknown.
constexpr std::array<TypeRow, 14> kTypes{{
    {SQL_SHORT, FieldType::SmallInt, FieldType::BCD, FieldType::SmallInt, 4},
    {SQL_LONG, FieldType::Integer, FieldType::BCD, FieldType::Integer, 9},
    {SQL_INT64, FieldType::LargeInt, FieldType::BCD, FieldType::LargeInt, 18},
    {SQL_FLOAT, FieldType::Float, FieldType::Float, FieldType::Float, 0},
    {SQL_DOUBLE, FieldType::Float, FieldType::Float, FieldType::Float, 0},
    {SQL_D_FLOAT, FieldType::Float, FieldType::Float, FieldType::Float, 0},
    {SQL_TEXT, FieldType::FixedChar, FieldType::FixedChar, FieldType::Bytes, 0},
    {SQL_VARYING, FieldType::String, FieldType::String, FieldType::VarBytes, 0},
    {SQL_TYPE_DATE, FieldType::Date, FieldType::Date, FieldType::Date, 0},
    {SQL_TYPE_TIME, FieldType::Time, FieldType::Time, FieldType::Time, 0},
    {SQL_TIMESTAMP, FieldType::DateTime, FieldType::DateTime, FieldType::DateTime, 0},
    {SQL_BLOB, FieldType::Blob, FieldType::Blob, FieldType::Blob, 0},
    {SQL_BOOLEAN, FieldType::Boolean, FieldType::Boolean, FieldType::Boolean, 0},
    {SQL_NULL, FieldType::Unknown, FieldType::Unknown, FieldType::Unknown, 0},
}};


unsigned bytesPerChar(unsigned charSet) {
  switch (charSet) {
    case kCharsetUtf8: return 4;
    case kCharsetUnicodeFss: return 3;
    default: return 1;
  }
}


}  // namespace

ColumnInfo describeItem(unsigned sqlType, int subType, int scale, unsigned length, unsigned charSet) {
  ColumnInfo c;
  c.nativeType = static_cast<int32_t>(sqlType);
  for (const TypeRow& row : kTypes) {
    if (row.sqlType != sqlType) continue;
    const bool octets = charSet == kCharsetOctets;
    c.type = octets ? row.octets : scale < 0 ? row.scaled : row.plain;
    // The scale is negative for decimals. SQL_INT64 with scale -4 becomes BCD with precision 18
    // and scale 4; with scale -6 it passes kMaxBcdScale and becomes FMTBcd.
    if (row.precision > 0 && scale < 0) {
      c.precision = row.precision;
      c.scale = -scale;
      if (c.scale > kMaxBcdScale) c.type = FieldType::FMTBcd;
    }
    break;
  }
  if (sqlType == SQL_BLOB && subType == 1) c.type = FieldType::Memo;
  // length is in bytes, while size counts characters except for OCTETS: a UTF-8 column of 40 bytes
  // has size 10.
  if (sqlType == SQL_TEXT || sqlType == SQL_VARYING)
    c.size = static_cast<int32_t>(charSet == kCharsetOctets ? length : length / bytesPerChar(charSet));
  return c;
}

unsigned sqlTypeOfFieldType(int rdb) {
  struct Pair { int rdb; unsigned sql; };
  static constexpr Pair kPairs[] = {{7, SQL_SHORT},      {8, SQL_LONG},       {10, SQL_FLOAT},
                                    {12, SQL_TYPE_DATE}, {13, SQL_TYPE_TIME}, {14, SQL_TEXT},
                                    {16, SQL_INT64},     {23, SQL_BOOLEAN},   {27, SQL_DOUBLE},
                                    {35, SQL_TIMESTAMP}, {37, SQL_VARYING},   {261, SQL_BLOB}};
  for (const Pair& p : kPairs)
    if (p.rdb == rdb) return p.sql;
  return SQL_NULL;
}


void iscFromOle(double ole, int32_t& iscDate, uint32_t& iscTime) {
  double day = std::trunc(ole);
  // The time is the size of the fraction even for negative days: -1.25 gives date 15017 and
  // 216000000 ticks, 06:00, which oleFromIsc turns back into -1.25.
  double frac = std::fabs(ole - day);
  int64_t ticks = std::llround(frac * kIscTimePerDay);
  if (ticks >= static_cast<int64_t>(kIscTimePerDay)) {  // rounded up to the next midnight
    ticks = 0;
    day += ole >= 0 ? 1 : -1;
  }
  iscDate = static_cast<int32_t>(day) + kIscDateOfOleZero;
  iscTime = static_cast<uint32_t>(ticks);
}


Variant scaledValue(int64_t raw, int scale, bool wide) { return variantOf(scaledNumber(raw, scale, wide)); }

Variant variantOf(const ScaledNumber& n) {
  switch (n.kind) {
    case ScaledNumber::Int32: return Variant(static_cast<int32_t>(n.integer));
    case ScaledNumber::Int64: return Variant(n.integer);
    // The integer already counts ten-thousandths: raw 1250 at scale -2 arrives as 125000, which is
    // 12.5.
    case ScaledNumber::Currency: return Variant(com::Currency{n.integer});
    case ScaledNumber::Double: break;
  }
  return Variant(n.real);
}

int64_t rawFromVariant(const Variant& v, int scale) {
  if (scale >= 0) return v.toInt64();
  if (v.kind() == com::VarKind::Currency && -scale <= kMaxBcdScale)
    return v.toCurrency().scaled / pow10i(kMaxBcdScale + scale);
  // Integers are scaled in integer arithmetic, as a double would lose digits beyond 53 bits; 5 at
  // scale -2 gives 500.
  if (v.kind() == com::VarKind::Int32 || v.kind() == com::VarKind::Int64)
    return v.toInt64() * pow10i(-scale);
  // 0.125 at scale -2 becomes 12.5 and is stored as 13.
  return std::llround(v.toDouble() * static_cast<double>(pow10i(-scale)));
}

// The result is a view into the caller's text and valid only as long as that is. Blanks go on both
// sides of the semicolon, so "select 1 ; " becomes "select 1"; of two semicolons in a row the
// first stays.
std::string_view trimStatement(std::string_view sql) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!sql.empty() && isBlank(sql.back())) sql.remove_suffix(1);
  if (!sql.empty() && sql.back() == ';') sql.remove_suffix(1);
  while (!sql.empty() && isBlank(sql.back())) sql.remove_suffix(1);
  return sql;
}

}  // namespace fis::dbx::fbv
