/*
 * Steps through GBK texts one character at a time, so that the trail byte of a double-byte
 * character is not taken for an ASCII letter or a wildcard. charLength decides where a character
 * ends, and counting, offsets, case mapping and LIKE advance by it from the start of the text.
 * trimBlanks can work on plain bytes because trail bytes begin at 0x40, above the blanks.
 */
#include "GbkText.h"

#include <vector>

namespace fis::engine::gbk {
namespace {

bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only one-byte characters go through f, and the length of the text stays the same. In the bytes
// 81 61 the step of 2 passes over the 61, which alone would read as the letter "a".
template <class F>
std::string mapSingleBytes(std::string_view s, F f) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    size_t n = charLength(out, i);
    if (n == 1) out[i] = f(out[i]);
    i += n;
  }
  return out;
}

// Splits a text into its characters.
std::vector<std::string_view> chars(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = charLength(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

bool sameChar(std::string_view a, std::string_view b, bool caseInsensitive) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1 && caseInsensitive) return upperAscii(a[0]) == upperAscii(b[0]);
  return a == b;
}

}  // namespace

// The position must be the first byte of a character, because a trail byte can also lie in the
// lead range. A lead byte at the end of the text or before an invalid trail counts as one
// character, so the result is at least 1 and the loops built on it end.
size_t charLength(std::string_view s, size_t pos) {
  if (pos + 1 < s.size() && isLead(static_cast<unsigned char>(s[pos])) &&
      isTrail(static_cast<unsigned char>(s[pos + 1])))
    return 2;
  return 1;
}

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += charLength(s, i)) ++n;
  return n;
}

size_t charOffset(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t k = 0; k < index && i < s.size(); ++k) i += charLength(s, i);
  return i < s.size() ? i : s.size();
}

std::string upper(std::string_view s) { return mapSingleBytes(s, upperAscii); }
std::string lower(std::string_view s) { return mapSingleBytes(s, lowerAscii); }

std::string_view trimBlanks(std::string_view s, bool left, bool right) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  if (left)
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  if (right)
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool likeMatch(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  const auto t = chars(text);
  const auto p = chars(pattern);
  // Classic wildcard match with one back-tracking point for the latest "%".
  size_t ti = 0, pi = 0, starP = std::string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == "%") {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == "_" || sameChar(p[pi], t[ti], caseInsensitive))) {
      ++pi;
      ++ti;
    } else if (starP != std::string_view::npos) {
      // The latest "%" takes one character more and matching resumes behind it. With "xab1" and
      // "%ab_" the "%" is first tried empty, "x" fails against "a", starT becomes 1 and "ab1" then
      // matches.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "%") ++pi;
  return pi == p.size();
}

}  // namespace fis::engine::gbk
