/*
 * Checks SHA-0, the text forms of a digest, the password check text and CRC-32 against fixed
 * expected values. The SHA-0 cases also compare feeding data in two parts through THash_SHA with
 * the one-shot sha0. passwordCheckText is tested with the same "abc" whose digest appears among
 * the known vectors, so its expected text can be worked out from that digest.
 */
#include <gtest/gtest.h>

#include "crypto/Hash.h"

using namespace fis::engine;

namespace {

struct ShaCase {
  std::string input;
  const char* hex;
};

TEST(Sha0, KnownVectors) {
  const ShaCase cases[] = {
      {"abc", "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "D2516EE1ACFA5BAF33DFC1C471E438449EF134C8"},
      {std::string(1000000, 'a'), "3232AFFA48628A26653B5AAA44541FD90D690603"},
  };
  // Prints the input size on failure, since one input is a million characters long.
  for (const ShaCase& c : cases) EXPECT_EQ(digestText(sha0(view(c.input)), kFormHex), c.hex) << c.input.size();
}

TEST(Sha0, IncrementalAddEqualsOneShotAcrossBlockEdges) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += char(i * 7);
  // SHA padding needs one marker byte and 8 length bytes, so 55 is the longest tail that fits a
  // 64-byte block and 56 spills into another. 119 and 120 repeat that edge one block later, and 0
  // makes the first add empty.
  for (size_t cut : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 299u}) {
    THash_SHA h;
    h.add(view(std::string_view(data).substr(0, cut)));
    h.add(view(std::string_view(data).substr(cut)));
    h.finish();
    EXPECT_EQ(h.digest(), sha0(view(data))) << cut;
  }
  // Lengths around the padding boundary give distinct digests (padding is length-aware).
  EXPECT_NE(sha0(view(std::string(55, 'x'))), sha0(view(std::string(56, 'x'))));
}

struct TextCase {
  std::vector<uint8_t> bytes;
  const char* text;
};

// Within each 3-byte group, output stops once the remaining bits are zero. {04 00 00} gives
// 000001, "B", and then nothing, while {00 00 01} keeps its leading zeros as "AAAB". "=" stands
// only for bytes missing from the last group, so {FF} gives "/w==".
TEST(DigestText, Base64LikeStopsAtZeroBits) {
  const TextCase cases[] = {
      {{0x00, 0x00, 0x01}, "AAAB"},
      {{0x04, 0x00, 0x00}, "B"},
      {{0x00, 0x00, 0x00}, ""},
      {{0x00, 0x00, 0x00, 0x04}, "B=="},
      {{0xFF}, "/w=="},
      {{0xFF, 0xF0}, "//="},
      {{}, ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(base64LikeText(c.bytes), c.text);
}

TEST(DigestText, FormsAndPasswordCheck) {
  Bytes d = {0x01, 0xAB, 0xFF};
  EXPECT_EQ(digestText(d, kFormHex), "01ABFF");
  EXPECT_EQ(digestText(d, 0), std::string("\x01\xAB\xFF"));
  // The digest ends in F8 80, whose bits give "+", "I" and a zero sextet. The zero is dropped,
  // leaving "+I=" where standard Base64 has "+IA=".
  EXPECT_EQ(passwordCheckText("abc"), "AWN7yZMHBe36cXu/YQkZg/Ez+Q=");
  // Shorter than standard Base64 ("AWS4qRTNKl50xPf/CCxNl/Ht+IA=").
  EXPECT_EQ(passwordCheckText("abc").size(), 27u);
}

TEST(Crc32, KnownValues) {
  struct C {
    // A std::string, so the four zero bytes given with an explicit length are kept.
    std::string in;
    uint32_t crc;
  } cases[] = {{"", 0u}, {"123456789", 0xCBF43926u}, {"a", 0xE8B7BE43u},
               {std::string("\0\0\0\0", 4), 0x2144DF1Cu}};
  for (const C& c : cases) EXPECT_EQ(crc32Of(view(c.in)), c.crc) << c.in;
}

}  // namespace
