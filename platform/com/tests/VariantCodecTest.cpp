/*
 * Checks the binary form of variants in both directions. Values of many kinds are encoded and
 * decoded again and must come back equal, while damaged, too deeply nested or unsupported input
 * must raise CodecError. Array bounds get a test of their own at the ends of the 32-bit range,
 * where computing the high bound could overflow.
 */
#include <gtest/gtest.h>

#include "VariantCodec.h"

using namespace fis::com;

namespace {

TEST(com_codec, RoundTripOfEveryKind) {
  // The outer array has two items from -1, so its bounds are -1 to 0; the inner one runs from 2 to
  // 3. Neither starts at zero, so a lost low bound would show.
  Variant nested = Variant::arrayOf({Variant(1), Variant::arrayOf({Variant("x"), Variant::null()}, 2)}, -1);
  const Variant values[] = {
      Variant(), Variant::null(), Variant(true), Variant(false), Variant(int32_t{-7}),
      Variant(int64_t{-1234567890123}), Variant(3.25), Variant(Currency{-99999}),
      Variant::fromDate(38000.5), Variant(""), Variant("资产负债表"), Variant(Bytes{0, 1, 255}),
      Variant(Bytes{}), Variant::counted({Variant(1), Variant("two")}), nested, Variant::array(0, -1),
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.debugString());
    Bytes b = VariantCodec::encode(v);
    Variant back = VariantCodec::decode(b);
    EXPECT_EQ(back, v);
    // Checked besides equality, so a decode that changed the kind fails even where the two values
    // compare equal.
    EXPECT_EQ(back.kind(), v.kind());
    if (v.isArray()) {
      EXPECT_EQ(back.lowBound(), v.lowBound());
      EXPECT_EQ(back.highBound(), v.highBound());
    }
  }
}

TEST(com_codec, MalformedBuffersRaise) {
  const Bytes cases[] = {
      {},                                   // nothing
      {99},                                 // unknown kind
      {2, 7},                               // bad boolean
      {3, 1, 2},                            // short Int32
      {5, 0, 0, 0},                         // short Double
      {8, 10, 0, 0, 0, 'a', 'b'},           // string longer than the buffer
      {8, 0xFF, 0xFF, 0xFF, 0xFF},          // huge string length
      {9, 3, 0, 0, 0, 1},                   // short byte array
      {10, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},  // array count beyond the buffer
      {10, 0, 0, 0, 0, 2, 0, 0, 0, 0},      // array with one of two items
      {10, 0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 0, 0},  // bounds overflow
      {10, 0, 0, 0, 0x80, 0, 0, 0, 0},      // empty array at the lowest bound: no high bound
      {11},                                 // an object reference
      {3, 1, 0, 0, 0, 0},                   // trailing byte
  };
  for (const auto& b : cases) {
    SCOPED_TRACE(::testing::PrintToString(b));
    // An exception of another type fails the test too, so a length must be checked before it is
    // used to read or allocate.
    EXPECT_THROW(VariantCodec::decode(b), CodecError);
  }
}

// Arrays at the ends of the bound range keep their bounds exact.
TEST(com_codec, BoundsAtTheEndsOfTheRange) {
  struct Case {
    int32_t low;
    size_t count;
    // The expected value is low + count - 1: three items from INT32_MAX - 2 end at INT32_MAX, and
    // no items from INT32_MAX end one below it.
    int32_t high;
  };
  const Case cases[] = {
      {INT32_MAX, 1, INT32_MAX},
      {INT32_MAX - 2, 3, INT32_MAX},
      {INT32_MAX, 0, INT32_MAX - 1},
      {INT32_MIN, 1, INT32_MIN},
      {INT32_MIN + 1, 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    Variant a = Variant::arrayOf(std::vector<Variant>(c.count, Variant(7)), c.low);
    Variant back = VariantCodec::decode(VariantCodec::encode(a));
    EXPECT_EQ(back.lowBound(), c.low);
    EXPECT_EQ(back.highBound(), c.high);
    if (c.count) {
      EXPECT_EQ(back.at(c.high).toInt32(), 7);
    }
  }
  EXPECT_THROW(Variant::arrayOf({Variant(1), Variant(2)}, INT32_MAX), VariantError);
  // An empty array ends one below its low bound, and there is no number below INT32_MIN.
  EXPECT_THROW(Variant::arrayOf({}, INT32_MIN), VariantError);
  EXPECT_THROW(Variant::array(5, 3), VariantError);
  EXPECT_EQ(Variant::array(INT32_MAX, INT32_MAX).highBound(), INT32_MAX);
}

TEST(com_codec, DeepNestingIsRefused) {
  Bytes b;
  for (int i = 0; i < 100; ++i) b.insert(b.end(), {10, 0, 0, 0, 0, 1, 0, 0, 0});
  // The last byte is the innermost item, which completes the buffer, so the depth of 100 is the
  // only reason left to refuse it.
  b.push_back(0);
  EXPECT_THROW(VariantCodec::decode(b), CodecError);
}

TEST(com_codec, ObjectsCannotBeEncoded) {
  // The pointer is null, so the kind alone is enough for the refusal.
  EXPECT_THROW(VariantCodec::encode(Variant(DispatchPtr())), CodecError);
}

}  // namespace
