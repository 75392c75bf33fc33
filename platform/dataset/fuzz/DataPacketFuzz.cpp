// A data packet from outside (a server's answer, a packet field): decoded, encoded again, and
// loaded into a client dataset that is read through and whose change log is undone.
#include <exception>

#include "DataPacket.h"
#include "DataSetWalk.h"
#include "FuzzTarget.h"

using namespace fis::dataset;

FISCANA_FUZZ_TARGET(data_packet) {
  DataPacket p;
  try {
    p = DataPacket::decode(std::span<const uint8_t>(data, size));
  } catch (const std::exception&) {
    return 0;
  }
  try {
    const fis::com::Bytes again = p.encode();
    (void)DataPacket::decode(again);
    ClientDataSet ds;
    ds.loadFromPacket(std::move(p));
    fuzz::readEveryRecord(ds);
    fuzz::walkChanges(ds);
  } catch (const std::exception&) {
  }
  return 0;
}
