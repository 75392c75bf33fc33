// The stream a database lives in: a file (mtDisk) or a caller's memory stream (mtMemory).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "crypto/Bytes.h"

namespace fis::engine {

enum TSmartDBMediumType { mtDisk, mtMemory };

class TSmartDBStream {
 public:
  virtual ~TSmartDBStream() = default;
  // Reads exactly n bytes at pos; false when the stream ends first.
  virtual bool readAt(int64_t pos, void* buf, size_t n) = 0;
  virtual void writeAt(int64_t pos, const void* buf, size_t n) = 0;
  virtual int64_t size() = 0;
  virtual void flush() {}
  virtual bool flushed() const { return true; }
};

// A database file opened for the connection's life; remembers whether anything was
// written since the last flush.
//
// The file is also mapped into memory (the whole 32-bit span of positions, shared with the
// page cache, so it sees every other writer's bytes as read() would): reads and in-place
// writes below the size the owner vouches for with trustSize() are copies, not system calls.
// A writer that holds the file lock may let the file grow ahead of its data (growAhead):
// the extra room is zero bytes past the data that endGrowAhead() cuts away again before the
// lock is released, so the file's length and bytes are those the plain writes would leave.
class TSmartDBFileStream : public TSmartDBStream {
 public:
  // Raises "Cannot open file %s" when the file cannot be opened.
  TSmartDBFileStream(const std::string& path, bool writable);
  ~TSmartDBFileStream() override;
  bool readAt(int64_t pos, void* buf, size_t n) override;
  void writeAt(int64_t pos, const void* buf, size_t n) override;
  int64_t size() override;  // the data's size (with room grown ahead, without the room)
  void flush() override;
  bool flushed() const override { return flushed_; }
  int fd() const { return fd_; }
  bool writable() const { return writable_; }

  // The file has at least n bytes, and no connection makes it shorter (the format only grows).
  void trustSize(int64_t n);
  // From now on, writes past the end grow the file by a step ahead of need.
  void growAhead();
  // Cuts the file back to its data; false when that failed (the room stays, zero bytes).
  bool endGrowAhead();
  bool growingAhead() const { return roomEnd_ > 0; }

 private:
  bool mapped(int64_t pos, size_t n) const {
    return map_ && pos >= 0 && pos + int64_t(n) <= mapLimit_.load(std::memory_order_acquire);
  }
  void pwriteAll(int64_t pos, const void* buf, size_t n);

  int fd_ = -1;
  bool writable_;
  bool flushed_ = true;
  std::string path_;
  uint8_t* map_ = nullptr;
  std::atomic<int64_t> mapLimit_{0};  // below this the map may be used
  int64_t dataEnd_ = 0;               // while growing ahead: the end of the data
  int64_t roomEnd_ = 0;               // while growing ahead: the file's length; else 0
};

// A growable in-memory stream that a caller owns (mtMemory databases).
class TMemoryDBStream : public TSmartDBStream {
 public:
  TMemoryDBStream() = default;
  explicit TMemoryDBStream(Bytes bytes) : bytes_(std::move(bytes)) {}
  bool readAt(int64_t pos, void* buf, size_t n) override;
  void writeAt(int64_t pos, const void* buf, size_t n) override;
  int64_t size() override;
  Bytes bytes() const;

 private:
  mutable std::mutex m_;
  Bytes bytes_;
};

// Maps the hexadecimal name of an mtMemory database (":" + hex digits) to its stream. The
// caller registers the stream and keeps it alive while a database uses it.
class MemoryStreamRegistry {
 public:
  static MemoryStreamRegistry& instance();
  std::string add(std::shared_ptr<TMemoryDBStream> stream);  // returns the name ":<hex>"
  void remove(const std::string& name);
  // "Invalid database name '%s'" for a malformed name; "Cannot open file %s" when unknown.
  std::shared_ptr<TMemoryDBStream> find(const std::string& name);

 private:
  std::mutex m_;
  uint64_t next_ = 1;
  std::vector<std::pair<uint64_t, std::weak_ptr<TMemoryDBStream>>> streams_;
};

}  // namespace fis::engine
