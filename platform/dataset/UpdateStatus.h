// The change state of a record of a client dataset or a delta packet.
#pragma once

#include <cstdint>
#include <vector>

#include "Variant.h"

namespace fis::dataset {

enum class UpdateStatus : uint8_t { Unmodified = 0, Modified = 1, Inserted = 2, Deleted = 3 };

using Row = std::vector<com::Variant>;

}  // namespace fis::dataset
