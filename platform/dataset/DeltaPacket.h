// A delta packet: the changes of a client dataset, one record per changed record in the order
// of its first change, as the data-access server applies them.
//  - Inserted: `newValues` holds the fields that were assigned (Null when assigned Null);
//    fields never assigned are Empty and stay out of the INSERT.
//  - Modified: `oldValues` holds every field's original value; `newValues` holds the changed
//    fields, Empty where a field is unchanged, so "unchanged" and "set to Null" differ.
//  - Deleted: `oldValues` holds the original values.
// The field definitions carry the provider flags (key, in-where, in-update) the resolver uses.
#pragma once

#include <span>

#include "FieldDef.h"
#include "UpdateStatus.h"
#include "Variant.h"

namespace fis::dataset {

struct DeltaRecord {
  UpdateStatus status = UpdateStatus::Modified;
  Row oldValues;  // Modified, Deleted: one per field; Inserted: empty
  Row newValues;  // Modified, Inserted: one per field, Empty = not changed / not assigned; Deleted: empty

  bool isAssigned(size_t field) const { return field < newValues.size() && !newValues[field].isEmpty(); }
  // The value the record has after the change: the new value when assigned, else the original.
  const com::Variant& currentValue(size_t field) const;
  const com::Variant& oldValue(size_t field) const;  // Null for an inserted record
  bool operator==(const DeltaRecord&) const = default;
};

class DeltaPacket {
 public:
  FieldDefs fields;
  std::vector<DeltaRecord> records;

  int fieldIndex(std::string_view name) const { return findFieldIndex(fields, name); }
  bool empty() const { return records.empty(); }

  com::Bytes encode() const;
  com::Variant toVariant() const { return com::Variant(encode()); }
  static DeltaPacket decode(std::span<const uint8_t> bytes);  // raises PacketError when malformed
  static DeltaPacket fromVariant(const com::Variant& v);

  bool operator==(const DeltaPacket&) const = default;
};

}  // namespace fis::dataset
