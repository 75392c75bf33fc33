/*
 * Converts text between GBK and UTF-8 through iconv and finds safe cut points in both encodings.
 * The two public converters return pure ASCII input as a copy, since those bytes are the same in
 * both encodings, and send the rest to convert. That opens and closes its own iconv descriptor on
 * each call, so calls share no state. The validity and cut functions look at byte patterns alone.
 */
#include "Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace fis::text {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t utf8SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// Bytes to replace at a UTF-8 sequence iconv refused: its lead byte and the continuation bytes
// that follow, never a byte that starts the next character.
size_t badUtf8Length(std::string_view s) {
  // The text must not be empty, as its first byte is read unchecked. The minimum stops the scan at
  // the end of the text when a sequence is cut off there.
  const size_t n = std::min(s.size(), utf8SeqLen(static_cast<unsigned char>(s[0])));
  size_t k = 1;
  while (k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) ++k;
  return k;
}

std::string convert(std::string_view in, const char* from, const char* to, OnInvalid mode, bool fromUtf8) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw TextError(std::string("No converter from ") + from + " to " + to);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // iconv may convert part of the input before it stops, so the output is kept before the result
    // is looked at.
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    // A full buffer is no failure: src and srcLeft have already moved on, and the next round
    // starts with the buffer free again.
    if (errno == E2BIG) continue;
    // EINVAL means an incomplete character at the end. The whole input is already here, so it is
    // handled like an invalid one.
    if (errno == EILSEQ || errno == EINVAL) {
      size_t offset = in.size() - srcLeft;
      if (mode == OnInvalid::Raise) {
        ::iconv_close(cd);
        throw TextError(std::string("Invalid ") + from + " text at byte " + std::to_string(offset));
      }
      // A four-byte UTF-8 character that GBK lacks thus gives one "?", not four.
      size_t skip = fromUtf8 ? badUtf8Length(std::string_view(src, srcLeft)) : 1;
      src += skip;
      srcLeft -= skip;
      out += '?';
      ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    ::iconv_close(cd);
    throw TextError("Text conversion failed");
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk, OnInvalid mode) {
  bool ascii = true;
  for (unsigned char c : gbk)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(gbk);
  return convert(gbk, "GBK", "UTF-8", mode, false);
}

std::string utf8ToGbk(std::string_view utf8, OnInvalid mode) {
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(utf8);
  return convert(utf8, "UTF-8", "GBK", mode, true);
}

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = utf8SeqLen(c);
    // Length 1 with the high bit set is a stray continuation byte or an impossible lead byte.
    if (n == 1 && c >= 0x80) return false;
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

size_t gbkCutLength(std::string_view gbk, size_t maxBytes) {
  size_t i = 0;
  while (i < gbk.size()) {
    // A lead byte that ends the text counts as one byte. With "A" and one double-byte character, a
    // limit of 2 gives 1.
    size_t n = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

size_t utf8CutLength(std::string_view utf8, size_t maxBytes) {
  size_t i = 0;
  while (i < utf8.size()) {
    size_t n = utf8SeqLen(static_cast<unsigned char>(utf8[i]));
    // An incomplete sequence at the end of the text is left out even when the limit has room for
    // it.
    if (i + n > maxBytes || i + n > utf8.size()) break;
    i += n;
  }
  return i;
}

}  // namespace fis::text
