/*
 * Opens a database held in a file or in memory, checks its fixed parts, and serves positioned
 * reads and writes, nested locking and the encoding of blobs and slots. open() picks the stream,
 * checks the signature, takes the connection lock on a disk file and parses the engine header and
 * table directory; a failure on the way leaves the object closed. The epoch counted by lock() ties
 * a remembered file size to one hold of the lock. In an encrypted database, encoding works only
 * after checkPassword() has accepted a password.
 */
#include "SmartDBFileIO.h"

#include <algorithm>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageMessages.h"
#include "crypto/EngineError.h"
#include "crypto/Hash.h"

namespace fis::engine {

using namespace layout;

namespace {
[[noreturn]] void generalError() { throw EDatabaseError(msg::kGeneralError); }
// More writes past the end than one append of a record with blobs and eight indexes makes.
constexpr int kGrowAheadAfter = 16;
}  // namespace

TSmartDBFileIO::TSmartDBFileIO() = default;
TSmartDBFileIO::~TSmartDBFileIO() { close(); }

// Reads the 7 signature bytes and the 5 version bytes behind them in one go. Only an empty version
// passes; "1.00" gets a message of its own and other texts count as too new.
void TSmartDBFileIO::readAndCheckSignature(TSmartDBStream& s) {
  uint8_t head[12] = {};
  if (!s.readAt(0, head, sizeof head) || std::memcmp(head, "MZP", 3) != 0 || head[3] || head[4] || head[5] || head[6])
    throw EDatabaseError(formatMessage(msg::kInvalidSmartDB, fileName_));
  std::string version = getText(head + kVersionAt, kVersionSize);
  if (version == "1.00") throw EDatabaseError(msg::kVersion100);
  if (!version.empty()) throw EDatabaseError(msg::kVersionTooHigh);
}

void TSmartDBFileIO::open(const std::string& fileName, const OpenOptions& options) {
  close();
  fileName_ = fileName;
  options_ = options;
  try {
    if (options.medium == mtMemory) {
      memoryStream_ = MemoryStreamRegistry::instance().find(fileName);
      readAndCheckSignature(*memoryStream_);
      stream_ = memoryStream_.get();
      fileReadOnly_ = false;
    } else {
      struct stat st;
      if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EDatabaseError(formatMessage(msg::kCannotOpenFile, fileName));
      {
        // The signature is checked on a read-only stream that is gone before the real one opens,
        // so a file of another kind is refused without having been opened for writing.
        TSmartDBFileStream probe(fileName, false);
        readAndCheckSignature(probe);
      }
      fileReadOnly_ = ::access(fileName.c_str(), W_OK) != 0;
      // An exclusive open that cannot write takes the shared lock, since exclusive counts only
      // together with writable.
      bool writable = !(fileReadOnly_ || options.readOnly);
      auto file = std::make_unique<TSmartDBFileStream>(fileName, writable);
      fd_ = file->fd();
      // Held for the connection: shared, or exclusive for an exclusive open. A conflict
      // means another connection denies sharing (or we want to deny it).
      if (!tryLockByte(fd_, lockbytes::kConnectionByte, options.exclusive && writable))
        throw EDatabaseError(formatMessage(msg::kCannotOpenFile, fileName));
      file_ = file.get();
      ownedStream_ = std::move(file);
      stream_ = ownedStream_.get();
    }
    uint8_t eh[kEngineHeaderSize];
    uint8_t dir[kDirectorySize];
    if (!stream_->readAt(kEngineHeaderAt, eh, sizeof eh) || !stream_->readAt(kDirectoryAt, dir, sizeof dir))
      generalError();
    header_ = EngineHeader::parse(eh);
    if (header_.compressed) compress_.select(header_.compressionName);
    if (header_.encrypted) {
      encrypt_.select(header_.encryptionName);
      encrypt_.setMode(header_.cipherMode);
    }
    directory_ = TableDirectory::parse(dir);
    int64_t fileSize = stream_->size();
    tableNames_.clear();
    for (int32_t pos : directory_.positions) {
      // A table header must lie wholly behind the directory and inside the file: the smallest
      // position is 2285, and a header there needs a file of at least 2285 + 4853 = 7138 bytes.
      if (pos < kDataStart || int64_t(pos) + kTableHeaderSize > fileSize) generalError();
      uint8_t name[kTableNameSize];
      read(pos, name, sizeof name);
      tableNames_.push_back(getText(name, sizeof name));
    }
  } catch (...) {
    close();
    throw;
  }
}

// lockEpoch_ keeps counting across a close, so an epoch remembered from an earlier database cannot
// match a hold taken after the next open.
void TSmartDBFileIO::close() {
  file_ = nullptr;
  ownedStream_.reset();  // closing the descriptor drops its locks (after cutting any room grown ahead)
  memoryStream_.reset();
  stream_ = nullptr;
  fd_ = -1;
  header_ = {};
  directory_ = {};
  tableNames_.clear();
  keySet_ = false;
  lockDepth_ = 0;
  compress_.reset();
  encrypt_.reset();
}

void TSmartDBFileIO::flush() {
  if (stream_) stream_->flush();
}

int TSmartDBFileIO::findTable(const std::string& name) const {
  for (size_t i = 0; i < tableNames_.size(); ++i)
    if (strcasecmp(tableNames_[i].c_str(), name.c_str()) == 0) return int(i);
  return -1;
}

Bytes TSmartDBFileIO::readTableHeader(int n) {
  if (n < 0 || n >= int(directory_.positions.size())) generalError();
  Bytes h(kTableHeaderSize);
  read(directory_.positions[size_t(n)], h.data(), h.size());
  return h;
}

void TSmartDBFileIO::writeTableHeader(int n, const Bytes& header) {
  if (n < 0 || n >= int(directory_.positions.size()) || header.size() != size_t(kTableHeaderSize)) generalError();
  write(directory_.positions[size_t(n)], header.data(), header.size());
}

void TSmartDBFileIO::lock() {
  if (!stream_) generalError();
  if (fd_ < 0) return;  // mtMemory: no lock
  if (lockDepth_++ > 0) return;
  try {
    lockByteWaiting(fd_, lockbytes::kOperationByte, !readOnly(), options_.lock);
    ++lockEpoch_;
    // Writes past the end are counted per hold; write() tests for equality with 16, so it asks for
    // growing ahead at most once in a hold.
    extendingWrites_ = 0;
  } catch (...) {
    // A lock that was not obtained must not stay counted, or the next lock() would pass as nested
    // without holding anything.
    lockDepth_ = 0;
    throw;
  }
}

void TSmartDBFileIO::unlock() {
  if (fd_ < 0 || lockDepth_ == 0) return;
  if (--lockDepth_ > 0) return;
  // Nobody may see the room grown ahead: the file is its data again before the lock goes.
  if (file_ && !file_->endGrowAhead()) sizeEpoch_ = 0;
  unlockByte(fd_, lockbytes::kOperationByte);
}

bool TSmartDBFileIO::checkPassword(const std::string& password) {
  if (!stream_) return false;
  if (!header_.encrypted) return true;
  if (passwordCheckText(password) != header_.checkText) return false;
  std::lock_guard<std::mutex> g(encodeMutex_);
  // The cipher gets its key under the encoding mutex, so that no encode or decode of this object
  // runs with a half-set key.
  encrypt_.initKey(password);
  keySet_ = true;
  return true;
}

void TSmartDBFileIO::requireKey() const {
  if (!keySet_) throw EDatabaseError(msg::kAccessDenied);
}

Bytes TSmartDBFileIO::encodeStream(ByteView src, bool compress, bool encrypt) {
  std::lock_guard<std::mutex> g(encodeMutex_);
  // The caller's wishes are narrowed by the header: with compression on and encryption off, (true,
  // true) only compresses, and with both off the bytes come back as a plain copy.
  compress = compress && header_.compressed;
  encrypt = encrypt && header_.encrypted;
  if (encrypt) requireKey();
  Bytes mid, out;
  if (compress) compress_.encodeStream(src, mid);
  ByteView next = compress ? ByteView(mid) : src;
  if (!encrypt) return compress ? mid : Bytes(src.begin(), src.end());
  encrypt_.encodeStream(next, out);
  return out;
}

Bytes TSmartDBFileIO::decodeStream(ByteView src, bool decompress, bool decrypt) {
  std::lock_guard<std::mutex> g(encodeMutex_);
  decompress = decompress && header_.compressed;
  decrypt = decrypt && header_.encrypted;
  if (decrypt) requireKey();
  Bytes mid, out;
  if (decrypt) encrypt_.decodeStream(src, mid);
  ByteView next = decrypt ? ByteView(mid) : src;
  if (!decompress) return decrypt ? mid : Bytes(src.begin(), src.end());
  compress_.decodeStream(next, out);
  return out;
}

void TSmartDBFileIO::encryptBuffer(uint8_t* buf, size_t n) {
  if (!header_.encrypted) return;
  requireKey();
  std::lock_guard<std::mutex> g(encodeMutex_);
  encrypt_.encodeBuffer(buf, buf, n);
}

void TSmartDBFileIO::decryptBuffer(uint8_t* buf, size_t n) {
  if (!header_.encrypted) return;
  requireKey();
  std::lock_guard<std::mutex> g(encodeMutex_);
  encrypt_.decodeBuffer(buf, buf, n);
}

void TSmartDBFileIO::read(int64_t pos, void* buf, size_t n) {
  if (!stream_ || !stream_->readAt(pos, buf, n)) generalError();
}

void TSmartDBFileIO::checkWritable() const {
  if (!stream_) generalError();
  if (readOnly()) throw EDatabaseError(msg::kReadOnly);
}

void TSmartDBFileIO::write(int64_t pos, const void* buf, size_t n) {
  checkWritable();
  if (pos < 0 || pos + int64_t(n) > INT32_MAX) generalError();  // positions are 32-bit
  // The known size is carried over a write only when it was read under the present hold of the
  // lock: 10000 known and 100 bytes written at 9950 give 10050. Otherwise it stays unknown and
  // size() asks the stream.
  const uint64_t knownEpochBefore = (sizeEpoch_ != 0 && lockHeldSince(sizeEpoch_)) ? sizeEpoch_ : 0;
  sizeEpoch_ = 0;  // a failed write may have extended the file in part
  // Many writes past the end under one hold of the lock (a batch of appends): let the file
  // grow ahead, so that they become copies into the map.
  if (file_ && knownEpochBefore != 0 && pos + int64_t(n) > knownSize_ && !file_->growingAhead() &&
      ++extendingWrites_ == kGrowAheadAfter)
    file_->growAhead();
  stream_->writeAt(pos, buf, n);
  if (knownEpochBefore != 0) {
    knownSize_ = std::max(knownSize_, pos + int64_t(n));
    sizeEpoch_ = knownEpochBefore;
  }
}

// Under a held lock the size changes only by this connection's own writes.
int64_t TSmartDBFileIO::size() {
  if (!stream_) generalError();
  if (sizeEpoch_ != 0 && lockHeldSince(sizeEpoch_)) return knownSize_;
  knownSize_ = stream_->size();
  // Outside a lock the size is returned but marked unknown with epoch 0, because another
  // connection may extend the file right afterwards.
  sizeEpoch_ = lockDepth_ > 0 ? lockEpoch_ : 0;
  // Under the lock nobody else is writing, and no connection ever shortens the file.
  if (file_ && lockDepth_ > 0) file_->trustSize(knownSize_);
  return knownSize_;
}

}  // namespace fis::engine
