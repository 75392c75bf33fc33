/*
 * Forwards to the shared text routine, which does the scrambling.
 */
#include "XorScramble.h"

#include "ScrambledText.h"

namespace fis::app {

std::string XorScramble(std::string_view text) { return text::xorScramble(text); }

}  // namespace fis::app
