/*
 * Keeps one table in step between the file and memory: the record directory, cached key values, a
 * list by record number and one order list per index. load() reads all of it under the file lock.
 * append(), update() and remove() take the lock, call refresh() to reload when the table header on
 * disk differs, write the data, and bring the lists and the listeners up to date. Searches compare
 * cached keys and read no records. Blob values are fetched on first use through a stream bound to
 * the record's slot.
 */
#include "SmartTableIO.h"

#include <strings.h>

#include <algorithm>
#include <unordered_set>

#include "Collation.h"
#include "FieldValue.h"
#include "Gbk.h"
#include "StorageMessages.h"
#include "crypto/EngineError.h"
#include "crypto/Hash.h"

namespace fis::engine {

using namespace layout;

namespace {
[[noreturn]] void generalError() { throw EDatabaseError(msg::kGeneralError); }
// Both round up past the length and never onto it, so a blob has at least one byte of padding: 0
// gives 64 reserved, 100 gives 128 with 28 of padding, and 64 gives 128 with 64.
int32_t reservedFor(int64_t len) { return int32_t(len / kBlobPadUnit * kBlobPadUnit + kBlobPadUnit); }
int32_t paddingFor(int64_t len) { return int32_t(kBlobPadUnit - len % kBlobPadUnit); }
constexpr int kBlobWriteRounds = 3;

// A text slot as it is stored: zero after the text's end and in its last byte.
void normalizeSlot(const TSmartFieldDef& def, uint8_t* s) {
  if (!def.isText()) return;
  // Bytes left behind the first zero would otherwise reach the file: a 5-byte slot holding a, b,
  // 0, x, y becomes a, b, 0, 0, 0. A text that fills the slot loses its last byte to the closing
  // zero.
  size_t n = 0;
  while (n < size_t(def.slotSize) && s[n]) ++n;
  std::memset(s + n, 0, size_t(def.slotSize) - n);
  s[def.slotSize - 1] = 0;
}
}  // namespace

TSmartTableIO::TSmartTableIO(TSmartDBFileIO& db, std::string tableName) : db_(db), name_(std::move(tableName)) {}

void TSmartTableIO::load() {
  if (users_ == 0) {
    TSmartDBFileIO::LockGuard g(db_);
    loadLocked();
  }
  // Counted only after a successful load, so a failed one leaves no user behind and the next call
  // tries again.
  ++users_;
}

void TSmartTableIO::release() {
  if (users_ == 0) return;
  if (--users_ == 0) unload();
}

void TSmartTableIO::unload() {
  tableNo_ = -1;
  checkedEpoch_ = 0;
  rawHeader_.clear();
  header_ = {};
  items_.clear();
  recordBlocks_.clear();
  indexBlocks_.clear();
  lists_.clear();
  inserts_.clear();
  keys_.clear();
  recordSize_ = 0;
  autoIncField_ = -1;
}

int TSmartTableIO::fieldNumber(const std::string& name) const {
  for (size_t i = 0; i < header_.fields.size(); ++i)
    if (strcasecmp(header_.fields[i].name.c_str(), name.c_str()) == 0) return int(i);
  return -1;
}

int TSmartTableIO::indexNumber(const std::string& name) const {
  for (size_t i = 0; i < header_.indexes.size(); ++i)
    if (strcasecmp(header_.indexes[i].name.c_str(), name.c_str()) == 0) return int(i);
  return -1;
}

// The steps depend on each other: the record table needs the record size, the keys need the record
// positions, and building an order compares cached keys. On an error everything is dropped again,
// so no half-read table remains.
void TSmartTableIO::loadLocked() {
  int no = db_.findTable(name_);
  if (no < 0) throw EDatabaseError(formatMessage(msg::kTableNotFound, name_));
  try {
    rawHeader_ = db_.readTableHeader(no);
    header_ = TableHeader::parse(rawHeader_.data());
    tableNo_ = no;
    recordSize_ = header_.recordSize();
    autoIncField_ = -1;
    for (size_t i = 0; i < header_.fields.size(); ++i)
      if (header_.fields[i].dataType == FieldType::AutoInc) {
        autoIncField_ = int(i);
        break;
      }
    int64_t fileSize = db_.size();
    readRecordTable(fileSize);
    // List 0 is by record number and list i + 1 belongs to index i; buildOrder() appends its list,
    // so the indexes must be taken in order.
    lists_.assign(1, {});
    inserts_.assign(1 + header_.indexes.size(), {});
    // Record numbers go in rising, which positionOf() relies on for its binary search of list 0.
    for (int32_t k = 0; k < header_.recordCount; ++k)
      if (!items_[size_t(k)].deleted) lists_[0].push_back({items_[size_t(k)].position, k});
    loadKeys();
    indexBlocks_.assign(header_.indexes.size(), {});
    for (size_t i = 0; i < header_.indexes.size(); ++i) {
      std::vector<int32_t> next = readIndexTable(header_.indexes[i], indexBlocks_[i], fileSize);
      buildOrder(int(i), next);
    }
  } catch (...) {
    unload();
    throw;
  }
}

// The record count steers the walk, not the end of the chain: 1500 records take 1024 entries from
// the first block and 476 from the second. With no records nothing is read and the first block
// position is not looked at.
void TSmartTableIO::readRecordTable(int64_t fileSize) {
  items_.clear();
  recordBlocks_.clear();
  int32_t count = header_.recordCount;
  int64_t pos = header_.firstBlock;
  Bytes block(kRecordBlockSize);
  std::unordered_set<int64_t> visited;  // a chain that comes back to a block is corrupt
  for (int32_t read = 0; read < count;) {
    if (pos < kDataStart || pos + kRecordBlockSize > fileSize || !visited.insert(pos).second) generalError();
    db_.read(pos, block.data(), block.size());
    recordBlocks_.push_back(int32_t(pos));
    int32_t n = std::min(kEntriesPerBlock, count - read);
    for (int32_t e = 0; e < n; ++e) {
      const uint8_t* p = block.data() + 4 + e * kRecordEntrySize;
      int32_t dataPos = getI32(p);
      if (dataPos < kDataStart || int64_t(dataPos) + recordSize_ > fileSize) generalError();
      items_.push_back({dataPos, p[4] != 0});
    }
    read += n;
    pos = getI32(block.data());
  }
}

std::vector<int32_t> TSmartTableIO::readIndexTable(const TSmartIndexDef& def, std::vector<int32_t>& blocks,
                                                   int64_t fileSize) {
  // Element r of the result is the record after r in this index's order. It comes from the second
  // half of the 8-byte entry; the first half, the record number written by setDiskNext(), is not
  // looked at.
  std::vector<int32_t> next;
  int32_t count = header_.recordCount;
  int64_t pos = def.firstBlock;
  Bytes block(kIndexBlockSize);
  std::unordered_set<int64_t> visited;
  for (int32_t read = 0; read < count;) {
    if (pos < kDataStart || pos + kIndexBlockSize > fileSize || !visited.insert(pos).second) generalError();
    db_.read(pos, block.data(), block.size());
    blocks.push_back(int32_t(pos));
    int32_t n = std::min(kEntriesPerBlock, count - read);
    for (int32_t e = 0; e < n; ++e) next.push_back(getI32(block.data() + 4 + e * kIndexEntrySize + 4));
    read += n;
    pos = getI32(block.data());
  }
  return next;
}

// Follows the chain from the head, taking live records; any live record the chain does not
// reach (a chain broken by an interrupted write) is added too, and the list is then put
// into our collation's order when it is not in it already.
void TSmartTableIO::buildOrder(int index, const std::vector<int32_t>& next) {
  const int32_t count = header_.recordCount;
  TOrderList order;
  std::vector<bool> seen(size_t(count), false);
  int32_t r = header_.indexes[size_t(index)].head;
  // Deleted records are passed through but not listed, since remove() leaves them in the chain.
  // The loop ends at -1, at a number outside the table or at a record seen before. With head 2,
  // links 2 to 0 to -1 and three live records, the chain gives 2 and 0, and the next loop adds 1.
  for (int32_t steps = 0; count > 0 && r >= 0 && r < count && !seen[size_t(r)] && steps < count; ++steps) {
    seen[size_t(r)] = true;
    if (!items_[size_t(r)].deleted) order.push_back({items_[size_t(r)].position, r});
    r = next[size_t(r)];
  }
  for (int32_t k = 0; k < count; ++k)
    if (!seen[size_t(k)] && !items_[size_t(k)].deleted) order.push_back({items_[size_t(k)].position, k});
  sortListIfNeeded(index, order);
  lists_.push_back(std::move(order));
}

void TSmartTableIO::sortListIfNeeded(int index, TOrderList& list) {
  if (list.size() < 2) return;
  bool sorted = true;
  for (size_t i = 1; i < list.size() && sorted; ++i) sorted = compareRecords(index, list[i - 1].recno, list[i].recno) <= 0;
  if (sorted) return;
  std::stable_sort(list.begin(), list.end(),
                   [&](const TRecordPair& a, const TRecordPair& b) { return compareRecords(index, a.recno, b.recno) < 0; });
}

// The key fields of every live record, read once: the slot decrypted, a blob decoded.
void TSmartTableIO::loadKeys() {
  keys_.reset(header_.fields, header_.indexes);
  keys_.resize(header_.recordCount);
  if (keys_.empty()) return;
  Bytes rec(static_cast<size_t>(recordSize_));
  Bytes slot;
  for (int32_t k = 0; k < header_.recordCount; ++k) {
    if (items_[size_t(k)].deleted) continue;
    db_.read(items_[size_t(k)].position, rec.data(), rec.size());
    for (int f : keys_.keyFields()) {
      const TSmartFieldDef& def = header_.fields[size_t(f)];
      const uint8_t* s = rec.data() + def.offset;
      if (def.isBlob()) {
        keys_.setBlob(k, f, toString(blobValue(def, s)));
        continue;
      }
      if (db_.encrypted() && def.processMode == 0) {
        slot.assign(s, s + def.slotSize);
        db_.decryptBuffer(slot.data(), slot.size());
        s = slot.data();
      }
      keys_.setSlot(k, f, s);
    }
  }
}

// The key values record `recno` has on disk after this process wrote `key` (as keyOf gives it).
void TSmartTableIO::cacheKeys(int32_t recno, const TFieldBuffers& key) {
  if (recno >= keys_.count()) keys_.resize(recno + 1);
  Bytes slot;
  for (int f : keys_.keyFields()) {
    const TSmartFieldDef& def = header_.fields[size_t(f)];
    const TFieldBufferItem& item = key.item(size_t(f));
    if (def.isBlob()) {
      keys_.setBlob(recno, f, item.blob ? toString(item.blob->data()) : std::string());
      continue;
    }
    slot = item.data;
    slot.resize(size_t(def.slotSize), 0);
    // The same normalizing as in fillRecord(), so the cached slot equals the one a later
    // loadKeys() would read back.
    normalizeSlot(def, slot.data());
    keys_.setSlot(recno, f, slot.data());
  }
}

TFieldBuffers TSmartTableIO::newBuffers() const {
  TFieldBuffers b;
  for (const TSmartFieldDef& f : header_.fields) {
    TFieldBufferItem it;
    it.dataType = f.dataType;
    it.size = f.size;
    if (f.isBlob())
      it.blob = std::make_shared<TOptimBlobStream>();
    else
      it.data.assign(size_t(f.slotSize), 0);
    b.add(std::move(it));
  }
  return b;
}

Bytes TSmartTableIO::readStored(int32_t position) {
  Bytes rec(static_cast<size_t>(recordSize_));
  db_.read(position, rec.data(), rec.size());
  if (db_.encrypted())
    for (const TSmartFieldDef& f : header_.fields)
      if (!f.isBlob() && f.processMode == 0) db_.decryptBuffer(rec.data() + f.offset, size_t(f.slotSize));
  return rec;
}

Bytes TSmartTableIO::blobValue(const TSmartFieldDef& def, const uint8_t* slot) {
  // The length is that of the encoded bytes, without padding. Zero means an empty value and skips
  // the position check, which matters for a slot still all zero from an append that lacked the
  // field.
  int32_t pos = getI32(slot), len = getI32(slot + 4);
  if (len == 0) return {};
  if (pos < kDataStart || len < 0 || int64_t(pos) + len > db_.size()) generalError();
  Bytes raw(static_cast<size_t>(len));
  db_.read(pos, raw.data(), raw.size());
  bool code = def.processMode == 0;
  return db_.decodeStream(raw, code, code);
}

// The order prefix of the key's first field, when its column keeps them and the comparison is
// of whole texts.
uint64_t TSmartTableIO::keyPrefixOf(const TFieldBuffers& key, int index, bool partial) const {
  const TSmartIndexDef& ix = header_.indexes[size_t(index)];
  // Zero means that no prefix is given and the fields are compared in full. A partial search must
  // take that path: the key "ab" has to match "abc", while prefixes of whole texts could put one
  // before the other.
  if (partial || ix.fields.empty() || !keys_.hasOrderPrefix(ix.fields[0])) return 0;
  const TSmartFieldDef& def = header_.fields[size_t(ix.fields[0])];
  const TFieldBufferItem& item = key.item(size_t(ix.fields[0]));
  if (def.isBlob()) {
    const Bytes& kv = item.blob ? item.blob->data() : Bytes();
    return textOrderPrefix({reinterpret_cast<const char*>(kv.data()), kv.size()});
  }
  if (item.data.size() != size_t(def.slotSize)) return 0;  // the comparison raises the error
  return textOrderPrefix(slotText(item.data.data(), item.data.size()));
}

namespace {
// The order two order prefixes give (a descending index turns it): 0 when they cannot decide.
int prefixOrder(const TSmartIndexDef& ix, uint64_t a, uint64_t b) {
  // Equal prefixes decide nothing, as the texts may still differ further on. For 5 against 9 the
  // result is -1 ascending and 1 descending.
  if (a == 0 || b == 0 || a == b) return 0;
  return (a < b) != ix.has(tiDescending) ? -1 : 1;
}
}  // namespace

// Negative means that the key belongs before the record in this index's order, positive after it.
// Fields are compared with the cache in key order and the first difference decides, turned round
// for a descending index. With three key fields, a fieldCount of 2 compares the first two, while 0
// or 5 compares all three.
int TSmartTableIO::compareKeyOf(const TFieldBuffers& key, int index, int32_t recno, int fieldCount, bool partial,
                                uint64_t keyPrefix) {
  const TSmartIndexDef& ix = header_.indexes[size_t(index)];
  if (keyPrefix != 0)
    if (const int o = prefixOrder(ix, keyPrefix, keys_.orderPrefix(recno, ix.fields[0]))) return o;
  const bool ci = ix.has(tiCaseInsensitive);
  size_t n = (fieldCount <= 0 || size_t(fieldCount) > ix.fields.size()) ? ix.fields.size() : size_t(fieldCount);
  for (size_t k = 0; k < n; ++k) {
    int f = ix.fields[k];
    const TSmartFieldDef& def = header_.fields[size_t(f)];
    const TFieldBufferItem& item = key.item(size_t(f));
    int c;
    if (def.isBlob()) {
      const Bytes& kv = item.blob ? item.blob->data() : Bytes();
      c = compareBlobText(std::string_view(reinterpret_cast<const char*>(kv.data()), kv.size()), keys_.blob(recno, f),
                          ci, partial);
    } else {
      if (item.data.size() != size_t(def.slotSize)) generalError();
      c = compareStored(def, item.data.data(), keys_.slot(recno, f), ci, partial);
    }
    if (c != 0) return ix.has(tiDescending) ? -c : c;
  }
  return 0;
}

int TSmartTableIO::compareRecords(int index, int32_t a, int32_t b) {
  const TSmartIndexDef& ix = header_.indexes[size_t(index)];
  if (!ix.fields.empty() && keys_.hasOrderPrefix(ix.fields[0])) {
    if (const int o = prefixOrder(ix, keys_.orderPrefix(a, ix.fields[0]), keys_.orderPrefix(b, ix.fields[0]))) return o;
  }
  const bool ci = ix.has(tiCaseInsensitive);
  for (int f : ix.fields) {
    const TSmartFieldDef& def = header_.fields[size_t(f)];
    int c = def.isBlob() ? compareBlobText(keys_.blob(a, f), keys_.blob(b, f), ci, false)
                         : compareStored(def, keys_.slot(a, f), keys_.slot(b, f), ci, false);
    if (c != 0) return ix.has(tiDescending) ? -c : c;
  }
  return 0;
}

// Halves the list until the key matches or the range is empty, and returns the last entry compared
// with its result. In keys 10, 20, 30, 40 the key 25 meets 20, then 30, and ends with position 2
// and a negative code: it belongs before entry 2. Among equal keys the one returned need not be
// the first.
TSearchResult TSmartTableIO::search(const TFieldBuffers& key, int list, int fieldCount, bool partial) {
  if (list < 1 || list >= listCount()) generalError();
  TSearchResult r;
  if (listSize(list) == 0) return r;
  const uint64_t prefix = keyPrefixOf(key, list - 1, partial);
  int low = 0, high = listSize(list) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = compareKeyOf(key, list - 1, entry(list, middle).recno, fieldCount, partial, prefix);
    r.position = middle;
    r.code = c;
    if (c == 0) break;
    if (c < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return r;
}

// Goes on halving after a match, to the left for the first and to the right for the last. In 10,
// 20, 20, 30 the key 20 gives 1 and 2. Without a match the result is the neighbour on that side:
// key 25 gives 3 and 2, key 5 gives 0 and -1, so a first above the last marks an empty range.
int TSmartTableIO::searchFirstLast(const TFieldBuffers& key, int list, int fieldCount, bool partial, bool first) {
  if (list < 1 || list >= listCount()) generalError();
  const uint64_t prefix = keyPrefixOf(key, list - 1, partial);
  int low = 0, high = listSize(list) - 1, found = -1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = compareKeyOf(key, list - 1, entry(list, middle).recno, fieldCount, partial, prefix);
    if (c == 0) {
      found = middle;
      if (first)
        high = middle - 1;
      else
        low = middle + 1;
    } else if (c < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  if (found >= 0) return found;
  return first ? low : low - 1;
}

int TSmartTableIO::insertPosition(int index, const TFieldBuffers& key) {
  TSearchResult r = search(key, index + 1, 0, false);
  // Code -2 is the result for an empty list. An equal key goes right after the match found, which
  // keeps equal keys together.
  if (r.code == -2) return 0;
  return r.code < 0 ? r.position : r.position + 1;
}

std::string TSmartTableIO::keyText(const TFieldBuffers& record, int index) {
  std::string out;
  for (int f : header_.indexes[size_t(index)].fields) {
    const TSmartFieldDef& def = header_.fields[size_t(f)];
    const TFieldBufferItem& item = record.item(size_t(f));
    if (!out.empty()) out += ",";
    if (def.isBlob())
      out += valueText(def, nullptr, item.blob ? toString(item.blob->data()) : std::string());
    else
      out += valueText(def, item.data.data());
  }
  return fis::text::gbkToUtf8(out, fis::text::OnInvalid::Replace);
}

void TSmartTableIO::checkUnique(const TFieldBuffers& record, int32_t exceptRecno) {
  std::vector<TSearchResult> unused;
  checkUnique(record, exceptRecno, unused);
}

// results gets one element per index for append() to reuse; an index without a unique rule keeps
// kNotSearched. exceptRecno lets a record meet its own old key in update(); append() passes -1,
// which no record has, so there an equal key is a clash.
void TSmartTableIO::checkUnique(const TFieldBuffers& record, int32_t exceptRecno, std::vector<TSearchResult>& results) {
  if (record.count() != header_.fields.size()) generalError();
  results.assign(header_.indexes.size(), TSearchResult{0, kNotSearched});
  for (size_t i = 0; i < header_.indexes.size(); ++i) {
    const TSmartIndexDef& ix = header_.indexes[i];
    if (!ix.has(tiPrimary) && !ix.has(tiUnique)) continue;
    int list = int(i) + 1;
    TSearchResult r = search(record, list, 0, false);
    results[i] = r;
    if (r.code != 0) continue;
    // Equal keys sit next to each other: look around the one found.
    bool clash = entry(list, r.position).recno != exceptRecno;
    // search() may land anywhere in a run of equal keys, so both directions are walked until the
    // key changes or a record other than exceptRecno turns up.
    for (int p = r.position - 1; !clash && p >= 0 && compareKeyOf(record, int(i), entry(list, p).recno, 0, false) == 0;
         --p)
      clash = entry(list, p).recno != exceptRecno;
    for (int p = r.position + 1;
         !clash && p < listSize(list) && compareKeyOf(record, int(i), entry(list, p).recno, 0, false) == 0; ++p)
      clash = entry(list, p).recno != exceptRecno;
    if (clash)
        throw EDatabaseError(formatMessage(msg::kInvalidUnique, keyText(record, int(i))));
  }
}

Bytes TSmartTableIO::encodeBlob(const TSmartFieldDef& def, const Bytes& value) {
  bool code = def.processMode == 0;
  return db_.encodeStream(value, code, code);
}

// Writes the encoded blob and its padding at `pos`; with verification on, reads it back
// and compares CRC-32 of the decoded bytes, rewriting a limited number of times.
void TSmartTableIO::writeBlob(const TSmartFieldDef& def, const Bytes& value, const Bytes& encoded, int64_t pos) {
  // The zero padding is part of the write: 100 encoded bytes go out as 128, the size reservedFor()
  // gives. The CRC is taken of the plain value and compared after decoding, so it covers the
  // encoding as well as the storage. A write that throws is not tried again, since it stands
  // outside the try; three rounds that read back wrong raise the error.
  Bytes out = encoded;
  out.resize(encoded.size() + size_t(paddingFor(int64_t(encoded.size()))), 0);
  const bool verify = db_.engineHeader().verifyBlobs;
  const uint32_t want = verify ? crc32Of(value) : 0;
  for (int round = 0; round < kBlobWriteRounds; ++round) {
    db_.write(pos, out.data(), out.size());
    if (!verify) return;
    try {
      Bytes back(encoded.size());
      if (!back.empty()) db_.read(pos, back.data(), back.size());
      bool code = def.processMode == 0;
      if (crc32Of(db_.decodeStream(back, code, code)) == want) return;
    } catch (const std::exception&) {
      // a decoding error counts as a difference
    }
  }
  throw EDatabaseError(msg::kBlobVerifyFailed);
}

void TSmartTableIO::writeHeader() {
  // rawHeader_ takes the new bytes before the write, so that the next refresh() finds memory and
  // disk equal and does not reload this connection's own change.
  header_.serialize(rawHeader_.data());
  try {
    db_.writeTableHeader(tableNo_, rawHeader_);
  } catch (...) {
    checkedEpoch_ = 0;  // the file may hold part of it: compare again next time
    throw;
  }
}

int64_t TSmartTableIO::indexEntryPos(int index, int32_t recno) const {
  return entryPosIn(indexBlocks_[size_t(index)], recno);
}

int64_t TSmartTableIO::entryPosIn(const std::vector<int32_t>& blocks, int32_t recno) {
  // Record 1500 is entry 476 of block 1, so it starts 4 + 476 * 8 = 3812 bytes into that block;
  // the 4 skips the link to the next block. The block list is passed in because append() works on
  // a copy until the header is written.
  size_t b = size_t(recno / kEntriesPerBlock);
  if (recno < 0 || b >= blocks.size()) generalError();
  return int64_t(blocks[b]) + 4 + int64_t(recno % kEntriesPerBlock) * kIndexEntrySize;
}

int32_t TSmartTableIO::diskNext(int index, int32_t recno) {
  uint8_t b[4];
  db_.read(indexEntryPos(index, recno) + 4, b, 4);
  return getI32(b);
}

void TSmartTableIO::setDiskNext(int index, int32_t recno, int32_t next) {
  uint8_t b[8];
  putI32(b, recno);
  putI32(b + 4, next);
  db_.write(indexEntryPos(index, recno), b, 8);
}

void TSmartTableIO::requireLive(int32_t recno) const {
  if (recno < 0 || recno >= header_.recordCount || items_[size_t(recno)].deleted)
    throw EDatabaseError(msg::kRecordNotFound);
}

void TSmartTableIO::notify(const std::function<void(TTableListener&)>& f) {
  for (TTableListener* l : std::vector<TTableListener*>(listeners_)) f(*l);
}

bool TSmartTableIO::refresh() {
  if (!loaded()) return false;
  TSmartDBFileIO::LockGuard g(db_);
  // For a database in memory lockHeldSince() is false, so there the headers are compared at each
  // call.
  if (checkedEpoch_ != 0 && db_.lockHeldSince(checkedEpoch_)) return false;
  checkedEpoch_ = 0;
  Bytes onDisk = db_.readTableHeader(tableNo_);
  const bool changed = onDisk != rawHeader_;
  if (changed) {
    loadLocked();
    notify([](TTableListener& l) { l.tableReloaded(); });
  }
  checkedEpoch_ = db_.lockEpoch();
  return changed;
}

// Fills the record bytes from the buffers; blob values are encoded and appended to `tail`
// (append: they follow the record at dataPos) or placed by the update rules.
void TSmartTableIO::fillRecord(TFieldBuffers& record, uint8_t* rec, int64_t dataPos, Bytes& tail, bool update,
                               int64_t& fileEnd) {
  for (size_t i = 0; i < header_.fields.size(); ++i) {
    const TSmartFieldDef& def = header_.fields[i];
    TFieldBufferItem& item = record.item(i);
    if (!item.active) continue;
    uint8_t* s = rec + def.offset;
    if (def.isBlob()) {
      const Bytes& value = item.blob ? item.blob->data() : Bytes();
      Bytes enc = encodeBlob(def, value);
      int64_t len = int64_t(enc.size());
      int64_t pos;
      int32_t reserved = reservedFor(len);
      if (!update) {
        // With dataPos 10000, a record size of 50 and a first blob of 100 encoded bytes, that blob
        // goes to 10050 and, with its 28 bytes of padding in tail, the next to 10178.
        pos = dataPos + recordSize_ + int64_t(tail.size());
        tail.insert(tail.end(), enc.begin(), enc.end());
        tail.resize(tail.size() + size_t(paddingFor(len)), 0);
        std::memset(s + 12, 0, 8);
      } else {
        int32_t oldPos = getI32(s), oldReserved = getI32(s + 8);
        // The value fits the room it had, or it grows in place because the old room ends the file,
        // or it moves to the end and leaves the old room behind. The test is < and not <=, as at
        // least one padding byte must fit: 128 reserved takes up to 127 bytes.
        if (oldPos >= kDataStart && len < oldReserved) {
          pos = oldPos;
          reserved = oldReserved;
        } else if (oldPos >= kDataStart && int64_t(oldPos) + oldReserved == fileEnd) {
          pos = oldPos;
        } else {
          pos = fileEnd;
        }
        writeBlob(def, value, enc, pos);
        fileEnd = std::max(fileEnd, pos + len + paddingFor(len));
      }
      if (pos + len > INT32_MAX) generalError();
      putI32(s, int32_t(pos));
      putI32(s + 4, int32_t(len));
      putI32(s + 8, reserved);
      continue;
    }
    if (item.data.size() != size_t(def.slotSize)) generalError();
    // Zero asks to keep the stored number, the same rule keyOf() applies to the key.
    if (def.dataType == FieldType::AutoInc && update && getI32(item.data.data()) == 0) continue;
    std::memcpy(s, item.data.data(), size_t(def.slotSize));
    // Normalizing must come before encryption, since the end of the text cannot be found in
    // encrypted bytes.
    normalizeSlot(def, s);
    if (def.processMode == 0) db_.encryptBuffer(s, size_t(def.slotSize));
  }
}

// The order of writes keeps a broken append out of sight: the record with its blobs, its directory
// entry and its own index entries lie beyond the record count, which the header write then raises.
// Only after that do the predecessors in the chains point to the new record. The lists and caches
// change after the header is on disk, so an earlier failure leaves them as they were.
int32_t TSmartTableIO::append(TFieldBuffers& record) {
  if (!loaded()) generalError();
  db_.checkWritable();
  TSmartDBFileIO::LockGuard g(db_);
  refresh();
  if (record.count() != header_.fields.size()) generalError();
  TFieldBuffers key = keyOf(record, nullptr);
  std::vector<TSearchResult> searched;
  checkUnique(key, -1, searched);

  int32_t lastAuto = header_.lastAutoInc;
  bool autoIncFilled = false;
  if (autoIncField_ >= 0) {
    TFieldBufferItem& a = record.item(size_t(autoIncField_));
    if (!a.active) a.data.assign(4, 0), a.active = true;
    int32_t v = getI32(a.data.data());
    // The number goes into the caller's buffer, so it can be read there after the call. With 7 as
    // the last number, 0 becomes 8, a given 20 is kept and raises the counter to 20, and a given 3
    // leaves it at 7.
    if (v == 0) {
      v = lastAuto + 1;
      putI32(a.data.data(), v);
      autoIncFilled = true;
    }
    lastAuto = std::max(lastAuto, v);
  }
  if (autoIncField_ >= 0) key.item(size_t(autoIncField_)) = record.item(size_t(autoIncField_));  // key = keyOf(record)

  const int32_t k = header_.recordCount;
  if (k == INT32_MAX) generalError();
  // True for records 0, 1024, 2048 and so on. With the file ending at 20000, the new block then
  // takes 20000 and the record follows at 20000 + 5124 = 25124.
  const bool newBlock = k % kEntriesPerBlock == 0;
  const int64_t eof = db_.size();
  const int64_t blockPos = newBlock ? eof : recordBlocks_.back();
  const int64_t dataPos = newBlock ? eof + kRecordBlockSize : eof;

  // Data first: [new block][record][blob bytes and padding] at the end of the file.
  Bytes out(newBlock ? size_t(kRecordBlockSize) : 0);
  Bytes rec(size_t(recordSize_), 0);
  Bytes tail;
  int64_t unusedEnd = eof;
  fillRecord(record, rec.data(), dataPos, tail, false, unusedEnd);
  if (newBlock) {
    putI32(out.data(), 0);
    putI32(out.data() + 4, int32_t(dataPos));
    out[8] = 0;
  }
  out.insert(out.end(), rec.begin(), rec.end());
  out.insert(out.end(), tail.begin(), tail.end());
  if (eof + int64_t(out.size()) > INT32_MAX) generalError();
  db_.write(newBlock ? blockPos : dataPos, out.data(), out.size());
  if (db_.engineHeader().verifyBlobs) {
    for (size_t i = 0; i < header_.fields.size(); ++i) {
      const TSmartFieldDef& def = header_.fields[i];
      if (!def.isBlob() || !record.item(i).active) continue;
      const uint8_t* s = rec.data() + def.offset;
      Bytes enc(size_t(getI32(s + 4)));
      // The slot holds file positions; subtracting dataPos and the record size turns them back
      // into offsets in tail, such as 10178 - 10000 - 50 = 128.
      if (!enc.empty()) std::memcpy(enc.data(), tail.data() + (getI32(s) - dataPos - recordSize_), enc.size());
      writeBlob(def, record.item(i).blob ? record.item(i).blob->data() : Bytes(), enc, getI32(s));
    }
  }
  if (!newBlock) {
    uint8_t entry[kRecordEntrySize];
    putI32(entry, int32_t(dataPos));
    entry[4] = 0;
    db_.write(blockPos + 4 + int64_t(k % kEntriesPerBlock) * kRecordEntrySize, entry, sizeof entry);
  } else if (k > 0) {
    uint8_t next[4];
    putI32(next, int32_t(blockPos));
    db_.write(recordBlocks_.back(), next, 4);
  }

  // Index entries of the new record, beyond the record count until it is raised.
  std::vector<int> insertAt(header_.indexes.size());
  std::vector<int32_t> preds(header_.indexes.size(), -1);
  // Worked on as copies, so that an error before the header write leaves the members untouched.
  std::vector<std::vector<int32_t>> newIndexBlocks = indexBlocks_;
  TableHeader newHeader = header_;
  for (size_t i = 0; i < header_.indexes.size(); ++i) {
    // The unique check already searched this index with the same key unless the key
    // holds the AutoInc number given just now.
    const auto& fields = header_.indexes[i].fields;
    bool keyChanged = autoIncFilled && std::find(fields.begin(), fields.end(), autoIncField_) != fields.end();
    const TSearchResult& r = searched[i];
    if (r.code != kNotSearched && !keyChanged)
      insertAt[i] = r.code == -2 ? 0 : r.code < 0 ? r.position : r.position + 1;
    else
      insertAt[i] = insertPosition(int(i), key);
    if (insertAt[i] > 0) preds[i] = entry(int(i) + 1, insertAt[i] - 1).recno;
    if (newBlock) {
      // Asked for anew in each round, since the block of the previous index has just moved the end
      // of the file.
      int64_t at = db_.size();
      Bytes blk(size_t(kIndexBlockSize), 0);
      db_.write(at, blk.data(), blk.size());
      if (k == 0) {
        newHeader.indexes[i].firstBlock = int32_t(at);
      } else {
        uint8_t next[4];
        putI32(next, int32_t(at));
        db_.write(indexBlocks_[i].back(), next, 4);
      }
      newIndexBlocks[i].push_back(int32_t(at));
    }
    auto writeEntry = [&](int32_t next) {
      uint8_t e[8];
      putI32(e, k);
      putI32(e + 4, next);
      db_.write(entryPosIn(newIndexBlocks[i], k), e, 8);
    };
    // In a chain 4 to 7, a new record 9 between them gets 7 as its successor now, while 4 is
    // pointed at 9 only after the header is written. As the first of the list it takes the old
    // head as successor and becomes the head; in an empty table it is the head with successor -1.
    if (k == 0) {
      writeEntry(-1);
      newHeader.indexes[i].head = 0;
    } else if (preds[i] >= 0) {
      writeEntry(diskNext(int(i), preds[i]));
    } else {
      writeEntry(header_.indexes[i].head);
      newHeader.indexes[i].head = k;
    }
  }

  // The record count last: a failure before this leaves no record behind.
  newHeader.recordCount = k + 1;
  if (k == 0) newHeader.firstBlock = int32_t(blockPos);
  newHeader.lastAutoInc = lastAuto;
  // writeHeader() serializes header_, so the new values must be in place before the call and be
  // taken back, with the raw copy, when it fails.
  TableHeader oldHeader = header_;
  header_ = newHeader;
  try {
    writeHeader();
  } catch (...) {
    header_ = oldHeader;
    header_.serialize(rawHeader_.data());
    throw;
  }
  indexBlocks_ = std::move(newIndexBlocks);
  if (newBlock) recordBlocks_.push_back(int32_t(blockPos));
  items_.push_back({int32_t(dataPos), false});
  cacheKeys(k, key);
  // If this write is lost, the record is counted but not in the chain, and buildOrder() puts it
  // into the list on the next load.
  for (size_t i = 0; i < header_.indexes.size(); ++i)
    if (k > 0 && preds[i] >= 0) setDiskNext(int(i), preds[i], k);

  lists_[0].push_back({int32_t(dataPos), k});
  notify([&](TTableListener& l) { l.orderInserted(0, int(lists_[0].size()) - 1); });
  for (size_t i = 0; i < header_.indexes.size(); ++i) {
    inserts_[i + 1].insert(lists_[i + 1], size_t(insertAt[i]), {int32_t(dataPos), k});
    notify([&](TTableListener& t) { t.orderInserted(int(i) + 1, insertAt[i]); });
  }
  return k;
}

// The key values a record will have on disk: fields the buffers lack are zero on append and
// keep their stored values on update, as does an AutoInc value of 0 on update.
TFieldBuffers TSmartTableIO::keyOf(const TFieldBuffers& record, const Bytes* stored) {
  TFieldBuffers key = record;
  for (size_t i = 0; i < header_.fields.size(); ++i) {
    const TSmartFieldDef& def = header_.fields[i];
    TFieldBufferItem& item = key.item(i);
    bool keepStored = !item.active || (stored && def.dataType == FieldType::AutoInc && item.data.size() == 4 &&
                                       getI32(item.data.data()) == 0);
    if (!keepStored) continue;
    if (def.isBlob()) {
      item.blob = std::make_shared<TOptimBlobStream>();
      if (stored) item.blob->setData(blobValue(def, stored->data() + def.offset));
    } else if (stored) {
      item.data.assign(stored->begin() + def.offset, stored->begin() + def.offset + def.slotSize);
    } else {
      item.data.assign(size_t(def.slotSize), 0);
    }
  }
  return key;
}

void TSmartTableIO::relink(int index, int32_t recno, int newPos) {
  TSmartIndexDef& ix = header_.indexes[size_t(index)];
  const int32_t count = header_.recordCount;
  // Unlink: find the record's predecessor in the chain on disk.
  int32_t rNext = diskNext(index, recno);
  // The chain links only forward, so removing a record that is not the head means reading links
  // from the head on; the step limit ends the walk when a damaged chain runs in circles.
  if (ix.head == recno) {
    ix.head = rNext;
    writeHeader();
  } else {
    int32_t q = ix.head;
    for (int32_t steps = 0; q >= 0 && q < count && steps < count; ++steps) {
      int32_t n = diskNext(index, q);
      if (n == recno) {
        setDiskNext(index, q, rNext);
        break;
      }
      q = n;
    }
  }
  // Link after the new predecessor, or as the head.
  const TOrderList& l = lists_[size_t(index) + 1];
  // update() has already put the record at newPos in the list, so newPos - 1 is its predecessor.
  // The record's own link is written first, then the predecessor's. Moving 1 to the end of 1, 2, 3
  // makes 2 the head, gives 1 the successor -1 and links 3 to 1.
  if (newPos > 0) {
    int32_t p = l[size_t(newPos - 1)].recno;
    setDiskNext(index, recno, diskNext(index, p));
    setDiskNext(index, p, recno);
  } else {
    setDiskNext(index, recno, (ix.head == recno) ? -1 : ix.head);
    ix.head = recno;
    writeHeader();
  }
}

void TSmartTableIO::update(int32_t recno, TFieldBuffers& record) {
  if (!loaded()) generalError();
  db_.checkWritable();
  TSmartDBFileIO::LockGuard g(db_);
  refresh();
  requireLive(recno);
  if (record.count() != header_.fields.size()) generalError();
  // The lists are edited directly below, which needs the kept inserts merged in first.
  settleAll();
  const int32_t storedPos = items_[size_t(recno)].position;
  Bytes stored = readStored(storedPos);
  TFieldBuffers key = keyOf(record, &stored);
  checkUnique(key, recno);

  const int32_t dataPos = items_[size_t(recno)].position;
  Bytes rec(static_cast<size_t>(recordSize_));
  // Read again in stored form: stored is decrypted, while fields without a new value must go back
  // to the file byte for byte.
  db_.read(dataPos, rec.data(), rec.size());
  if (autoIncField_ >= 0) {
    const TFieldBufferItem& a = record.item(size_t(autoIncField_));
    int32_t v = a.active && a.data.size() == 4 ? getI32(a.data.data()) : 0;
    if (v > header_.lastAutoInc) {
      header_.lastAutoInc = v;
      writeHeader();
    }
  }
  Bytes tail;
  int64_t fileEnd = db_.size();
  fillRecord(record, rec.data(), dataPos, tail, true, fileEnd);
  db_.write(dataPos, rec.data(), rec.size());
  cacheKeys(recno, key);

  for (size_t i = 0; i < header_.indexes.size(); ++i) {
    auto& l = lists_[i + 1];
    int oldPos = positionOf(int(i) + 1, recno);
    if (oldPos < 0) continue;
    TRecordPair pair = l[size_t(oldPos)];
    // Taken out before the search, because the old place may no longer suit the new key and a
    // binary search needs the rest in order.
    l.erase(l.begin() + oldPos);
    int newPos = insertPosition(int(i), key);
    l.insert(l.begin() + newPos, pair);
    if (newPos != oldPos) {
      relink(int(i), recno, newPos);
      notify([&](TTableListener& t) { t.orderMoved(int(i) + 1, oldPos, newPos); });
    }
  }
}

void TSmartTableIO::remove(int32_t recno) {
  if (!loaded()) generalError();
  db_.checkWritable();
  TSmartDBFileIO::LockGuard g(db_);
  refresh();
  requireLive(recno);
  settleAll();
  size_t b = size_t(recno / kEntriesPerBlock);
  if (b >= recordBlocks_.size()) generalError();
  uint8_t flag = 1;
  // Deleting sets the fifth byte of the directory entry and nothing else in the file; the record,
  // its blobs and its chain links stay, and so do the other record numbers.
  db_.write(int64_t(recordBlocks_[b]) + 4 + int64_t(recno % kEntriesPerBlock) * kRecordEntrySize + 4, &flag, 1);
  items_[size_t(recno)].deleted = true;
  for (int li = 0; li < listCount(); ++li) {
    int p = positionOf(li, recno);
    if (p < 0) continue;
    lists_[size_t(li)].erase(lists_[size_t(li)].begin() + p);
    notify([&](TTableListener& t) { t.orderRemoved(li, p); });
  }
}

void TSmartTableIO::read(int32_t recno, TFieldBuffers& record) {
  if (!loaded()) generalError();
  if (recno < 0 || recno >= int32_t(items_.size())) throw EDatabaseError(msg::kRecordNotFound);
  if (record.count() != header_.fields.size()) generalError();
  const int32_t dataPos = items_[size_t(recno)].position;
  Bytes rec(static_cast<size_t>(recordSize_));
  {
    TSmartDBFileIO::LockGuard g(db_);
    db_.read(dataPos, rec.data(), rec.size());
  }
  for (size_t i = 0; i < header_.fields.size(); ++i) {
    const TSmartFieldDef& def = header_.fields[i];
    TFieldBufferItem& item = record.item(i);
    if (!item.active) continue;
    if (def.isBlob()) {
      if (!item.blob) item.blob = std::make_shared<TOptimBlobStream>();
      // Blobs are not read here: the stream remembers where the slot is and fetches the value on
      // first use, which may be after the lock is gone.
      item.blob->bind(&db_, int64_t(dataPos) + def.offset, def.processMode == 0);
      continue;
    }
    item.data.assign(rec.begin() + def.offset, rec.begin() + def.offset + def.slotSize);
    if (def.processMode == 0) db_.decryptBuffer(item.data.data(), item.data.size());
  }
}

Bytes TSmartTableIO::readField(int32_t recno, int field) {
  if (!loaded() || field < 0 || field >= int(header_.fields.size())) generalError();
  if (recno < 0 || recno >= int32_t(items_.size())) throw EDatabaseError(msg::kRecordNotFound);
  Bytes rec = readStored(items_[size_t(recno)].position);
  const TSmartFieldDef& def = header_.fields[size_t(field)];
  if (def.isBlob()) return blobValue(def, rec.data() + def.offset);
  return Bytes(rec.begin() + def.offset, rec.begin() + def.offset + def.slotSize);
}

void TSmartTableIO::settle(int list) const {
  if (list >= 0 && size_t(list) < inserts_.size()) inserts_[size_t(list)].mergeInto(lists_[size_t(list)]);
}

void TSmartTableIO::settleAll() const {
  for (int i = 0; i < listCount(); ++i) settle(i);
}

int TSmartTableIO::positionOf(int list, int32_t recno) const {
  const TOrderList& l = this->list(list);
  // List 0 rises by record number and can be halved; the other lists are in key order, so there
  // the record is looked for one by one.
  if (list == 0) {
    auto it = std::lower_bound(l.begin(), l.end(), recno, [](const TRecordPair& p, int32_t r) { return p.recno < r; });
    return (it != l.end() && it->recno == recno) ? int(it - l.begin()) : -1;
  }
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i].recno == recno) return int(i);
  return -1;
}

int TSmartTableIO::mapPosition(int from, int pos, int to) const {
  const TOrderList& l = list(from);
  if (pos < 0 || pos >= int(l.size())) return -1;
  return positionOf(to, l[size_t(pos)].recno);
}

// ---- blob streams ----

void TOptimBlobStream::bind(TSmartDBFileIO* io, int64_t slotPosition, bool decode) {
  io_ = io;
  slotPos_ = slotPosition;
  decode_ = decode;
  loaded_ = false;
  data_.clear();
}

void TOptimBlobStream::setData(Bytes value) {
  data_ = std::move(value);
  loaded_ = true;
}

const Bytes& TOptimBlobStream::data() {
  if (loaded_) return data_;
  if (!io_ || !io_->isOpen()) throw EDatabaseError(msg::kGeneralError);
  uint8_t slot[kBlobSlotSize];
  // The slot is read now and not at bind(), so the value is found where the latest write put it.
  io_->read(slotPos_, slot, sizeof slot);
  int32_t pos = getI32(slot), len = getI32(slot + 4);
  Bytes value;
  if (len != 0) {
    if (pos < kDataStart || len < 0 || int64_t(pos) + len > io_->size()) throw EDatabaseError(msg::kGeneralError);
    Bytes raw(static_cast<size_t>(len));
    io_->read(pos, raw.data(), raw.size());
    value = io_->decodeStream(raw, decode_, decode_);
  }
  // Stored only once reading and decoding have succeeded, so a failure leaves the stream unloaded
  // and a later call tries again.
  data_ = std::move(value);
  loaded_ = true;
  return data_;
}

}  // namespace fis::engine
