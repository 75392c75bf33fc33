#include "DbStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "StorageMessages.h"
#include "crypto/EngineError.h"

namespace fis::engine {

TSmartDBFileStream::TSmartDBFileStream(const std::string& path, bool writable) : writable_(writable), path_(path) {
  fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) throw EDatabaseError(formatMessage(msg::kCannotOpenFile, path));
}

TSmartDBFileStream::~TSmartDBFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool TSmartDBFileStream::readAt(int64_t pos, void* buf, size_t n) {
  if (pos < 0) return false;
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

void TSmartDBFileStream::writeAt(int64_t pos, const void* buf, size_t n) {
  if (!writable_) throw EDatabaseError(msg::kReadOnly);
  auto* p = static_cast<const uint8_t*>(buf);
  flushed_ = false;
  while (n > 0) {
    ssize_t r = ::pwrite(fd_, p, n, pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw EDatabaseError(formatMessage(msg::kCannotWrite, path_ + ": " + std::strerror(errno)));
    p += r;
    pos += r;
    n -= size_t(r);
  }
}

int64_t TSmartDBFileStream::size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw EDatabaseError(msg::kGeneralError);
  return st.st_size;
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

std::string MemoryStreamRegistry::add(std::shared_ptr<TMemoryDBStream> stream) {
  std::lock_guard<std::mutex> g(m_);
  uint64_t id = next_++;
  streams_.emplace_back(id, stream);
  char buf[24];
  std::snprintf(buf, sizeof buf, ":%llX", static_cast<unsigned long long>(id));
  return buf;
}

namespace {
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

void MemoryStreamRegistry::remove(const std::string& name) {
  uint64_t id;
  if (!parseName(name, id)) return;
  std::lock_guard<std::mutex> g(m_);
  std::erase_if(streams_, [&](auto& e) { return e.first == id; });
}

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
