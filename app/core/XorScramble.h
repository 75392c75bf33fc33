// The program's 8-byte XOR scrambler for captions and built-in texts: byte i of the first
// 2 x (length div 2) bytes is XORed with table byte (i mod 8) unless it equals that byte, so
// the scrambled form holds no NUL and scrambling twice gives back any text without NULs.
#pragma once

#include <string>
#include <string_view>

namespace fis::app {

std::string XorScramble(std::string_view text);

}  // namespace fis::app
