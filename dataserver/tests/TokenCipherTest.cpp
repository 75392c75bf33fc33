#include <gtest/gtest.h>

#include "DBToken.h"
#include "TokenCipher.h"

using namespace fis::dsp;

namespace {
const std::string kKey = "Q7mZ2xK+aR9dT/eW";

// A fixed sequence of "random" draws so that the noise is reproducible.
RandomFn sequence(std::vector<int> draws) {
  auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(draws), 0);
  return [state](int k) {
    if (k <= 0) return 0;
    int v = state->first[state->second++ % state->first.size()];
    return v % k;
  };
}
}  // namespace

TEST(TokenCipher, RoundTripsTextsWithNoise) {
  struct Case {
    std::string plain;
    int lo, hi;
  };
  const Case cases[] = {
      {"46012", 0, 5}, {"", 0, 5}, {"0", 0, 0}, {"Hello, world", 3, 1}, {std::string("\xff\x00\x10", 3), 0, 5},
      {"46011.5", -3, 200},
  };
  for (const auto& c : cases) {
    for (int seed = 0; seed < 5; ++seed) {
      std::string cipher = encipherText(c.plain, kKey, c.lo, c.hi, sequence({seed, 7, 3, 11, 2}));
      ASSERT_FALSE(cipher.empty()) << c.plain;
      EXPECT_EQ(decipherText(cipher, kKey), c.plain) << c.plain << " seed " << seed;
    }
  }
}

TEST(TokenCipher, NoiseRunsFollowTheBounds) {
  // lo 0, hi 5: 1..5 noise characters first, 0..4 after each cipher character.
  for (int draw : {0, 4}) {
    std::string cipher = encipherText("7", kKey, 0, 5, sequence({draw}));
    size_t lead = 0;
    while (lead < cipher.size() && kKey.find(cipher[lead]) == std::string::npos) ++lead;
    EXPECT_EQ(lead, static_cast<size_t>(draw + 1));
    EXPECT_EQ(cipher.size(), static_cast<size_t>((draw + 1) + 2 * (1 + draw)));
  }
  // Inside one run no noise character repeats, and none comes from the key.
  std::string cipher = encipherText("x", kKey, 40, 40);
  std::string run = cipher.substr(0, 41);
  std::sort(run.begin(), run.end());
  EXPECT_EQ(std::adjacent_find(run.begin(), run.end()), run.end());
  for (char c : run) EXPECT_EQ(kKey.find(c), std::string::npos);
}

TEST(TokenCipher, RejectsBadKeysAndOddTexts) {
  struct Case {
    std::string key;
    bool valid;
  };
  const Case keys[] = {{kKey, true},
                       {"Q7mZ2xK+aR9dT/e", false},    // 15 characters
                       {"Q7mZ2xK+aR9dT/eQ", false},   // Q twice
                       {"Q7mZ2xK+aR9dT/e-", false},   // "-" is not one of the 64
                       {"Q7mZ2xK+aR9dT/eWb", true}};  // longer keys are allowed
  for (const auto& k : keys) {
    EXPECT_EQ(isValidCipherKey(k.key), k.valid) << k.key;
    if (!k.valid) {
      EXPECT_EQ(encipherText("1", k.key, 0, 5), "");
      EXPECT_EQ(decipherText("QQ", k.key), kDecipherFailed);
    }
  }
  EXPECT_EQ(decipherText("Q", kKey), kDecipherFailed);        // odd count of key characters
  EXPECT_EQ(decipherText("Q-7-m", kKey), kDecipherFailed);    // noise dropped, 3 left
}

TEST(TokenCipher, ExtraCharactersOutsideTheKeyAreIgnored) {
  std::string cipher = encipherText("46013", kKey, 0, 5);
  std::string noisy;
  for (char c : cipher) {
    noisy += c;
    noisy += "bcfg";  // none of these is a key character
  }
  EXPECT_EQ(decipherText(noisy, kKey), "46013");
}

TEST(DBToken, IndexOfATokenMadeToday) {
  struct Case {
    double now;  // OLE date-time of the decode
    double number;
    int index;
  };
  const Case cases[] = {
      {46010.25, 46012, 2},  // made today for index 2
      {46010.0, 46012, 2},   // exactly at midnight still index 2
      {46010.999, 46010, 0},
      {46011.3, 46012, 1},   // a day later the plain formula names the row before
      {46010.5, 1e300, -1},  // far outside: no index
  };
  for (const auto& c : cases) EXPECT_EQ(tokenIndexAt(c.number, c.now), c.index) << c.now << " " << c.number;
}

TEST(DBToken, MakeAndReadBack) {
  std::string token = makeDBToken(46010, 2, kKey);
  EXPECT_DOUBLE_EQ(tokenNumber(token, kKey), 46012);
  EXPECT_THROW(tokenNumber("not a token", kKey), std::invalid_argument);
  EXPECT_THROW(tokenNumber(encipherText("12ab", kKey, 0, 5), kKey), std::invalid_argument);
}
