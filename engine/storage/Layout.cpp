/*
 * Translates the engine header, table directory and table headers between raw bytes and structs.
 * Each parse has a serialize that must use the same byte positions, so a change to one needs the
 * same change in the other. Counts and field numbers that would lead reads or later lookups out of
 * range raise the general error during parsing. Slot sizes and offsets are not stored but derived
 * from the field types.
 */
#include "Layout.h"

#include "Gbk.h"
#include "crypto/EngineError.h"

namespace fis::engine {

using namespace layout;

namespace {
[[noreturn]] void bad() { throw EDatabaseError(msg::kGeneralError); }
}  // namespace

// The size limit matters when the text fills its area and no zero byte ends it.
std::string getText(const uint8_t* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// One byte is held back for the closing zero, so size must be at least 1. Clearing the area first
// keeps remains of a longer earlier text out of the file.
void putText(uint8_t* p, size_t size, const std::string& s) {
  size_t n = fis::text::gbkCutLength(s, size - 1);
  std::memset(p, 0, size);
  std::memcpy(p, s.data(), n);
}

bool isBlobField(FieldType type) { return fis::dataset::isBlobType(type); }

// Text takes one byte more than its size for the closing zero, so size 20 needs 21 bytes. A type
// not known here gives 0, which TableHeader::parse refuses.
int32_t slotSizeOf(FieldType type, int32_t size) {
  switch (type) {
    case FieldType::String:
    case FieldType::FixedChar: return size + 1;
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Boolean: return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime: return 8;
    default: return isBlobField(type) ? kBlobSlotSize : 0;
  }
}

EngineHeader EngineHeader::parse(const uint8_t* p) {
  EngineHeader h;
  h.compressed = p[0] != 0;
  // Names and check text are read only when their flag is set; otherwise the members keep their
  // defaults.
  if (h.compressed) h.compressionName = getText(p + 2, kNameSize);
  h.encrypted = p[35] != 0;
  if (h.encrypted) {
    h.cipherMode = p[36];
    h.encryptionName = getText(p + 37, kNameSize);
    h.checkText = getText(p + kCheckTextAt, kCheckTextSize);
  }
  h.verifyBlobs = p[70] != 0;
  return h;
}

// Byte 1 is not written, so it keeps what the caller's buffer holds.
void EngineHeader::serialize(uint8_t* p) const {
  p[0] = compressed ? 1 : 0;
  putText(p + 2, kNameSize, compressionName);
  p[35] = encrypted ? 1 : 0;
  p[36] = cipherMode;
  putText(p + 37, kNameSize, encryptionName);
  p[70] = verifyBlobs ? 1 : 0;
  putText(p + kCheckTextAt, kCheckTextSize, checkText);
}

TableDirectory TableDirectory::parse(const uint8_t* p) {
  int32_t n = getI32(p);
  // Checked before the loop, because the count decides how far the reads go. Entries start at byte
  // 8 and take 4 bytes each, so entry 2 is at byte 16.
  if (n < 0 || n > kMaxTables) bad();
  TableDirectory d;
  for (int32_t i = 0; i < n; ++i) d.positions.push_back(getI32(p + 8 + 4 * i));
  return d;
}

void TableDirectory::serialize(uint8_t* p) const {
  putI32(p, static_cast<int32_t>(positions.size()));
  for (size_t i = 0; i < positions.size(); ++i) putI32(p + 8 + 4 * i, positions[i]);
}

TableHeader TableHeader::parse(const uint8_t* p) {
  TableHeader t;
  t.name = getText(p, kTableNameSize);
  t.firstBlock = getI32(p + kFirstBlockAt);
  t.recordCount = getI32(p + kRecordCountAt);
  t.lastAutoInc = getI32(p + kLastAutoIncAt);
  int32_t fieldCount = getI32(p + kFieldCountAt);
  if (t.recordCount < 0 || fieldCount < 1 || fieldCount > kMaxFields) bad();
  int64_t offset = 0;
  for (int32_t i = 0; i < fieldCount; ++i) {
    const uint8_t* f = p + kFieldsAt + kFieldDescSize * i;
    TSmartFieldDef d;
    d.name = getText(f, kNameSize);
    d.dataType = static_cast<FieldType>(f[33]);
    d.size = getI32(f + 34);
    d.processMode = f[38];
    // Must come before slotSizeOf, whose size + 1 would overflow for the largest 32-bit size.
    if (d.isText() && (d.size < 0 || d.size >= kMaxRecordSize)) bad();
    d.slotSize = slotSizeOf(d.dataType, d.size);
    if (d.slotSize <= 0) bad();
    // Fields lie back to back without padding: a String of size 20, an Integer and a LargeInt get
    // offsets 0, 21 and 25, and the record takes 33 bytes.
    d.offset = static_cast<int32_t>(offset);
    offset += d.slotSize;
    if (offset > kMaxRecordSize) bad();
    t.fields.push_back(d);
  }
  int32_t indexCount = getI32(p + kIndexCountAt);
  if (indexCount < 0 || indexCount > kMaxIndexes) bad();
  for (int32_t i = 0; i < indexCount; ++i) {
    const uint8_t* x = p + kIndexesAt + kIndexDescSize * i;
    TSmartIndexDef d;
    d.name = getText(x, kNameSize);
    // Only the low four bits are kept as options.
    d.options = x[33] & 0x0F;
    for (int32_t k = 0; k < kMaxKeyFields; ++k) {
      int32_t f = getI32(x + 34 + 4 * k);
      // -1 ends the key list, and whatever follows it is ignored. Other values must name an
      // existing field, since they are later used as positions in the field list.
      if (f == -1) break;
      if (f < 0 || f >= fieldCount) bad();
      d.fields.push_back(f);
    }
    // An index without fields is refused; TKeyCache also looks at the first field of an index.
    if (d.fields.empty()) bad();
    d.firstBlock = getI32(x + 66);
    d.head = getI32(x + 70);
    t.indexes.push_back(d);
  }
  return t;
}

// The caller must keep the counts within the limits that parse enforces, as they are not checked
// here.
void TableHeader::serialize(uint8_t* p) const {
  putText(p, kTableNameSize, name);
  putI32(p + kFirstBlockAt, firstBlock);
  putI32(p + kRecordCountAt, recordCount);
  putI32(p + kLastAutoIncAt, lastAutoInc);
  putI32(p + kFieldCountAt, static_cast<int32_t>(fields.size()));
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* f = p + kFieldsAt + kFieldDescSize * i;
    const TSmartFieldDef& d = fields[i];
    putText(f, kNameSize, d.name);
    f[33] = static_cast<uint8_t>(d.dataType);
    putI32(f + 34, d.size);
    f[38] = d.processMode;
  }
  putI32(p + kIndexCountAt, static_cast<int32_t>(indexes.size()));
  for (size_t i = 0; i < indexes.size(); ++i) {
    uint8_t* x = p + kIndexesAt + kIndexDescSize * i;
    const TSmartIndexDef& d = indexes[i];
    putText(x, kNameSize, d.name);
    x[33] = d.options;
    // Unused key places are filled with -1, which is where parse stops; a zero would read as field
    // 0.
    for (int32_t k = 0; k < kMaxKeyFields; ++k)
      putI32(x + 34 + 4 * k, k < int32_t(d.fields.size()) ? d.fields[k] : -1);
    putI32(x + 66, d.firstBlock);
    putI32(x + 70, d.head);
  }
}

// Adds up the slot sizes, so these must be set; parse has already held the sum to kMaxRecordSize.
int32_t TableHeader::recordSize() const {
  int32_t n = 0;
  for (const auto& f : fields) n += f.slotSize;
  return n;
}

}  // namespace fis::engine
