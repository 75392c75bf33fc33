// The bytes of a database file: fixed positions and sizes, and the engine header, table
// directory and table header read and written field by field (packed, little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/Bytes.h"
#include "dataset/FieldType.h"

namespace fis::engine {

using fis::dataset::FieldType;

namespace layout {
inline constexpr int32_t kSignatureSize = 7;
inline constexpr int32_t kVersionAt = 7;
inline constexpr int32_t kVersionSize = 5;
inline constexpr int32_t kEngineHeaderAt = 1293;
inline constexpr int32_t kEngineHeaderSize = 472;
inline constexpr int32_t kDirectoryAt = 1765;
inline constexpr int32_t kDirectorySize = 520;
inline constexpr int32_t kDataStart = 2285;
inline constexpr int32_t kMaxTables = 128;
inline constexpr int32_t kTableHeaderSize = 4853;
inline constexpr int32_t kTableNameSize = 65;
inline constexpr int32_t kFirstBlockAt = 65;
inline constexpr int32_t kRecordCountAt = 69;
inline constexpr int32_t kLastAutoIncAt = 73;
inline constexpr int32_t kFieldCountAt = 77;
inline constexpr int32_t kFieldsAt = 81;
inline constexpr int32_t kFieldDescSize = 43;
inline constexpr int32_t kMaxFields = 96;
inline constexpr int32_t kIndexCountAt = 4209;
inline constexpr int32_t kIndexesAt = 4213;
inline constexpr int32_t kIndexDescSize = 78;
inline constexpr int32_t kMaxIndexes = 8;
inline constexpr int32_t kMaxKeyFields = 8;
inline constexpr int32_t kNameSize = 33;
inline constexpr int32_t kEntriesPerBlock = 1024;
inline constexpr int32_t kRecordEntrySize = 5;
inline constexpr int32_t kRecordBlockSize = 4 + kEntriesPerBlock * kRecordEntrySize;  // 5124
inline constexpr int32_t kIndexEntrySize = 8;
inline constexpr int32_t kIndexBlockSize = 4 + kEntriesPerBlock * kIndexEntrySize;  // 8196
inline constexpr int32_t kBlobSlotSize = 20;
inline constexpr int32_t kBlobPadUnit = 64;
inline constexpr int32_t kCheckTextAt = 327;
inline constexpr int32_t kCheckTextSize = 129;
// Largest record this build accepts from a file (a guard against corrupt sizes).
inline constexpr int64_t kMaxRecordSize = 1 << 24;
}  // namespace layout

// Text of a fixed array: bytes up to the first zero byte or the end.
std::string getText(const uint8_t* p, size_t size);
// Writes `s` cut to size-1 bytes (whole GBK characters) and zero-fills the rest.
void putText(uint8_t* p, size_t size, const std::string& s);

struct EngineHeader {
  bool compressed = false;
  std::string compressionName;
  bool encrypted = false;
  uint8_t cipherMode = 0;
  std::string encryptionName;
  bool verifyBlobs = false;
  std::string checkText;

  static EngineHeader parse(const uint8_t* p);  // kEngineHeaderSize bytes
  // Writes the interpreted fields into `p`, leaving the other bytes as they are.
  void serialize(uint8_t* p) const;
};

struct TableDirectory {
  std::vector<int32_t> positions;  // table header positions, count 0..128
  static TableDirectory parse(const uint8_t* p);  // raises "General error" on a bad count
  void serialize(uint8_t* p) const;
};

// Index options, one bit each.
enum TTDIndexOption : uint8_t { tiPrimary = 1, tiUnique = 2, tiDescending = 4, tiCaseInsensitive = 8 };
using TTDIndexOptions = uint8_t;
using TIntegerAry = std::vector<int32_t>;

// Slot size of a field type in a record; 0 for a type the format does not know.
int32_t slotSizeOf(FieldType type, int32_t size);
bool isBlobField(FieldType type);

class TSmartFieldDef {
 public:
  std::string name;
  FieldType dataType = FieldType::Unknown;
  int32_t size = 0;          // character capacity of a text field
  uint8_t processMode = 0;   // 0: the database's compression and encryption apply
  int32_t offset = 0;        // slot offset in the record
  int32_t slotSize = 0;
  bool isBlob() const { return isBlobField(dataType); }
  bool isText() const { return dataType == FieldType::String || dataType == FieldType::FixedChar; }
};
using TSmartFieldDefs = std::vector<TSmartFieldDef>;

class TSmartIndexDef {
 public:
  std::string name;
  TTDIndexOptions options = 0;
  TIntegerAry fields;  // key field numbers in key order
  int32_t firstBlock = 0;
  int32_t head = 0;
  bool has(TTDIndexOption o) const { return (options & o) != 0; }
};
using TSmartIndexDefs = std::vector<TSmartIndexDef>;

struct TableHeader {
  std::string name;
  int32_t firstBlock = 0;
  int32_t recordCount = 0;
  int32_t lastAutoInc = 0;
  TSmartFieldDefs fields;
  TSmartIndexDefs indexes;

  // Checks every count, type, size and key field number ("General error" when bad) and
  // computes the slot offsets.
  static TableHeader parse(const uint8_t* p);  // kTableHeaderSize bytes
  // Writes the interpreted fields into `p`, leaving the other bytes as they are.
  void serialize(uint8_t* p) const;
  int32_t recordSize() const;
};

}  // namespace fis::engine
