/*
 * Compares the UTF-8 to GBK conversions, the cut lengths and the string helpers with fixed
 * expected results. A conversion given bad input raises TextError by default, while
 * OnInvalid::Replace puts a "?" in its place. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include "Gbk.h"
#include "Strings.h"

using namespace fis::text;

namespace {

TEST(text_gbk, RoundTrip) {
  const std::string samples[] = {"资产负债表", "", "ASCII only", "混合 mixed 文本,123", "账套"};
  for (const auto& s : samples) {
    std::string gbk = utf8ToGbk(s);
    EXPECT_EQ(gbkToUtf8(gbk), s);
  }
  // Five characters at two GBK bytes each make 10.
  EXPECT_EQ(utf8ToGbk("资产负债表").size(), 10u);
  EXPECT_EQ(utf8ToGbk("资"), "\xD7\xCA");
}

TEST(text_gbk, InvalidInput) {
  EXPECT_THROW(gbkToUtf8("\xD7"), TextError);          // half a character
  EXPECT_THROW(utf8ToGbk("\xE8\xB5"), TextError);      // truncated UTF-8
  EXPECT_THROW(utf8ToGbk("\xF0\x9F\x98\x80"), TextError);  // no GBK form
  EXPECT_EQ(gbkToUtf8("a\xD7", OnInvalid::Replace), "a?");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \x80 escape.
  EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80" "b", OnInvalid::Replace), "a?b");
  // A broken sequence is replaced alone: the characters after it are kept.
  struct Case {
    const char* utf8;
    const char* gbk;
  };
  const Case cases[] = {
      {"a\xE4Zb", "a?Zb"},
      {"a\xE8\xB5Zb", "a?Zb"},
      {"\xF0\x9F" "ab", "?ab"},
      {"\xE8\xB5\xE8\xB5\x84", "?\xD7\xCA"},
      {"x\x80y", "x?y"},
      {"\xC3", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8ToGbk(c.utf8, OnInvalid::Replace), c.gbk) << c.utf8;
}

TEST(text_gbk, CutOnCharacterBoundary) {
  std::string gbk = utf8ToGbk("资产a负");
  // The characters take 2+2+1+2 bytes, so a limit of 3 falls inside the second one and backs up to
  // 2.
  EXPECT_EQ(gbkCutLength(gbk, 3), 2u);
  EXPECT_EQ(gbkCutLength(gbk, 5), 5u);
  EXPECT_EQ(gbkCutLength(gbk, 6), 5u);
  EXPECT_EQ(utf8CutLength("资产", 4), 3u);
}

TEST(text_strings, Helpers) {
  EXPECT_EQ(replaceAll("a AS DATE b as date", "as date", "as datetime", true), "a as datetime b as datetime");
  // A lone \r also ends a line, giving a, b, c, an empty line and d.
  EXPECT_EQ(splitLines("a\r\nb\nc\r\r\nd").size(), 5u);
  EXPECT_EQ(trim("  x \t"), "x");
  EXPECT_TRUE(sameText("Client", "CLIENT"));
}

TEST(text_strings, HtmlEscape) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"纳税 a", "纳税 a"}, {"a&b<c>\"d\"", "a&amp;b&lt;c&gt;&quot;d&quot;"}, {"it's", "it&#39;s"}, {"&amp;", "&amp;amp;"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(htmlEscape(in), want) << in;
}

}  // namespace
