// A delta packet from outside (what a client sends to be applied): decoded, every record's
// values read, encoded and decoded again.
#include <exception>

#include "DeltaPacket.h"
#include "FuzzTarget.h"

using namespace fis::dataset;

FISCANA_FUZZ_TARGET(delta_packet) {
  try {
    DeltaPacket d = DeltaPacket::decode(std::span<const uint8_t>(data, size));
    for (const DeltaRecord& r : d.records)
      for (size_t i = 0; i < d.fields.size(); ++i) {
        (void)r.isAssigned(i);
        (void)r.currentValue(i).debugString();
        (void)r.oldValue(i).debugString();
      }
    (void)DeltaPacket::decode(d.encode());
  } catch (const std::exception&) {
  }
  return 0;
}
