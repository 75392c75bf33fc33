// The session-token cipher: a rotating 16-character key over the 64 characters
// 0-9 A-Z a-z + /, with noise characters from the rest of the alphabet between the
// cipher characters. The main program enciphers, the data server deciphers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fis::dsp {

// The 64 characters a key and the noise are drawn from.
extern const std::string_view kCipherAlphabet;

// True when every character of `key` is one of the 64 and none occurs twice, and the key
// has at least 16 characters.
bool isValidCipherKey(std::string_view key);

// random(k): a uniform integer in 0..k-1. Tests pass their own.
using RandomFn = std::function<int(int)>;
RandomFn defaultRandom();

// EncipherText: empty for an invalid key. `lo`/`hi` bound the noise runs (swapped when
// hi < lo, lo at least 0, hi at most 100).
std::string encipherText(std::string_view plain, std::string_view key, int lo, int hi,
                         const RandomFn& random = defaultRandom());

// DecipherText: the single character "\x01" when the key is invalid or the cipher text
// (with the noise dropped) has an odd length.
std::string decipherText(std::string_view cipher, std::string_view key);

// The text DecipherText answers when it cannot decipher.
extern const std::string kDecipherFailed;

}  // namespace fis::dsp
