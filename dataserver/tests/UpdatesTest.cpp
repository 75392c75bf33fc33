// Deltas applied by UpdateData, UpdateWithCmd and AlterMultiData.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "DeltaPacket.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::Variant;
using fis::dataset::DeltaPacket;
using fis::dataset::DeltaRecord;
using fis::dataset::UpdateStatus;

namespace {

// Supplies deltas whose old values are a snapshot of T_ITEM. A test can take the snapshot, let
// another object change a row, then apply the delta to see whether the outdated row is noticed.
class Updates : public DbFixture {
 protected:
  // A delta over the rows of T_ITEM as the object returned them: FName of each given FID
  // changed to the given text.
  DeltaPacket renames(std::shared_ptr<coDspCore> o, const std::string& t, std::vector<std::pair<int, std::string>> edits) {
    auto p = packet(o->call("GetDataBySQL", {Variant(t), Variant("select * from T_ITEM order by FID"), Variant(-1)}));
    DeltaPacket d;
    d.fields = p.fields;
    for (const auto& [id, name] : edits) {
      for (const auto& row : p.rows) {
        // A FID that isn't in the table adds no record, so the delta silently stays shorter.
        if (row[0].toInt32() != id) continue;
        DeltaRecord r;
        r.status = UpdateStatus::Modified;
        r.oldValues = row;
        // Slot 1 is FName in the order of select *; the other new values stay Empty, so the record
        // carries a single change next to the full old row.
        r.newValues.assign(row.size(), Variant());
        r.newValues[1] = name;
        d.records.push_back(r);
      }
    }
    return d;
  }
  std::string nameOf(const std::string& db, int id) {
    return direct(db)->scalar("select FName from T_ITEM where FID = ?", {Variant(id)}).toStringOr("<none>");
  }
};

}  // namespace

TEST_F(Updates, ARowChangedMeanwhileFailsTheWholeDelta) {
  std::string t = addAccountSet("u1", {kItemTable});
  fillItems("u1", 3);
  direct("u1")->execute("update T_ITEM set FMemo = 'a memo the WHERE of where-all leaves out' where FID = 3");
  auto a = object();
  auto b = object();
  DeltaPacket d = renames(a, t, {{1, "one"}, {2, "two"}});
  // The delta already holds the old FAmount of row 2, so this update makes it outdated. Row 1
  // still matches and stands first, which lets the checks below show that its update is undone
  // with the rest.
  b->call("SQLCmd", {Variant(t), Variant("update T_ITEM set FAmount = 99 where FID = 2")});
  EXPECT_NE(codeOf([&] { a->call("UpdateData", {Variant(t), Variant("select * from T_ITEM where 1=2"), d.toVariant()}); }), 0);
  EXPECT_EQ(nameOf("u1", 1), "item 1");  // nothing of the delta stays
  EXPECT_EQ(nameOf("u1", 2), "item 2");
  // Unchanged rows apply.
  DeltaPacket ok = renames(a, t, {{1, "one"}, {3, "three"}});
  a->call("UpdateData", {Variant(t), Variant("select * from t_item where 1=2"), ok.toVariant()});
  EXPECT_EQ(nameOf("u1", 1), "one");
  EXPECT_EQ(nameOf("u1", 3), "three");
}

TEST_F(Updates, KeyListsOfAlterMultiData) {
  struct Case {
    const char* keys;
    const char* noUpdate;
    bool applies;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"FID", "", true, "renamed"},        // by the key alone: the concurrent change does not matter
      {"FNOPE", "", false, "item 1"},      // a key the delta lacks: where all, which sees the change
      {"", "", false, "item 1"},
      {"FID;FNOPE", "FName", true, "item 1"},  // FName not written
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh database per case keeps an applied rename or a changed amount from reaching the next
    // case, whose snapshot would then start from other values.
    std::string db = "u2_" + std::to_string(n++);
    sets_.clear();
    std::string t = addAccountSet(db, {kItemTable});
    fillItems(db, 2);
    auto a = object();
    DeltaPacket d = renames(a, t, {{1, "renamed"}});
    // FAmount changes after the snapshot while FID stays, so matching by key finds the row and
    // matching by the old values does not.
    object()->call("SQLCmd", {Variant(t), Variant("update T_ITEM set FAmount = 7 where FID = 1")});
    // The Empty first entry carries no delta and must not stop the one after it.
    Variant items = Variant::counted({Variant(), Variant::arrayOf({d.toVariant(), Variant("t_item"), Variant(c.keys), Variant(c.noUpdate)})});
    int32_t code = codeOf([&] { a->call("AlterMultiData", {Variant(t), items}); });
    EXPECT_EQ(code == 0, c.applies) << c.keys;
    EXPECT_EQ(nameOf(db, 1), c.nameAfter) << c.keys;
  }
}

TEST_F(Updates, SeveralDeltasAllOrNone) {
  std::string t = addAccountSet("u3", {kItemTable, "create table T_OTHER (FID integer not null primary key, FName varchar(40))"});
  fillItems("u3", 2);
  auto a = object();
  DeltaPacket good = renames(a, t, {{1, "first"}});
  DeltaPacket ins;
  ins.fields = good.fields;
  DeltaRecord r;
  r.status = UpdateStatus::Inserted;
  // fillItems has already stored FID 2, so this insert, second in the list, violates the primary
  // key. The values follow the order of the fields taken over from the good delta.
  r.newValues = {Variant(2), Variant("duplicate key"), Variant(), Variant()};
  ins.records.push_back(r);
  Variant items = Variant::counted({Variant::arrayOf({good.toVariant(), Variant("T_ITEM"), Variant("FID"), Variant("")}),
                                    Variant::arrayOf({ins.toVariant(), Variant("T_ITEM"), Variant("FID"), Variant("")})});
  EXPECT_NE(codeOf([&] { a->call("AlterMultiData", {Variant(t), items}); }), 0);
  EXPECT_EQ(nameOf("u3", 1), "item 1");
  // A table name that is not a plain name never reaches the SQL.
  Variant bad = Variant::counted({Variant::arrayOf({good.toVariant(), Variant("T_ITEM where 1=1 --"), Variant("FID"), Variant("")})});
  EXPECT_NE(codeOf([&] { a->call("AlterMultiData", {Variant(t), bad}); }), 0);
  EXPECT_EQ(nameOf("u3", 1), "item 1");
  // Counts from outside that pass the list's end are a format error; the object stays usable.
  const Variant badCounts[] = {
      Variant::arrayOf({Variant::arrayOf({good.toVariant(), Variant("T_ITEM"), Variant("FID"), Variant("")})}, INT32_MAX),
      Variant::arrayOf({Variant(), Variant()}, INT32_MAX - 1),
      Variant::arrayOf({Variant::arrayOf({good.toVariant(), Variant("T_ITEM"), Variant("FID"), Variant("")})}, 7),
  };
  for (const Variant& list : badCounts) {
    // Two of the lists end at INT32_MAX and the third claims seven items with one present.
    // AlterMultiData must report this exact code, ExecMultiSQL just some failure.
    EXPECT_EQ(codeOf([&] { a->call("AlterMultiData", {Variant(t), list}); }), -1008) << list.lowBound();
    EXPECT_NE(codeOf([&] { a->call("ExecMultiSQL", {Variant(t), list}); }), 0) << list.lowBound();
  }
  EXPECT_EQ(nameOf("u3", 1), "item 1");
  // The same object and the same delta succeed now, since the earlier failures left row 1 as it
  // was in the snapshot.
  a->call("AlterMultiData", {Variant(t), Variant::counted({Variant::arrayOf({good.toVariant(), Variant("T_ITEM"), Variant("FID"), Variant("")})})});
  EXPECT_EQ(nameOf("u3", 1), "first");
}

TEST_F(Updates, UpdateWithCmdRunsTheListThenTheDelta) {
  std::string t = addAccountSet("u4", {kItemTable});
  fillItems("u4", 2);
  auto a = object();
  DeltaPacket d = renames(a, t, {{2, "second"}});
  DeltaRecord del;
  del.status = UpdateStatus::Deleted;
  del.oldValues = d.records[0].oldValues;
  // The copied old values belong to row 2; key, name and amount are replaced so that they describe
  // row 1, the one to delete.
  del.oldValues[0] = 1;
  del.oldValues[1] = "item 1";
  del.oldValues[2] = Variant(fis::com::Currency::fromDouble(1.5));
  d.records.push_back(del);
  Variant list = Variant("insert into T_ITEM (FID, FName) values (10, 'ten')\r\nselect * from T_ITEM where 1=2");
  a->call("UpdateWithCmd", {Variant(t), list, d.toVariant()});
  EXPECT_EQ(nameOf("u4", 10), "ten");
  EXPECT_EQ(nameOf("u4", 2), "second");
  EXPECT_EQ(nameOf("u4", 1), "<none>");
  // The delta fails: the statements before it are undone too.
  DeltaPacket stale = d;
  // What remains is the rename of row 2 from "item 2", which the first call has already turned
  // into "second", so its old values no longer match.
  stale.records.resize(1);
  Variant list2 = Variant("insert into T_ITEM (FID, FName) values (11, 'eleven')\r\nselect * from T_ITEM where 1=2");
  EXPECT_NE(codeOf([&] { a->call("UpdateWithCmd", {Variant(t), list2, stale.toVariant()}); }), 0);
  EXPECT_EQ(nameOf("u4", 11), "<none>");
}
