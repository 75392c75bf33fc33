// Bytes in the platform's Variant codec, as packets, files and frames carry them: decoded,
// walked, encoded again. The codec has one form per value, so what decodes encodes back to
// the same bytes.
#include <algorithm>
#include <exception>

#include "FuzzTarget.h"
#include "VariantCodec.h"

using fis::com::Variant;
using fis::com::VariantCodec;

namespace {

void walk(const Variant& v, int depth) {
  (void)v.debugString();
  if (!v.isArray() || depth > 64) return;
  for (int32_t i = v.lowBound(); static_cast<int64_t>(i) <= v.highBound(); ++i) {
    walk(v.at(i), depth + 1);
    if (i == INT32_MAX) break;
  }
}

}  // namespace

FISCANA_FUZZ_TARGET(variant_codec) {
  Variant v;
  try {
    v = VariantCodec::decode(std::span<const uint8_t>(data, size));
  } catch (const std::exception&) {
    return 0;
  }
  walk(v, 0);
  const fis::com::Bytes again = VariantCodec::encode(v);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
