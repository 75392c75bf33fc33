/*
 * Gives the storage layer byte access by position, either to a file or to a block of memory. The
 * file stream copies through a shared map where it can and uses pread and pwrite otherwise.
 * Between growAhead and endGrowAhead the file is longer than its data: dataEnd_ marks the real
 * end, roomEnd_ the allocated end, and a roomEnd_ of 0 means the mode is off. Memory streams are
 * guarded by a mutex and can be found through a registry by generated names.
 */
#include "DbStream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "StorageMessages.h"
#include "crypto/EngineError.h"

namespace fis::engine {

namespace {
// Positions are 32-bit: the map spans every byte a database can address.
constexpr int64_t kMapSpan = int64_t(1) << 31;
// The least growth at once, 1 MiB. Above 4 MiB a quarter of the current size is larger and takes
// over.
constexpr int64_t kGrowStep = int64_t(1) << 20;
}  // namespace

// The map covers 2 GiB whatever the file's length. Touching pages past the end of the file raises
// a fault, which is why mapLimit_ has to follow the real size.
TSmartDBFileStream::TSmartDBFileStream(const std::string& path, bool writable) : writable_(writable), path_(path) {
  fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) throw EDatabaseError(formatMessage(msg::kCannotOpenFile, path));
  void* m = ::mmap(nullptr, size_t(kMapSpan), writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, 0);
  if (m != MAP_FAILED) map_ = static_cast<uint8_t*>(m);  // else every access is a system call
}

// The spare room must be cut off while the descriptor is still open.
TSmartDBFileStream::~TSmartDBFileStream() {
  endGrowAhead();
  if (map_) ::munmap(map_, size_t(kMapSpan));
  if (fd_ >= 0) ::close(fd_);
}

// Returns false unless all n bytes could be read. In the pread path the buffer may then be partly
// filled.
bool TSmartDBFileStream::readAt(int64_t pos, void* buf, size_t n) {
  if (pos < 0) return false;
  if (roomEnd_ > 0 && pos + int64_t(n) > dataEnd_) return false;  // the room past the data is no data
  if (mapped(pos, n)) {
    std::memcpy(buf, map_ + pos, n);
    return true;
  }
  auto* p = static_cast<uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd_, p, n, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    pos += r;
    n -= size_t(r);
  }
  return true;
}

void TSmartDBFileStream::pwriteAll(int64_t pos, const void* buf, size_t n) {
  auto* p = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    ssize_t r = ::pwrite(fd_, p, n, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw EDatabaseError(formatMessage(msg::kCannotWrite, path_ + ": " + std::strerror(errno)));
    p += r;
    pos += r;
    n -= size_t(r);
  }
}

void TSmartDBFileStream::writeAt(int64_t pos, const void* buf, size_t n) {
  if (!writable_) throw EDatabaseError(msg::kReadOnly);
  flushed_ = false;
  if (pos < 0) throw EDatabaseError(msg::kGeneralError);
  const int64_t end = pos + int64_t(n);
  if (roomEnd_ > 0 && end <= kMapSpan) {
    // With roomEnd_ at 8 MiB, a write ending just past it extends the room to 10 MiB, a quarter
    // more. The limits move only after the allocation has succeeded.
    if (end > roomEnd_) {
      // The room is allocated, not only made a hole: a full disk shows here, not as a
      // fault on the copy.
      int64_t to = std::min(kMapSpan, std::max(end, roomEnd_ + std::max(kGrowStep, roomEnd_ / 4)));
      int e = ::posix_fallocate(fd_, roomEnd_, to - roomEnd_);
      if (e != 0) throw EDatabaseError(formatMessage(msg::kCannotWrite, path_ + ": " + std::strerror(e)));
      roomEnd_ = to;
      mapLimit_.store(to, std::memory_order_release);
    }
    std::memcpy(map_ + pos, buf, n);
    // Rewriting earlier bytes must not pull the end of the data back.
    dataEnd_ = std::max(dataEnd_, end);
    return;
  }
  // An overwrite inside the mapped part needs no system call. Other writes go through pwrite,
  // after which the file reaches at least to end and the map limit may rise to it.
  if (roomEnd_ == 0 && mapped(pos, n)) {
    std::memcpy(map_ + pos, buf, n);
    return;
  }
  pwriteAll(pos, buf, n);
  if (roomEnd_ == 0) trustSize(end);
}

// While there is spare room, fstat would count it as data, so the tracked end is returned.
int64_t TSmartDBFileStream::size() {
  if (roomEnd_ > 0) return dataEnd_;
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw EDatabaseError(msg::kGeneralError);
  return st.st_size;
}

// Only raises the limit. The caller must know that the file really holds n bytes, or a later copy
// through the map could fault.
void TSmartDBFileStream::trustSize(int64_t n) {
  if (!map_ || roomEnd_ > 0) return;
  n = std::min(n, kMapSpan);
  if (n > mapLimit_.load(std::memory_order_relaxed)) mapLimit_.store(n, std::memory_order_release);
}

// Does nothing without a map or write access, because writes into the room are copies through the
// map. An 8 MiB file gets 2 MiB of room.
void TSmartDBFileStream::growAhead() {
  if (!map_ || !writable_ || roomEnd_ > 0) return;
  int64_t end = size();
  if (end >= kMapSpan) return;
  int64_t to = std::min(kMapSpan, end + std::max(kGrowStep, end / 4));
  if (::posix_fallocate(fd_, end, to - end) != 0) {
    // Not supported here, or no room: plain writes go on. A failed call may have grown it.
    if (::ftruncate(fd_, end) != 0) {
      // the zero bytes stay past the data, as after a writer that stopped midway
    }
    return;
  }
  dataEnd_ = end;
  roomEnd_ = to;
  mapLimit_.store(to, std::memory_order_release);
}

// The map limit comes down before the file is cut, since pages past the new end may no longer be
// touched. The result tells whether the cut worked, and the mode is off either way.
bool TSmartDBFileStream::endGrowAhead() {
  if (roomEnd_ == 0) return true;
  mapLimit_.store(dataEnd_, std::memory_order_release);
  roomEnd_ = 0;
  return ::ftruncate(fd_, dataEnd_) == 0;
}

void TSmartDBFileStream::flush() {
  if (writable_) ::fdatasync(fd_);
  flushed_ = true;
}

bool TMemoryDBStream::readAt(int64_t pos, void* buf, size_t n) {
  std::lock_guard<std::mutex> g(m_);
  if (pos < 0 || uint64_t(pos) + n > bytes_.size()) return false;
  std::memcpy(buf, bytes_.data() + pos, n);
  return true;
}

// Writing past the end grows the buffer and fills the gap with zeros: with 4 bytes held, a write
// at 10 leaves bytes 4 to 9 zero.
void TMemoryDBStream::writeAt(int64_t pos, const void* buf, size_t n) {
  std::lock_guard<std::mutex> g(m_);
  if (pos < 0) throw EDatabaseError(msg::kGeneralError);
  if (uint64_t(pos) + n > bytes_.size()) bytes_.resize(size_t(pos) + n);
  std::memcpy(bytes_.data() + pos, buf, n);
}

int64_t TMemoryDBStream::size() {
  std::lock_guard<std::mutex> g(m_);
  return int64_t(bytes_.size());
}

Bytes TMemoryDBStream::bytes() const {
  std::lock_guard<std::mutex> g(m_);
  return bytes_;
}

MemoryStreamRegistry& MemoryStreamRegistry::instance() {
  static MemoryStreamRegistry r;
  return r;
}

// The name is a colon and the number in hexadecimal, so 26 becomes ":1A". The registry does not
// keep the stream alive, so the caller must hold on to it.
std::string MemoryStreamRegistry::add(std::shared_ptr<TMemoryDBStream> stream) {
  std::lock_guard<std::mutex> g(m_);
  uint64_t id = next_++;
  streams_.emplace_back(id, stream);
  char buf[24];
  std::snprintf(buf, sizeof buf, ":%llX", static_cast<unsigned long long>(id));
  return buf;
}

namespace {
// The longest name is a colon and 16 hex digits, exactly 64 bits, so the shifts lose nothing. Both
// letter cases are read: ":1a" is 1 * 16 + 10 = 26.
bool parseName(const std::string& name, uint64_t& id) {
  if (name.size() < 2 || name.size() > 17 || name[0] != ':') return false;
  id = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) return false;
    id = id << 4 | uint64_t(v);
  }
  return true;
}
}  // namespace

// A malformed or unknown name is ignored here, whereas find raises for both.
void MemoryStreamRegistry::remove(const std::string& name) {
  uint64_t id;
  if (!parseName(name, id)) return;
  std::lock_guard<std::mutex> g(m_);
  std::erase_if(streams_, [&](auto& e) { return e.first == id; });
}

// A stream whose last owner has gone fails to lock and ends in the same error as an unknown
// number. The returned pointer shares ownership, so the stream outlives a later remove.
std::shared_ptr<TMemoryDBStream> MemoryStreamRegistry::find(const std::string& name) {
  uint64_t id;
  if (!parseName(name, id)) throw EDatabaseError(formatMessage(msg::kInvalidDatabaseName, name));
  std::lock_guard<std::mutex> g(m_);
  for (auto& e : streams_)
    if (e.first == id)
      if (auto s = e.second.lock()) return s;
  throw EDatabaseError(formatMessage(msg::kCannotOpenFile, name));
}

}  // namespace fis::engine
