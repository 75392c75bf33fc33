// The statements and parameters the resolver makes from client-dataset deltas.
#include <gtest/gtest.h>

#include "ClientDataSet.h"
#include "DatabaseError.h"
#include "Resolver.h"

using namespace fis::dataset;
using fis::com::Bytes;
using fis::com::Variant;

namespace {

const Variant N = Variant::null();

// The two records differ so that both WHERE forms occur: record 2 has a Null name, memo and stamp
// where record 1 has values. FID is read-only and FStamp is out of updates, so the expected SET
// lists name neither, though both can still appear in a WHERE.
DataPacket voucherPacket() {
  DataPacket p;
  p.fields = {{.name = "FID", .type = FieldType::AutoInc, .readOnly = true},
              {.name = "FNumber", .type = FieldType::String, .size = 20},
              {.name = "FName", .type = FieldType::String, .size = 40},
              {.name = "FAmount", .type = FieldType::Float},
              {.name = "FMemo", .type = FieldType::Memo},
              {.name = "FStamp", .type = FieldType::String, .inUpdate = false}};
  p.rows = {{Variant(1), Variant("001"), Variant("cash"), Variant(10.0), Variant("m"), Variant("s1")},
            {Variant(2), Variant("002"), N, Variant(5.0), N, N}};
  return p;
}

struct Expected {
  std::string text;
  std::vector<Variant> values;
};

// The size check ends this helper, not the calling test, and keeps the loop from indexing past
// `want`. Parameters are compared by value alone; their types are checked in
// ParametersCarryTheFieldTypes.
void expectStatements(const std::vector<SqlStatement>& got, const std::vector<Expected>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << what;
    std::vector<Variant> values;
    for (const auto& p : got[i].params) values.push_back(p.value);
    EXPECT_EQ(values, want[i].values) << what << ": " << got[i].text;
  }
}

// Edits record 1 (name, amount, memo, stamp), deletes record 2, inserts a record.
DeltaPacket sampleDelta() {
  ClientDataSet ds;
  ds.loadFromPacket(voucherPacket());
  ds.first();
  ds.edit();
  ds.fieldByName("FName").setAsString("cash2");
  // Clearing a field counts as a change, so the update has to write FAmount with a Null parameter
  // instead of leaving it out.
  ds.fieldByName("FAmount").clear();
  ds.fieldByName("FMemo").setAsString("memo2");
  ds.fieldByName("FStamp").setAsString("s2");
  ds.post();
  ds.next();
  ds.deleteRecord();
  ds.append();
  ds.fieldByName("FNumber").setAsString("003");
  // On an inserted record, too, a cleared field counts as assigned: the expected INSERT names
  // FAmount with Null, but not FName and FMemo, which were not touched.
  ds.fieldByName("FAmount").clear();
  ds.fieldByName("FStamp").setAsString("s3");
  ds.post();
  return ds.deltaPacket();
}

}  // namespace

TEST(ResolverTest, StatementsForEachUpdateMode) {
  struct Case {
    const char* what;
    const char* keyFields;
    const char* noUpdate;
    UpdateMode mode;
    std::vector<Expected> want;
  };
  // In the where-all delete, five conditions take three values, because an IS NULL condition has
  // no parameter. The conditions compare the original values, so the update looks for "cash" while
  // it writes "cash2".
  const Case cases[] = {
      {"key only", "FNumber", "", UpdateMode::WhereKeyOnly,
       {{"UPDATE ZQ_V SET FName = ?, FAmount = ?, FMemo = ? WHERE FNumber = ?",
         {Variant("cash2"), N, Variant("memo2"), Variant("001")}},
        {"DELETE FROM ZQ_V WHERE FNumber = ?", {Variant("002")}},
        {"INSERT INTO ZQ_V (FNumber, FAmount) VALUES (?, ?)", {Variant("003"), N}}}},
      {"two keys, unknown names ignored", "fid;FNope;FNumber", "", UpdateMode::WhereKeyOnly,
       {{"UPDATE ZQ_V SET FName = ?, FAmount = ?, FMemo = ? WHERE FID = ? AND FNumber = ?",
         {Variant("cash2"), N, Variant("memo2"), Variant(1), Variant("001")}},
        {"DELETE FROM ZQ_V WHERE FID = ? AND FNumber = ?", {Variant(2), Variant("002")}},
        {"INSERT INTO ZQ_V (FNumber, FAmount) VALUES (?, ?)", {Variant("003"), N}}}},
      {"where all: originals, IS NULL, no memo", "FNope", "", UpdateMode::WhereAll,
       {{"UPDATE ZQ_V SET FName = ?, FAmount = ?, FMemo = ? WHERE FID = ? AND FNumber = ? AND FName = ? AND "
         "FAmount = ? AND FStamp = ?",
         {Variant("cash2"), N, Variant("memo2"), Variant(1), Variant("001"), Variant("cash"), Variant(10.0),
          Variant("s1")}},
        {"DELETE FROM ZQ_V WHERE FID = ? AND FNumber = ? AND FName IS NULL AND FAmount = ? AND FStamp IS NULL",
         {Variant(2), Variant("002"), Variant(5.0)}},
        {"INSERT INTO ZQ_V (FNumber, FAmount) VALUES (?, ?)", {Variant("003"), N}}}},
      {"fields not to write", "FNumber", "FName;FMemo", UpdateMode::WhereKeyOnly,
       {{"UPDATE ZQ_V SET FAmount = ? WHERE FNumber = ?", {N, Variant("001")}},
        {"DELETE FROM ZQ_V WHERE FNumber = ?", {Variant("002")}},
        {"INSERT INTO ZQ_V (FNumber, FAmount) VALUES (?, ?)", {Variant("003"), N}}}},
  };
  for (const auto& c : cases) {
    // Each case starts from a new delta, because prepareDelta marks key and unwritten fields in
    // the delta itself and the marks of one case would reach the next.
    DeltaPacket d = sampleDelta();
    // The returned mode depends on whether a listed key name matches a field: "fid;FNope;FNumber"
    // finds two, without regard to case, and gives WhereKeyOnly; "FNope" finds none and gives
    // WhereAll.
    EXPECT_EQ(Resolver::prepareDelta(d, c.keyFields, c.noUpdate), c.mode) << c.what;
    expectStatements(Resolver::generate(d, "ZQ_V", c.mode), c.want, c.what);
  }
}

TEST(ResolverTest, ParametersCarryTheFieldTypes) {
  DeltaPacket d = sampleDelta();
  Resolver::prepareDelta(d, "FNumber", "");
  auto st = Resolver::generate(d, "ZQ_V", UpdateMode::WhereKeyOnly);
  // The SET parameters come before those of the WHERE: FName, FAmount, FMemo, then the key
  // FNumber. Index 1 is therefore FAmount, which keeps its Float type although its value is Null.
  ASSERT_EQ(st[0].params.size(), 4u);
  EXPECT_EQ(st[0].params[1].type, FieldType::Float);
  EXPECT_EQ(st[0].params[1].field, "FAmount");
  EXPECT_EQ(st[0].kind, UpdateStatus::Modified);
  EXPECT_EQ(st[2].kind, UpdateStatus::Inserted);
}

// The condition holds the key and the originals of the changed fields. FMemo changed but is not
// compared, being a memo; FStamp is compared although it is not written.
TEST(ResolverTest, WhereChangedUsesTheKeyAndTheChangedFields) {
  DeltaPacket d = sampleDelta();
  Resolver::prepareDelta(d, "FNumber", "");
  auto st = Resolver::generate(d, "ZQ_V", UpdateMode::WhereChanged);
  EXPECT_EQ(st[0].text, "UPDATE ZQ_V SET FName = ?, FAmount = ?, FMemo = ? WHERE FNumber = ? AND FName = ? AND FAmount = ? AND FStamp = ?");
}

TEST(ResolverTest, RecordsWithNothingToWriteAreSkipped) {
  ClientDataSet ds;
  ds.loadFromPacket(voucherPacket());
  ds.first();
  ds.edit();
  ds.fieldByName("FStamp").setAsString("only a field that is not written");
  ds.post();
  ds.append();  // nothing assigned
  ds.post();
  DeltaPacket d = ds.deltaPacket();
  // Both records are in the delta, so the single statement expected below shows that generate
  // drops the edit. The empty insert still has to create a row, hence DEFAULT VALUES.
  ASSERT_EQ(d.records.size(), 2u);
  expectStatements(Resolver::generate(d, "T", UpdateMode::WhereAll), {{"INSERT INTO T DEFAULT VALUES", {}}}, "skip");
}

// Table and field names become part of the statement text and cannot be bound as parameters, so
// generate has to refuse names that are not plain identifiers. A qualified name and a non-ASCII
// name still pass.
TEST(ResolverTest, RefusesWhatCouldChangeTheStatement) {
  DeltaPacket d = sampleDelta();
  const char* badTables[] = {"", "T; DROP TABLE X", "T --", "1T", "T.", ".T", "[T]", "T WHERE 1=1"};
  for (const char* t : badTables) EXPECT_THROW(Resolver::generate(d, t, UpdateMode::WhereAll), DatabaseError) << t;
  EXPECT_NO_THROW(Resolver::generate(d, "dbo.ZQ_V", UpdateMode::WhereAll));
  EXPECT_NO_THROW(Resolver::generate(d, "凭证表", UpdateMode::WhereAll));
  DeltaPacket evil = d;
  // Index 2 is FName, a field that the update writes, so its name would land in the SET list.
  evil.fields[2].name = "FName = FName --";
  EXPECT_THROW(Resolver::generate(evil, "T", UpdateMode::WhereAll), DatabaseError);
  // A delete that would have no WHERE is refused instead of emptying the table.
  DeltaPacket blobsOnly;
  blobsOnly.fields = {{.name = "FPic", .type = FieldType::Blob}};
  blobsOnly.records = {{UpdateStatus::Deleted, {Variant(Bytes{1})}, {}}};
  EXPECT_THROW(Resolver::generate(blobsOnly, "T", UpdateMode::WhereAll), DatabaseError);
  // The sample delta has not gone through prepareDelta here, so no field is marked as a key and
  // WhereKeyOnly has nothing to build a condition from.
  DeltaPacket noKey = d;
  EXPECT_THROW(Resolver::generate(noKey, "T", UpdateMode::WhereKeyOnly), DatabaseError);
}

TEST(ResolverTest, TableNameOfAQuery) {
  struct Case {
    const char* sql;
    const char* table;
  };
  // "FromDate" checks that "from" counts only as a whole word, and the line break after FROM
  // checks that other white space than a blank is passed over.
  const Case cases[] = {
      {"select * from ZQ_COMPANY where 1=2", "ZQ_COMPANY"},
      {"SELECT * FROM\r\n  dbo.T_A WHERE 1=2", "dbo.T_A"},
      {"select FromDate from T_B", "T_B"},
      {"select 1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolver::tableNameOf(c.sql), c.table) << c.sql;
}

TEST(ResolverTest, ApplyStopsAtTheFirstStatementThatDoesNotHitOneRow) {
  DeltaPacket d = sampleDelta();
  Resolver::prepareDelta(d, "FNumber", "");
  struct Case {
    std::vector<int64_t> affected;
    size_t run;  // statements run before the apply ends
    bool ok;
  };
  const Case cases[] = {
      {{1, 1, 1}, 3, true},
      {{0, 1, 1}, 1, false},  // changed or deleted by someone else
      {{1, 2, 1}, 2, false},  // a key that is not unique
  };
  for (const auto& c : cases) {
    size_t run = 0;
    // `run` both picks the next row count and counts the calls. Reading with at() makes a call
    // beyond the listed counts throw instead of reading past the vector.
    auto exec = [&](const SqlStatement&) { return c.affected.at(run++); };
    if (c.ok) {
      EXPECT_EQ(Resolver::apply(d, "ZQ_V", UpdateMode::WhereKeyOnly, exec), 3u);
    } else {
      try {
        Resolver::apply(d, "ZQ_V", UpdateMode::WhereKeyOnly, exec);
        // Reached only when apply returns without an exception, which would mean that a wrong row
        // count was accepted.
        ADD_FAILURE() << "applied";
      } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Record not found or changed by another user");
      }
    }
    // With counts 1, 2, 1 the second statement hits two rows, so two statements have run and the
    // third must not.
    EXPECT_EQ(run, c.run);
  }
}
