// Rights masks: texts of "0" and "1", position p (from 1 at the left) for the action Tag p.
#pragma once

#include <string>
#include <string_view>

namespace fis::app {

bool MaskBitSet(std::string_view mask, int position, bool fromLeft);
std::string MergeRightsMasks(std::string_view a, std::string_view b, bool andMode);
std::string DefaultRightsMask(int kind, int subKind);
bool BitSet(int64_t value, int bit);

}  // namespace fis::app
