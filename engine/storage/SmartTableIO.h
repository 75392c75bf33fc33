// One table of a connected database, shared by every open cursor on it: definitions, the
// record and index tables, the order lists, key search and the record operations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FieldBuffers.h"
#include "KeyCache.h"
#include "Layout.h"
#include "OrderInserts.h"
#include "SmartDBFileIO.h"

namespace fis::engine {

struct TRecordTabItem {
  int32_t position = 0;  // of the record's data
  bool deleted = false;
};
using TRecordTabItems = std::vector<TRecordTabItem>;


struct TSearchResult {
  int position = 0;  // the last middle probed
  int code = -2;     // 0 found, -1 key smaller, 1 key larger, -2 empty list
};

// Told about changes of the order lists so that cursors' views can follow.
class TTableListener {
 public:
  virtual ~TTableListener() = default;
  virtual void orderInserted(int list, int position) { (void)list, (void)position; }
  virtual void orderRemoved(int list, int position) { (void)list, (void)position; }
  virtual void orderMoved(int list, int from, int to) { (void)list, (void)from, (void)to; }
  // The lists were rebuilt from the file (another process changed the table).
  virtual void tableReloaded() {}
};

class TSmartTableIO {
 public:
  TSmartTableIO(TSmartDBFileIO& db, std::string tableName);

  // The first user loads the table from the file; the last release unloads it.
  void load();
  void release();
  bool loaded() const { return users_ > 0; }
  int users() const { return users_; }

  const std::string& tableName() const { return name_; }
  int tableNumber() const { return tableNo_; }  // -1 until loaded
  const TSmartFieldDefs& fieldDefs() const { return header_.fields; }
  const TSmartIndexDefs& indexDefs() const { return header_.indexes; }
  int fieldNumber(const std::string& name) const;  // ignoring case; -1 when none
  int indexNumber(const std::string& name) const;
  int32_t recordSize() const { return recordSize_; }
  int autoIncField() const { return autoIncField_; }
  int32_t recordCount() const { return header_.recordCount; }  // deleted included
  int32_t lastAutoInc() const { return header_.lastAutoInc; }
  const TRecordTabItems& recordItems() const { return items_; }

  // List 0: physical order (record-number order); list i + 1: key order of index i.
  int listCount() const { return int(lists_.size()); }
  const TOrderList& list(int i) const {
    settle(i);
    return lists_.at(size_t(i));
  }

  // Buffers for one record of this table: zero slots and empty blob streams.
  TFieldBuffers newBuffers() const;

  // Bisection over list `list` (>= 1) with the first `fieldCount` key fields (0: all).
  TSearchResult search(const TFieldBuffers& key, int list, int fieldCount, bool partial);
  // Outermost equal position; with no equal record, `first` gives the insert position and
  // the last variant the position before it.
  int searchFirstLast(const TFieldBuffers& key, int list, int fieldCount, bool partial, bool first);
  int insertPosition(int index, const TFieldBuffers& key);
  // "Invalid unique field value '%s'" on a clash with a record other than `exceptRecno`.
  void checkUnique(const TFieldBuffers& record, int32_t exceptRecno = -1);
  // The same, also giving the search result of each unique index (others: code kNotSearched).
  void checkUnique(const TFieldBuffers& record, int32_t exceptRecno, std::vector<TSearchResult>& results);
  static constexpr int kNotSearched = 2;

  // Returns the new record number; AutoInc values given as 0 are filled into `record`.
  int32_t append(TFieldBuffers& record);
  void update(int32_t recno, TFieldBuffers& record);
  void remove(int32_t recno);
  void read(int32_t recno, TFieldBuffers& record);
  // Value of one field of a stored record (blob bytes decoded; other slots in stored form).
  Bytes readField(int32_t recno, int field);

  // Position of the record at `pos` of list `from` in list `to` (-1 when absent).
  int mapPosition(int from, int pos, int to) const;
  int positionOf(int list, int32_t recno) const;

  void addListener(TTableListener* l) { listeners_.push_back(l); }
  void removeListener(TTableListener* l) { std::erase(listeners_, l); }

  // The key values searches compare with, as loaded or last written by this process.
  const TKeyCache& keyCache() const { return keys_; }

  // Under the file lock: re-reads the table header and reloads when another process
  // changed it. True when reloaded.
  bool refresh();

 private:
  void loadLocked();
  void unload();
  void readRecordTable(int64_t fileSize);
  std::vector<int32_t> readIndexTable(const TSmartIndexDef& def, std::vector<int32_t>& blocks, int64_t fileSize);
  void buildOrder(int index, const std::vector<int32_t>& next);
  void sortListIfNeeded(int index, TOrderList& list);

  Bytes readStored(int32_t position);  // a whole record, mode-0 non-blob slots decrypted
  Bytes blobValue(const TSmartFieldDef& def, const uint8_t* slot);
  // keyPrefix: keyPrefixOf(key, index, partial), or 0.
  int compareKeyOf(const TFieldBuffers& key, int index, int32_t recno, int fieldCount, bool partial,
                   uint64_t keyPrefix = 0);
  uint64_t keyPrefixOf(const TFieldBuffers& key, int index, bool partial) const;
  int compareRecords(int index, int32_t a, int32_t b);
  void loadKeys();
  void cacheKeys(int32_t recno, const TFieldBuffers& key);
  std::string keyText(const TFieldBuffers& record, int index);
  TFieldBuffers keyOf(const TFieldBuffers& record, const Bytes* stored);

  void fillRecord(TFieldBuffers& record, uint8_t* rec, int64_t dataPos, Bytes& tail, bool update, int64_t& fileEnd);
  Bytes encodeBlob(const TSmartFieldDef& def, const Bytes& value);
  void writeBlob(const TSmartFieldDef& def, const Bytes& value, const Bytes& encoded, int64_t pos);
  void writeHeader();
  int64_t indexEntryPos(int index, int32_t recno) const;
  static int64_t entryPosIn(const std::vector<int32_t>& blocks, int32_t recno);
  int32_t diskNext(int index, int32_t recno);
  void setDiskNext(int index, int32_t recno, int32_t next);
  void relink(int index, int32_t recno, int newPos);
  void requireLive(int32_t recno) const;
  void notify(const std::function<void(TTableListener&)>& f);
  // Entries of a list with the inserts kept aside; settle merges them into the list.
  int listSize(int list) const { return int(lists_[size_t(list)].size() + inserts_[size_t(list)].size()); }
  TRecordPair entry(int list, int i) const { return inserts_[size_t(list)].at(lists_[size_t(list)], size_t(i)); }
  void settle(int list) const;
  void settleAll() const;

  TSmartDBFileIO& db_;
  std::string name_;
  int tableNo_ = -1;
  int users_ = 0;
  Bytes rawHeader_;
  TableHeader header_;
  int32_t recordSize_ = 0;
  int autoIncField_ = -1;
  TRecordTabItems items_;
  std::vector<int32_t> recordBlocks_;
  std::vector<std::vector<int32_t>> indexBlocks_;
  mutable std::vector<TOrderList> lists_;
  mutable std::vector<TOrderInserts> inserts_;  // per list: appends' inserts not merged yet
  TKeyCache keys_;
  uint64_t checkedEpoch_ = 0;  // the lock epoch under which the header was last known to match the file
  std::vector<TTableListener*> listeners_;
};

}  // namespace fis::engine
