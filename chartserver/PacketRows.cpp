/*
 * Gives typed access to the cells of a decoded packet, reading missing values as neutral ones and
 * treating unknown field names as errors.
 */
#include "PacketRows.h"

namespace fis::pellow {

PacketRows PacketRows::open(const com::Variant& packet) { return PacketRows(dataset::DataPacket::fromVariant(packet)); }

int PacketRows::fieldIndex(std::string_view name) const {
  int f = findField(name);
  if (f < 0) throw dataset::DatabaseError("Field '" + std::string(name) + "' not found");
  return f;
}

std::string PacketRows::text(int row, int field) const { return value(row, field).toStringOr(""); }

int32_t PacketRows::integer(int row, int field) const {
  const com::Variant& v = value(row, field);
  // Only empty and null take the default; other values go through toInt32.
  return v.isEmptyOrNull() ? 0 : v.toInt32();
}

double PacketRows::number(int row, int field) const {
  const com::Variant& v = value(row, field);
  return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

// Looks at the kind alone: an empty byte array passes here, yet open() still raises on it.
bool isPacketValue(const com::Variant& v) { return v.kind() == com::VarKind::Bytes || v.isArray(); }

}  // namespace fis::pellow
