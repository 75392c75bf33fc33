/*
 * Tests the path from a server query through a ClientDataSet and back to the server as a delta,
 * together with the helpers that build, index and display such datasets. The fixture's fake object
 * answers each query with the same three-row packet and keeps the statements and update arguments
 * it receives. Tests open a dataset, edit it, and compare its change log with what was sent.
 * Changes must stay in the log until the server has accepted them. Tests that need other data
 * replace the query handler.
 */
#include <gtest/gtest.h>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DeltaPacket.h"
#include "FakeData.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;
using com::VariantList;
using dataset::ClientDataSet;
using dataset::FieldType;
using testing::FakeDataObj;
using testing::makeDemoDataObj;

// The order of the fields is binding, because demoPacket fills its rows by position and the table
// model test addresses columns by number.
dataset::FieldDefs demoDefs() {
  return {{.name = "FID", .type = FieldType::Integer, .inKey = true},
          {.name = "FName", .type = FieldType::String, .size = 40},
          {.name = "FAmount", .type = FieldType::Float}};
}

// The values are chosen so that sorting can be told apart: descending by amount starts with cash
// (10.5), descending by name with stock.
Variant demoPacket() {
  dataset::DataPacket p;
  p.fields = demoDefs();
  p.rows = {{Variant(1), Variant("cash"), Variant(10.5)}, {Variant(2), Variant("bank"), Variant(3.0)},
            {Variant(3), Variant("stock"), Variant(7.25)}};
  return p.toVariant();
}

// Gives each test a data object whose read and update calls succeed and are recorded. The handlers
// refer to the fixture's own members, so the object must not be called after the fixture is gone.
class DataSetTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    // Has to run first, because it resets the session and UserInfo and would discard the object
    // and token set below.
    SessionTest::SetUp();
    data = makeDemoDataObj();
    data->on("GetDataBySQL", [this](VariantList& a) {
      sqls.push_back(a[1].toStringOr());
      return demoPacket();
    });
    // The demo object has no handler for the two update methods. Without these, a save would fail
    // with an unknown name error.
    data->on("UpdateData", [this](VariantList& a) {
      deltas.push_back(a);
      return Variant();
    });
    data->on("UpdateWithCmd", [this](VariantList& a) {
      deltas.push_back(a);
      return Variant();
    });
    session().DataObj = data;
    UserInfo.DBToken = "tok";
  }
  std::shared_ptr<FakeDataObj> data;
  std::vector<std::string> sqls;
  // Holds the complete argument list of each update, in the order token, statement, delta.
  std::vector<VariantList> deltas;
};

TEST_F(DataSetTest, UpdateSendsTheDeltaOnceAndMergesAfterSuccess) {
  ClientDataSet ds;
  OpenDataSetBySQL(ds, "select * from T");
  EXPECT_FALSE(UpdateData("select * from T where 1=2", ds));  // no changes: no call
  EXPECT_TRUE(deltas.empty());
  ds.first();
  ds.edit();
  ds.fieldByName("FName").setAsString("petty cash");  // left pending: UpdateData posts it
  EXPECT_TRUE(UpdateData("select * from T where 1=2", ds));
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0][0], Variant("tok"));
  EXPECT_EQ(deltas[0][1], Variant("select * from T where 1=2"));
  // The delta describes all three fields, although only FName was changed.
  const auto delta = dataset::DeltaPacket::fromVariant(deltas[0][2]);
  EXPECT_EQ(delta.fields.size(), 3u);
  // After a successful send the changes become part of the data, so the log is empty but the new
  // value remains.
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(ds.fieldByName("FName").asString(), "petty cash");

  ds.edit();
  ds.fieldByName("FAmount").setAsFloat(1);
  ds.post();
  // SaveTableChanges builds its own statement from the table name. The condition 1=2 matches no
  // row, so the statement only describes the table.
  EXPECT_TRUE(SaveTableChanges(ds, "T"));
  ASSERT_EQ(deltas.size(), 2u);
  EXPECT_EQ(deltas[1][1], Variant("Select * from T where 1=2"));
}

// The merge must wait for the server's success. If the log were cleared before the call, a No at
// the prompt would lose the user's edit.
TEST_F(DataSetTest, DeclinedRepeatKeepsTheChangesAndEndsTheOperation) {
  UserInfo.IsRemote = true;
  ClientDataSet ds;
  OpenDataSetBySQL(ds, "select * from T");
  ds.edit();
  ds.fieldByName("FName").setAsString("changed");
  ds.post();
  // Limited to UpdateData, so a read made on the way would not use up the failure.
  data->failNext(-301, "session unknown", "UpdateData");
  messages->answers = {IDNO_};
  bool reportedSaved = false;
  EXPECT_THROW(
      {
        UpdateData("select * from T where 1=2", ds);
        reportedSaved = true;
      },
      SilentAbort);
  EXPECT_FALSE(reportedSaved);
  EXPECT_EQ(ds.changeCount(), 1);  // nothing lost: the edit is still there to be saved
}

// An empty list keeps all fields, a plain list keeps those named, and a leading # drops those
// named. For example, "# fid , famount" leaves only FName. Commas and semicolons both separate,
// while spaces and case are ignored. FRecNo is added at the end on request.
TEST_F(DataSetTest, MakeCdsFromDefsKeepsOrDropsFields) {
  struct {
    const char* list;
    bool recNo;
    std::vector<std::string> fields;
  } cases[] = {
      {"", false, {"FID", "FName", "FAmount"}},
      {"fid;FAMOUNT", false, {"FID", "FAmount"}},
      {"#FName", true, {"FID", "FAmount", "FRecNo"}},
      {"# fid , famount", false, {"FName"}},
      {"", true, {"FID", "FName", "FAmount", "FRecNo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    ClientDataSet ds;
    EXPECT_TRUE(MakeCdsFromDefs(ds, demoDefs(), c.recNo, c.list));
    EXPECT_TRUE(ds.active());
    EXPECT_TRUE(ds.isEmpty());
    std::vector<std::string> names;
    for (int i = 0; i < ds.fieldCount(); ++i) names.push_back(ds.field(i).fieldName());
    EXPECT_EQ(names, c.fields);
  }
}

// With the flag set, only the names marked with # form the index, so "FName,#FAmount" sorts by
// amount alone: 10.5 first and 3.0 last. Without it, the listed field is used. Both sort in
// descending order.
TEST_F(DataSetTest, SetCdsIndexDescendingOnTheListedOrFlaggedFields) {
  ClientDataSet ds;
  OpenDataSetBySQL(ds, "select * from T");
  SetCdsIndex(ds, "FName,#FAmount", true);
  EXPECT_EQ(ds.indexName(), "index1");
  ds.first();
  EXPECT_EQ(ds.fieldByName("FAmount").asFloat(), 10.5);
  ds.last();
  EXPECT_EQ(ds.fieldByName("FAmount").asFloat(), 3.0);
  SetCdsIndex(ds, "FName", false);  // an index is selected already: unchanged
  ds.first();
  // An index on FName would put stock first, with 7.25. Seeing 10.5 proves that the first index is
  // still in use.
  EXPECT_EQ(ds.fieldByName("FAmount").asFloat(), 10.5);
  ClientDataSet byName;
  OpenDataSetBySQL(byName, "select * from T");
  SetCdsIndex(byName, "FName", false);
  byName.first();
  EXPECT_EQ(byName.fieldByName("FName").asString(), "stock");
}

TEST_F(DataSetTest, TemplateScripts) {
  EXPECT_EQ(TemplateScriptSql(1, "T-01"), "select * from vx_Scripter where FtempNumber='T-01'");
  // Each quote in the template number is doubled, so the whole text stays inside one SQL literal.
  EXPECT_EQ(TemplateScriptSql(1, "x' or '1'='1"), "select * from vx_Scripter where FtempNumber='x'' or ''1''=''1'");
  EXPECT_EQ(TemplateScriptSql(0, "ignored"), "select * from vx_testScript where FtempNumber='A-Test-001'");
  // A later handler replaces the fixture's one for the same method, so the three-row packet is no
  // longer served.
  data->on("GetDataBySQL", [](VariantList&) {
    dataset::DataPacket p;
    p.fields = {{.name = "FtempNumber", .type = FieldType::String, .size = 20}, {.name = "Fscripter", .type = FieldType::Blob}};
    p.rows = {{Variant("T-01"), Variant(com::Bytes{'b', 'e', 'g', 'i', 'n'})}};
    return p.toVariant();
  });
  EXPECT_EQ(ReadTemplateScript(1, "T-01"), "begin");
  data->on("GetDataBySQL", [](VariantList&) {
    dataset::DataPacket p;
    p.fields = {{.name = "Fscripter", .type = FieldType::Blob}};
    return p.toVariant();
  });
  // A query without rows gives an empty script, not an error.
  EXPECT_EQ(ReadTemplateScript(1, "none"), "");
}

// The steps build on each other: the change count and the visible rows at the end depend on every
// edit before them.
TEST_F(DataSetTest, TableModelReadsAndEditsThroughTheChangeLog) {
  ClientDataSet ds;
  OpenDataSetBySQL(ds, "select * from T");
  CdsTableModel model(ds);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString().toStdString(), "FName");
  model.setCaptions({"编号", "名称"});
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString().toStdString(), "名称");
  // Only two captions were given, so the third column falls back to its field name.
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString().toStdString(), "FAmount");
  EXPECT_EQ(model.data(model.index(1, 1)).toString().toStdString(), "bank");
  EXPECT_DOUBLE_EQ(model.data(model.index(2, 2)).toDouble(), 7.25);
  ds.first();
  const auto before = ds.bookmark();
  model.data(model.index(2, 1));
  EXPECT_EQ(ds.bookmark(), before);  // reading leaves the dataset's cursor alone

  // The text from the editor is converted to the field's type, and the edit is posted at once,
  // which the change count shows.
  EXPECT_TRUE(model.setData(model.index(1, 2), "4.5"));
  EXPECT_EQ(ds.changeCount(), 1);
  EXPECT_DOUBLE_EQ(model.data(model.index(1, 2)).toDouble(), 4.5);
  EXPECT_EQ(model.data(model.index(1, 2), CdsTableModel::UpdateStatusRole).toInt(),
            static_cast<int>(dataset::UpdateStatus::Modified));
  EXPECT_FALSE(model.setData(model.index(1, 0), "not a number"));  // refused, shown
  EXPECT_EQ(messages->shown.size(), 1u);
  // The refused value must not leave the dataset in the middle of an edit, so the state is Browse
  // again and the log still holds one change.
  EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
  EXPECT_EQ(ds.changeCount(), 1);

  EXPECT_TRUE(model.removeRows(0, 1));
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_TRUE(model.insertRows(2, 1));
  EXPECT_EQ(model.rowCount(), 3);
  // One modified, one deleted and one inserted row make three.
  EXPECT_EQ(ds.changeCount(), 3);

  // Changes made elsewhere show after refresh; a filter narrows the rows.
  ds.setFilter("FID > 2");
  ds.setFiltered(true);
  model.refresh();
  // Row 1 was deleted, row 2 fails the condition and the inserted row has no FID above 2, so only
  // stock remains.
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 1)).toString().toStdString(), "stock");
  model.setReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  // The flag alone only keeps a view from opening an editor. A direct call has to be refused as
  // well.
  EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
}

}  // namespace
}  // namespace fis::app
