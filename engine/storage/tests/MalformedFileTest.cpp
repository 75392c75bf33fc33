/*
 * Builds one valid database image in memory, spoils chosen bytes in copies of it, and checks how
 * opening and loading answer. The first test goes through a table of damages: each copy is written
 * to a file of its own, opened and loaded, and has to end in an EDatabaseError with the exact
 * text. The second damages a blob slot and an index chain in one file that must still load. The
 * last covers a path that does not exist and a table name the file does not hold.
 */
#include "StorageFixture.h"

using namespace fis::engine;
using namespace fis::engine::test;
using namespace fis::engine::layout;

namespace {

// A valid file with two records, then one damage per case.
Bytes validImage() {
  registerStandardAlgorithms(true);
  auto stream = std::make_shared<TMemoryDBStream>(buildDatabaseImage(
      parseSchemaText("table T\n field K integer\n field S string 8\n field M memo\n index k K unique\n"), {}));
  // The registry hands back a name that takes the place of a path: OpenTable opens this same
  // stream through it, given the memory options.
  std::string name = MemoryStreamRegistry::instance().add(stream);
  {
    // The inner scope ends the OpenTable, so the table is released and the database destroyed
    // before the bytes are taken.
    OpenTable t(name, "T", "", memoryOptions());
    t.append({{"K", "1"}, {"M", "first"}});
    t.append({{"K", "2"}, {"M", "second"}});
  }
  // The local shared pointer keeps the stream alive after the registry drops it, so its bytes can
  // still be read.
  MemoryStreamRegistry::instance().remove(name);
  return stream->bytes();
}

constexpr int32_t kTable = kDataStart;  // the only table header

struct Damage {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything; whatever they
  // need they read from the image itself.
  void (*apply)(Bytes&);
  // A %F in it stands for the file's path, which is known only when the test runs.
  const char* message;  // expected error text
  bool atLoad;          // false: open fails; true: open passes, loading the table fails
};

// Offsets add up from the start of a header: kTable + kFieldsAt is the first field, K, and one
// kFieldDescSize further is S; kTable + kIndexesAt is the index k. Damage to the signature, the
// directory or the algorithm names has to show when the file is opened, damage inside the table
// header when the table is loaded.
const Damage kDamages[] = {
    {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, "Database file '%F' is a invalid SmartDB", false},
    {"non-zero after MZP", [](Bytes& b) { b[3] = 'Q'; }, "Database file '%F' is a invalid SmartDB", false},
    {"version 1.00", [](Bytes& b) { std::memcpy(b.data() + 7, "1.00", 4); }, "Version 1.00 is not compatible", false},
    {"version 2", [](Bytes& b) { b[7] = '2'; }, "Version of database file is too High", false},
    {"shorter than a signature", [](Bytes& b) { b.resize(5); }, "Database file '%F' is a invalid SmartDB", false},
    {"cut inside the directory", [](Bytes& b) { b.resize(1800); }, "General error", false},
    {"table count 200", [](Bytes& b) { putI32(b.data() + kDirectoryAt, 200); }, "General error", false},
    {"negative table count", [](Bytes& b) { putI32(b.data() + kDirectoryAt, -1); }, "General error", false},
    {"table header past the end", [](Bytes& b) { putI32(b.data() + kDirectoryAt + 8, int32_t(b.size()) - 10); },
     "General error", false},
    {"unknown compression", [](Bytes& b) { b[kEngineHeaderAt] = 1; std::memcpy(b.data() + kEngineHeaderAt + 2, "LZ77", 5); },
     "Compression algorithm module 'LZ77' not found", false},
    {"unknown encryption", [](Bytes& b) { b[kEngineHeaderAt + 35] = 1; std::memcpy(b.data() + kEngineHeaderAt + 37, "rot13", 6); },
     "Encryption algorithm module 'rot13' not found", false},
    {"field count 0", [](Bytes& b) { putI32(b.data() + kTable + kFieldCountAt, 0); }, "General error", true},
    {"field count 97", [](Bytes& b) { putI32(b.data() + kTable + kFieldCountAt, 97); }, "General error", true},
    {"index count 9", [](Bytes& b) { putI32(b.data() + kTable + kIndexCountAt, 9); }, "General error", true},
    {"key field 50", [](Bytes& b) { putI32(b.data() + kTable + kIndexesAt + 34, 50); }, "General error", true},
    {"no key field", [](Bytes& b) { putI32(b.data() + kTable + kIndexesAt + 34, -1); }, "General error", true},
    {"negative record count", [](Bytes& b) { putI32(b.data() + kTable + kRecordCountAt, -3); }, "General error", true},
    {"record count beyond the blocks", [](Bytes& b) { putI32(b.data() + kTable + kRecordCountAt, 5000); },
     "General error", true},
    {"first block past the end", [](Bytes& b) { putI32(b.data() + kTable + kFirstBlockAt, int32_t(b.size())); },
     "General error", true},
    {"first block inside the headers", [](Bytes& b) { putI32(b.data() + kTable + kFirstBlockAt, 12); }, "General error", true},
    {"index block past the end", [](Bytes& b) { putI32(b.data() + kTable + kIndexesAt + 66, 0x7FFFFF00); },
     "General error", true},
    {"wide-string field type", [](Bytes& b) { b[kTable + kFieldsAt + 33] = 24; }, "General error", true},
    {"type 0", [](Bytes& b) { b[kTable + kFieldsAt + kFieldDescSize + 33] = 0; }, "General error", true},
    {"huge text size", [](Bytes& b) { putI32(b.data() + kTable + kFieldsAt + kFieldDescSize + 34, 0x7FFFFFF0); },
     "General error", true},
    {"record data past the end", [](Bytes& b) {
       // The int 4 bytes into the first block is the position of record 0. Setting it to the file
       // size plus 100 leaves the header and the block intact and only the record's data out of
       // reach.
       int32_t block = getI32(b.data() + kTable + kFirstBlockAt);
       putI32(b.data() + block + 4, int32_t(b.size()) + 100);
     }, "General error", true},
};

TEST(MalformedFile, EachDamageGivesAnErrorNotACrash) {
  Bytes good = validImage();
  auto dir = testDir("malformed");
  int n = 0;
  for (const Damage& d : kDamages) {
    // A fresh copy for each case, so that one damage does not carry over into the next.
    Bytes b = good;
    d.apply(b);
    std::string path = (dir / ("f" + std::to_string(n++) + ".dat")).string();
    {
      // The scope closes the stream, which flushes it, before the file is opened as a database.
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::string expected = d.message;
    if (auto at = expected.find("%F"); at != std::string::npos) expected.replace(at, 2, path);
    TSmartDBFileIO db;
    try {
      db.open(path);
      // Reached only when open has passed. A case with atLoad false should have thrown by now, so
      // it fails here, and the assertion ends the whole test.
      ASSERT_TRUE(d.atLoad) << d.what << ": opened";
      TSmartTableIO t(db, "T");
      t.load();
      // An exception of another type is not caught below and fails the test too.
      ADD_FAILURE() << d.what << ": loaded";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.what(), expected) << d.what;
    }
  }
}

TEST(MalformedFile, DamagedBlobSlotAndChainLoop) {
  Bytes b = validImage();
  auto dir = testDir("malformed2");
  std::string path = (dir / "blob.dat").string();
  int32_t block = getI32(b.data() + kTable + kFirstBlockAt);
  // Same path as in the damage table: the table header gives the first block, and the int at block
  // + 4 gives where record 0 starts.
  int32_t rec0 = getI32(b.data() + block + 4);
  // Record layout: K (4), S (9), M (20): blob slot at 13.
  putI32(b.data() + rec0 + 13, 0x7FFFFF00);
  // The index chain loops back to record 0; loading must still end with both records.
  int32_t ixBlock = getI32(b.data() + kTable + kIndexesAt + 66);
  // The 4 passes the block's leading int, the 8 the first entry, and the last 4 the first int of
  // the second entry, so the write lands on that entry's second int.
  putI32(b.data() + ixBlock + 4 + 8 + 4, 0);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Loading has to pass although record 0 has a bad blob slot; the error is due only when that
  // blob is read, and record 1 stays readable.
  OpenTable t(path, "T");
  EXPECT_EQ(t.table->list(1).size(), 2u);
  EXPECT_THROW(t.value(0, "M"), EDatabaseError);
  EXPECT_EQ(t.value(1, "M"), "second");
  // Only records 0 and 1 exist. Dereferencing the temporary pointer gives read a buffer it can
  // write to, which lives until the call ends.
  EXPECT_THROW(t.table->read(9, *std::make_unique<TFieldBuffers>(t.table->newBuffers())), EDatabaseError);
}

TEST(MalformedFile, MissingFileAndUnknownTable) {
  TSmartDBFileIO db;
  try {
    db.open("/nonexistent/x.dat");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot open file /nonexistent/x.dat");
  }
  std::string path = makeFile(testDir("notable"), "table T\n field F integer\n");
  db.open(path);
  // Naming an unknown table must not throw yet: this line is outside the try, and the error is
  // expected from load.
  TSmartTableIO t(db, "Nope");
  try {
    t.load();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Table 'Nope' not found");
  }
}

}  // namespace
