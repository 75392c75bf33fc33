// GBK (code page 936) <-> UTF-8. Files and the table engine keep GBK; memory keeps UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace fis::text {

class TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OnInvalid { Raise, Replace };  // Replace puts "?" for each bad sequence

std::string gbkToUtf8(std::string_view gbk, OnInvalid mode = OnInvalid::Raise);
std::string utf8ToGbk(std::string_view utf8, OnInvalid mode = OnInvalid::Raise);
bool isValidUtf8(std::string_view s);

// Length of the GBK text `gbk` cut to at most `maxBytes` bytes without splitting a
// double-byte character.
size_t gbkCutLength(std::string_view gbk, size_t maxBytes);
// The same for UTF-8 text (cut on a character boundary).
size_t utf8CutLength(std::string_view utf8, size_t maxBytes);

}  // namespace fis::text
