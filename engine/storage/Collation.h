// Ordering of GBK texts: ICU's "zh" collator, case-insensitive on request. Indexes and
// searches use it, and loaded order lists are sorted with it, so bisection stays consistent.
#pragma once

#include <cstdint>
#include <string_view>

namespace fis::engine {

// -1, 0 or 1.
int compareGbkText(std::string_view a, std::string_view b, bool caseInsensitive);
// Whether texts of ASCII characters alone are ordered by tables taken from the collator
// (false when the collator's rules for them are not simple enough: then it orders them).
bool asciiOrderByTables();
// A number that orders texts at the collator's first level as far as it reaches: when
// textOrderPrefix(a) and textOrderPrefix(b) are both non-zero and differ, compareGbkText(a, b,
// either case rule) is the sign of their difference. 0 when it tells nothing (a text with other
// than ASCII characters, or ASCII not ordered by tables). It holds the first-level ranks of the
// first nine characters that are not ignorable.
uint64_t textOrderPrefix(std::string_view s);
// Length in bytes of the first `chars` characters of a GBK text (whole characters).
size_t gbkPrefixBytes(std::string_view s, size_t chars);
size_t gbkCharCount(std::string_view s);

}  // namespace fis::engine
