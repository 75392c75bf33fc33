/*
 * Pins down how variants convert to strings, numbers, booleans and dates, and how variant arrays
 * treat bounds and copies. The larger tests walk tables of an input and its expected result, in
 * which a flag or a null pointer marks conversions that must raise VariantError. The date tests
 * also cover the helper functions that turn calendar dates and times into day numbers and back.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "Variant.h"

using namespace fis::com;

namespace {

struct StringCase {
  Variant v;
  const char* expected;  // nullptr: the conversion raises
};

TEST(com_variant, ToStringAsDelphiDoes) {
  // Floats show at most 15 significant digits, so 0.1 + 0.2 gives 0.3. The plain form ends at 1e15
  // on the large side and after 0.00001 on the small side. Currency holds ten-thousandths: 12345
  // is 1.2345. A date without a time of day prints the date alone.
  const StringCase cases[] = {
      {Variant(), ""},
      {Variant::null(), nullptr},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(int32_t{-42}), "-42"},
      {Variant(int64_t{9000000000}), "9000000000"},
      {Variant(1.5), "1.5"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(1e15), "1E15"},
      {Variant(123456789012345.0), "123456789012345"},
      {Variant(0.00001), "0.00001"},
      {Variant(0.000001), "1E-6"},
      {Variant(-2.5e-7), "-2.5E-7"},
      {Variant(100.0), "100"},
      {Variant(Currency{12345}), "1.2345"},
      {Variant(Currency{-10000}), "-1"},
      {Variant(Currency{15000}), "1.5"},
      {Variant::fromDate(encodeDate(2006, 3, 31)), "2006-03-31"},
      {Variant::fromDate(encodeDate(2006, 3, 31) + encodeTime(13, 5, 9, 0)), "2006-03-31 13:05:09"},
      {Variant("资产负债表"), "资产负债表"},
      {Variant::array(0, 1), nullptr},
      {Variant(Bytes{1, 2}), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.debugString());
    if (c.expected) {
      EXPECT_EQ(c.v.toString(), c.expected);
    } else {
      EXPECT_THROW(c.v.toString(), VariantError);
    }
  }
  EXPECT_EQ(Variant::null().toStringOr(), "");
  EXPECT_EQ(Variant::null().toStringOr("-"), "-");
}

struct IntCase {
  Variant v;
  int32_t expected;
  // When true, the expected number is not looked at.
  bool raises;
};

TEST(com_variant, ToIntegerRoundsAndChecks) {
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and text with a fraction is rounded as
  // well. An Empty variant counts as 0, but an empty string raises. Numbers outside 32 bits raise
  // instead of wrapping.
  const IntCase cases[] = {
      {Variant(), 0, false},
      {Variant::null(), 0, true},
      {Variant(true), -1, false},
      {Variant(2.5), 2, false},  // banker's rounding
      {Variant(3.5), 4, false},
      {Variant(-2.5), -2, false},
      {Variant("17"), 17, false},
      {Variant(" 17"), 17, false},
      {Variant("$FF"), 255, false},
      {Variant("1.5"), 2, false},
      {Variant("abc"), 0, true},
      {Variant(""), 0, true},
      {Variant(int64_t{5000000000}), 0, true},
      {Variant(3e9), 0, true},
      {Variant(std::nan("")), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.debugString());
    if (c.raises) {
      EXPECT_THROW(c.v.toInt32(), VariantError);
    } else {
      EXPECT_EQ(c.v.toInt32(), c.expected);
    }
  }
}

TEST(com_variant, ToFloatBoolDate) {
  EXPECT_DOUBLE_EQ(Variant("  -1.25e2 ").toDouble(), -125.0);
  EXPECT_THROW(Variant("1,5").toDouble(), VariantError);
  EXPECT_THROW(Variant("1e").toDouble(), VariantError);
  EXPECT_THROW(Variant::null().toDouble(), VariantError);
  EXPECT_TRUE(Variant("TRUE").toBool());
  EXPECT_FALSE(Variant("false").toBool());
  EXPECT_TRUE(Variant("2").toBool());
  EXPECT_THROW(Variant("yes").toBool(), VariantError);
  EXPECT_DOUBLE_EQ(Variant("2006-01-01").toDate().days, encodeDate(2006, 1, 1));
  EXPECT_THROW(Variant("2006-02-30").toDate(), VariantError);
  // Scaled by 10000 this is 12345.6, which rounds to 12346.
  EXPECT_EQ(Variant(1.23456).toCurrency().scaled, 12346);
}

TEST(com_variant, ConversionErrorNamesBothTypes) {
  try {
    Variant::null().toInt32();
    // Reached only if nothing was raised; without it a conversion that succeeded would pass
    // unnoticed.
    FAIL();
  } catch (const VariantError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Integer)");
  }
}

// Day numbers from outside (a packet, a frame) beyond the calendar decode to 0-0-0 instead of
// overflowing; the last day and its time of day still decode.
TEST(com_variant, DatesBeyondTheCalendar) {
  struct Case {
    double days;
    const char* text;
  };
  // Day 2958465 is 9999-12-31, and the added half is noon. Day -693594 is the day before
  // 0001-01-01, so both ends are tested just past the limit.
  const Case cases[] = {
      {2958465.5, "9999-12-31 12:00:00"},
      {2958466, "0000-00-00"},
      {-693594, "0000-00-00"},
      {5.2107e+81, "0000-00-00"},
      {-1e300, "0000-00-00"},
      {std::numeric_limits<double>::infinity(), "0000-00-00"},
      {std::numeric_limits<double>::quiet_NaN(), "0000-00-00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(dateTimeToString(c.days), c.text);
    EXPECT_EQ(Variant::fromDate(c.days).toString(), c.text);
  }
}

TEST(com_variant, OleDates) {
  EXPECT_DOUBLE_EQ(encodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(encodeDate(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(encodeDate(2000, 1, 1), 36526);
  // 1600 and 2000 are leap years because 400 divides them, and 1899-12-29 is day -1, which covers
  // negative day numbers.
  const int dates[][3] = {{1, 1, 1}, {1600, 2, 29}, {1899, 12, 29}, {2000, 2, 29}, {2006, 12, 31}, {9999, 12, 31}};
  for (const auto& d : dates) {
    int y, m, dd;
    decodeDate(encodeDate(d[0], d[1], d[2]), y, m, dd);
    EXPECT_EQ(y, d[0]);
    EXPECT_EQ(m, d[1]);
    EXPECT_EQ(dd, d[2]);
  }
  double out;
  // 1900 is divisible by 100 but not by 400, so it has no 29 February.
  EXPECT_FALSE(tryEncodeDate(1900, 2, 29, out));
  EXPECT_FALSE(tryEncodeDate(2006, 13, 1, out));
  int h, n, s, ms;
  decodeTime(encodeTime(23, 59, 59, 999), h, n, s, ms);
  // Each part gets its own decimal digits, so one comparison checks all four: 23, 59, 59 and 999
  // give 235959999.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
}

TEST(com_variant, CountedArrayBounds) {
  Variant a = Variant::counted({Variant("a"), Variant("b"), Variant("c")});
  EXPECT_EQ(a.lowBound(), 0);
  // The high bound of a counted array equals its item count, one more than the last item's index.
  // That extra slot reads as Empty, and only an index past it raises.
  EXPECT_EQ(a.highBound(), 3);
  EXPECT_EQ(a.countedSize(), 3);
  EXPECT_EQ(a.at(2).toString(), "c");
  EXPECT_TRUE(a.at(3).isEmpty());
  EXPECT_THROW(a.at(4), VariantError);
  EXPECT_THROW(a.at(-1), VariantError);

  Variant b = Variant::array(1, 5);
  EXPECT_EQ(b.lowBound(), 1);
  EXPECT_EQ(b.highBound(), 5);
  EXPECT_THROW(b.at(0), VariantError);
  b.atMut(5) = Variant(7);
  EXPECT_EQ(b.at(5).toInt32(), 7);

  Variant empty = Variant::array(0, -1);
  EXPECT_EQ(empty.highBound(), -1);
  EXPECT_THROW(Variant::array(3, 1), VariantError);
}

TEST(com_variant, ArraysHaveValueSemantics) {
  Variant a = Variant::array(0, 1);
  Variant b = a;
  // A write through atMut must not reach the variant that b was copied from.
  b.atMut(0) = Variant("changed");
  EXPECT_TRUE(a.at(0).isEmpty());
  EXPECT_EQ(b.at(0).toString(), "changed");
  EXPECT_NE(a, b);
}

}  // namespace
