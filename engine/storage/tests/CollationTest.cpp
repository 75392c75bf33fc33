// ASCII texts are ordered without a call into the collator: the order must be the
// collator's, character for character and text for text.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <random>
#include <string>

#include "storage/Collation.h"

using namespace fis::engine;

namespace {

// The collator as the engine sets it up: "zh", Han after Latin, case counting or not; equal
// texts that differ as bytes are ordered as bytes when case counts.
struct Reference {
  UCollator* c = nullptr;
  Reference() {
    UErrorCode e = U_ZERO_ERROR;
    c = ucol_open("zh", &e);
    const int32_t none[] = {UCOL_REORDER_CODE_NONE};
    ucol_setReorderCodes(c, none, 1, &e);
    EXPECT_TRUE(U_SUCCESS(e));
  }
  ~Reference() { ucol_close(c); }
  int compare(const std::string& a, const std::string& b, bool ci) {
    ucol_setStrength(c, ci ? UCOL_SECONDARY : UCOL_TERTIARY);
    UErrorCode e = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &e);
    if (r == UCOL_EQUAL && !ci) return a < b ? -1 : a > b ? 1 : 0;
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
};

std::string printable(const std::string& s) {
  std::string out;
  for (char ch : s) out += (ch >= 0x20 && ch < 0x7F) ? std::string(1, ch) : "\\x" + std::to_string(int(ch));
  return out;
}

TEST(Collation, AsciiTextsCompareAsTheCollatorDoes) {
  EXPECT_TRUE(asciiOrderByTables());  // the collator here is simple enough for them
  Reference ref;
  std::vector<std::string> singles;
  for (int ch = 1; ch < 128; ++ch) singles.push_back(std::string(1, char(ch)));
  singles.push_back("");
  // Every pair of single characters, then random texts: letters of both cases, digits,
  // punctuation, blanks and control characters (which the collator ignores).
  struct Pair {
    std::string a, b;
  };
  std::vector<Pair> pairs;
  for (const auto& a : singles)
    for (const auto& b : singles) pairs.push_back({a, b});
  const std::string alphabet = "aAbBzZ09 -_.,'/\t\x01\x1f\x7f";
  std::mt19937 rng(7);
  auto text = [&] {
    std::string s;
    for (int n = int(rng() % 7); n > 0; --n)
      s += (rng() % 4 == 0) ? char(1 + rng() % 127) : alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int i = 0; i < 100000; ++i) {
    std::string a = text(), b = i % 3 == 0 ? a : text();
    if (i % 3 == 0 && !b.empty()) b[rng() % b.size()] ^= 0x20;  // the same text in another case
    pairs.push_back({a, b});
  }
  int wrong = 0;
  for (const auto& p : pairs)
    for (bool ci : {false, true})
      if (compareGbkText(p.a, p.b, ci) != ref.compare(p.a, p.b, ci) && ++wrong <= 10)
        ADD_FAILURE() << "'" << printable(p.a) << "' vs '" << printable(p.b) << "' ci=" << ci << ": "
                      << compareGbkText(p.a, p.b, ci) << " instead of " << ref.compare(p.a, p.b, ci);
  EXPECT_EQ(wrong, 0);
}

// The prefix that settles comparisons of a search must never disagree with the collator:
// texts longer than the nine characters it holds, ignorable characters, letter case.
TEST(Collation, OrderPrefixAgreesWithTheCollator) {
  Reference ref;
  const std::string alphabet = "aAbBzZ0919 -_.\t\x01\x7f";
  std::mt19937 rng(11);
  auto text = [&] {
    std::string s = (rng() % 2) ? "K00" : "";
    for (int n = int(rng() % 13); n > 0; --n)
      s += (rng() % 5 == 0) ? char(1 + rng() % 127) : alphabet[rng() % alphabet.size()];
    return s;
  };
  int settled = 0, wrong = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string a = text(), b = text();
    uint64_t pa = textOrderPrefix(a), pb = textOrderPrefix(b);
    ASSERT_NE(pa, 0u);
    if (a == b) {
      EXPECT_EQ(pa, pb);
    }
    if (pa == pb) continue;
    ++settled;
    for (bool ci : {false, true}) {
      if (ref.compare(a, b, ci) != (pa < pb ? -1 : 1) && ++wrong <= 10)
        ADD_FAILURE() << "'" << printable(a) << "' vs '" << printable(b) << "' ci=" << ci;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(settled, 100000);
  EXPECT_EQ(textOrderPrefix("\xb0\xa1"), 0u);  // a Han character: the collator decides
  EXPECT_EQ(textOrderPrefix("abc\xb0\xa1"), 0u);
}

}  // namespace
