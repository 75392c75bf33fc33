/*
 * Checks the stored form of passwords from the bottom up: first the text encoder alone, then
 * making and matching whole values, then the day they carry, and last how damaged or clear text is
 * refused. Most values are made with a fixed day and number so that a run can be repeated. Where
 * the number is left out, the expectations do not depend on it.
 */
#include <gtest/gtest.h>

#include "StoredUserPass.h"

namespace fis::schema {
namespace {

constexpr int32_t kDay = 46000;  // 2025-12-09

TEST(StoredUserPass, EncoderRoundTrips) {
  struct Case {
    std::string bytes;
    uint16_t seed;
    // Three bytes become four characters, and a rest of one or two bytes adds two or three,
    // without padding. Ten bytes thus give 12 + 2 = 14, and the six UTF-8 bytes of the last case
    // give 8.
    size_t length;
  };
  const Case cases[] = {{"", 1, 0},      {"a", 7, 2},        {"ab", 7, 3},          {"abc", 7, 4},
                        {"abcd", 0, 6},  {"1559956000", 0x5A3C, 14}, {std::string("\0\xff\x80", 3), 65535, 4},
                        {"口令", 1234, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string t = StoredUserPass::encode(c.bytes, c.seed);
    EXPECT_EQ(t.size(), c.length);
    EXPECT_EQ(StoredUserPass::decode(t, c.seed), c.bytes);
    // Empty text is left out because it has no characters that another seed could change.
    if (!c.bytes.empty()) {
      // The cast wraps within 16 bits: seed 65535 becomes 255.
      EXPECT_NE(StoredUserPass::decode(t, static_cast<uint16_t>(c.seed + 256)), c.bytes);
    }
  }
  EXPECT_FALSE(StoredUserPass::decode("abcde", 1).has_value());  // a group of one character
  EXPECT_FALSE(StoredUserPass::decode("ab'c", 1).has_value());   // not in the alphabet
}

TEST(StoredUserPass, ChecksPasswords) {
  const std::string stored = StoredUserPass::make("abc", kDay, 17);
  struct Case {
    const char* typed;
    bool ok;
  };
  // The comparison is exact: case, a trailing space and a missing last letter each make it fail.
  for (const Case& c : {Case{"abc", true}, Case{"ABC", false}, Case{"", false}, Case{"abc ", false}, Case{"ab", false}})
    EXPECT_EQ(StoredUserPass::matches(stored, c.typed), c.ok) << c.typed;
  const std::string chinese = StoredUserPass::make("会计 pass'word", kDay);
  EXPECT_TRUE(StoredUserPass::matches(chinese, "会计 pass'word"));
  const std::string empty = StoredUserPass::make("", kDay);
  EXPECT_TRUE(StoredUserPass::matches(empty, ""));
  EXPECT_FALSE(StoredUserPass::matches(empty, "x"));
}

TEST(StoredUserPass, ValuesDifferAndKeepTheirDay) {
  const std::string a = StoredUserPass::make("same", kDay, 1), b = StoredUserPass::make("same", kDay, 2);
  EXPECT_NE(a, b);
  EXPECT_NE(a.substr(14), b.substr(14));  // the header salts the digest
  EXPECT_EQ(a.size(), b.size());
  struct Case {
    int32_t day;
    uint32_t r;
  };
  // The pairs sit on the edges of the ranges. For kDay the limit is (46000 + 10000) / 10 = 5600,
  // so 5599 is the last number accepted; 89999 is the last day.
  for (const Case& c : {Case{0, 0}, Case{kDay, 0}, Case{kDay, 5599}, Case{89999, 9998}}) {
    const std::string s = StoredUserPass::make("x", c.day, c.r);
    EXPECT_EQ(StoredUserPass::dayOf(s), c.day);
    EXPECT_TRUE(StoredUserPass::isStoredForm(s));
  }
  EXPECT_THROW(StoredUserPass::make("x", kDay, 5600), std::invalid_argument);  // R below (D + 10000) / 10
  EXPECT_THROW(StoredUserPass::make("x", 90000), std::invalid_argument);
  EXPECT_THROW(StoredUserPass::make("x", -1), std::invalid_argument);
}

TEST(StoredUserPass, ClearTextAndDamagedValuesAreNoStoredForm) {
  const std::string good = StoredUserPass::make("secret", kDay, 3);
  std::string flipped = good;
  // Choosing between two letters guarantees a real change whatever stood there. Index 20 lies
  // behind the 14-character header, index 2 inside it.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  std::string badHeader = good;
  badHeader[2] = badHeader[2] == 'A' ? 'B' : 'A';
  struct Case {
    std::string value;
    bool stored;
    int32_t day;
  };
  // dayOf is less strict than isStoredForm: the value cut to 30 characters still yields its day
  // though it is no stored form, while the bare header yields 0. A day other than 0 is therefore
  // no proof of a whole value.
  const Case cases[] = {{"abc", false, 0},
                        {"", false, 0},
                        {"a-clear-text-password-of-some-length", false, 0},
                        {good.substr(0, 14), false, 0},
                        {good.substr(0, 30), false, kDay},
                        {badHeader, false, StoredUserPass::dayOf(badHeader)},
                        {good, true, kDay}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(StoredUserPass::isStoredForm(c.value), c.stored);
    EXPECT_EQ(StoredUserPass::dayOf(c.value), c.day);
    EXPECT_FALSE(StoredUserPass::matches(c.value, c.value));  // typing the stored value is no password
  }
  EXPECT_FALSE(StoredUserPass::matches(flipped, "secret"));
  EXPECT_FALSE(StoredUserPass::matches(badHeader, "secret"));
}

}  // namespace
}  // namespace fis::schema
