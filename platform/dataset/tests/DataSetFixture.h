// A small account table shared by the client-dataset tests.
#pragma once

#include "ClientDataSet.h"

namespace fis::dataset::testing {

// Builds a fresh three-row packet on each call, and loadAccounts feeds it to a dataset, so a test
// can compare its result with another accountPacket() as the untouched original. The second row
// holds a Null amount.
inline DataPacket accountPacket() {
  DataPacket p;
  p.fields = {{.name = "FID", .type = FieldType::Integer, .required = true},
              {.name = "FName", .type = FieldType::String, .size = 40},
              {.name = "FAmount", .type = FieldType::Float}};
  p.rows = {{com::Variant(1), com::Variant("cash"), com::Variant(10.5)},
            {com::Variant(2), com::Variant("bank"), com::Variant::null()},
            {com::Variant(3), com::Variant("stock"), com::Variant(7.0)}};
  return p;
}

inline void loadAccounts(ClientDataSet& ds) { ds.loadFromPacket(accountPacket()); }

}  // namespace fis::dataset::testing
