// The 8-byte XOR scrambler of captions and built-in texts: byte i of the first
// 2 x (length div 2) bytes is XORed with table byte (i mod 8) unless it equals that byte, so
// the scrambled form holds no NUL and scrambling twice gives back any text without NULs.
// constexpr, so a built-in text can be kept in a binary in its scrambled form only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fis::text {

constexpr char xorScrambleByte(char c, size_t i) {
  constexpr uint8_t kTable[8] = {0x5A, 0x3C, 0x96, 0x21, 0xE7, 0x48, 0x0F, 0xB3};
  const auto b = static_cast<uint8_t>(c);
  const uint8_t k = kTable[i % 8];
  return b == k ? c : static_cast<char>(b ^ k);
}

inline std::string xorScramble(std::string_view text) {
  std::string out(text);
  const size_t n = 2 * (out.size() / 2);
  for (size_t i = 0; i < n; ++i) out[i] = xorScrambleByte(out[i], i);
  return out;
}

// A string literal in its scrambled form, made by the compiler: the plain text does not reach
// the binary. `text()` answers the plain text.
template <size_t N>
struct ScrambledText {
  std::array<char, N - 1> bytes{};
  consteval explicit ScrambledText(const char (&plain)[N]) {
    const size_t n = 2 * ((N - 1) / 2);
    for (size_t i = 0; i < N - 1; ++i) bytes[i] = i < n ? xorScrambleByte(plain[i], i) : plain[i];
  }
  std::string text() const { return xorScramble(std::string_view(bytes.data(), bytes.size())); }
};

}  // namespace fis::text
