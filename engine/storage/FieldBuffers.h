// The values of one record on their way between a table and the file: one item per field
// of the table in field order. Non-blob values travel in their stored (plain) slot form;
// blob values in a TOptimBlobStream that loads itself from the file on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Layout.h"

namespace fis::engine {

class TSmartDBFileIO;

// A blob value of a record buffer. After a read it knows where its slot lies and loads the
// value on first use (without the file lock); a value set in memory is never overwritten
// by a later load.
class TOptimBlobStream {
 public:
  const Bytes& data();  // loads first when needed
  void setData(Bytes value);
  void clear() { setData({}); }
  bool loaded() const { return loaded_; }
  // Points the stream at a blob slot on disk and clears the loaded flag.
  void bind(TSmartDBFileIO* io, int64_t slotPosition, bool decode);
  int64_t slotPosition() const { return slotPos_; }

 private:
  Bytes data_;
  TSmartDBFileIO* io_ = nullptr;
  int64_t slotPos_ = -1;
  bool decode_ = false;
  bool loaded_ = true;
};

struct TFieldBufferItem {
  FieldType dataType = FieldType::Unknown;
  int32_t size = 0;
  bool active = true;  // off: the table has no such field; skipped on read and update, zero on append
  Bytes data;          // non-blob: the slot bytes in stored form
  std::shared_ptr<TOptimBlobStream> blob;  // blob fields
};

class TFieldBuffers {
 public:
  void add(TFieldBufferItem item) { items_.push_back(std::move(item)); }
  size_t count() const { return items_.size(); }
  TFieldBufferItem& item(size_t i) { return items_.at(i); }
  const TFieldBufferItem& item(size_t i) const { return items_.at(i); }
  void clear() { items_.clear(); }

 private:
  std::vector<TFieldBufferItem> items_;
};

}  // namespace fis::engine
