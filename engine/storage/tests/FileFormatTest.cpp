/*
 * Tables are created from schema texts, changed through OpenTable and then checked twice: through
 * the table's own lists and values, and in the raw bytes that slurp reads from disk. Reopening the
 * path makes a new connection rebuild its lists from the file, which shows what was really stored.
 * The tests cover record blocks, blobs, deletion, unique keys, encoding, passwords, the memory
 * medium and several connections to one file.
 */
#include "StorageFixture.h"
#include "storage/StorageMessages.h"

using namespace fis::engine;
using namespace fis::engine::test;

namespace {

// List 0 is the physical order and the indexes follow in schema order, so list 1 is pk and list 2
// is byCode.
const char* kSchema = R"(
table Items
  field FID autoinc
  field FCode string 20
  field FAmount float
  field FMemo memo
  index pk FID primary
  index byCode FCode unique
)";

// Zero padding makes text order equal number order up to 99999: C00009 sorts before C00010, while
// C9 would sort after C10.
std::string code(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%05d", i);
  return buf;
}

TEST(DatabaseFile, RecordsAcrossBlockBoundariesSurviveReload) {
  std::string path = makeFile(testDir("blocks"), kSchema);
  int appended = 0;
  // A block holds 1024 entries, so these counts stop one short of a full block, at it, one past it
  // and at two full blocks.
  for (int target : {1023, 1024, 1025, 2048}) {
    {
      // The inner scope closes this connection before the next one loads the file. The table name
      // differs in case from the schema and must still be found.
      OpenTable t(path, "items");
      for (; appended < target; ++appended)
        ASSERT_EQ(t.append({{"FCode", code(appended)}, {"FAmount", std::to_string(appended) + ".5"}}), appended);
    }
    OpenTable t(path, "Items");
    ASSERT_EQ(t.table->recordCount(), target);
    ASSERT_EQ(t.table->list(0).size(), size_t(target));
    for (int i : {0, 1022, target - 1}) {
      EXPECT_EQ(t.value(i, "FCode"), code(i)) << target;
      // AutoInc starts at 1 while record numbers start at 0.
      EXPECT_EQ(t.value(i, "FID"), std::to_string(i + 1));
    }
    // Key order list equals the physical order here (codes ascend with record numbers).
    EXPECT_EQ(t.table->list(2), t.table->list(0));
    EXPECT_EQ(t.table->lastAutoInc(), target);
    if (target >= 1025) {
      // Record 1024 is entry 0 of the second block; its data follows that block.
      const auto& items = t.table->recordItems();
      // The data sits directly behind its block, so stepping back one block size from it gives the
      // block's start.
      int32_t second = items[1024].position - layout::kRecordBlockSize;
      std::string bytes = slurp(path);
      // The first four bytes of a block link to its successor; entry 0 follows and begins with the
      // data position.
      EXPECT_EQ(getI32(reinterpret_cast<const uint8_t*>(bytes.data()) + second + 4), items[1024].position);
    }
  }
}

// A record-block chain that loops back on itself, with a record count far past what the file
// holds, is refused at load instead of reading the loop until memory runs out.
TEST(DatabaseFile, LoopingBlockChainIsRefused) {
  std::string path = makeFile(testDir("loop"), kSchema);
  {
    // One real record supplies a block to corrupt and a valid data position to copy into it.
    OpenTable t(path, "Items");
    ASSERT_EQ(t.append({{"FCode", code(0)}}), 0);
  }
  std::string bytes = slurp(path);
  auto* b = reinterpret_cast<uint8_t*>(bytes.data());
  // The first directory entry keeps the table header's position at offset 8.
  const int32_t header = getI32(b + layout::kDirectoryAt + 8);
  const int32_t block = getI32(b + header + layout::kFirstBlockAt);
  const int32_t data = getI32(b + block + 4);
  putI32(b + block, block);  // the block's successor is itself
  // Every entry gets a valid data position, so no bad entry can stop the load before the loop
  // matters.
  for (int e = 0; e < layout::kEntriesPerBlock; ++e) putI32(b + block + 4 + e * layout::kRecordEntrySize, data);
  putI32(b + header + layout::kRecordCountAt, 1 << 30);
  {
    // The scope closes the stream, which flushes the bytes before the file is opened again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_THROW(OpenTable(path, "Items"), EDatabaseError);
}

// The reserved space is the length rounded up to the next multiple of 64, with a full extra unit
// when it already is one: 63 gives 64, but 64 gives 128.
TEST(DatabaseFile, BlobReservedSpaceAndPadding) {
  std::string path = makeFile(testDir("blobs"), kSchema);
  struct C {
    size_t length;
    int32_t reserved;
  } cases[] = {{0, 64}, {63, 64}, {64, 128}, {65, 128}};
  OpenTable t(path, "Items");
  int memo = t.field("FMemo");
  int32_t memoOffset = t.table->fieldDefs()[size_t(memo)].offset;
  for (const C& c : cases) {
    int64_t before = t.db.size();
    int32_t r = t.append({{"FCode", "L" + std::to_string(c.length)}, {"FMemo", std::string(c.length, 'x')}});
    std::string bytes = slurp(path);
    const uint8_t* file = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t dataPos = t.table->recordItems()[size_t(r)].position;
    const uint8_t* slot = file + dataPos + memoOffset;
    // A blob slot holds the position at 0, the length at 4 and the reserved size at 8; the eight
    // bytes after that stay zero.
    EXPECT_EQ(getI32(slot + 4), int32_t(c.length));
    EXPECT_EQ(getI32(slot + 8), c.reserved) << c.length;
    // An appended blob lies directly behind the fixed part of its record.
    EXPECT_EQ(getI32(slot), dataPos + t.table->recordSize());
    for (int k = 12; k < 20; ++k) EXPECT_EQ(slot[k], 0);
    // The pad runs from 1 to 64 and is never 0: length 65 gives 63, length 64 gives 64.
    size_t pad = 64 - c.length % 64;
    int64_t expectedEnd = int64_t(getI32(slot)) + int64_t(c.length + pad);
    if (r > 0) {  // the first append also adds the index block after the blob
      EXPECT_EQ(int64_t(bytes.size()), expectedEnd) << c.length;
    }
    for (size_t k = 0; k < pad; ++k) EXPECT_EQ(file[getI32(slot) + int64_t(c.length + k)], 0);
    EXPECT_GT(int64_t(bytes.size()), before);
    EXPECT_EQ(t.value(r, "FMemo"), std::string(c.length, 'x'));
  }
}

// A rewritten blob has three possible fates, decided by its old reserved space and by whether it
// ends the file. Record b is appended after a so that a's blob is not the last one.
TEST(DatabaseFile, BlobUpdateFitsGrowsInPlaceOrMoves) {
  std::string path = makeFile(testDir("blobmove"), kSchema);
  OpenTable t(path, "Items");
  int memo = t.field("FMemo");
  int32_t off = t.table->fieldDefs()[size_t(memo)].offset;
  // Reads the file anew on each call and returns the blob's position, length and reserved size as
  // they are on disk.
  auto slotOf = [&](int32_t r) {
    std::string bytes = slurp(path);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes.data()) + t.table->recordItems()[size_t(r)].position + off;
    return std::array<int32_t, 3>{getI32(s), getI32(s + 4), getI32(s + 8)};
  };
  int32_t a = t.append({{"FCode", "A"}, {"FMemo", std::string(10, 'a')}});
  int32_t b = t.append({{"FCode", "B"}, {"FMemo", std::string(10, 'b')}});
  // Reads the whole record first, so the fields other than the memo are written back with their
  // present values.
  auto update = [&](int32_t r, const std::string& memoText) {
    TFieldBuffers buf = t.table->newBuffers();
    t.table->read(r, buf);
    buf.item(size_t(memo)).blob->setData(toBytes(memoText));
    t.table->update(r, buf);
  };
  auto a0 = slotOf(a);
  update(a, std::string(50, 'A'));  // fits in the old reserved space
  EXPECT_EQ(slotOf(a)[0], a0[0]);
  EXPECT_EQ(slotOf(a)[2], 64);
  auto b0 = slotOf(b);
  // 300 bytes leave a remainder of 44, so 20 pad bytes bring the reserved size to 320.
  update(b, std::string(300, 'B'));  // last thing in the file: grows in place
  EXPECT_EQ(slotOf(b)[0], b0[0]);
  EXPECT_EQ(slotOf(b)[2], 320);
  EXPECT_EQ(int64_t(slurp(path).size()), int64_t(b0[0]) + 320);
  update(a, std::string(200, 'Z'));  // not last: moves to the end
  // The old end of the file was b's position plus its 320 bytes, and the moved blob starts there.
  // Its 200 bytes reserve 256.
  EXPECT_EQ(slotOf(a)[0], b0[0] + 320);
  EXPECT_EQ(slotOf(a)[2], 256);
  t.table->release();
  t.table.reset();
  OpenTable again(path, "Items");
  EXPECT_EQ(again.value(a, "FMemo"), std::string(200, 'Z'));
  EXPECT_EQ(again.value(b, "FMemo"), std::string(300, 'B'));
  EXPECT_EQ(again.value(a, "FCode"), "A");
}

// Deleting takes a record out of the lists but keeps its number and data. Numbers are therefore
// not reused: the next append gets 5, not the freed 2.
TEST(DatabaseFile, DeleteKeepsChainsAndRecordNumbersGrow) {
  std::string path = makeFile(testDir("delete"), kSchema);
  {
    OpenTable t(path, "Items");
    for (int i = 0; i < 5; ++i) t.append({{"FCode", code(i)}});
    t.table->remove(2);
    EXPECT_EQ(t.table->list(0).size(), 4u);
    EXPECT_EQ(t.table->list(2).size(), 4u);
    EXPECT_EQ(t.append({{"FCode", code(2)}}), 5);  // the freed key may be used again
    EXPECT_THROW(t.table->remove(2), EDatabaseError);
  }
  OpenTable t(path, "Items");
  // The count includes the deleted record: five first appends and one more.
  EXPECT_EQ(t.table->recordCount(), 6);
  std::vector<int32_t> byCode;
  for (auto& p : t.table->list(2)) byCode.push_back(p.recno);
  // Record 5 carries the code that record 2 had, so it sorts between records 1 and 3.
  EXPECT_EQ(byCode, (std::vector<int32_t>{0, 1, 5, 3, 4}));
  EXPECT_TRUE(t.table->recordItems()[2].deleted);
  EXPECT_EQ(t.value(2, "FCode"), code(2));  // data stays on disk
}

TEST(DatabaseFile, UniqueClashChangesNothing) {
  std::string path = makeFile(testDir("unique"), R"(
table T
  field FA string 10
  field FB integer
  index ab FA,FB unique
)");
  OpenTable t(path, "T");
  t.append({{"FA", "x"}, {"FB", "1"}});
  // Sharing FA alone is no clash, because the key is the pair of both fields.
  t.append({{"FA", "x"}, {"FB", "2"}});
  std::string before = slurp(path);
  // A copy, since the table's own list could change under a reference.
  auto lists = t.table->list(1);
  try {
    t.append({{"FA", "x"}, {"FB", "1"}});
    FAIL() << "no clash";
  } catch (const EDatabaseError& e) {
    // The message joins the key values with a comma in index order.
    EXPECT_STREQ(e.what(), "Invalid unique field value 'x,1'");
  }
  // Comparing the whole file shows that the clash is found before anything is written.
  EXPECT_EQ(slurp(path), before);
  EXPECT_EQ(t.table->list(1), lists);
  // Updating a record to its own key passes; to another's key fails.
  TFieldBuffers b = t.table->newBuffers();
  t.table->read(0, b);
  EXPECT_NO_THROW(t.table->update(0, b));
  t.set(b, "FB", "2");
  EXPECT_THROW(t.table->update(0, b), EDatabaseError);
  EXPECT_EQ(t.value(0, "FB"), "1");
}

struct ModeCase {
  const char* compression;
  int cipherMode;
  bool verify;
};

// Runs cipher modes 0 to 4 with and without compression and blob verification, the compression
// names in varying case. Fields marked mode=1 must stay readable in the file, the others must not.
TEST(DatabaseFile, EveryProcessingModeReadableAfterReopen) {
  const ModeCase cases[] = {{"", 0, false},    {"Zip", 0, true}, {"ZLIB", 1, false}, {"", 2, true},
                            {"zip", 3, false}, {"ZLIB", 4, true}};
  const char* schema = R"(
table T
  field FKey string 12
  field FPlain string 30 mode=1
  field FNum integer
  field FWhen datetime
  field FDoc blob
  field FRaw blob mode=1
  index k FKey unique
)";
  std::string bigDoc;
  // The repeating abcde makes any unencoded stretch of the document easy to find in the raw bytes
  // below.
  for (int i = 0; i < 6000; ++i) bigDoc += char('a' + i % 5);
  int n = 0;
  for (const ModeCase& c : cases) {
    CreateOptions opt;
    opt.compression = c.compression;
    opt.encryption = "5akxtqj";
    opt.password = "s3cret";
    opt.cipherMode = c.cipherMode;
    opt.verifyBlobs = c.verify;
    std::string path = makeFile(testDir("modes" + std::to_string(n++)), schema, opt);
    {
      OpenTable t(path, "T", "s3cret");
      for (int i = 0; i < 3; ++i)
        t.append({{"FKey", "key" + std::to_string(i)},
                  {"FPlain", "PLAINTEXTVALUE" + std::to_string(i)},
                  {"FNum", std::to_string(1000 + i)},
                  {"FWhen", "2026-12-18 10:20:30"},
                  {"FDoc", bigDoc + std::to_string(i)},
                  {"FRaw", "RAWBLOBVALUE"}});
      // An update re-encodes what it changes and keeps the rest.
      TFieldBuffers b = t.table->newBuffers();
      t.table->read(1, b);
      t.set(b, "FKey", "key9");
      t.set(b, "FDoc", bigDoc + bigDoc);
      // An inactive field is left out of the update, so its stored encoded bytes must survive;
      // reading 1001 back from record 1 later confirms it.
      b.item(size_t(t.field("FNum"))).active = false;
      t.table->update(1, b);
    }
    std::string bytes = slurp(path);
    EXPECT_NE(bytes.find("PLAINTEXTVALUE1"), std::string::npos) << "mode-1 text stays plain";
    EXPECT_NE(bytes.find("RAWBLOBVALUE"), std::string::npos) << "mode-1 blob stays plain";
    // Record 1 was stored as key1 and then renamed, so neither the append nor the update may leave
    // the old key in plain form.
    EXPECT_EQ(bytes.find("key1"), std::string::npos) << "mode-0 text is encrypted";
    EXPECT_EQ(bytes.find("abcdeabcde"), std::string::npos) << "mode-0 blob is encoded";
    OpenTable t(path, "T", "s3cret");
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.value(i, "FKey"), i == 1 ? "key9" : "key" + std::to_string(i)) << c.cipherMode;
      EXPECT_EQ(t.value(i, "FNum"), std::to_string(1000 + i));
      EXPECT_EQ(t.value(i, "FWhen"), "2026-12-18 10:20:30");
      EXPECT_EQ(t.value(i, "FDoc"), i == 1 ? bigDoc + bigDoc : bigDoc + std::to_string(i));
      EXPECT_EQ(t.value(i, "FRaw"), "RAWBLOBVALUE");
    }
    EXPECT_EQ(t.table->list(1)[2].recno, 1);  // "key9" sorts last
    // Ordered search works over decrypted keys.
    TFieldBuffers k = t.table->newBuffers();
    t.set(k, "FKey", "key2");
    // Code 0 means the key was found.
    EXPECT_EQ(t.table->search(k, 1, 0, false).code, 0);
  }
}

// A failed check leaves the connection open but locked, and a later correct password unlocks the
// same connection. Letter case counts.
TEST(DatabaseFile, PasswordCheck) {
  CreateOptions opt;
  opt.encryption = "5akxtqj";
  opt.password = "right";
  std::string path = makeFile(testDir("password"), "table T\n field F string 5\n", opt);
  TSmartDBFileIO db;
  db.open(path);
  EXPECT_FALSE(db.passwordAccepted());
  EXPECT_FALSE(db.checkPassword("wrong"));
  EXPECT_FALSE(db.checkPassword("Right"));
  EXPECT_FALSE(db.passwordAccepted());
  {
    // Without an accepted password nothing encrypted is read or written.
    TSmartTableIO t(db, "T");
    // Loading works without the password; the append below is what gets refused.
    t.load();
    TFieldBuffers b = t.newBuffers();
    try {
      t.append(b);
      ADD_FAILURE() << "appended without a key";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Access denied");
    }
    // The refused append must not have counted a record.
    EXPECT_EQ(t.recordCount(), 0);
    t.release();
  }
  EXPECT_TRUE(db.checkPassword("right"));
  EXPECT_TRUE(db.passwordAccepted());
  EXPECT_EQ(db.engineHeader().checkText, "NQg1NMMb7IwYtv5sCMztf8Ve+aM=");
  // An unencrypted database accepts any password.
  std::string plain = makeFile(testDir("password"), "table T\n field F string 5\n", {}, "plain.dat");
  TSmartDBFileIO p;
  p.open(plain);
  EXPECT_TRUE(p.checkPassword("anything"));
}

TEST(DatabaseFile, MemoryMedium) {
  registerStandardAlgorithms(true);
  auto stream = std::make_shared<TMemoryDBStream>(
      buildDatabaseImage(parseSchemaText("table M\n field F integer\n index i F unique\n"), {}));
  // The registry hands out the name under which the stream can be opened like a file.
  std::string name = MemoryStreamRegistry::instance().add(stream);
  {
    OpenTable t(name, "M", "", memoryOptions());
    t.append({{"F", "7"}});
    t.append({{"F", "3"}});
    // Record 1 holds 3 and sorts before record 0, which holds 7.
    EXPECT_EQ(t.table->list(1)[0].recno, 1);
  }
  // The stream outlives the first connection, so reopening by name finds the same data.
  OpenTable t(name, "M", "", memoryOptions());
  EXPECT_EQ(t.value(0, "F"), "7");
  TSmartDBFileIO bad;
  // An unregistered name, one without the colon and a bare colon are all refused with the name
  // quoted. The same object is tried each time, so a failed open must leave it usable.
  for (const char* n : {":zz", "abc", ":"}) {
    try {
      bad.open(n, memoryOptions());
      ADD_FAILURE() << n;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid database name '") + n + "'");
    }
  }
  // The registry is shared by the whole process, so the name is taken out again.
  MemoryStreamRegistry::instance().remove(name);
}

// Both connections load the empty table first, so each append must pick up the other's changes
// before it chooses a record number, an AutoInc value and checks unique keys.
TEST(DatabaseFile, ChangesOfAnotherConnectionAreSeenUnderTheLock) {
  std::string path = makeFile(testDir("refresh"), kSchema);
  OpenTable a(path, "Items");
  OpenTable b(path, "Items");
  EXPECT_EQ(a.append({{"FCode", "from-a"}}), 0);
  EXPECT_EQ(b.append({{"FCode", "from-b"}}), 1);  // b reloaded: no record number reused
  EXPECT_EQ(a.append({{"FCode", "from-a2"}}), 2);
  EXPECT_THROW(b.append({{"FCode", "from-a2"}}), EDatabaseError);  // b sees a's key
  EXPECT_EQ(a.value(1, "FCode"), "from-b");
  EXPECT_EQ(b.value(2, "FID"), "3");  // AutoInc continued across connections
  OpenTable c(path, "Items");
  // A fresh load finds the three successful appends and no trace of the refused one.
  EXPECT_EQ(c.table->list(2).size(), 3u);
}

TEST(DatabaseFile, ReadOnlyAndExclusiveOpen) {
  std::string path = makeFile(testDir("ro"), kSchema);
  {
    OpenTable t(path, "Items", "", readOnlyOptions());
    EXPECT_TRUE(t.db.readOnly());
    EXPECT_THROW(t.append({{"FCode", "x"}}), EDatabaseError);
  }
  TSmartDBFileIO ex;
  ex.open(path, exclusiveOptions());
  TSmartDBFileIO other;
  try {
    other.open(path);
    ADD_FAILURE() << "opened beside an exclusive connection";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
  }
  // Closing gives up the exclusive hold, after which the object that was refused can open the
  // file.
  ex.close();
  EXPECT_NO_THROW(other.open(path));
}

TEST(DatabaseFile, FieldsTheBuffersLackStayZeroOrKeepTheirBytes) {
  std::string path = makeFile(testDir("inactive"), "table T\n field A integer\n field B string 8\n");
  OpenTable t(path, "T");
  TFieldBuffers b = t.table->newBuffers();
  t.set(b, "A", "5");
  t.set(b, "B", "keep");
  // The buffer holds a value, but the inactive flag decides: the append leaves the field's bytes
  // zero, which read back as empty text.
  b.item(1).active = false;
  int32_t r = t.table->append(b);
  EXPECT_EQ(t.value(r, "B"), "");
  b.item(1).active = true;
  t.set(b, "B", "text");
  t.table->update(r, b);
  b.item(1).active = false;
  t.set(b, "A", "6");
  // On update the same flag means keep, so B stays as stored while A changes.
  t.table->update(r, b);
  EXPECT_EQ(t.value(r, "A"), "6");
  EXPECT_EQ(t.value(r, "B"), "text");
}

}  // namespace

namespace {

// A codec whose decoding never gives back what was encoded.
class ForgetfulCodec : public TCompressAlgo {
 public:
  const char* className() const override { return "ForgetfulCodec"; }
  void encodeStream(ByteView src, Bytes& dst) override { dst.insert(dst.end(), src.begin(), src.end()); }
  void decodeStream(ByteView src, Bytes& dst) override {
    // Copies the input and adds one byte, so "value" comes back as "value!" and a comparison with
    // the original fails.
    dst.insert(dst.end(), src.begin(), src.end());
    dst.push_back('!');
  }
};

TEST(DatabaseFile, BlobVerificationGivesUpAfterThreeRounds) {
  registerStandardAlgorithms(true);
  // Registered before the file is made, because the options and the file refer to the codec by
  // this name.
  compressionRegistry().add<ForgetfulCodec>("Forgetful");
  CreateOptions opt;
  opt.compression = "Forgetful";
  opt.verifyBlobs = true;
  std::string path = makeFile(testDir("verify"), "table T\n field K integer\n field M memo\n", opt);
  OpenTable t(path, "T");
  try {
    t.append({{"K", "1"}, {"M", "value"}});
    ADD_FAILURE() << "verification passed";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Blob value could not be written correctly");
  }
  // The record must be withdrawn in memory as well as on disk; the reopened table below checks the
  // disk side.
  EXPECT_EQ(t.table->recordCount(), 0);
  t.table->release();
  t.table.reset();
  OpenTable again(path, "T");
  EXPECT_EQ(again.table->recordCount(), 0);  // no ghost record
  EXPECT_TRUE(again.table->list(0).empty());
}

}  // namespace
