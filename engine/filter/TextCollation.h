// The locale string comparison of the engine: GBK texts compared by the Chinese collation of
// ICU (tertiary strength, or secondary when letter case is ignored). Filters and index keys
// both order texts with it, so that an index's order and its searches agree.
#pragma once

#include <string_view>

namespace fis::engine {

// -1, 0 or 1 as `a` sorts before, with or after `b`.
int compareText(std::string_view a, std::string_view b, bool caseInsensitive);

}  // namespace fis::engine
