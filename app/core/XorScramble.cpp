#include "XorScramble.h"

#include <cstdint>

namespace fis::app {

namespace {
constexpr uint8_t kTable[8] = {0x5A, 0x3C, 0x96, 0x21, 0xE7, 0x48, 0x0F, 0xB3};
}

std::string XorScramble(std::string_view text) {
  std::string out(text);
  const size_t n = 2 * (out.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    const uint8_t k = kTable[i % 8];
    if (b != k) out[i] = static_cast<char>(b ^ k);
  }
  return out;
}

}  // namespace fis::app
