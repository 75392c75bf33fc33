// The key values of a loaded table, kept beside its order lists so that searches, unique
// checks and insert positions compare in memory: for every field some index uses, the slot
// of each record in stored (plain) form, or for a blob field its decoded value. Indexed by
// record number; the storage object fills it at load and keeps it up to date on append and
// update, and drops it with the lists. A text (or blob) field that leads an index also keeps
// each record's textOrderPrefix, which settles most comparisons of a search without the text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Layout.h"

namespace fis::engine {

class TKeyCache {
 public:
  // Sets up the columns of the fields the indexes use, with no records.
  void reset(const TSmartFieldDefs& fields, const TSmartIndexDefs& indexes);
  void clear();
  bool empty() const { return columns_.empty(); }
  // The fields that have a column, in field order.
  const std::vector<int>& keyFields() const { return keyFields_; }

  // Makes room for records 0..count-1 (new ones hold zero slots and empty blobs).
  void resize(int32_t count);
  int32_t count() const { return count_; }
  void setSlot(int32_t recno, int field, const uint8_t* slot);
  void setBlob(int32_t recno, int field, std::string_view value);

  const uint8_t* slot(int32_t recno, int field) const {
    const Column& c = columns_[size_t(columnOf_[size_t(field)])];
    return c.slots.data() + size_t(recno) * size_t(c.slotSize);
  }
  // The record's textOrderPrefix of a field that leads an index; 0 for other fields.
  uint64_t orderPrefix(int32_t recno, int field) const {
    const Column& c = columns_[size_t(columnOf_[size_t(field)])];
    return c.prefixes.empty() ? 0 : c.prefixes[size_t(recno)];
  }
  bool hasOrderPrefix(int field) const {
    return field >= 0 && size_t(field) < columnOf_.size() && columnOf_[size_t(field)] >= 0 &&
           columns_[size_t(columnOf_[size_t(field)])].ordered;
  }
  std::string_view blob(int32_t recno, int field) const {
    const Column& c = columns_[size_t(columnOf_[size_t(field)])];
    const BlobRef& r = c.refs[size_t(recno)];
    return {reinterpret_cast<const char*>(c.arena.data()) + r.offset, r.length};
  }

  // Bytes held for the values, the record count times the key size (and 8 for each prefix)
  // plus what blobs take.
  size_t memoryBytes() const;

 private:
  struct BlobRef {
    uint64_t offset = 0;
    uint32_t length = 0;
  };
  struct Column {
    int32_t slotSize = 0;  // 0 for a blob field
    bool ordered = false;  // keeps prefixes
    std::vector<uint8_t> slots;
    std::vector<uint64_t> prefixes;
    std::vector<BlobRef> refs;
    std::vector<uint8_t> arena;
  };
  std::vector<int> columnOf_;  // per field: its column, or -1
  std::vector<int> keyFields_;
  std::vector<Column> columns_;
  int32_t count_ = 0;
};

}  // namespace fis::engine
