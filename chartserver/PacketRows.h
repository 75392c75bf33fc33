// The rows of a data packet as the chart and ReadStream read them: fields by name (ignoring
// case) and values as the dataset's AsString / AsInteger / AsFloat give them.
#pragma once

#include <string>
#include <string_view>

#include "DataPacket.h"
#include "DatabaseError.h"

namespace fis::pellow {

class PacketRows {
 public:
  explicit PacketRows(dataset::DataPacket packet) : packet_(std::move(packet)) {}
  // Decodes a data packet; raises dataset::PacketError for anything that is not one.
  static PacketRows open(const com::Variant& packet);

  int rowCount() const { return static_cast<int>(packet_.rows.size()); }
  int findField(std::string_view name) const { return packet_.fieldIndex(name); }  // -1 when none
  // Raises dataset::DatabaseError "Field '<name>' not found".
  int fieldIndex(std::string_view name) const;
  const std::string& fieldName(int field) const { return packet_.fields.at(field).name; }
  const com::Variant& value(int row, int field) const { return packet_.rows.at(row).at(field); }

  // Null reads as "", 0 and 0.
  std::string text(int row, int field) const;
  int32_t integer(int row, int field) const;
  double number(int row, int field) const;

 private:
  dataset::DataPacket packet_;
};

// Whether a Variant can hold a data packet at all (a byte array); anything else is no packet.
bool isPacketValue(const com::Variant& v);

}  // namespace fis::pellow
