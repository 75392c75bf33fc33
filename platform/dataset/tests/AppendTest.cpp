// Appending a packet's rows to an open dataset: the rows arrive as unchanged data, the change
// log stays as it was, and a packet of other fields is refused without a change.
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "DatabaseError.h"

using namespace fis::dataset;
using fis::com::Variant;
using fis::dataset::testing::accountPacket;
using fis::dataset::testing::loadAccounts;

namespace {

// Appends packets to a loaded dataset and checks which rows show, in what order, and what the
// change log holds. ids reads the FID values by walking from the first record to Eof, so it leaves
// the cursor at the end and a test must move again before it reads a particular record. morePacket
// supplies rows 4 and 5 under the account fields, and the refusal cases each spoil one copy of it.
std::vector<int> ids(ClientDataSet& ds) {
  std::vector<int> out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.fieldByName("FID").asInteger());
  return out;
}

// The field list comes from accountPacket, so it matches the loaded dataset; only the rows are
// replaced.
DataPacket morePacket() {
  DataPacket p = accountPacket();
  p.rows = {{Variant(4), Variant("loan"), Variant(1.5)}, {Variant(5), Variant("fund"), Variant::null()}};
  return p;
}

}  // namespace

TEST(AppendTest, RowsArriveAtTheEndOutsideTheChangeLog) {
  ClientDataSet ds;
  loadAccounts(ds);
  ds.first();
  // A logged edit has to exist before the append, otherwise the later counts could not tell an
  // untouched log from an empty one.
  ds.edit();
  ds.fieldByName("FName").setAsString("petty cash");
  ds.post();
  ASSERT_EQ(ds.changeCount(), 1);
  ds.appendData(morePacket().toVariant());
  EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ds.changeCount(), 1);  // only the edit made before
  EXPECT_EQ(ds.deltaPacket().records.size(), 1u);
  ds.last();
  EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
  EXPECT_TRUE(ds.fieldByName("FAmount").isNull());
  // Cancelling the updates undoes the edit, not the appended rows.
  ds.cancelUpdates();
  EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3, 4, 5}));
  ds.first();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "cash");
  // Empty adds nothing.
  ds.appendData(Variant());
  EXPECT_EQ(ds.recordCount(), 5);
}

TEST(AppendTest, FilterAndIndexCoverTheAppendedRows) {
  ClientDataSet ds;
  loadAccounts(ds);
  // By name and with FID > 2, only stock is visible before the append; both new rows pass the
  // filter and sort ahead of it.
  ds.setIndexFieldNames("FName");
  ds.setFilter("FID > 2");
  ds.setFiltered(true);
  ds.first();
  ASSERT_EQ(ds.fieldByName("FID").asInteger(), 3);
  ds.appendPacket(morePacket());
  // fund, loan, stock; the current record stays the one it was.
  EXPECT_EQ(ds.fieldByName("FID").asInteger(), 3);
  EXPECT_EQ(ids(ds), (std::vector<int>{5, 4, 3}));
}

TEST(AppendTest, APacketsOwnChangesAreNotTaken) {
  ClientDataSet source;
  source.loadFromPacket(morePacket());
  source.first();
  source.edit();
  source.fieldByName("FName").setAsString("bond");
  source.post();
  ClientDataSet ds;
  loadAccounts(ds);
  ds.appendData(source.data());
  EXPECT_EQ(ds.changeCount(), 0);
  // Record 4 is the first appended row, after the three loaded ones. It shows the edited name, so
  // the source's current value arrives while its log entry does not.
  ds.setRecNo(4);
  EXPECT_EQ(ds.fieldByName("FName").asString(), "bond");
  EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
}

TEST(AppendTest, OtherFieldsOrAClosedDatasetAreRefusedWithoutAChange) {
  struct Case {
    const char* what;
    std::function<void(DataPacket&)> change;
    // A fragment that the exception text must contain. The empty one matches whatever the text is.
    const char* message;
  };
  const Case cases[] = {
      {"one field fewer", [](DataPacket& p) {
         p.fields.pop_back();
         // The rows shrink with the field list, so the field count is the only mismatch.
         for (auto& r : p.rows) r.pop_back();
       }, "has 2 fields"},
      {"another name", [](DataPacket& p) { p.fields[1].name = "FTitle"; }, "'FTitle'"},
      {"another type", [](DataPacket& p) { p.fields[0].type = FieldType::String; p.fields[0].size = 10; }, "Field 1"},
      {"another size", [](DataPacket& p) { p.fields[1].size = 80; }, "size 80"},
      {"a short row", [](DataPacket& p) { p.rows[1].pop_back(); }, "wrong number"},
      {"a value of the wrong kind", [](DataPacket& p) { p.rows[1][0] = Variant("x"); }, ""},
  };
  for (const auto& c : cases) {
    ClientDataSet ds;
    loadAccounts(ds);
    DataPacket p = morePacket();
    c.change(p);
    try {
      ds.appendPacket(p);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    // Two cases spoil the second row, so an append that kept the first row before failing would
    // show here as 1, 2, 3, 4.
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 3})) << c.what;
  }
  // The name comparison ignores case, as field lookup does.
  ClientDataSet ds;
  loadAccounts(ds);
  DataPacket p = morePacket();
  p.fields[1].name = "FNAME";
  ds.appendPacket(p);
  EXPECT_EQ(ds.recordCount(), 5);
  ds.close();
  EXPECT_THROW(ds.appendPacket(morePacket()), DatabaseError);
}
