// Character-level work on GBK texts (code page 936): a byte from 0x81 to 0xFE followed by a
// trail byte is one double-byte character; every other byte is one character.
#pragma once

#include <string>
#include <string_view>

namespace fis::engine::gbk {

// Bytes taken by the character that starts at `pos`.
size_t charLength(std::string_view s, size_t pos);
// Number of characters of `s`.
size_t charCount(std::string_view s);
// Byte offset of character number `index` (0-based); s.size() when past the end.
size_t charOffset(std::string_view s, size_t index);
// ASCII letters changed in case; double-byte characters left as they are.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Blanks and control characters (bytes up to 0x20) removed at the ends.
std::string_view trimBlanks(std::string_view s, bool left, bool right);
// The LIKE match: "%" any run of characters, "_" one character, everything else itself.
bool likeMatch(std::string_view text, std::string_view pattern, bool caseInsensitive);

}  // namespace fis::engine::gbk
