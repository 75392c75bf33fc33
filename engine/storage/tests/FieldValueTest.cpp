/*
 * Field values travel through a raw byte slot here: parseValueText turns text into stored bytes
 * and valueText turns them back, with some cases also pinning the exact bytes. Dates rest on day
 * numbers, so dayNumber and civilDate are checked first as inverses of each other. Refused texts
 * and the cutting of double-byte text complete the picture.
 */
#include <gtest/gtest.h>

#include "crypto/EngineError.h"
#include "storage/FieldValue.h"

using namespace fis::engine;

namespace {

// Day 1 is 0001-01-01. The other dates cover the 1899-12-30 base, the day after February in 1900,
// which is no leap year, and the leap day of 2000.
TEST(FieldValue, DayNumbers) {
  struct C {
    int y, m, d;
    int32_t n;
  } cases[] = {{1, 1, 1, 1}, {1899, 12, 30, 693594}, {1900, 3, 1, 693655}, {2000, 2, 29, 730179}, {2026, 12, 18, 739968}};
  for (const C& c : cases) {
    EXPECT_EQ(dayNumber(c.y, c.m, c.d), c.n) << c.y;
    int y, m, d;
    civilDate(c.n, y, m, d);
    // Packing the date into one number, such as 20261218, compares all three outputs at once.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TSmartFieldDef def(FieldType t, int32_t size = 0) {
  TSmartFieldDef f;
  f.name = "F";
  f.dataType = t;
  f.size = size;
  // The slot size comes from the type and declared size; callers allocate exactly that many bytes.
  f.slotSize = slotSizeOf(t, size);
  return f;
}

TEST(FieldValue, TextRoundTripsAndStoredForms) {
  struct C {
    FieldType type;
    const char* in;
    const char* out;  // nullptr: same as in
    std::vector<uint8_t> stored;  // empty: not checked
  } cases[] = {
      {FieldType::SmallInt, "-2", nullptr, {0xFE, 0xFF}},
      {FieldType::Word, "65535", nullptr, {0xFF, 0xFF}},
      {FieldType::Boolean, "true", "True", {1, 0}},
      {FieldType::Integer, "123456", nullptr, {0x40, 0xE2, 0x01, 0x00}},
      {FieldType::AutoInc, "7", nullptr, {}},
      {FieldType::LargeInt, "-9000000000", nullptr, {}},
      {FieldType::Float, "0.1", nullptr, {}},
      {FieldType::Currency, "12.5", nullptr, {0, 0, 0, 0, 0, 0, 0x29, 0x40}},
      {FieldType::Date, "1899-12-30", nullptr, {0x5A, 0x95, 0x0A, 0x00}},
      {FieldType::Time, "13:05:09.250", nullptr, {}},
      {FieldType::Time, "13:05", "13:05:00", {}},
      {FieldType::DateTime, "2026-12-18 10:20:30", nullptr, {}},
      {FieldType::DateTime, "2026/1/2", "2026-01-02 00:00:00", {}},
  };
  for (const C& c : cases) {
    TSmartFieldDef f = def(c.type);
    std::vector<uint8_t> slot(size_t(f.slotSize), 0);
    parseValueText(f, c.in, slot.data());
    EXPECT_EQ(valueText(f, slot.data()), c.out ? c.out : c.in) << c.in;
    if (!c.stored.empty()) {
      EXPECT_EQ(slot, c.stored) << c.in;
    }
  }
  // A datetime is day number x 86400000 + milliseconds.
  TSmartFieldDef dt = def(FieldType::DateTime);
  std::vector<uint8_t> slot(8);
  parseValueText(dt, "1899-12-30 00:00:01", slot.data());
  // The sum is 59926521601000, far below 2^53, so a double holds it exactly and plain equality
  // works.
  EXPECT_EQ(getF64(slot.data()), 693594.0 * 86400000.0 + 1000.0);
}

// Out of range, trailing characters, empty, impossible date or hour: each must throw and not store
// a nearby value.
TEST(FieldValue, BadTextsAreRefused) {
  struct C {
    FieldType type;
    const char* in;
  } cases[] = {{FieldType::SmallInt, "40000"}, {FieldType::Word, "-1"},       {FieldType::Integer, "12x"},
               {FieldType::Integer, ""},       {FieldType::Boolean, "yes"},   {FieldType::Date, "2026-02-30"},
               {FieldType::Time, "25:00"},     {FieldType::Float, "1.2.3"},   {FieldType::DateTime, "2026-01-01 x"}};
  for (const C& c : cases) {
    TSmartFieldDef f = def(c.type);
    std::vector<uint8_t> slot(size_t(f.slotSize), 0);
    EXPECT_THROW(parseValueText(f, c.in, slot.data()), EDatabaseError) << c.in;
  }
}

TEST(FieldValue, TextsAreCutOnWholeCharactersAndZeroFilled) {
  TSmartFieldDef f = def(FieldType::String, 4);
  // Four text bytes plus one for the closing zero. The 0xEE fill exposes any byte that parsing
  // leaves untouched.
  std::vector<uint8_t> slot(5, 0xEE);
  parseValueText(f, "ab\xD6\xD0\xB9\xFA", slot.data());  // "ab" + two GBK characters
  EXPECT_EQ(slot, (std::vector<uint8_t>{'a', 'b', 0xD6, 0xD0, 0}));
  // The slot still holds the previous text, so its old 0xD0 at index 3 must be overwritten with
  // zero.
  parseValueText(f, "abc\xD6\xD0", slot.data());  // the character would be split: dropped
  EXPECT_EQ(slot, (std::vector<uint8_t>{'a', 'b', 'c', 0, 0}));
}

}  // namespace
