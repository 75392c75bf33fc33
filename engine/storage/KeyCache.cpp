/*
 * Holds index key values in one column per field, addressed by record number. reset chooses the
 * columns, resize makes room, and only then may setSlot and setBlob fill records. The setters
 * check neither record number nor field, so callers must stay below count() and within
 * keyFields().
 */
#include "KeyCache.h"

#include <algorithm>
#include <cstring>

#include "Collation.h"
#include "FieldValue.h"

namespace fis::engine {

void TKeyCache::reset(const TSmartFieldDefs& fields, const TSmartIndexDefs& indexes) {
  clear();
  // -1 means no column. The next loop marks used fields with 0 as a placeholder, so a field shared
  // by several indexes gets one column, numbered afterwards in field order.
  columnOf_.assign(fields.size(), -1);
  for (const TSmartIndexDef& ix : indexes)
    for (int f : ix.fields)
      if (f >= 0 && size_t(f) < fields.size()) columnOf_[size_t(f)] = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    if (columnOf_[f] < 0) continue;
    columnOf_[f] = int(columns_.size());
    keyFields_.push_back(int(f));
    Column c;
    c.slotSize = fields[f].isBlob() ? 0 : fields[f].slotSize;
    // Prefixes are kept only for a text or blob field that comes first in some index, and only if
    // asciiOrderByTables() holds.
    if (fields[f].isBlob() || fields[f].isText())
      for (const TSmartIndexDef& ix : indexes)
        if (!ix.fields.empty() && ix.fields[0] == int(f)) c.ordered = asciiOrderByTables();
    columns_.push_back(std::move(c));
  }
}

void TKeyCache::clear() {
  columnOf_.clear();
  keyFields_.clear();
  columns_.clear();
  count_ = 0;
}

// Grows by an eighth at a time, so that the room kept spare stays small beside the values.
template <class V>
static void growTo(V& v, size_t n) {
  if (n > v.capacity()) v.reserve(std::max(n, v.size() + v.size() / 8 + 1024));
  v.resize(n);
}

// Growth may move the vectors, so pointers from slot() and views from blob() must not be kept
// across it.
void TKeyCache::resize(int32_t count) {
  for (Column& c : columns_) {
    if (c.slotSize > 0)
      growTo(c.slots, size_t(count) * size_t(c.slotSize));
    else
      growTo(c.refs, size_t(count));
    if (c.ordered) growTo(c.prefixes, size_t(count));
  }
  count_ = count;
}

void TKeyCache::setSlot(int32_t recno, int field, const uint8_t* slot) {
  Column& c = columns_[size_t(columnOf_[size_t(field)])];
  uint8_t* s = c.slots.data() + size_t(recno) * size_t(c.slotSize);
  std::memcpy(s, slot, size_t(c.slotSize));
  if (c.ordered) c.prefixes[size_t(recno)] = textOrderPrefix(slotText(s, size_t(c.slotSize)));
}

// A value that replaces another leaves the old bytes in the arena until the next load.
void TKeyCache::setBlob(int32_t recno, int field, std::string_view value) {
  // The value must not view this column's own arena, which may move while the bytes are appended.
  Column& c = columns_[size_t(columnOf_[size_t(field)])];
  BlobRef& r = c.refs[size_t(recno)];
  r.offset = c.arena.size();
  r.length = uint32_t(value.size());
  c.arena.insert(c.arena.end(), value.begin(), value.end());
  if (c.ordered) c.prefixes[size_t(recno)] = textOrderPrefix(value);
}

// Counts capacity rather than size, so spare room is included.
size_t TKeyCache::memoryBytes() const {
  size_t n = 0;
  for (const Column& c : columns_) n += c.slots.capacity() + c.refs.capacity() * sizeof(BlobRef) + c.arena.capacity() +
         c.prefixes.capacity() * sizeof(uint64_t);
  return n;
}

}  // namespace fis::engine
