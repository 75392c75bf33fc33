// One open database: its stream, copies of the engine header and table directory, the
// algorithm managers, the file lock and the critical section around encoding.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DbStream.h"
#include "FileLock.h"
#include "Layout.h"
#include "crypto/AlgorithmRegistry.h"

namespace fis::engine {

struct OpenOptions {
  TSmartDBMediumType medium = mtDisk;
  bool readOnly = false;
  bool exclusive = false;
  LockPolicy lock;
};

class TSmartDBFileIO {
 public:
  TSmartDBFileIO();
  ~TSmartDBFileIO();
  TSmartDBFileIO(const TSmartDBFileIO&) = delete;
  TSmartDBFileIO& operator=(const TSmartDBFileIO&) = delete;

  // Opens with the checks and messages of the format. Algorithms must be registered.
  void open(const std::string& fileName, const OpenOptions& options = {});
  void close();
  bool isOpen() const { return stream_ != nullptr; }
  bool isFlushed() const { return !stream_ || stream_->flushed(); }
  void flush();

  const std::string& fileName() const { return fileName_; }
  TSmartDBMediumType medium() const { return options_.medium; }
  // Read-only open, or the file has no write permission for us.
  bool readOnly() const { return options_.readOnly || fileReadOnly_; }
  bool fileReadOnly() const { return fileReadOnly_; }
  void setLockPolicy(const LockPolicy& p) { options_.lock = p; }
  const LockPolicy& lockPolicy() const { return options_.lock; }

  const EngineHeader& engineHeader() const { return header_; }
  const TableDirectory& directory() const { return directory_; }
  std::vector<std::string> tableNames() const { return tableNames_; }
  // Directory number of a table, ignoring case; -1 when none.
  int findTable(const std::string& name) const;

  // Raw table header n (kTableHeaderSize bytes; "General error" past the end).
  Bytes readTableHeader(int n);
  void writeTableHeader(int n, const Bytes& header);

  // The file lock on byte 1 (nested calls count; mtMemory takes none).
  void lock();
  void unlock();
  // Counts the times the file lock was taken from unlocked. While this connection holds the
  // lock on a disk file no other connection can write, so a table that checked its header
  // under lock epoch e need not read it again while lockHeldSince(e).
  uint64_t lockEpoch() const { return lockEpoch_; }
  bool lockHeldSince(uint64_t epoch) const { return fd_ >= 0 && lockDepth_ > 0 && epoch == lockEpoch_; }
  class LockGuard {
   public:
    explicit LockGuard(TSmartDBFileIO& io) : io_(io) { io_.lock(); }
    ~LockGuard() { io_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

   private:
    TSmartDBFileIO& io_;
  };

  // Not open: false; not encrypted: true; else compares the check text and on a match
  // gives the password to the cipher.
  bool checkPassword(const std::string& password);
  bool passwordAccepted() const { return !header_.encrypted || keySet_; }

  bool compressed() const { return header_.compressed; }
  bool encrypted() const { return header_.encrypted; }
  // Compress (when asked), then encrypt (when asked); decoding in the reverse order.
  Bytes encodeStream(ByteView src, bool compress, bool encrypt);
  Bytes decodeStream(ByteView src, bool decompress, bool decrypt);
  // Encrypts or decrypts a slot in place (a copy when not encrypted).
  void encryptBuffer(uint8_t* buf, size_t n);
  void decryptBuffer(uint8_t* buf, size_t n);

  // Stream access; reads past the end give "General error".
  void read(int64_t pos, void* buf, size_t n);
  bool tryRead(int64_t pos, void* buf, size_t n) { return stream_->readAt(pos, buf, n); }
  void write(int64_t pos, const void* buf, size_t n);
  int64_t size();
  void checkWritable() const;

  TCompressMgr& compressMgr() { return compress_; }
  TEncryptMgr& encryptMgr() { return encrypt_; }

 private:
  void readAndCheckSignature(TSmartDBStream& s);
  void requireKey() const;  // "Access denied" until the password was accepted

  std::string fileName_;
  OpenOptions options_;
  bool fileReadOnly_ = false;
  std::unique_ptr<TSmartDBStream> ownedStream_;
  TSmartDBFileStream* file_ = nullptr;  // ownedStream_ of an mtDisk database
  std::shared_ptr<TMemoryDBStream> memoryStream_;
  TSmartDBStream* stream_ = nullptr;
  int fd_ = -1;
  EngineHeader header_;
  TableDirectory directory_;
  std::vector<std::string> tableNames_;
  TCompressMgr compress_;
  TEncryptMgr encrypt_;
  bool keySet_ = false;
  std::mutex encodeMutex_;
  int lockDepth_ = 0;
  uint64_t lockEpoch_ = 0;
  int64_t knownSize_ = 0;        // the file's size, valid while lockHeldSince(sizeEpoch_)
  uint64_t sizeEpoch_ = 0;
  int extendingWrites_ = 0;  // writes past the end in this hold of the lock
};

}  // namespace fis::engine
