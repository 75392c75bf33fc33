// The key values a loaded table compares with: kept in step with this process's appends,
// updates and deletes, and renewed from the file only when the table is loaded again or a
// locked operation finds the table header changed.
#include <vector>

#include "StorageFixture.h"

using namespace fis::engine;
using namespace fis::engine::test;

namespace {

// Searches index `list` - 1 for `key` in field `name`; the record number found, or -1.
int32_t find(OpenTable& t, int list, const std::string& name, const std::string& key) {
  TFieldBuffers b = t.table->newBuffers();
  t.set(b, name, key);
  TSearchResult r = t.table->search(b, list, 0, false);
  return r.code == 0 ? t.table->list(list)[size_t(r.position)].recno : -1;
}

// The order lists as record numbers.
std::vector<std::vector<int32_t>> orders(const TSmartTableIO& t) {
  std::vector<std::vector<int32_t>> out;
  for (int i = 0; i < t.listCount(); ++i) {
    out.emplace_back();
    for (const TRecordPair& p : t.list(i)) out.back().push_back(p.recno);
  }
  return out;
}

const char* kKeyed = R"(
table T
  field K string 10
  field N integer
  index k K unique
)";

// Another process changes the table; this one finds the new key only once its lists are
// built from the file again: by the next load, or by a locked operation that sees the table
// header changed.
TEST(KeyCacheAcrossProcesses, ChangedKeyIsFoundAfterTheReloadAndNotBefore) {
  struct Case {
    const char* name;
    bool append;            // the other process appends "BB" (the header changes); else edits "B" into "BB"
    bool refreshReloads;    // a refresh under the lock already sees it
  } cases[] = {
      {"edit in place keeps the header", false, false},
      {"append raises the record count", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = makeFile(testDir("across"), kKeyed);
    OpenTable t(path, "T");
    for (const char* k : {"A", "B", "C"}) t.append({{"K", k}, {"N", "1"}});
    ASSERT_EQ(waitExit(spawn([&] {
                OpenTable o(path, "T");
                if (c.append) return o.append({{"K", "BB"}, {"N", "2"}}) == 3;
                TFieldBuffers b = o.table->newBuffers();
                o.table->read(1, b);
                o.set(b, "K", "BB");
                o.table->update(1, b);
                return find(o, 1, "K", "BB") == 1;
              })),
              0);
    const int32_t changed = c.append ? 3 : 1;
    // Before: the lists and keys are those this process loaded.
    EXPECT_EQ(find(t, 1, "K", "BB"), -1);
    EXPECT_EQ(find(t, 1, "K", "B"), 1);
    EXPECT_EQ(t.table->refresh(), c.refreshReloads);
    EXPECT_EQ(find(t, 1, "K", "BB"), c.refreshReloads ? changed : -1);
    // After the table is loaded again.
    t.table->release();
    t.table->load();
    EXPECT_EQ(find(t, 1, "K", "BB"), changed);
    EXPECT_EQ(find(t, 1, "K", "B"), c.append ? 1 : -1);
    EXPECT_EQ(t.value(changed, "K"), "BB");
  }
}

// After any mix of this process's writes, searches, unique checks and lists agree with what
// a fresh load of the same file gives: encrypted slots, texts longer than their field, blob
// keys, case-insensitive and descending orders.
TEST(KeyCache, AgreesWithAFreshLoadAfterWrites) {
  const char* schema = R"(
table T
  field ID autoinc
  field K string 6
  field N integer
  field M memo
  index pk ID primary
  index k K unique caseinsensitive
  index n N descending
  index m M
)";
  CreateOptions encrypted;
  encrypted.encryption = "5akxtqj";
  encrypted.password = "pw";
  struct Case {
    const char* name;
    CreateOptions options;
    std::string password;
  } cases[] = {{"plain", {}, ""}, {"encrypted", encrypted, "pw"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = makeFile(testDir("fresh"), schema, c.options);
    OpenTable t(path, "T", c.password);
    const char* keys[] = {"delta", "Alpha", "charlie", "bravo", "echo", "foxtrot"};
    for (int i = 0; i < 6; ++i)
      t.append({{"K", keys[i]}, {"N", std::to_string(i * 7 % 5)}, {"M", std::string("memo ") + keys[5 - i]}});
    // A text longer than the field is cut as it is stored: the cut text is its key.
    t.append({{"K", "golfclub"}, {"N", "9"}, {"M", "z"}});
    EXPECT_EQ(find(t, 2, "K", "golfcl"), 6);
    EXPECT_EQ(find(t, 2, "K", "golfclub"), 6);  // the key is cut the same way
    // Update moves keys in every index; a delete leaves its key behind in no list.
    TFieldBuffers b = t.table->newBuffers();
    t.table->read(0, b);
    t.set(b, "K", "ALPHA2");
    t.set(b, "N", "100");
    t.set(b, "M", "aaa");
    t.table->update(0, b);
    t.table->remove(3);
    EXPECT_THROW(t.append({{"K", "alpha2"}}), EDatabaseError);  // case-insensitive clash with the edited key
    EXPECT_NO_THROW(t.append({{"K", "bravo"}, {"N", "3"}}));     // the deleted record's key is free

    auto before = orders(*t.table);
    std::vector<int32_t> found;
    for (const char* k : {"alpha2", "delta", "bravo", "golfcl", "Charlie", "zulu"}) found.push_back(find(t, 2, "K", k));
    EXPECT_EQ(found, (std::vector<int32_t>{0, -1, 7, 6, 2, -1}));
    EXPECT_EQ(find(t, 4, "M", "aaa"), 0);
    EXPECT_EQ(find(t, 3, "N", "100"), 0);

    t.table->release();
    t.table->load();
    EXPECT_EQ(orders(*t.table), before);
    std::vector<int32_t> again;
    for (const char* k : {"alpha2", "delta", "bravo", "golfcl", "Charlie", "zulu"}) again.push_back(find(t, 2, "K", k));
    EXPECT_EQ(again, found);
    EXPECT_EQ(find(t, 4, "M", "aaa"), 0);
  }
}

// The values take the key's size per record, plus what blob keys hold.
TEST(KeyCache, HoldsAboutTheKeySizePerRecord) {
  std::string path = makeFile(testDir("memory"), kKeyed);
  OpenTable t(path, "T");
  for (int i = 0; i < 3000; ++i) t.append({{"K", "k" + std::to_string(i)}, {"N", "1"}});
  const size_t slot = size_t(t.table->fieldDefs()[0].slotSize);
  EXPECT_GE(t.table->keyCache().memoryBytes(), 3000 * slot);
  EXPECT_LE(t.table->keyCache().memoryBytes(), 3000 * (slot + 16));
  t.table->release();
  t.table->load();
  EXPECT_LE(t.table->keyCache().memoryBytes(), 3000 * (slot + 16));
}

}  // namespace

namespace {

// Appends under one hold of the file lock skip the header and size checks between them; the
// file they write is the one appends that each take the lock write, byte for byte.
TEST(HeldLock, AppendsWriteTheSameFileAsAppendsLockedOneByOne) {
  const char* schema = R"(
table T
  field ID autoinc
  field K string 12
  field M memo
  index pk ID primary
  index k K unique
)";
  for (int count : {1, 1023, 1025, 2100}) {
    SCOPED_TRACE(count);
    std::string files[2];
    for (int held = 0; held < 2; ++held) {
      files[held] = makeFile(testDir(held ? "held" : "each"), schema);
      OpenTable t(files[held], "T");
      if (held) t.db.lock();
      for (int i = 0; i < count; ++i)
        t.append({{"K", "k" + std::to_string(i * 7919 % 10007)}, {"M", std::string(size_t(i % 130), 'm')}});
      // An update and a delete in the same hold.
      TFieldBuffers b = t.table->newBuffers();
      t.table->read(0, b);
      t.set(b, "K", "zz");
      t.table->update(0, b);
      if (count > 1) t.table->remove(1);
      if (held) t.db.unlock();
    }
    EXPECT_TRUE(slurp(files[0]) == slurp(files[1]));
  }
}

}  // namespace
