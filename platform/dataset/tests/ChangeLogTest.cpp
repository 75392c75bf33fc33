// Edit sequences on a client dataset and the exact delta each gives; merge, cancel and undo.
#include <gtest/gtest.h>

#include <functional>

#include "DataSetFixture.h"
#include "DatabaseError.h"

using namespace fis::dataset;
using fis::com::Variant;
using fis::dataset::testing::loadAccounts;

namespace {

// Posts edits, inserts and deletes to the three account rows and checks the log through the delta
// packet, the change count and the dataset's whole packet. The delta holds the net change of a
// record, while undo takes back single posts, so a record edited twice is one delta record but two
// undo steps. gotoId and setName do the moving and the edit and post for the tests. E and N mean
// different outcomes in an expected delta and cannot be swapped.
const Variant E;  // Empty: not changed / not assigned
const Variant N = Variant::null();

// ASSERT_TRUE returns from this helper only. After a failed locate the calling test goes on with
// whatever record is current.
void gotoId(ClientDataSet& ds, int id) { ASSERT_TRUE(ds.locate("FID", Variant(id))); }

// One call is one complete edit and post, and so one undo step. It leaves the cursor on the record
// unless an index or filter moves things.
void setName(ClientDataSet& ds, int id, const Variant& v) {
  gotoId(ds, id);
  ds.edit();
  ds.fieldByName("FName").setValue(v);
  ds.post();
}

// The expected delta is compared exactly, order included. Its records list the status, the old
// values and the new values: a delete has no new values and an insert no old ones.
struct Sequence {
  const char* name;
  std::function<void(ClientDataSet&)> run;
  std::vector<DeltaRecord> delta;
};

}  // namespace

TEST(ChangeLogTest, EditSequencesGiveTheirDelta) {
  // These repeat the loaded account rows, because modified and deleted records must carry the
  // original values in full.
  const Row r1 = {Variant(1), Variant("cash"), Variant(10.5)};
  const Row r2 = {Variant(2), Variant("bank"), N};
  const Row r3 = {Variant(3), Variant("stock"), Variant(7.0)};
  const Sequence cases[] = {
      {"nothing", [](ClientDataSet&) {}, {}},
      {"edit one field", [](ClientDataSet& ds) { setName(ds, 2, Variant("bank2")); },
       {{UpdateStatus::Modified, r2, {E, Variant("bank2"), E}}}},
      {"set to Null is not unchanged", [](ClientDataSet& ds) { setName(ds, 1, N); },
       {{UpdateStatus::Modified, r1, {E, N, E}}}},
      {"edit twice keeps the first originals",
       [](ClientDataSet& ds) {
         setName(ds, 1, Variant("a"));
         // The second edit touches another field, yet the delta stays one record: r1 as the old
         // values, with "a" and 1.0 together as the new ones.
         gotoId(ds, 1);
         ds.edit();
         ds.fieldByName("FAmount").setAsFloat(1);
         ds.post();
       },
       {{UpdateStatus::Modified, r1, {E, Variant("a"), Variant(1.0)}}}},
      {"edit back to the original drops out", [](ClientDataSet& ds) {
         setName(ds, 1, Variant("x"));
         // Two posts were made, but the name is "cash" again, so the record has no net change and
         // the expected count is 0.
         setName(ds, 1, Variant("cash"));
       }, {}},
      {"post without assignment logs nothing", [](ClientDataSet& ds) {
         gotoId(ds, 3);
         ds.edit();
         ds.post();
       }, {}},
      {"delete", [](ClientDataSet& ds) { gotoId(ds, 3); ds.deleteRecord(); },
       {{UpdateStatus::Deleted, r3, {}}}},
      {"edit then delete sends the originals",
       [](ClientDataSet& ds) {
         setName(ds, 3, Variant("x"));
         // The name "x" must not reach the delta; the delete carries r3 as it was loaded.
         gotoId(ds, 3);
         ds.deleteRecord();
       },
       {{UpdateStatus::Deleted, r3, {}}}},
      {"insert carries only assigned fields",
       [](ClientDataSet& ds) {
         ds.append();
         ds.fieldByName("FID").setAsInteger(9);
         // clear() counts as an assignment, so FAmount is expected as Null, while FName, never
         // touched, stays Empty.
         ds.fieldByName("FAmount").clear();
         ds.post();
       },
       {{UpdateStatus::Inserted, {}, {Variant(9), E, N}}}},
      {"insert then edit stays an insert",
       [](ClientDataSet& ds) {
         ds.insert();
         ds.fieldByName("FID").setAsInteger(9);
         ds.post();
         // The cursor is still on the new record after the post, so this edit needs no locate.
         ds.edit();
         ds.fieldByName("FName").setAsString("new");
         ds.post();
       },
       {{UpdateStatus::Inserted, {}, {Variant(9), Variant("new"), E}}}},
      {"insert then delete leaves nothing",
       [](ClientDataSet& ds) {
         ds.append();
         ds.fieldByName("FID").setAsInteger(9);
         ds.post();
         ds.deleteRecord();
       },
       {}},
      {"records in the order of their first change",
       [](ClientDataSet& ds) {
         setName(ds, 3, Variant("c"));
         gotoId(ds, 1);
         ds.deleteRecord();
         ds.append();
         ds.fieldByName("FID").setAsInteger(4);
         ds.post();
         // Record 3 is changed first and again last. It keeps its first place in the delta and
         // shows only the final "cc".
         setName(ds, 3, Variant("cc"));
       },
       {{UpdateStatus::Modified, r3, {E, Variant("cc"), E}},
        {UpdateStatus::Deleted, r1, {}},
        {UpdateStatus::Inserted, {}, {Variant(4), E, E}}}},
      {"moving posts a pending edit",
       [](ClientDataSet& ds) {
         gotoId(ds, 1);
         ds.edit();
         ds.fieldByName("FAmount").setAsFloat(2);
         ds.next();
       },
       {{UpdateStatus::Modified, r1, {E, E, Variant(2.0)}}}},
      {"cancel drops a pending edit",
       [](ClientDataSet& ds) {
         gotoId(ds, 1);
         ds.edit();
         ds.fieldByName("FAmount").setAsFloat(2);
         ds.cancel();
       },
       {}},
  };
  for (const auto& c : cases) {
    // A fresh dataset for each sequence keeps one case's log out of the next.
    ClientDataSet ds;
    loadAccounts(ds);
    c.run(ds);
    DeltaPacket d = ds.deltaPacket();
    EXPECT_EQ(d.records, c.delta) << c.name;
    // The count follows delta records, not posts: "edit twice keeps the first originals" posts
    // twice and counts 1.
    EXPECT_EQ(ds.changeCount(), static_cast<int>(c.delta.size())) << c.name;
    // The delta survives its own encoding.
    EXPECT_EQ(DeltaPacket::fromVariant(ds.delta()), d) << c.name;
  }
}

TEST(ChangeLogTest, MergeMakesChangesTheUnchangedData) {
  ClientDataSet ds;
  loadAccounts(ds);
  setName(ds, 1, Variant("a"));
  gotoId(ds, 2);
  ds.deleteRecord();
  ds.appendRecord({Variant(4), Variant("d"), E});
  ds.mergeChangeLog();
  EXPECT_EQ(ds.changeCount(), 0);
  // Three loaded rows, less the deleted one, plus the appended one.
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_FALSE(ds.undoLastChange());
  setName(ds, 1, Variant("b"));
  // The original is now the merged value.
  EXPECT_EQ(ds.deltaPacket().records.at(0).oldValues[1], Variant("a"));
}

TEST(ChangeLogTest, CancelUpdatesRestoresTheLoadedData) {
  ClientDataSet ds;
  loadAccounts(ds);
  DataPacket before = ds.toPacket();
  setName(ds, 1, Variant("a"));
  gotoId(ds, 2);
  ds.deleteRecord();
  ds.appendRecord({Variant(4), Variant("d"), E});
  ds.cancelUpdates();
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(ds.toPacket(), before);
}

TEST(ChangeLogTest, UndoTakesBackOneChangeAtATime) {
  ClientDataSet ds;
  loadAccounts(ds);
  DataPacket before = ds.toPacket();
  setName(ds, 1, Variant("a"));
  // A second post on the same record, to show that undo returns to "a" before it returns to
  // "cash".
  setName(ds, 1, Variant("b"));
  gotoId(ds, 3);
  ds.deleteRecord();
  ds.appendRecord({Variant(4), E, E});

  ASSERT_TRUE(ds.undoLastChange());  // the insert
  // Three loaded rows less the deleted one, now that the insert is gone.
  EXPECT_EQ(ds.recordCount(), 2);
  ASSERT_TRUE(ds.undoLastChange());  // the delete, and the cursor follows
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 3);
  ASSERT_TRUE(ds.undoLastChange());  // the second edit
  gotoId(ds, 1);
  EXPECT_EQ(ds.fieldByName("FName").asString(), "a");
  // Only the first edit is left of the four changes.
  EXPECT_EQ(ds.changeCount(), 1);
  ASSERT_TRUE(ds.undoLastChange());
  EXPECT_FALSE(ds.undoLastChange());
  EXPECT_EQ(ds.toPacket(), before);
}

TEST(ChangeLogTest, RevertRecordUndoesOnlyThatRecord) {
  ClientDataSet ds;
  loadAccounts(ds);
  setName(ds, 1, Variant("a"));
  setName(ds, 2, Variant("b"));
  // This edit comes after the one to record 2, so the revert has to take out two steps of record 1
  // and leave the step between them.
  setName(ds, 1, Variant("aa"));
  gotoId(ds, 1);
  ds.revertRecord();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "cash");
  ASSERT_EQ(ds.changeCount(), 1);
  // The first old value is FID, which shows that the remaining change belongs to record 2.
  EXPECT_EQ(ds.deltaPacket().records[0].oldValues[0], Variant(2));
}

TEST(ChangeLogTest, WithoutLoggingEditsChangeTheDataOnly) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.setLogChanges(false);
  setName(ds, 1, Variant("a"));
  ds.appendRecord({Variant(4), E, E});
  gotoId(ds, 2);
  ds.deleteRecord();
  EXPECT_EQ(ds.changeCount(), 0);
  // One row was added and one deleted, so the count is 3 again although the rows differ.
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_FALSE(ds.undoLastChange());
}

TEST(ChangeLogTest, RefusedEditsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(ClientDataSet&)> run;
  };
  const Case cases[] = {
      {"assign in browse state", [](ClientDataSet& ds) { ds.fieldByName("FName").setAsString("x"); }},
      {"unknown field", [](ClientDataSet& ds) { ds.fieldByName("FNope"); }},
      {"text into an integer", [](ClientDataSet& ds) { ds.edit(); ds.fieldByName("FID").setAsString("abc"); }},
      {"required field left Null", [](ClientDataSet& ds) { ds.append(); ds.fieldByName("FName").setAsString("x"); ds.post(); }},
      {"read-only dataset", [](ClientDataSet& ds) { ds.setReadOnly(true); ds.edit(); }},
      {"bookmark of a deleted record",
       [](ClientDataSet& ds) {
         Bookmark b = ds.bookmark();
         ds.deleteRecord();
         ds.gotoBookmark(b);
       }},
  };
  for (const auto& c : cases) {
    ClientDataSet ds;
    loadAccounts(ds);
    DataPacket before = ds.toPacket();
    EXPECT_THROW(c.run(ds), DatabaseError) << c.name;
    // Some cases throw with an edit or insert still pending; it is dropped before the data is
    // compared.
    ds.cancel();
    // The bookmark case deletes a record before it throws. That delete stays logged, so the
    // comparison with the loaded data is skipped for it.
    if (ds.changeCount() == 0) {
      EXPECT_EQ(ds.toPacket(), before) << c.name;
    }
  }
}

TEST(ChangeLogTest, PendingChangesTravelWithTheData) {
  ClientDataSet ds;
  loadAccounts(ds);
  setName(ds, 2, Variant("b"));
  gotoId(ds, 1);
  ds.deleteRecord();
  ds.appendRecord({Variant(5), E, Variant(1.0)});
  ClientDataSet copy;
  // data() carries the originals along with the pending changes, which is why the copy can cancel
  // them below and get back the account rows it never loaded itself.
  copy.setData(ds.data());
  EXPECT_EQ(copy.deltaPacket(), ds.deltaPacket());
  EXPECT_EQ(copy.recordCount(), 3);
  copy.cancelUpdates();
  EXPECT_EQ(copy.toPacket(), fis::dataset::testing::accountPacket());
}

TEST(ChangeLogTest, DataOfADatasetWithoutDataIsNull) {
  ClientDataSet ds;
  EXPECT_TRUE(ds.data().isNull());
  EXPECT_TRUE(ds.delta().isNull());
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_THROW(ds.toPacket(), DatabaseError);
  loadAccounts(ds);
  setName(ds, 1, Variant("a"));
  ds.close();  // a closed dataset keeps its records and changes
  EXPECT_EQ(ds.changeCount(), 1);
  EXPECT_EQ(DataPacket::fromVariant(ds.data()).rows.size(), 3u);
  // Assigning Empty drops the data itself, which closing did not do.
  ds.setData(Variant());
  EXPECT_TRUE(ds.data().isNull());
}
