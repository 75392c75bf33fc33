// Day numbers, date and time constants, and the value comparison that also orders keys.
#include <gtest/gtest.h>

#include "filter/DateText.h"
#include "filter/FilterError.h"
#include "filter/ValueCompare.h"

namespace fis::engine {
namespace {

// Each case is checked in both directions, so dayNumberOf and calendarOf must stay exact inverses.
// Day 1 is 1 January of year 1, and 30 December 1899 is 693594, the base that the date-time cases
// further down build on.
TEST(FilterValues, DayNumbersOfTheFileFormat) {
  struct Case { int y, m, d; int32_t day; };
  const Case cases[] = {
      {1, 1, 1, 1}, {1899, 12, 30, 693594}, {1899, 12, 31, 693595}, {2000, 1, 1, 730120},
      {2024, 2, 29, 738945},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(dates::dayNumberOf(c.y, c.m, c.d), c.day);
    dates::CalendarDate back = dates::calendarOf(c.day);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
  // A date that does not exist gives an empty result rather than rolling over: 2023 has no 29
  // February, there is no month 13, and years start at 1.
  EXPECT_FALSE(dates::dayNumberOf(2023, 2, 29));
  EXPECT_FALSE(dates::dayNumberOf(2023, 13, 1));
  EXPECT_FALSE(dates::dayNumberOf(0, 1, 1));
}

TEST(FilterValues, DateAndTimeConstants) {
  struct DateCase { const char* text; std::optional<int32_t> day; };
  // The expected days come from dayNumberOf, so these cases test only the reading of the text.
  // Two-digit years turn at 30: "1/1/29" is 2029 but "1/1/30" is 1930. A four-digit first part
  // puts the year first, and a five-digit one is refused.
  const DateCase dates[] = {
      {"2/29/2024", dates::dayNumberOf(2024, 2, 29)}, {" 12/31/99 ", dates::dayNumberOf(1999, 12, 31)},
      {"1/1/29", dates::dayNumberOf(2029, 1, 1)},     {"1/1/30", dates::dayNumberOf(1930, 1, 1)},
      {"2024-2-29", dates::dayNumberOf(2024, 2, 29)}, {"2024/12/01", dates::dayNumberOf(2024, 12, 1)},
      {"2/30/2024", std::nullopt},             {"2024", std::nullopt},
      {"1//2024", std::nullopt},               {"12345/1/1", std::nullopt},
      {"a/b/c", std::nullopt},                 {"", std::nullopt},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dates::readDateText(c.text), c.day);
  }
  struct TimeCase { const char* text; std::optional<int32_t> ms; };
  // Results are milliseconds since midnight: "1:05:09.250 PM" is 46800000 + 300000 + 9000 + 250 =
  // 47109250. With AM or PM, hour 12 is accepted and hour 0 is not, and a fraction needs seconds
  // before it.
  const TimeCase times[] = {
      {"13", 13 * 3600000},           {"13:05", 13 * 3600000 + 5 * 60000},
      {"1:05:09.250 PM", 13 * 3600000 + 5 * 60000 + 9000 + 250},
      {"12:00 AM", 0},                {"12:30 PM", 12 * 3600000 + 30 * 60000},
      {"am 9:00", 9 * 3600000},       {"0:00 AM", std::nullopt},
      {"24:00", std::nullopt},        {"10:60", std::nullopt},
      {"10:00.5", std::nullopt},      {"x", std::nullopt},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dates::readTimeText(c.text), c.ms);
  }
  // A date-time is one double, the day number times kMsPerDay plus the milliseconds of the time. A
  // date alone means midnight, and a bad time makes the whole text fail instead of falling back to
  // the date.
  EXPECT_EQ(dates::readDateTimeText("12/30/1899"), 693594.0 * dates::kMsPerDay);
  EXPECT_EQ(dates::readDateTimeText("12/30/1899 0:00:01"), 693594.0 * dates::kMsPerDay + 1000);
  EXPECT_FALSE(dates::readDateTimeText("12/30/1899 25:00"));
}

TEST(FilterValues, KeyComparison) {
  auto s = [](const char* t) { return FilterValue::ofText(FieldType::String, t); };
  auto i = [](int64_t v) { return FilterValue::ofInt(FieldType::Integer, v); };
  auto big = [](int64_t v) { return FilterValue::ofInt(FieldType::LargeInt, v); };
  auto f = [](double v) { return FilterValue::ofFloat(FieldType::Float, v); };
  struct Case {
    FilterValue key, stored;
    bool caseInsensitive, partial;
    int expect;
  };
  // The partial flag lets a key match as a beginning: "ab" then equals "abc", and an empty key
  // equals everything it is tried on here, while "abd" still sorts after. The two LargeInt values
  // are 2^53 + 1 and 2^53, which become equal as doubles, so integers must be compared as
  // integers.
  const Case cases[] = {
      {s("abc"), s("abc"), false, false, 0},
      {s("abc"), s("ABC"), false, false, -1},  // lower case sorts first
      {s("abc"), s("ABC"), true, false, 0},
      {s("ab"), s("abc"), false, false, -1},
      {s("ab"), s("abc"), false, true, 0},
      {s("abd"), s("abc"), false, true, 1},
      {s(""), s("abc"), false, true, 0},
      {s("a"), s("B"), false, false, -1},
      {s("\xB0\xA2"), s("\xD6\xD0"), false, false, -1},  // pinyin: a before zhong
      {i(2), i(10), false, false, -1},
      {big(9007199254740993LL), big(9007199254740992LL), false, false, 1},
      {i(3), f(2.5), false, false, 1},
      {FilterValue::ofInt(FieldType::Date, 693594), FilterValue::ofFloat(FieldType::DateTime, 693594.0 * dates::kMsPerDay), false, false, 0},
      {FilterValue::ofBool(false), FilterValue::ofBool(true), false, false, -1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(compareFilterKey(c.key, c.stored, c.caseInsensitive, c.partial), c.expect);
  }
  // Text and number have no common order, so the comparison raises instead of converting "1".
  EXPECT_THROW(compareFilterKey(s("1"), i(1), false, false), FilterError);
}

}  // namespace
}  // namespace fis::engine
