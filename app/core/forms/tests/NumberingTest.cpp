// Document numbers: the previewed and the reserved numbers, the choice of the numbering row,
// reading the rows on show, and writing reserved numbers into the new rows of a save.
#include <gtest/gtest.h>

#include "MetadataFixture.h"
#include "PreDefine.h"
#include "SilentAbort.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::counterRow;
using testing::FormsTest;

class NumberingTest : public FormsTest {};

// The number is counter + previews * step + begin. For "step and begin" that is 56 + 3 * 2 + 1000
// = 1062, padded to six digits after the prefix: "SB001062". Kind 101 gives this text, kind 100
// the bare number.
TEST_F(NumberingTest, NumberValueFromTheRowAndTheCounter) {
  const struct {
    const char* what;
    Variant row;
    // Zero leaves the counter as read, and a negative count goes below it: 12 - 1 = 11.
    int preview;  // PreviewNext calls (negative: PreviewBack)
    int kind;
    Variant expected;
  } cases[] = {
      {"the first preview", counterRow("PO", 12, 1, 0, 5, 0, 100), 1, 101, Variant("PO00013")},
      {"as a number", counterRow("PO", 12, 1, 0, 5, 0, 100), 1, 100, Variant(13)},
      {"before any preview", counterRow("PO", 12, 1, 0, 5, 0, 100), 0, 101, Variant("PO00012")},
      {"step and begin", counterRow("SB", 56, 2, 1000, 6, 0, 100), 3, 101, Variant("SB001062")},
      {"back after a cancelled row", counterRow("PO", 12, 1, 0, 5, 0, 100), -1, 100, Variant(11)},
      {"length 0: no padding", counterRow("X", 7, 1, 0, 0, 0, 100), 1, 101, Variant("X8")},
      {"length 40 clamped to 30", counterRow("X", 7, 1, 0, 40, 0, 100), 1, 101,
       Variant("X" + std::string(29, '0') + "8")},
      {"a negative length is 0", counterRow("X", 7, 1, 0, -4, 0, 100), 1, 101, Variant("X8")},
      {"blanks of the prefix", counterRow("PO-  ", 0, 1, 0, 3, 0, 100), 1, 101, Variant("PO-001")},
      {"a number past 32 bits", counterRow("", 0, 1, 2147483647, 0, 0, 100), 1, 100, Variant(int64_t{2147483648})},
  };
  for (const auto& c : cases) {
    TPreDefine p(nullptr, 20);
    // The rows are set by hand in place of LoadRows, so the arithmetic is tested without a query.
    p.Rows = c.row;
    for (int k = 0; k < c.preview; ++k) p.PreviewNext();
    for (int k = 0; k > c.preview; --k) p.PreviewBack();
    Variant v;
    ASSERT_TRUE(p.NumberValue(c.kind, 100, false, v)) << c.what;
    EXPECT_EQ(v, c.expected) << c.what << ": " << v.debugString();
  }
  TPreDefine none(nullptr, 20);
  // Starts with a value, so the null check shows that a call without rows clears the result as
  // well as returning false.
  Variant v = Variant(1);
  EXPECT_FALSE(none.NumberValue(101, 100, false, v));
  EXPECT_TRUE(v.isNull());
}

TEST_F(NumberingTest, ThePreviewTakesTheRowOfTheTablesType) {
  // The values stand in the column order of the numbering query: FCodeFlag, FCurCode, FStep,
  // FBegin, FCodeLen, FCtrlType, FType. The last one, 100 or 110, is what the table's type is
  // matched against.
  const Variant rows = Variant::counted({Variant::counted({Variant("A"), Variant(1), Variant(1), Variant(0),
                                                           Variant(2), Variant(0), Variant(100)}),
                                         Variant::counted({Variant("B"), Variant(5), Variant(1), Variant(0),
                                                           Variant(2), Variant(0), Variant(110)})});
  const struct {
    Variant rows;
    int tableType;
    const char* expected;
  } cases[] = {
      {rows, 110, "B05"},  // the row of that type
      {rows, 100, "A01"},
      {rows, 120, "A01"},  // no row of that type: the first
      {rows, 0, "A01"},    // no type: the first
      {rows, -5, "A01"},
      {counterRow("C", 3, 1, 0, 2, 0, 100), 110, "C03"},  // one row serves every table
  };
  for (const auto& c : cases) {
    TPreDefine p(nullptr, 20);
    p.Rows = c.rows;
    Variant v;
    // No preview was made, so the counter shows unchanged: 5 padded to two digits gives "B05".
    ASSERT_TRUE(p.NumberValue(101, c.tableType, false, v));
    EXPECT_EQ(v, Variant(c.expected)) << c.tableType;
  }
}

TEST_F(NumberingTest, RowsAreReadOnShowAndAFormWithoutOneUsesNoNumber) {
  meta.add("S_UNCENTER", {{"FormID", Variant(20)}, {"FType", Variant(100)}, {"FCodeFlag", Variant("SB")},
                          {"FCurCode", Variant(56)}, {"FStep", Variant(1)}, {"FBegin", Variant(0)},
                          {"FCodeLen", Variant(6)}, {"FCtrlType", Variant(0)}});
  // Answers in the shape of the reservation: three elements, of which the third is the counter
  // row. The first two are sized by the requested count and are therefore empty when 0 numbers are
  // asked for.
  data->on("GetDocCode", [](com::VariantList& a) {
    Variant r = Variant::array(0, 3);
    r.atMut(0) = Variant::array(0, a[3].toInt32());
    r.atMut(1) = Variant::array(0, a[3].toInt32());
    r.atMut(2) = counterRow("", 0, 1, 1000000000, 10, 0, a[2].toInt32());
    return r;
  });
  TPreDefine with(nullptr, 20);
  with.LoadRows();
  // Form 20 has a numbering row of its own, so one query is enough and GetDocCode is not called.
  EXPECT_EQ(data->count("GetDocCode"), 0);
  ASSERT_EQ(data->count("GetDataList"), 1);
  EXPECT_EQ(data->calls.back().args[1].toString(),
            "select FCodeFlag,FCurCode,FStep,FBegin,FCodeLen,FCtrlType,FType from S_UNCENTER where FormID =20");
  with.PreviewNext();
  Variant v;
  with.NumberValue(101, 100, false, v);
  // 56 + 1 = 57, padded to six digits.
  EXPECT_EQ(v, Variant("SB000057"));

  TPreDefine without(nullptr, 23);
  without.LoadRows();
  ASSERT_EQ(data->count("GetDocCode"), 1) << "the form asks once";
  const auto& call = data->calls.back();
  EXPECT_EQ(call.args[1], Variant(23));
  EXPECT_EQ(call.args[2], Variant(100));
  EXPECT_EQ(call.args[3], Variant(0)) << "showing a form reserves no number";
  without.PreviewNext();
  without.NumberValue(100, 100, false, v);
  // The row from GetDocCode is used like one from the table: 0 + 1 + 1000000000.
  EXPECT_EQ(v, Variant(1000000001));
}

class SaveNumbersTest : public FormsTest {
 protected:
  // The base SetUp has to run first, because the handler below is registered on `data`, which the
  // constructor leaves empty.
  void SetUp() override {
    FormsTest::SetUp();
    table.FType = 100;
    table.HasDocNumber = true;
    TFormField no;
    no.FFieldID = "FBillNo";
    no.FPreDefType = 101;
    TFormField seq;
    seq.FFieldID = "FSeq";
    seq.FPreDefType = 100;
    TFormField name;
    name.FFieldID = "FName";
    table.Fields = {no, seq, name};
    table.DataSet = std::make_shared<dataset::ClientDataSet>();
    auto& ds = *table.DataSet;
    ds.fieldDefs() = {{.name = "FBillNo", .type = dataset::FieldType::String, .size = 20},
                      {.name = "FSeq", .type = dataset::FieldType::Integer},
                      {.name = "FName", .type = dataset::FieldType::String, .size = 20}};
    ds.createDataSet();
    ds.appendRecord({Variant("PO00001"), Variant(1), Variant("old")});
    // Turns the appended row into an unchanged, existing one. Without this it would count as a new
    // row and be given a number as well.
    ds.mergeChangeLog();
    numbering.HasNumbering = true;
    data->on("GetDocCode", [this](com::VariantList& a) {
      if (failReservation) throw com::OleError(-1, "counter locked");
      // The size of the reservation comes from the caller. The counter row in the answer always
      // says 20, standing for the last number reserved.
      const int n = a[3].toInt32();
      Variant r = Variant::array(0, 3);
      r.atMut(0) = Variant::array(0, n);
      r.atMut(1) = Variant::array(0, n);
      r.atMut(2) = counterRow("PO", 20, 1, 0, 5, 0, a[2].toInt32());
      return r;
    });
  }
  // Fills just the name, so the number columns stay Null until a preview or the save writes them.
  void addNew(const char* name) {
    table.DataSet->append();
    table.DataSet->fieldByName("FName").setAsString(name);
    table.DataSet->post();
  }
  // Walks the whole dataset and leaves the cursor at the end; a Null field comes out as an empty
  // string.
  std::vector<std::string> column(const char* field) {
    std::vector<std::string> out;
    auto& ds = *table.DataSet;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.fieldByName(field).asString());
    return out;
  }
  TFormTable table;
  TPreDefine numbering{nullptr, 20};
  bool failReservation = false;
};

TEST_F(SaveNumbersTest, NewRowsGetTheReservedNumbersEndingWithTheCounter) {
  addNew("a");
  addNew("b");
  addNew("c");
  table.DataSet->first();
  table.DataSet->next();  // the position the save keeps
  // The counter returned is the last of the block, so the first number is 20 - 3 + 1 = 18 and the
  // new rows get 18, 19 and 20 in their order.
  EXPECT_EQ(AssignDocNumbers(numbering, table), 3);
  ASSERT_EQ(data->count("GetDocCode"), 1) << "one reservation for the table's new rows";
  const auto& call = data->calls.back();
  EXPECT_EQ(call.args[1], Variant(20));
  EXPECT_EQ(call.args[2], Variant(100)) << "the table's type";
  EXPECT_EQ(call.args[3], Variant(3));
  EXPECT_EQ(column("FSeq"), (std::vector<std::string>{"1", "18", "19", "20"}));
  EXPECT_EQ(column("FBillNo"), (std::vector<std::string>{"PO00001", "PO00018", "PO00019", "PO00020"}));
  // The block is used up, so no reserved number may remain that a later save could hand out again.
  EXPECT_EQ(numbering.ReservedCounter, 0);
  // The rows are still new rows, the numbers in their delta; the old row is untouched.
  EXPECT_EQ(table.DataSet->changeCount(), 3);
  // Record 2 is the first new row. It must still be Inserted, not Modified, after the number was
  // written, so that the save inserts it.
  table.DataSet->setRecNo(2);
  EXPECT_EQ(table.DataSet->updateStatus(), dataset::UpdateStatus::Inserted);
  const auto delta = table.DataSet->deltaPacket();
  ASSERT_EQ(delta.records.size(), 3u);
  EXPECT_EQ(delta.records[0].newValues[0], Variant("PO00018"));
}

TEST_F(SaveNumbersTest, ANewRowShowsThePreviewInItsRequiredNumberColumns) {
  table.Fields[0].FInputed = 1;  // FBillNo required, FSeq not
  numbering.Rows = counterRow("PO", 12, 1, 0, 5, 0, 100);
  auto& ds = *table.DataSet;
  ds.append();
  // Has to come between append() and post(), as it writes into the row being edited.
  PreviewDocNumbers(numbering, table);
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "PO00013");
  EXPECT_TRUE(ds.fieldByName("FSeq").isNull()) << "not a required column";
  ds.cancel();
  // Cancelling the row does not touch the counter; the caller has to step it back, or the next row
  // would show PO00014 and leave a gap.
  numbering.PreviewBack();
  ds.append();
  PreviewDocNumbers(numbering, table);
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "PO00013") << "the cancelled row gave its number back";
  ds.post();
  ds.append();
  PreviewDocNumbers(numbering, table);
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "PO00014");
  // A table without numbering columns keeps the counter.
  table.HasDocNumber = false;
  PreviewDocNumbers(numbering, table);
  // Three previews and one step back make 2; the last call, on a table without numbering, adds
  // nothing.
  EXPECT_EQ(numbering.PreviewCounter, 2);
}

TEST_F(SaveNumbersTest, NothingIsReservedWithoutNewRowsOrNumberingColumns) {
  const struct {
    const char* what;
    bool formNumbered, tableNumbered;
    int newRows;
  } cases[] = {
      {"no new rows", true, true, 0},
      {"a table without numbering columns", true, false, 2},
      {"a form without numbering", false, true, 2},
  };
  for (const auto& c : cases) {
    // Run again by hand for each case, so that new rows left by the case before do not count in
    // this one.
    SetUp();
    data->calls.clear();
    numbering.HasNumbering = c.formNumbered;
    table.HasDocNumber = c.tableNumbered;
    for (int k = 0; k < c.newRows; ++k) addNew("n");
    // Leaves a changed row in each case. With no new rows it is the existing row that is modified,
    // which must not count as a new one.
    table.DataSet->edit();
    table.DataSet->fieldByName("FName").setAsString("changed");
    table.DataSet->post();
    EXPECT_EQ(AssignDocNumbers(numbering, table), 0) << c.what;
    EXPECT_EQ(data->count("GetDocCode"), 0) << c.what;
  }
}

TEST_F(SaveNumbersTest, AFailedReservationLeavesTheRowsWithoutNumbersAndEndsTheSave) {
  addNew("a");
  addNew("b");
  failReservation = true;
  EXPECT_THROW(AssignDocNumbers(numbering, table), SilentAbort);
  // The rows stay in the dataset with empty numbers, so the user's input is not lost and the save
  // can be tried again.
  EXPECT_EQ(column("FBillNo"), (std::vector<std::string>{"PO00001", "", ""}));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"counter locked"});
}

}  // namespace
}  // namespace fis::app
