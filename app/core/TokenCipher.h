// The session token's cipher (the enciphering side; the data-access server deciphers): every
// byte becomes two characters of a rotating 16-character key, with runs of noise characters
// drawn from the rest of the 64-character alphabet.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fis::app {

// random(k): a uniform integer in 0..k-1.
using RandomFn = std::function<int(int)>;

// Empty result for a key shorter than 16 characters, with a character outside the alphabet
// or with a repeated character.
std::string EncipherText(std::string_view plain, std::string_view key, int lo, int hi, const RandomFn& random);
std::string EncipherText(std::string_view plain, std::string_view key, int lo, int hi);
// The inverse, for tests and tools: the single character "\x01" when the text does not decode.
std::string DecipherText(std::string_view cipher, std::string_view key);

// The token key shared with the data-access server: FISCANA_TOKEN_KEY when set, else the
// build's default.
std::string tokenKey();

}  // namespace fis::app
