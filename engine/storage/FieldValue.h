// Stored forms of field values (the slot bytes of a record) and their text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Layout.h"

namespace fis::engine {

// Day numbers: days since 1 January of year 1, plus one (30 December 1899 is 693594).
inline constexpr int32_t kDayNumberOf18991230 = 693594;
inline constexpr int32_t kMsPerDay = 86400000;
int32_t dayNumber(int year, int month, int day);
void civilDate(int32_t dayNumber, int& year, int& month, int& day);

namespace slot {
std::string getText(const uint8_t* p, size_t slotSize);
// Cuts to slotSize-1 bytes on a whole GBK character and zero-fills the rest.
void setText(uint8_t* p, size_t slotSize, std::string_view gbk);
// Integers of every integer kind (16-bit, unsigned, boolean, 32-bit, AutoInc, date, time, 64-bit).
int64_t getInt(FieldType t, const uint8_t* p);
void setInt(FieldType t, uint8_t* p, int64_t v);
double getDouble(const uint8_t* p);
void setDouble(uint8_t* p, double v);
}  // namespace slot

// Orders two stored non-blob values of one field: -1, 0, 1. Texts by the collation;
// `partialKeyLength` >= 0 compares only that many characters of b (the stored text).
int compareStored(const TSmartFieldDef& def, const uint8_t* a, const uint8_t* b, bool caseInsensitive,
                  bool partial);
int compareBlobText(std::string_view a, std::string_view b, bool caseInsensitive, bool partial);
// The text of a string slot: its bytes up to the first zero byte.
inline std::string_view slotText(const uint8_t* p, size_t slotSize) {
  size_t n = 0;
  while (n < slotSize && p[n] != 0) ++n;  // slots are short: a plain loop beats a library call
  return {reinterpret_cast<const char*>(p), n};
}

// Text of a stored value: strings as they are (GBK), integers in decimal, booleans
// "True"/"False", numbers in the shortest general form, dates "yyyy-mm-dd", times
// "hh:nn:ss" (with ".zzz" when there are milliseconds), blobs up to their first zero byte.
std::string valueText(const TSmartFieldDef& def, const uint8_t* slot, std::string_view blob = {});
// Parses such a text into the slot (non-blob fields); raises EDatabaseError when it does
// not read as the field's type.
void parseValueText(const TSmartFieldDef& def, std::string_view text, uint8_t* slot);

}  // namespace fis::engine
