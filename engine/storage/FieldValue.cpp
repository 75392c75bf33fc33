/*
 * Converts field values between the bytes of a record slot and text, and orders two stored values.
 * The type in the field definition picks the path in valueText, parseValueText and compareStored,
 * which must agree on how each type is stored. Dates are day numbers, times are milliseconds of
 * the day, and a DateTime is a double holding day number * kMsPerDay + milliseconds. A parse
 * checks the text before it writes, so text that is refused leaves the slot as it was.
 */
#include "FieldValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Collation.h"
#include "Strings.h"
#include "crypto/EngineError.h"

namespace fis::engine {

namespace {

// Days from civil (proleptic Gregorian), counted so that 1970-01-01 is 0.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe =
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

const int64_t kEpochOffset = daysFromCivil(1, 1, 1) - 1;  // day number 1 is 0001-01-01

[[noreturn]] void badValue(const TSmartFieldDef& def, std::string_view text) {
  throw EDatabaseError("'" + std::string(text) + "' is not a valid value for field '" + def.name + "'");
}

// Compares with < alone, because subtracting two 64-bit values could overflow.
template <class T>
int sign(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// Tries 15, 16 and then 17 digits and stops at the first text that reads back as the same double;
// 17 digits are enough for any finite one. So 0.1 stays "0.1", while 0.1 + 0.2 needs all 17. The
// locale object must outlive the loop, since snprintf and strtod both follow the locale's decimal
// point.
std::string shortestDouble(double v) {
  char buf[40];
  fis::text::CNumericLocale c;
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string dateText(int32_t dn) {
  int y, m, d;
  civilDate(dn, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Splits milliseconds of the day: 3723004 gives "01:02:03.004" and 3723000 gives "01:02:03".
std::string timeText(int64_t ms) {
  char buf[32];
  int64_t s = ms / 1000;
  if (ms % 1000)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", int(s / 3600), int(s / 60 % 60), int(s % 60), int(ms % 1000));
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
  return buf;
}

bool readDate(std::string_view t, int32_t& dn) {
  int y, m, d;
  char tail;
  std::string s(t);
  // The extra %c catches trailing characters: a count of 4 means that something follows the day,
  // so only exactly 3 is accepted. The two separators cannot be mixed in one date.
  if (std::sscanf(s.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3 &&
      std::sscanf(s.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) != 3)
    return false;
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  dn = dayNumber(y, m, d);
  // The range check lets through days that the month lacks, so the date is converted back and
  // compared: 2023-02-30 comes back as 2023-03-02 and is refused. By then dn is already set, so
  // callers must use it only on true.
  int yy, mm, dd;
  civilDate(dn, yy, mm, dd);
  return yy == y && mm == m && dd == d;
}

bool readTime(std::string_view t, int64_t& ms) {
  int h = 0, mi = 0, s = 0, z = 0;
  char tail;
  std::string str(t);
  int n = std::sscanf(str.c_str(), "%d:%d:%d.%d%c", &h, &mi, &s, &z, &tail);
  // Hours and minutes are required; missing seconds and milliseconds stay 0, so "12:30" gives
  // 45000000.
  if (n < 2 || n > 4) return false;
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || z < 0 || z > 999) return false;
  ms = ((int64_t(h) * 60 + mi) * 60 + s) * 1000 + z;
  return true;
}

template <class T>
bool readNumber(std::string_view t, T& v) {
  // from_chars ignores the locale and reports overflow through ec. The pointer check demands that
  // the whole text was used, so "12a" fails, as does an empty text.
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

// The offset is -719163, so 1970-01-01 becomes day 719163 and 0001-01-01 becomes 1.
int32_t dayNumber(int year, int month, int day) {
  return static_cast<int32_t>(daysFromCivil(year, month, day) - kEpochOffset);
}

// Inverse of dayNumber, again with years that start in March; readDate relies on the two matching
// exactly. For 693594: z = 693899, era = 4, doe = 109511, yoe = 299, doy = 304, mp = 9, which
// gives 1899-12-30.
void civilDate(int32_t dn, int& year, int& month, int& day) {
  int64_t z = int64_t(dn) + kEpochOffset + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp + (mp < 10 ? 3 : -9);
  year = int(y + (m <= 2));
  month = int(m);
  day = int(d);
}

namespace slot {

// The qualified name is needed: a plain getText here would find this function and call itself.
std::string getText(const uint8_t* p, size_t slotSize) { return fis::engine::getText(p, slotSize); }

void setText(uint8_t* p, size_t slotSize, std::string_view gbk) {
  putText(p, slotSize, std::string(gbk));
}

int64_t getInt(FieldType t, const uint8_t* p) {
  switch (t) {
    case FieldType::SmallInt: return getI16(p);
    // The cast drops the sign of the 16-bit read, so a stored 0xFFFF is 65535 and not -1.
    case FieldType::Word: return uint16_t(getI16(p));
    case FieldType::Boolean: return getI16(p) != 0 ? 1 : 0;
    case FieldType::LargeInt: return getI64(p);
    default: return getI32(p);
  }
}

// Narrowing casts drop high bits without an error, so the caller must check the range first, as
// parseValueText does.
void setInt(FieldType t, uint8_t* p, int64_t v) {
  switch (t) {
    case FieldType::SmallInt:
    case FieldType::Word: putI16(p, static_cast<int16_t>(v)); break;
    case FieldType::Boolean: putI16(p, v ? 1 : 0); break;
    case FieldType::LargeInt: putI64(p, v); break;
    default: putI32(p, static_cast<int32_t>(v)); break;
  }
}

double getDouble(const uint8_t* p) { return getF64(p); }
void setDouble(uint8_t* p, double v) { putF64(p, v); }

}  // namespace slot

// The text of a slot without copying it: the bytes before the first zero.
int compareBlobText(std::string_view a, std::string_view b, bool caseInsensitive, bool partial) {
  // Here a is the search key and b the stored text. b is cut to as many characters, not bytes, as
  // a has, so a key "ab" matches a stored "abc" but a stored "a" still differs.
  if (partial) b = b.substr(0, gbkPrefixBytes(b, gbkCharCount(a)));
  return compareGbkText(a, b, caseInsensitive);
}

// Partial matching and case folding affect text only. A blob must go through compareBlobText with
// its decoded value, since the default branch would read its slot as an integer.
int compareStored(const TSmartFieldDef& def, const uint8_t* a, const uint8_t* b, bool caseInsensitive,
                  bool partial) {
  switch (def.dataType) {
    case FieldType::String:
    case FieldType::FixedChar:
      return compareBlobText(slotText(a, size_t(def.slotSize)), slotText(b, size_t(def.slotSize)), caseInsensitive,
                             partial);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime: return sign(getF64(a), getF64(b));
    default: return sign(slot::getInt(def.dataType, a), slot::getInt(def.dataType, b));
  }
}

std::string valueText(const TSmartFieldDef& def, const uint8_t* p, std::string_view blob) {
  switch (def.dataType) {
    case FieldType::String:
    case FieldType::FixedChar: return slot::getText(p, size_t(def.slotSize));
    case FieldType::Boolean: return slot::getInt(def.dataType, p) ? "True" : "False";
    case FieldType::Float:
    case FieldType::Currency: return shortestDouble(getF64(p));
    case FieldType::Date: return dateText(getI32(p));
    case FieldType::Time: return timeText(getI32(p));
    case FieldType::DateTime: {
      double v = getF64(p);
      // llround has no defined result for infinity or NaN, so these are written as plain numbers.
      if (!std::isfinite(v)) return shortestDouble(v);
      // Rounding comes before the split into day and time, so a fraction just below midnight
      // carries into the next day instead of giving 1000 milliseconds.
      int64_t ms = int64_t(std::llround(v));
      int64_t day = ms / kMsPerDay;
      return dateText(int32_t(day)) + " " + timeText(ms % kMsPerDay);
    }
    default:
      // Without a zero byte, find returns npos and substr keeps the whole value.
      if (def.isBlob()) return std::string(blob.substr(0, blob.find('\0')));
      return std::to_string(slot::getInt(def.dataType, p));
  }
}

// Text longer than its slot is cut silently; other types raise through badValue, which does not
// return, so no case runs on into the next after a failure.
void parseValueText(const TSmartFieldDef& def, std::string_view t, uint8_t* p) {
  switch (def.dataType) {
    case FieldType::String:
    case FieldType::FixedChar: slot::setText(p, size_t(def.slotSize), t); return;
    case FieldType::Boolean:
      if (t == "True" || t == "true" || t == "1") return slot::setInt(def.dataType, p, 1);
      if (t == "False" || t == "false" || t == "0") return slot::setInt(def.dataType, p, 0);
      badValue(def, t);
    case FieldType::Float:
    case FieldType::Currency: {
      double v;
      if (!readNumber(t, v)) badValue(def, t);
      return putF64(p, v);
    }
    case FieldType::Date: {
      int32_t dn;
      if (!readDate(t, dn)) badValue(def, t);
      return putI32(p, dn);
    }
    case FieldType::Time: {
      int64_t ms;
      if (!readTime(t, ms)) badValue(def, t);
      return putI32(p, int32_t(ms));
    }
    case FieldType::DateTime: {
      size_t sp = t.find(' ');
      int32_t dn;
      int64_t ms = 0;
      // Without a space, sp is npos, so the whole text is the date and ms stays 0, which is
      // midnight.
      if (!readDate(t.substr(0, sp), dn)) badValue(def, t);
      if (sp != std::string_view::npos && !readTime(t.substr(sp + 1), ms)) badValue(def, t);
      // The product is computed in double, as it would overflow 32 bits. Even 9999-12-31 gives
      // about 3.2e14, far below 2^53, so whole milliseconds are stored exactly.
      return putF64(p, double(dn) * kMsPerDay + double(ms));
    }
    default: {
      if (def.isBlob()) badValue(def, t);
      int64_t v;
      if (!readNumber(t, v)) badValue(def, t);
      // The value is read as 64 bits and checked against the field's own range before setInt
      // narrows it: a Word accepts 65535 but refuses 65536 and -1. AutoInc uses the 32-bit
      // default.
      int64_t lo = INT32_MIN, hi = INT32_MAX;
      if (def.dataType == FieldType::SmallInt) lo = INT16_MIN, hi = INT16_MAX;
      if (def.dataType == FieldType::Word) lo = 0, hi = UINT16_MAX;
      if (def.dataType == FieldType::LargeInt) lo = INT64_MIN, hi = INT64_MAX;
      if (v < lo || v > hi) badValue(def, t);
      return slot::setInt(def.dataType, p, v);
    }
  }
}

}  // namespace fis::engine
