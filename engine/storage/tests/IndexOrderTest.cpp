#include "StorageFixture.h"
#include "Gbk.h"

using namespace fis::engine;
using namespace fis::engine::test;

namespace {

std::vector<std::string> column(OpenTable& t, int list, const std::string& field) {
  std::vector<std::string> out;
  for (const TRecordPair& p : t.table->list(list)) out.push_back(t.value(p.recno, field));
  return out;
}

TEST(IndexOrder, DescendingCaseInsensitiveAndChineseCollation) {
  std::string path = makeFile(testDir("order"), R"(
table T
  field N integer
  field S string 20
  index byN N descending
  index byS S caseinsensitive
  index byScs S
)");
  const std::vector<std::string> names = {"beta", "Alpha", "alpha", "Gamma", "中国", "阿里", "北京"};
  {
    OpenTable t(path, "T");
    for (size_t i = 0; i < names.size(); ++i)
      t.append({{"N", std::to_string(i * 3 % 7)}, {"S", fis::text::utf8ToGbk(names[i])}});
  }
  OpenTable t(path, "T");
  std::vector<std::string> ns = column(t, 1, "N");
  EXPECT_EQ(ns, (std::vector<std::string>{"6", "5", "4", "3", "2", "1", "0"}));
  std::vector<std::string> ss;
  for (auto& s : column(t, 3, "S")) ss.push_back(fis::text::gbkToUtf8(s));
  // Latin before Han; Han by pinyin (a li, bei jing, zhong guo).
  EXPECT_EQ(ss, (std::vector<std::string>{"alpha", "Alpha", "beta", "Gamma", "阿里", "北京", "中国"}));
  // Case-insensitive: "ALPHA" finds a record and both spellings form one range.
  TFieldBuffers key = t.table->newBuffers();
  t.set(key, "S", "ALPHA");
  EXPECT_EQ(t.table->search(key, 2, 0, false).code, 0);
  EXPECT_EQ(t.table->search(key, 3, 0, false).code != 0, true);
  int first = t.table->searchFirstLast(key, 2, 0, false, true);
  int last = t.table->searchFirstLast(key, 2, 0, false, false);
  EXPECT_EQ(last - first, 1);
  // Partial: "ga" matches "Gamma" case-insensitively; an absent key gives an empty range.
  t.set(key, "S", "ga");
  EXPECT_EQ(t.table->search(key, 2, 0, true).code, 0);
  EXPECT_NE(t.table->search(key, 2, 0, false).code, 0);
  t.set(key, "S", "zzz");
  first = t.table->searchFirstLast(key, 2, 0, false, true);
  last = t.table->searchFirstLast(key, 2, 0, false, false);
  EXPECT_LT(last, first);
  EXPECT_EQ(first, 4);  // after the Latin texts, before the Han ones
}

TEST(IndexOrder, UpdateMovesRecordAndChainFollows) {
  std::string path = makeFile(testDir("move"), "table T\n field N integer\n index n N\n");
  {
    OpenTable t(path, "T");
    for (int v : {10, 20, 30, 40}) t.append({{"N", std::to_string(v)}});
    TFieldBuffers b = t.table->newBuffers();
    t.table->read(0, b);
    t.set(b, "N", "35");  // head moves to the middle
    t.table->update(0, b);
    t.table->read(3, b);
    t.set(b, "N", "5");  // tail becomes the head
    t.table->update(3, b);
    EXPECT_EQ(column(t, 1, "N"), (std::vector<std::string>{"5", "20", "30", "35"}));
    t.table->remove(1);
  }
  // The on-disk chain gives the same order (the list is already sorted: no re-sort needed).
  TSmartDBFileIO db;
  db.open(path);
  TableHeader h = TableHeader::parse(db.readTableHeader(0).data());
  std::string bytes = slurp(path);
  const uint8_t* f = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<int32_t> chain;
  for (int32_t r = h.indexes[0].head; r >= 0 && chain.size() < 10; r = getI32(f + h.indexes[0].firstBlock + 4 + r * 8 + 4))
    chain.push_back(r);
  EXPECT_EQ(chain, (std::vector<int32_t>{3, 1, 2, 0}));
  OpenTable t(path, "T");
  EXPECT_EQ(column(t, 1, "N"), (std::vector<std::string>{"5", "30", "35"}));
}

TEST(IndexOrder, ListsAreResortedWhenTheStoredChainDisagrees) {
  std::string path = makeFile(testDir("resort"), "table T\n field S string 8\n index s S\n");
  {
    OpenTable t(path, "T");
    for (const char* s : {"b", "a", "c"}) t.append({{"S", s}});
  }
  // Rewrite the chain to physical order b, a, c (as another collation might have left it).
  TSmartDBFileIO db;
  db.open(path);
  Bytes h = db.readTableHeader(0);
  TableHeader th = TableHeader::parse(h.data());
  int32_t ix = th.indexes[0].firstBlock;
  db.close();
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  auto put = [&](int64_t at, int32_t v) {
    uint8_t b[4];
    putI32(b, v);
    f.seekp(at);
    f.write(reinterpret_cast<char*>(b), 4);
  };
  put(layout::kDataStart + 70 + layout::kIndexesAt, 0);  // head = record 0
  put(ix + 4 + 0 * 8 + 4, 1);
  put(ix + 4 + 1 * 8 + 4, 2);
  put(ix + 4 + 2 * 8 + 4, -1);
  f.close();
  OpenTable t(path, "T");
  EXPECT_EQ(column(t, 1, "S"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace

namespace {

TEST(IndexOrder, UpdateKeysFromStoredValuesWhereTheBuffersHaveNone) {
  std::string path = makeFile(testDir("storedkeys"), R"(
table T
  field ID autoinc
  field S string 8
  field N integer
  index pk ID primary
  index n N unique
)");
  OpenTable t(path, "T");
  for (int v : {10, 20, 30}) t.append({{"S", "x"}, {"N", std::to_string(v)}});
  // AutoInc 0 on update keeps the stored number, so record 1 stays in the middle.
  TFieldBuffers b = t.table->newBuffers();
  t.table->read(1, b);
  t.set(b, "ID", "0");
  t.set(b, "S", "changed");
  t.table->update(1, b);
  EXPECT_EQ(t.value(1, "ID"), "2");
  EXPECT_EQ(column(t, 1, "ID"), (std::vector<std::string>{"1", "2", "3"}));
  // A key field the buffers lack keeps its stored value: no move, no clash with itself.
  t.table->read(2, b);
  b.item(2).active = false;
  putI32(b.item(2).data.data(), 10);  // ignored: not active
  t.set(b, "S", "y");
  EXPECT_NO_THROW(t.table->update(2, b));
  EXPECT_EQ(column(t, 2, "N"), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(t.value(2, "N"), "30");
}

}  // namespace
