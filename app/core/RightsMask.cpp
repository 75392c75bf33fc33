/*
 * Tests, merges and supplies rights masks, and tests single bits of an integer, all as stateless
 * functions. DefaultRightsMask gives a starting mask, MergeRightsMasks combines two and MaskBitSet
 * reads one position; a position outside the mask reads as not set.
 */
#include "RightsMask.h"

#include <cstdint>

namespace fis::app {

bool MaskBitSet(std::string_view mask, int p, bool fromLeft) {
  const int len = static_cast<int>(mask.size());
  if (fromLeft) return p >= 1 && p <= len && mask[static_cast<size_t>(p - 1)] == '1';
  // From the right, positions count from 0: in "100", p 2 is the 1.
  return p >= 0 && p < len && mask[static_cast<size_t>(len - 1 - p)] == '1';
}

std::string MergeRightsMasks(std::string_view a, std::string_view b, bool andMode) {
  const std::string_view& longer = a.size() >= b.size() ? a : b;
  const size_t shortLen = std::min(a.size(), b.size());
  std::string out(longer.size(), '0');
  for (size_t i = 0; i < shortLen; ++i) out[i] = a[i] == b[i] ? a[i] : (andMode ? '0' : '1');
  // Positions missing from the shorter mask count as 0: "110" with "10" gives "110", or "100" in
  // and mode.
  for (size_t i = shortLen; i < longer.size(); ++i) out[i] = andMode ? '0' : longer[i];
  return out;
}

namespace {
struct DefaultMask {
  int kind, subKind;  // subKind -1: any other
  const char* mask;
};
constexpr DefaultMask kDefaultMasks[] = {
    {100, 1, "11100000111111111000"},
    {100, 10, "101110001111100000001"},
    {100, 11, "01110001111110000000"},
    {100, 0, "10100000111110000000"},
    {100, -1, "10000000111110000000"},
};
constexpr const char* kOtherKindMask = "10100000111110000000";
}  // namespace

std::string DefaultRightsMask(int kind, int subKind) {
  if (kind != 100) return kOtherKindMask;
  for (const auto& d : kDefaultMasks)
    if (d.kind == kind && d.subKind == subKind) return d.mask;
  // Relies on the subKind -1 row staying at index 4.
  return kDefaultMasks[4].mask;
}

bool BitSet(int64_t value, int bit) {
  // Bit 63 is the sign bit, so the range stops at 62.
  if (bit < 0 || bit > 62) return false;
  const int64_t m = int64_t{1} << bit;
  return (value & m) == m;
}

}  // namespace fis::app
