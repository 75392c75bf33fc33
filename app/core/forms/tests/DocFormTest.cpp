// The document form over a fake data object: the condition that finds the opener's row, the
// preparation that closes a form without opener, header table or columns, a new document with
// its previewed number, 新单, and the new document that follows a save in mode 1.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>

#include "DeltaPacket.h"
#include "FrameBase.h"
#include "FrmDocSmp.h"
#include "Launcher.h"
#include "ListFormFixture.h"
#include "MessageService.h"
#include "ModalForm.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;
using dataset::FieldType;
using testing::makePacket;

// One opener row of every kind of column.
struct OpenerRow {
  // The values follow the order of the field definitions. The name contains an apostrophe to show
  // the doubling of quotes, and 14.5/24 of a day added to the date gives 14:30. FNull and FBin are
  // there to show which values yield no term.
  OpenerRow() {
    ds.fieldDefs() = {{.name = "FID", .type = FieldType::Integer},
                      {.name = "FName", .type = FieldType::String, .size = 40},
                      {.name = "FDate", .type = FieldType::Date},
                      {.name = "FWhen", .type = FieldType::DateTime},
                      {.name = "FRate", .type = FieldType::Float},
                      {.name = "FOk", .type = FieldType::Boolean},
                      {.name = "FMemo", .type = FieldType::Memo},
                      {.name = "FBin", .type = FieldType::Blob},
                      {.name = "FNull", .type = FieldType::String, .size = 10},
                      {.name = "FGuid", .type = FieldType::Guid, .size = 38}};
    ds.createDataSet();
    const double day = com::encodeDate(2025, 3, 31);
    ds.appendRecord({Variant(7), Variant("O'Neil"), Variant::fromDate(day), Variant::fromDate(day + 14.5 / 24),
                     Variant(0.13), Variant(true), Variant("多行\n备注"), Variant(com::Bytes{1, 2}), Variant::null(),
                     Variant("{00000000-0000-0000-0000-000000000001}")});
  }
  dataset::ClientDataSet ds;
};

// Calls DocumentCondition with hand-built descriptors, without a form or a session.
TEST(DocumentCondition, KeyColumnsFirstElseEveryColumnTheOpenerHas) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<const char*> columns;
    const char* expected;
  };
  // FElsewhere is the one name here that OpenerRow does not have.
  const std::vector<const char*> all = {"FID", "FName", "FDate", "FWhen", "FRate", "FOk",
                                        "FMemo", "FBin", "FNull", "FGuid", "FElsewhere"};
  // Two rules are easily confused: a key column the opener lacks makes the function fall back to
  // all columns, while a key column that exists but is Null gives an empty condition without any
  // fallback.
  const Case cases[] = {
      {"the key column alone", "FID", all, "FID=7"},
      {"keys with # and ; and blanks", "#FName; FID", all, "FName='O''Neil' and FID=7"},
      {"a key the opener lacks falls back to the columns", "FNoSuch", {"FID", "FRate"}, "FID=7 and FRate=0.13"},
      {"a Null key gives no term", "FNull", all, ""},
      {"every column: dates ISO, numbers in the C locale, no binary, Null or GUID terms", "", all,
       "FID=7 and FName='O''Neil' and FDate='2025-03-31' and FWhen='2025-03-31 14:30:00' and FRate=0.13 and FOk=1 "
       "and FMemo='多行\n备注'"},
      {"columns the opener lacks give nothing", "", {"FElsewhere"}, ""},
  };
  OpenerRow row;
  for (const Case& c : cases) {
    // Only the key text and the field names are filled; the other members keep their defaults, as
    // the condition takes the types from the opener's dataset.
    TFormTable t;
    t.FKeyField = c.keys;
    for (const char* f : c.columns) {
      TFormField d;
      d.FFieldID = f;
      t.Fields.push_back(d);
    }
    EXPECT_EQ(DocumentCondition(t, row.ds), c.expected) << c.name;
  }
  // No current row: nothing to find.
  row.ds.emptyDataSet();
  // The key column still exists here but there is no row to take a value from, so the result is
  // empty.
  TFormTable t;
  t.FKeyField = "FID";
  EXPECT_EQ(DocumentCondition(t, row.ds), "");
}

// Plays the server with a few members: `tables` holds the answer packets by table name, `sqls`
// collects the statements that loaded them, and `counter` is the last document number given out.
// Tests read `sqls` and the recorded calls to see what a form asked for.
class DocFormTest : public testing::ListFormTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the handlers below are registered on its `data` object.
    ListFormTest::SetUp();
    UserInfo.UserCode = "ADMIN";
    registerListForms();
    // A table answers its rows; with the condition "1=2" none of them.
    data->on("GetDataBySQL", [this](com::VariantList& a) -> Variant {
      // Only statements that contain " FROM " and the name of a table in `tables` are recorded;
      // the rest is answered from the metadata and does not count as a load. Apart from "1=2" no
      // condition is applied, so a query for one bill still gets every row of the packet.
      const std::string sql = a[1].toString();
      for (const auto& [name, packet] : tables)
        if (sql.find(" FROM " + name) != std::string::npos) {
          sqls.push_back(sql);
          if (sql.find(" where 1=2") == std::string::npos) return packet;
          // The columns stay and only the rows go, so a new document still gets a header with its
          // fields.
          dataset::DataPacket none = dataset::DataPacket::fromVariant(packet);
          none.rows.clear();
          return none.toVariant();
        }
      return meta.answerSql(sql);
    });
    data->on("GetDocCode", [this](com::VariantList& a) {
      // The counter rises by the requested count before the row is built, so the answer carries
      // the last number reserved: 12 and one new row give 13.
      const int n = a[3].toInt32();
      counter += n;
      Variant r = Variant::array(0, 3);
      r.atMut(0) = Variant::array(0, n);
      r.atMut(1) = Variant::array(0, n);
      r.atMut(2) = testing::counterRow("DC", counter, 1, 0, 5, 0, a[2].toInt32());
      return r;
    });
  }
  void TearDown() override {
    // The runner refers to locals of the finished test and must not outlive it.
    setFormRunner(nullptr);
    ListFormTest::TearDown();
  }
  // Form 70: top table zq_D (FBillNo numbered, FName required) keyed by FBillNo.
  void billForm(int id = 70) {
    addForm(id, 100, 0, 100, 0);
    addTable(id, 1, 100, "zq_D", "D", {{"FDataTable", Variant("zq_D")}, {"FKeyField", Variant("FBillNo")}});
    addField(id, 1, 0, "FBillNo", {{"FPreDefType", Variant(101)}, {"FInputed", Variant(1)}, {"FLinked", Variant(1)},
                                   {"FRow", Variant(1)}, {"FCol", Variant(1)}});
    addField(id, 1, 1, "FName", {{"FInputed", Variant(1)}, {"FLinked", Variant(1)}, {"FRow", Variant(1)}, {"FCol", Variant(3)}});
    // The row carries the current `counter`: with 12, step 1 and length 5 the first preview is
    // DC00013, which follows the last of the two bills below.
    meta.add("S_UNCENTER", {{"FormID", Variant(id)}, {"FType", Variant(100)}, {"FCodeFlag", Variant("DC")},
                            {"FCurCode", Variant(counter)}, {"FStep", Variant(1)}, {"FBegin", Variant(0)},
                            {"FCodeLen", Variant(5)}, {"FCtrlType", Variant(0)}});
    bills({{Variant("DC00011"), Variant("a")}, {Variant("DC00012"), Variant("b")}});
  }
  void bills(const std::vector<std::vector<Variant>>& rows) { tables["zq_D"] = makePacket({"FBillNo", "FName"}, rows); }
  // One text per save sent to the server, so the size of the result is the number of saves.
  std::vector<std::string> alterCalls() {
    std::vector<std::string> out;
    for (const auto& c : data->calls)
      if (c.method == "AlterMultiData") out.push_back(c.args[1].debugString());
    return out;
  }
  // Sends the deferred deletions as well, since no event loop runs that would destroy a closed
  // form.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  int counter = 12;
};

TEST_F(DocFormTest, ThePreparationClosesAFormWithoutOpenerHeaderOrRow) {
  struct Case {
    const char* name;
    bool opener;
    bool columns;
    bool openerRows;
    int mode;
    bool closes;
  };
  const Case cases[] = {
      {"no opener", false, true, true, dmNew, true},
      {"a header table without columns", true, false, true, dmNew, true},
      {"mode 2 on an empty list", true, true, false, dmEdit, true},
      {"mode 2 on a row", true, true, true, dmEdit, false},
      {"mode 1", true, true, true, dmNew, false},
  };
  int id = 71;
  for (const Case& c : cases) {
    // Each case gets a form number of its own, starting with 72, so the metadata of one case does
    // not mix with that of another.
    billForm(++id);
    // This has to follow billForm, which fills the table with two bills.
    if (!c.openerRows) bills({});
    sqls.clear();
    TFrmStruts* list = c.opener ? open(id * 100000 + 110) : nullptr;
    // The mode is set on the list, and the document is given the list as its opener.
    if (list) list->DocMode = c.mode;
    // Taken after the list has loaded, so a higher count later can only come from the document.
    const size_t listSqls = sqls.size();
    auto* doc = new TFrmDocSmp(id * 100000 + 111, "", list);
    doc->FormCreate();
    // The metadata refuses a table without columns; a descriptor can still lose them.
    if (!c.columns) doc->FormSet.TopTables[0].Fields.clear();
    // A form that closes itself is deleted, and the pointer then turns null; a plain pointer could
    // not be tested.
    QPointer<TFrmDocSmp> alive(doc);
    doc->show();
    settle();
    EXPECT_EQ(alive.isNull(), c.closes) << c.name;
    if (c.closes) EXPECT_EQ(sqls.size(), listSqls) << c.name << ": nothing loaded";
    EXPECT_TRUE(messages->shown.empty()) << c.name << ::testing::PrintToString(messages->texts());
    // Deleting null does nothing, so this also fits the cases where the form is already gone. The
    // document goes before the list that opened it.
    delete alive.data();
    delete list;
  }
}

TEST_F(DocFormTest, ANewDocumentShowsItsNumberAndANewOneFollowsTheSave) {
  billForm();
  TFrmStruts* list = open(7000110);
  bool ran = false;
  setFormRunner([&](TFrmBase* form) {
    ran = true;
    auto* doc = dynamic_cast<TFrmDocSmp*>(form);
    ASSERT_NE(doc, nullptr);
    // The condition 1=2 loads the columns alone, as a new document needs no existing row.
    EXPECT_EQ(sqls.back(), "SELECT FBillNo,FName FROM zq_D where 1=2");
    // The empty header got a new row with the previewed number.
    dataset::ClientDataSet* ds = doc->headerDataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "DC00013");
    // 新单 on a pending new row: its number comes back, the row is new again.
    ds->fieldByName("FName").setAsString("draft");
    // Dropping the pending row takes the preview counter from 1 back to 0, and the new row raises
    // it to 1 again. Without the step back the number would become DC00014.
    doc->action("ActDocNew")->trigger();
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "DC00013");
    EXPECT_TRUE(ds->fieldByName("FName").isNull());
    // A row still being inserted is not counted as a change until it is posted.
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(doc->QryInfo.ParamText, "1=2");
    // The save reserves the number and a new document follows with the next one.
    ds->fieldByName("FName").setAsString("new bill");
    ASSERT_TRUE(guarded([&] { doc->action("ActSave")->trigger(); })) << ::testing::PrintToString(messages->texts());
    ASSERT_EQ(alterCalls().size(), 1u);
    // The delta is read from the last call the fake received, so nothing may be asked after the
    // save: the following document starts without another load.
    const auto delta = dataset::DeltaPacket::fromVariant(data->calls.back().args[1].at(0).at(0));
    ASSERT_EQ(delta.records.size(), 1u);
    // The new values stand in column order, FBillNo and then FName.
    EXPECT_EQ(delta.records[0].newValues[0], Variant("DC00013"));
    EXPECT_EQ(delta.records[0].newValues[1], Variant("new bill"));
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    // The reservation moved the counter to 13, so the next preview is 14.
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "DC00014");
    // Closing drops the untouched new document: no question, nothing saved, the form goes.
    QPointer<TFrmDocSmp> alive(doc);
    doc->close();
    settle();
    EXPECT_TRUE(alive.isNull());
  });
  list->ActDocNewExecute();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  // Still one save after closing, so the second document was dropped and not sent.
  EXPECT_EQ(alterCalls().size(), 1u);
}

TEST_F(DocFormTest, EditingADocumentLoadsItsRowAndSavesWithoutANewOne) {
  billForm();
  TFrmStruts* list = open(7000110);
  // Row 2 is bill DC00012; it decides the condition the document is opened with.
  list->FormSet.TopTables[0].DataSet->setRecNo(2);
  bool ran = false;
  setFormRunner([&](TFrmBase* form) {
    ran = true;
    auto* doc = dynamic_cast<TFrmDocSmp*>(form);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(sqls.back(), "SELECT FBillNo,FName FROM zq_D where FBillNo='DC00012'");
    dataset::ClientDataSet* ds = doc->headerDataSet();
    ASSERT_NE(ds, nullptr);
    // The fake answers both bills whatever the key condition says, so the test moves to the right
    // one itself.
    ASSERT_TRUE(ds->locate("FBillNo", Variant("DC00012")));
    ds->edit();
    ds->fieldByName("FName").setAsString("b2");
    ds->post();
    ASSERT_TRUE(guarded([&] { doc->action("ActSave")->trigger(); }));
    EXPECT_EQ(ds->state(), dataset::DataSetState::Browse) << "mode 2: no new document";
    EXPECT_EQ(data->count("GetDocCode"), 0) << "no new row, no number";
    doc->close();
    settle();
  });
  list->ActDocEditExecute();
  ASSERT_TRUE(ran);
  EXPECT_EQ(alterCalls().size(), 1u);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  // The list returns to the row it was on before the document was opened.
  EXPECT_EQ(list->FormSet.TopTables[0].DataSet->recNo(), 2);
}

TEST_F(DocFormTest, ClosingANewDocumentSomebodyTypedIntoAsksFirst) {
  billForm();
  TFrmStruts* list = open(7000110);
  setFormRunner([&](TFrmBase* form) {
    auto* doc = dynamic_cast<TFrmDocSmp*>(form);
    ASSERT_NE(doc, nullptr);
    // The row is neither posted nor saved; typing into the pending row is enough to make the form
    // ask.
    doc->headerDataSet()->fieldByName("FName").setAsString("typed");
    // No drops the row and lets the form close, which is why the pointer is null below and no save
    // was sent.
    messages->answers = {IDNO_};
    QPointer<TFrmDocSmp> alive(doc);
    doc->close();
    settle();
    EXPECT_TRUE(alive.isNull());
  });
  list->ActDocNewExecute();
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"有数据修改了,是否保存?"});
  EXPECT_TRUE(alterCalls().empty());
}

}  // namespace
}  // namespace fis::app
