// Table cursors over real database files: orders, navigation, bookmarks, editing, filters,
// Locate and Lookup, master-detail ranges.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "table/TableMessages.h"

namespace fis::engine::test {
namespace {

// byName and byNameExact cover the same field under different case rules, so searches can be
// tested against both. Plain has no index at all. Keyed declares its primary index second, which
// tells "the primary one" from "the first one". Lines has a key of two fields for ranges that fix
// only the first.
const char* kSchema = R"(
table People
  field FID autoinc
  field FName string 20
  field FState integer
  field FAmount float
  field FDay date
  field FNote memo
  index byName FName caseinsensitive
  index byAmountDesc FAmount descending
  index byNameExact FName
table Plain
  field FCode string 10
  field FState integer
table Keyed
  field FCode string 10
  field FState integer
  index other FState
  index pk FCode primary unique
table Lines
  field FOwner integer
  field FLine integer
  field FText string 10
  index byOwner FOwner,FLine
)";

struct Person {
  const char* name;
  int state;
  double amount;
};
// The rows are in order neither by name nor by amount, so each index gives a sequence unlike the
// physical one. "Alice" and "alice" differ only in case, and the amounts are all different.
const Person kPeople[] = {
    {"carol", 0, 30}, {"Alice", 1, 10}, {"bob", 0, 50}, {"alice", 0, 20}, {"Dave", 1, 40},
};

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the running test, which keeps the tests' database files apart.
    path_ = makeDatabase(tableTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name()), kSchema);
    db_ = std::make_unique<Db>(path_);
  }
  // Opens People and fills it only when it is empty, so a second call in the same test does not
  // double the rows. first() is needed because adding records moves the cursor.
  std::unique_ptr<TSmartTable> people(const std::string& index = {}) {
    auto t = db_->table("People", index);
    if (t->isEmpty())
      for (const Person& p : kPeople)
        addRow(*t, {{"FName", p.name}, {"FState", p.state}, {"FAmount", p.amount}});
    t->first();
    return t;
  }
  std::string path_;
  std::unique_ptr<Db> db_;
};

TEST_F(TableTest, OrdersOfIndexesAndPhysicalOrder) {
  // The returned table is dropped at once; the call is here to fill the database for the cursors
  // below.
  people();
  struct Case {
    const char* index;
    std::vector<std::string> names;
  };
  // An unknown index name is no error, and letter case in the name is ignored. By descending
  // amount the order is 50, 40, 30, 20, 10: bob, Dave, carol, alice, Alice.
  const Case cases[] = {
      {"", {"carol", "Alice", "bob", "alice", "Dave"}},           // no primary index: physical
      {"nosuch", {"carol", "Alice", "bob", "alice", "Dave"}},
      {"BYAMOUNTDESC", {"bob", "Dave", "carol", "alice", "Alice"}},  // descending, name ignoring case
      {"byNameExact", {"alice", "Alice", "bob", "carol", "Dave"}},   // locale order, lower case first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto t = db_->table("People", c.index);
    EXPECT_EQ(column(*t, "FName"), c.names);
  }
  // The case-insensitive index keeps "Alice" and "alice" as equal keys: both come first.
  auto t = db_->table("People", "byName");
  auto names = column(*t, "FName");
  // The iterators below start at the third name, so a short result has to stop the test first.
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"bob", "carol", "Dave"}));
  // A table whose IndexName names no index takes its first primary index.
  auto keyed = db_->table("Keyed");
  for (const char* code : {"m", "c", "x"}) addRow(*keyed, {{"FCode", code}});
  // "none" matches no index, and the result is sorted by FCode, the key of pk, although the index
  // on FState comes first in the schema.
  auto again = db_->table("Keyed", "none");
  EXPECT_EQ(column(*again, "FCode"), (std::vector<std::string>{"c", "m", "x"}));
}

TEST_F(TableTest, ChangingTheIndexRebuildsTheViewAndGoesFirst) {
  auto t = people();
  // Moves away from the first record, so that recNo 1 below proves that the index change moved the
  // cursor.
  t->last();
  t->setIndexName("byAmountDesc");
  EXPECT_EQ(t->recNo(), 1);
  EXPECT_EQ(t->fieldByName("FName").asString(), "bob");
}

// The physical order is carol, Alice, bob, alice, Dave, and recNo counts from 1. A bookmark stands
// for a record and not a place, so alice's still works after bob is deleted and she moves from
// position 4 to 3.
TEST_F(TableTest, NavigationRecordNumbersAndBookmarks) {
  auto t = people();
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recordCount(), 5);
  EXPECT_EQ(t->recNo(), 1);
  t->next();
  t->next();
  EXPECT_EQ(t->fieldByName("FName").asString(), "bob");
  TBookmark bob = t->bookmark();
  t->next();
  TBookmark alice = t->bookmark();
  t->next();
  t->next();
  // The fourth move reached Dave; the fifth had nowhere to go, so it set eof and left the cursor
  // on record 5.
  EXPECT_TRUE(t->eof());
  EXPECT_EQ(t->recNo(), 5);
  t->setRecNo(2);
  EXPECT_EQ(t->fieldByName("FName").asString(), "Alice");
  t->setRecNo(9);  // outside the view: nothing happens
  EXPECT_EQ(t->recNo(), 2);
  // The result is the distance really covered: from 2 to the last record, 5, is 3.
  EXPECT_EQ(t->moveBy(10), 3);
  EXPECT_TRUE(t->eof());

  t->gotoBookmark(bob);
  EXPECT_EQ(t->fieldByName("FName").asString(), "bob");
  t->deleteRecord();
  // The cursor stays at the same position, now on the next record.
  EXPECT_EQ(t->recNo(), 3);
  EXPECT_EQ(t->fieldByName("FName").asString(), "alice");
  EXPECT_EQ(errorOf([&] { t->gotoBookmark(bob); }), tablemsg::kBookmarkNotFound);
  EXPECT_FALSE(t->bookmarkValid(bob));
  t->first();
  t->gotoBookmark(alice);
  EXPECT_EQ(t->fieldByName("FName").asString(), "alice");
  // Deleting the last record moves to the new last one.
  t->last();
  t->deleteRecord();
  // bob and Dave are gone, which leaves carol, Alice and alice.
  EXPECT_EQ(t->recordCount(), 3);
  EXPECT_EQ(t->recNo(), 3);
  EXPECT_EQ(t->fieldByName("FName").asString(), "alice");
  // A new record takes the next record number; the deleted ones are never given again.
  addRow(*t, {{"FName", "erin"}});
  // Five records were added before this one. Bookmarks count from 0, so the sixth record has 5,
  // while its FID counts from 1 and is 6.
  EXPECT_EQ(t->bookmark(), 5);
  EXPECT_EQ(t->fieldByName("FID").asInteger(), 6);
  // Another cursor opened now sees the same rows.
  auto other = db_->table("People");
  EXPECT_EQ(column(*other, "FName"), (std::vector<std::string>{"carol", "Alice", "alice", "erin"}));
}

// An empty view is at both ends at once and has record number 0. Reading a field gives an empty
// value without an error, while edit and checkRecord refuse.
TEST_F(TableTest, EmptyViewAndUncheckedReads) {
  auto t = db_->table("Plain");
  t->first();
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recNo(), 0);
  EXPECT_EQ(t->fieldByName("FCode").asString(), "");
  EXPECT_EQ(errorOf([&] { t->checkRecord(); }), tablemsg::kNoRecords);
  EXPECT_EQ(errorOf([&] { t->edit(); }), tablemsg::kNoRecords);
  // Writing needs edit or insert mode, and that is checked even though there is no record.
  EXPECT_EQ(errorOf([&] { t->fieldByName("FCode").setAsString("x"); }), tablemsg::kNotEditing);
  EXPECT_EQ(errorOf([&] { t->fieldByName("Nope"); }), "Field 'Nope' not found");
}

TEST_F(TableTest, PostingPlacesTheRecordInTheSelectedOrder) {
  auto t = people("byAmountDesc");
  addRow(*t, {{"FName", "mid"}, {"FAmount", 35.0}});
  // 35 falls between 40 and 30 in the descending order.
  EXPECT_EQ(t->recNo(), 3);  // after 50 and 40
  EXPECT_EQ(column(*t, "FName"), (std::vector<std::string>{"bob", "Dave", "mid", "carol", "alice", "Alice"}));
  // An edit that changes the key moves the record; the cursor follows it.
  ASSERT_TRUE(t->locate("FName", "mid"));
  t->edit();
  t->fieldByName("FAmount").setAsFloat(5);
  t->post();
  // 5 is now the lowest amount, so the record goes from position 3 to the last of six.
  EXPECT_EQ(t->recNo(), 6);
  EXPECT_EQ(t->fieldByName("FName").asString(), "mid");
  // Cancel puts the stored values back.
  t->edit();
  t->fieldByName("FName").setAsString("changed");
  t->cancel();
  EXPECT_EQ(t->fieldByName("FName").asString(), "mid");
}

// The defaults are read before anything is set: zero, empty text, and a real date in FDay.
TEST_F(TableTest, NewRecordDefaultsAndValueRoundTrips) {
  auto t = people();
  t->append();
  EXPECT_EQ(t->state(), TDataSetState::dsInsert);
  EXPECT_EQ(t->fieldByName("FState").asInteger(), 0);
  EXPECT_EQ(t->fieldByName("FName").asString(), "");
  double today = t->fieldByName("FDay").asDateTime();
  EXPECT_GT(today, 40000);  // a date in this century, not the zero date
  t->fieldByName("FName").setAsString("中文名字");
  t->fieldByName("FNote").setAsString("a long note, 备注");
  t->fieldByName("FDay").setAsString("2024-02-29");
  t->fieldByName("FAmount").setValue(com::Variant(12.5));
  t->post();
  EXPECT_EQ(t->state(), TDataSetState::dsBrowse);
  // Reading through a second cursor shows that the values were stored, and not just held in the
  // first cursor's buffers.
  auto other = db_->table("People");
  ASSERT_TRUE(other->locate("FName", "中文名字"));
  EXPECT_EQ(other->fieldByName("FNote").asString(), "a long note, 备注");
  EXPECT_EQ(other->fieldByName("FDay").asString(), "2024-02-29");
  // Dates count in days from 30 December 1899, which makes 29 February 2024 day 45351.
  EXPECT_DOUBLE_EQ(other->fieldByName("FDay").asDateTime(), 45351);
  EXPECT_DOUBLE_EQ(other->fieldByName("FAmount").asFloat(), 12.5);
  EXPECT_EQ(other->fieldByName("FAmount").value(), com::Variant(12.5));
}

// The limit counts bytes, not characters: a Latin letter takes one byte in GBK and each Chinese
// character here takes two. A character that would cross the limit is dropped whole, never split.
TEST_F(TableTest, TextLongerThanItsFieldIsCutOnACharacterBoundary) {
  auto t = db_->table("Plain");  // FCode string 10: ten bytes of GBK
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abcdefghijkl", "abcdefghij"},
      {"a中文字符串", "a中文字符"},     // 1 + 4 x 2 bytes; the fifth character does not fit
      {"中文字符串", "中文字符串"},     // exactly 10 bytes
      {"中文字符串x", "中文字符串"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    t->append();
    t->fieldByName("FCode").setAsString(c.in);
    t->post();
    EXPECT_EQ(t->fieldByName("FCode").asString(), c.out);
  }
}

TEST_F(TableTest, FilterKeepsMatchingRecordsAndFollowsChanges) {
  auto t = people();
  t->setFilter("FState=0");
  t->setFiltered(true);
  EXPECT_EQ(column(*t, "FName"), (std::vector<std::string>{"carol", "bob", "alice"}));
  // The new text must find records that the first filter had removed, so the view has to be
  // rebuilt from all records. Field names in a filter ignore letter case.
  t->setFilter("fstate = 1");
  EXPECT_EQ(column(*t, "FName"), (std::vector<std::string>{"Alice", "Dave"}));
  t->setFilterOptions(foCaseInsensitive);
  // The * stands for the rest of the text, and the option set above lets ALI match both Alice and
  // alice.
  t->setFilter("FName='ALI*'");
  EXPECT_EQ(column(*t, "FName"), (std::vector<std::string>{"Alice", "alice"}));
  // A record appended while the filter is on stays in the view until it is applied again.
  addRow(*t, {{"FName", "zed"}});
  EXPECT_EQ(t->recordCount(), 3);
  t->refresh();
  EXPECT_EQ(t->recordCount(), 2);
  int progressCalls = 0;
  t->onFilterProgress = [&](TSmartTable&, int) { ++progressCalls; };
  // Setting a handler does not filter by itself; the setFilter call below does. A record must then
  // pass both: the handler drops Alice and Dave, and the text drops zed, whose amount was never
  // set.
  t->onFilterRecord = [](TSmartTable& tt) { return tt.fieldByName("FState").asInteger() == 0; };
  t->setFilter("FAmount>0");
  EXPECT_EQ(column(*t, "FName"), (std::vector<std::string>{"carol", "bob", "alice"}));
  // One pass over six records, counting the rejected ones too.
  EXPECT_EQ(progressCalls, 6);
  t->onFilterRecord = nullptr;
  // No record matches: first then end of data at once.
  t->setFilter("FState=7");
  t->first();
  EXPECT_TRUE(t->eof());
  t->setFiltered(false);
  // The five sample rows and zed are back once the filter is off.
  EXPECT_EQ(t->recordCount(), 6);
  // With filtering off, setFilter only stores the text. The error comes when setFiltered(true)
  // parses it.
  EXPECT_EQ(errorOf([&] { t->setFilter("FState="); t->setFiltered(true); }),
            "Expression expected but nothing found");
}

// The filter is never switched on, so the view keeps its five records and the find methods skip
// those that do not match.
TEST_F(TableTest, FindSearchesWithTheFilterTextWhenNotFiltered) {
  auto t = people();
  t->setFilter("FState=1");
  ASSERT_TRUE(t->findFirst());
  EXPECT_EQ(t->fieldByName("FName").asString(), "Alice");
  ASSERT_TRUE(t->findNext());
  EXPECT_EQ(t->fieldByName("FName").asString(), "Dave");
  // Dave is last, so the search starts past the end. A miss leaves the cursor on him, which is why
  // findPrior then reaches Alice.
  EXPECT_FALSE(t->findNext());
  ASSERT_TRUE(t->findPrior());
  EXPECT_EQ(t->fieldByName("FName").asString(), "Alice");
  ASSERT_TRUE(t->findLast());
  EXPECT_EQ(t->fieldByName("FName").asString(), "Dave");
  EXPECT_EQ(t->recordCount(), 5);
}

// The view is sorted by amount while most searches go by name, so a hit in a name index has to be
// turned into a position in the view.
TEST_F(TableTest, LocateAndLookup) {
  auto t = people("byAmountDesc");
  struct Case {
    const char* fields;
    com::Variant values;
    int options;
    const char* found;  // name of the record found, "" for none
  };
  // "BOB" alone finds nothing, as the match is case-sensitive unless the option says otherwise.
  // Both Alice and Dave have state 1, so only the amount 10 singles out Alice. An array gives one
  // value for each field named.
  const Case cases[] = {
      {"FName", "bob", 0, "bob"},
      {"FName", "BOB", 0, ""},
      {"FName", "BOB", loCaseInsensitive, "bob"},         // through the case-insensitive index
      {"FName", "al", loPartialKey, "alice"},             // the exact index, first in view order
      {"FName", "CAR", loPartialKey | loCaseInsensitive, "carol"},
      {"FName", "CAR", loPartialKey, ""},
      {"FAmount", 40.0, 0, "Dave"},                       // through the descending index
      {"FAmount", 41.0, 0, ""},
      {"FState;FAmount", com::Variant::arrayOf({1, 10.0}), 0, "Alice"},  // no index: a scan
      {"FState;FAmount", com::Variant::arrayOf({1, 11.0}), 0, ""},
      {"fname;fstate", com::Variant::arrayOf({"CAR", 0}), loCaseInsensitive | loPartialKey, "carol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " " + c.values.debugString());
    // Each case begins at the first record, so the place where the previous one ended has no part
    // in the result.
    t->first();
    bool ok = t->locate(c.fields, c.values, c.options);
    EXPECT_EQ(ok, *c.found != 0);
    if (ok) {
      EXPECT_EQ(t->fieldByName("FName").asString(), c.found);
    }
  }
  // Partial and case-sensitive: the exact index finds the one text that starts so.
  t->first();
  EXPECT_TRUE(t->locate("FName", "Al", loPartialKey));
  EXPECT_EQ(t->fieldByName("FName").asString(), "Alice");

  t->first();
  EXPECT_EQ(t->lookup("FName", "Dave", "FAmount"), com::Variant(40.0));
  // Several result fields come back as an array in the order asked for, here the name and then the
  // state.
  com::Variant both = t->lookup("FAmount", 20.0, "FName;FState");
  ASSERT_TRUE(both.isArray());
  EXPECT_EQ(both.at(0), com::Variant("alice"));
  EXPECT_EQ(both.at(1), com::Variant(int32_t(0)));
  // A lookup that finds no record gives Null and raises no error.
  EXPECT_TRUE(t->lookup("FName", "nobody", "FAmount").isNull());
  EXPECT_EQ(t->recNo(), 1);  // Lookup does not move
  // An unknown field is an error, unlike a value that is not found.
  EXPECT_EQ(errorOf([&] { t->locate("FNope", 1); }), "Field 'FNope' not found");
  // A record outside the filtered view is not found, even through an index.
  t->setFilter("FState=1");
  t->setFiltered(true);
  // bob has state 0. The name index still holds him, but he has no position in the view.
  EXPECT_FALSE(t->locate("FName", "bob"));
  EXPECT_TRUE(t->locate("FName", "dave", loCaseInsensitive));
}

// Plain serves as master and its FState holds the owner numbers, so master and detail fields have
// different names. The lines are added out of order; 11, 12 and 21, 22, 23 can only come from the
// byOwner index.
TEST_F(TableTest, MasterDetailRange) {
  auto master = db_->table("Plain");
  for (int owner : {1, 2, 3}) addRow(*master, {{"FCode", "m" + std::to_string(owner)}, {"FState", owner}});
  auto lines = db_->table("Lines");
  const int data[][2] = {{2, 1}, {1, 2}, {2, 3}, {1, 1}, {2, 2}};
  for (auto& d : data) addRow(*lines, {{"FOwner", d[0]}, {"FLine", d[1]}, {"FText", std::to_string(d[0] * 10 + d[1])}});

  auto detail = db_->table("Lines", "byOwner");
  // Set before the master, this has no effect yet; the link starts to work with setMasterSource.
  detail->setMasterFields("FState");
  detail->setMasterSource(master.get());
  master->first();
  EXPECT_EQ(column(*detail, "FText"), (std::vector<std::string>{"11", "12"}));
  master->next();
  // FState fills only FOwner, the first of two key fields, so each line of owner 2 is in range,
  // sorted by FLine.
  EXPECT_EQ(column(*detail, "FText"), (std::vector<std::string>{"21", "22", "23"}));
  master->next();
  // Owner 3 has no lines: a key without matches gives an empty view, not the whole table.
  EXPECT_TRUE(detail->isEmpty());
  // Switching the link off restores the whole order.
  detail->setMasterSource(nullptr);
  EXPECT_EQ(detail->recordCount(), 5);
  // Without a selected index the link has no effect.
  auto physical = db_->table("Lines");
  physical->setMasterFields("FState");
  physical->setMasterSource(master.get());
  master->first();
  EXPECT_EQ(physical->recordCount(), 5);
  // A loop of masters is refused.
  EXPECT_EQ(errorOf([&] { master->setMasterSource(physical.get()); }), tablemsg::kCircularLinks);
  EXPECT_EQ(errorOf([&] { physical->setMasterSource(physical.get()); }), tablemsg::kCircularLinks);
}

// A failed post stays in insert mode, so the user can correct the value or cancel. After the
// cancel only the first record is left.
TEST_F(TableTest, UniqueClashLeavesTheCursorUsable) {
  auto t = db_->table("Keyed");
  addRow(*t, {{"FCode", "a"}});
  t->append();
  t->fieldByName("FCode").setAsString("a");
  EXPECT_EQ(errorOf([&] { t->post(); }), "Invalid unique field value 'a'");
  EXPECT_EQ(t->state(), TDataSetState::dsInsert);
  t->cancel();
  EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(TableTest, ReadOnlyTableRefusesChanges) {
  auto t = std::make_unique<TSmartTable>();
  t->setDatabaseName("TestDB");
  t->setTableName("Plain");
  t->setReadOnly(true);
  t->open();
  EXPECT_FALSE(t->canModify());
  EXPECT_EQ(errorOf([&] { t->append(); }), tablemsg::kReadOnlyDataset);
  // The table name cannot be changed while the table is open, whether or not it is read-only.
  EXPECT_EQ(errorOf([&] { t->setTableName("People"); }), tablemsg::kDatasetOpen);
}

TEST_F(TableTest, MissingTableAndTheFieldDefinitions) {
  auto t = std::make_unique<TSmartTable>();
  t->setDatabaseName("TestDB");
  t->setTableName("Nope");
  EXPECT_EQ(errorOf([&] { t->open(); }), "Table 'Nope' not found");
  // A failed open must leave the table closed, not half open.
  EXPECT_FALSE(t->active());
  auto p = db_->table("People");
  auto defs = p->fieldDefs();
  // Stops before defs[1] is read if the count is wrong. The definitions keep the order of the
  // schema, so FID is 0 and FName is 1.
  ASSERT_EQ(defs.size(), 6u);
  EXPECT_EQ(defs[1].name, "FName");
  EXPECT_EQ(defs[1].type, FieldType::String);
  EXPECT_EQ(defs[1].size, 20);
  EXPECT_TRUE(defs[0].isAutoIncrement());
  auto idx = db_->table("Lines")->indexDefs();
  ASSERT_EQ(idx.size(), 1u);
  EXPECT_EQ(idx[0].fields, "FOwner,FLine");
}

}  // namespace
}  // namespace fis::engine::test
