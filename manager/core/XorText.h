// The manager's 8-byte XOR scrambler and the texts the program keeps only scrambled: the
// catalogue password, the message-box caption and the about box's web address.
#pragma once

#include <string>
#include <string_view>

namespace fis::manager {

// Byte i of the result is byte i of `source` XOR table byte (i mod 8); twice gives `source`.
std::string XorText(std::string_view source);

// The scrambled forms as the program holds them.
const std::string& scrambledCataloguePassword();
const std::string& scrambledCaption();
const std::string& scrambledWebAddress();

}  // namespace fis::manager
