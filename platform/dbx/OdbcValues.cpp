/*
 * Turns what an ODBC driver reports about a column into a field type, and converts decimal texts
 * to and from values. The functions keep no state and can be called in any order. describeColumn
 * and decimalValue share the four-decimal limit, so a column typed BCD has a scale that
 * decimalValue reads exactly.
 */
#include "OdbcValues.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdlib>

#include "Strings.h"

namespace fis::dbx::odbcv {
namespace {

struct TypeRow {
  int sqlType;
  FieldType type;
  bool text;  // size is the character count
};

// Date, time and timestamp appear twice because ODBC 2 and ODBC 3 use different codes for them.
// The long text types leave size unset, and SQL_GUID is handled in describeColumn instead.
constexpr std::array<TypeRow, 25> kTypes{{
    {SQL_CHAR, FieldType::FixedChar, true},       {SQL_VARCHAR, FieldType::String, true},
    {SQL_LONGVARCHAR, FieldType::Memo, false},    {SQL_WCHAR, FieldType::FixedChar, true},
    {SQL_WVARCHAR, FieldType::String, true},      {SQL_WLONGVARCHAR, FieldType::Memo, false},
    {SQL_DECIMAL, FieldType::BCD, false},         {SQL_NUMERIC, FieldType::BCD, false},
    {SQL_TINYINT, FieldType::SmallInt, false},    {SQL_SMALLINT, FieldType::SmallInt, false},
    {SQL_INTEGER, FieldType::Integer, false},     {SQL_BIGINT, FieldType::LargeInt, false},
    {SQL_REAL, FieldType::Float, false},          {SQL_FLOAT, FieldType::Float, false},
    {SQL_DOUBLE, FieldType::Float, false},        {SQL_BIT, FieldType::Boolean, false},
    {SQL_TYPE_DATE, FieldType::Date, false},      {SQL_DATE, FieldType::Date, false},
    {SQL_TYPE_TIME, FieldType::Time, false},      {SQL_TIME, FieldType::Time, false},
    {SQL_TYPE_TIMESTAMP, FieldType::DateTime, false}, {SQL_TIMESTAMP, FieldType::DateTime, false},
    {SQL_BINARY, FieldType::Bytes, false},        {SQL_VARBINARY, FieldType::VarBytes, false},
    {SQL_LONGVARBINARY, FieldType::Blob, false},
}};

// Type names that the drivers report for money columns.
constexpr const char* kMoneyTypes[] = {"money", "smallmoney", "currency"};

// Beyond either limit a decimal column becomes FMTBcd: numeric(18,4) stays BCD, numeric(19,4) does
// not.
constexpr int kMaxBcdPrecision = 18;
constexpr int kMaxBcdScale = 4;

}  // namespace

ColumnInfo describeColumn(int sqlType, uint64_t columnSize, int decimalDigits, std::string_view typeName) {
  ColumnInfo c;
  c.nativeType = sqlType;
  c.type = sqlType == SQL_GUID ? FieldType::Guid : FieldType::Unknown;
  for (const TypeRow& row : kTypes) {
    if (row.sqlType != sqlType) continue;
    c.type = row.type;
    if (row.text) c.size = static_cast<int32_t>(columnSize);
    break;
  }
  // Fixed-length binary needs its byte count, while the variable and long binary types keep the
  // default size.
  if (sqlType == SQL_BINARY) c.size = static_cast<int32_t>(columnSize);
  if (c.type == FieldType::BCD) {
    c.precision = static_cast<int32_t>(columnSize);
    c.scale = decimalDigits;
    if (c.precision > kMaxBcdPrecision || c.scale > kMaxBcdScale) c.type = FieldType::FMTBcd;
  }
  // Runs last so that the type name wins over the SQL type: a decimal(19,4) named "money" is first
  // FMTBcd, then Currency, with precision and scale kept.
  const std::string name = text::trim(typeName);
  for (const char* money : kMoneyTypes)
    if (text::sameText(name, money)) c.type = FieldType::Currency;
  return c;
}

// Example for scale 4: "-12.345" gives whole 12 and frac 345, padded to 3450, so the Currency
// holds -123450.
bool decimalValue(std::string_view t, int scale, Variant& out) {
  const std::string s = text::trim(t);
  if (s.empty()) return false;
  if (scale <= kMaxBcdScale) {
    // Exact: digits before and after the point, scaled by 10^4.
    size_t i = 0;
    bool neg = false;
    if (s[i] == '-' || s[i] == '+') neg = s[i++] == '-';
    int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
      // Keeps whole * 10000 + 9999 within int64_t. The largest whole part accepted is
      // 922337203685469; a longer one returns false.
      if (whole > (INT64_MAX / 10000 - 9) / 10) return false;
      whole = whole * 10 + (s[i] - '0');
    }
    if (i < s.size() && s[i] == '.') {
      for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
        // Digits after the fourth are read but dropped, not rounded.
        if (fracDigits < kMaxBcdScale) {
          frac = frac * 10 + (s[i] - '0');
          ++fracDigits;
        }
      }
    }
    // Other notations, such as an exponent in "1e3", go through a double and may lose exactness.
    if (!any || i != s.size()) {
      double d;
      if (!com::parseFloat(s, d)) return false;
      out = Variant(com::Currency::fromDouble(d));
      return true;
    }
    while (fracDigits < kMaxBcdScale) {
      frac *= 10;
      ++fracDigits;
    }
    const int64_t scaled = whole * 10000 + frac;
    out = Variant(com::Currency{neg ? -scaled : scaled});
    return true;
  }
  double d;
  if (!com::parseFloat(s, d)) return false;
  out = Variant(d);
  return true;
}

std::string currencyText(com::Currency c) {
  const bool neg = c.scaled < 0;
  // Negating as unsigned also works for the smallest int64_t, whose positive value doesn't fit the
  // signed type.
  const uint64_t a = neg ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
  std::string frac = std::to_string(a % 10000);
  // Leading zeros keep the place value: scaled -5 becomes "-0.0005".
  frac.insert(0, 4 - frac.size(), '0');
  return (neg ? "-" : "") + std::to_string(a / 10000) + "." + frac;
}

// A closing brace inside a braced value is doubled, so "a}b" becomes "{a}}b}". Outer spaces also
// call for braces.
std::string connectValue(std::string_view v) {
  const bool plain = v.find_first_of(";{}=") == std::string_view::npos &&
                     (v.empty() || (v.front() != ' ' && v.back() != ' '));
  if (plain) return std::string(v);
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

}  // namespace fis::dbx::odbcv
