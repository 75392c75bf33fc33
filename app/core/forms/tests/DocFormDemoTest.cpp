// The bill list 2000110 and its document form 2000111 on a fresh demo folder through the
// data-access server (Firebird): 新单 previews and saves the next bill number, editing a bill
// changes its row only, 删单 deletes the bill of the grid's current row only, the link 查询增值税
// opens the bill query without its "&...&" segment, and the data export reads back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <cstdlib>
#include <map>

#include "DataClient.h"
#include "DmMain.h"
#include "FakeData.h"
#include "FrameDetail.h"
#include "FrameGridEH.h"
#include "FrmDocSmp.h"
#include "FrmStruts.h"
#include "Launcher.h"
#include "LinkedLookup.h"
#include "MessageService.h"
#include "ModalForm.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

constexpr const char* kAdminPassword = "Docs-Pass.7";


// Pending events are handled before the grab, so the picture shows the current state of the
// widget. The result of the save is not checked: a picture that cannot be written does not fail
// the test.
std::string saveShot(QWidget* w, const std::string& name) {
  const std::string dir = std::string(std::getenv("FISCANA_BIN")) + "/../screenshots";
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(path));
  return path;
}

// The suite shares only the folder that holds the work directory. The session, the data module and
// the demo data are made anew for each test, so bill numbers and row counts start from the same 56
// bills every time.
class DocFormDemoTest : public testing::SessionTest {
 protected:
  static void SetUpTestSuite() {
    testing::ensureQtApp();
    folder = new std::string(testing::freshFolder("docforms_demo"));
    // The export test expects its file below this directory.
    setenv("FISCANA_WORK_DIR", (*folder + "/work").c_str(), 1);
    registerListForms();
  }
  static void TearDownTestSuite() {
    unsetenv("FISCANA_REGISTRY");
    unsetenv("FISCANA_WORK_DIR");
    delete folder;
  }
  void SetUp() override {
    // Every test changes bills: each gets a demo folder of its own.
    SessionTest::SetUp();
    session().factory = nullptr;
    demo = testing::copyOfDemo(kAdminPassword);
    ASSERT_TRUE(testing::logInToDemo(demo, "ADMIN", kAdminPassword, "001"))
        << ::testing::PrintToString(messages->texts());
    dm = std::make_unique<TDmMain>();
    // The global points at the module this fixture owns, so TearDown has to clear it before the
    // module is destroyed.
    DmMain = dm.get();
  }
  void TearDown() override {
    // The runner captures locals of the test body by reference, and these are gone by now; it is
    // removed before the windows are taken down.
    setFormRunner(nullptr);
    // Deleting one window can delete others that belong to it. The QPointers turn null in that
    // case, and the loop skips them instead of deleting twice.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (auto& w : windows)
      if (w && dynamic_cast<TFrmBase*>(w.data())) delete w.data();
    // The forms are gone at this point, so the global, the module and the session can follow in
    // that order.
    DmMain = nullptr;
    dm.reset();
    CloseSession();
    SessionTest::TearDown();
  }
  TFrmStruts* openBills() {
    // The function number is the form number times 100000 plus a suffix: form 20 gives 2000110.
    // The result is null when no form opens or when it is of another class.
    auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(2000110, ""));
    if (f) f->show();
    return f;
  }
  // Every bill as one text per row, by number.
  std::map<std::string, std::string> bills() {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL("select FBillNo,FDate,FcompNumber,FName,FTaxType,FPeriod,FTaxBase,FAmount,FChecked,"
                            "FNote,FUserCode from zq_DemoTaxBill",
                            -1));
    std::map<std::string, std::string> out;
    for (ds.first(); !ds.eof(); ds.next()) {
      std::string row;
      // Field 0 is the map key and is left out of the text. Each value is followed by a bar, so a
      // search for "|1234.56|" matches a whole field and not a part of one.
      for (int i = 1; i < ds.fieldCount(); ++i) row += ds.field(i).asString() + "|";
      out[ds.field(0).asString()] = row;
    }
    return out;
  }
  // Closed forms are destroyed through deferred deletion, which normally waits for the event loop.
  // No such loop runs here, so these events are sent explicitly; only then do the QPointer checks
  // tell whether a form is gone.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  static std::string* folder;
  std::string demo;
  std::unique_ptr<TDmMain> dm;
};

std::string* DocFormDemoTest::folder = nullptr;

TEST_F(DocFormDemoTest, ANewBillPreviewsSB000057AndAfterItsSaveSB000058) {
  TFrmStruts* list = openBills();
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(messages->texts());
  ASSERT_EQ(list->FormSet.TopTables[0].DataSet->recordCount(), 56);
  EXPECT_TRUE(list->action("ActDocNew")->isVisible());
  EXPECT_FALSE(list->action("ActSave")->isVisible());
  bool ran = false;
  // The runner takes the place of the modal loop and gets the form to work on. An ASSERT inside it
  // leaves only the lambda, and a runner that is never called would check nothing, hence the `ran`
  // flag tested afterwards.
  setFormRunner([&](TFrmBase* form) {
    ran = true;
    auto* doc = dynamic_cast<TFrmDocSmp*>(form);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->FuncID, 2000111);
    EXPECT_EQ(doc->opener(), list);
    EXPECT_EQ(doc->DocMode, dmNew);
    dataset::ClientDataSet* ds = doc->headerDataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "SB000057");
    EXPECT_EQ(ds->fieldByName("FUserCode").asString(), "ADMIN");
    // The company button looks the company up in 1000100 and copies number and name back.
    setLookupRunner([&](TFrmBase* lookup) {
      auto* companies = dynamic_cast<TFrmStruts*>(lookup);
      ASSERT_NE(companies, nullptr);
      // ActSelect hands back the current row of the lookup, so the dataset is put on company 002
      // first.
      ASSERT_TRUE(companies->FormSet.TopTables[0].DataSet->locate("Fnumber", Variant("002")));
      companies->action("ActSelect")->trigger();
    });
    auto* company = qobject_cast<QLineEdit*>(static_cast<TFrameDetail*>(doc->header())->editorOf("FcompNumber"));
    ASSERT_NE(company, nullptr);
    // The editor keeps the action of its button in the dynamic property "ellipsis"; triggering it
    // stands for a click.
    qobject_cast<QAction*>(company->property("ellipsis").value<QObject*>())->trigger();
    settle();
    setLookupRunner(nullptr);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    EXPECT_EQ(ds->fieldByName("FcompNumber").asString(), "002");
    EXPECT_EQ(ds->fieldByName("FName").asString(), "演示公司乙");
    EXPECT_EQ(company->text().toStdString(), "002");
    ds->fieldByName("FTaxType").setAsString("增值税");
    ds->fieldByName("FPeriod").setAsString("2026-01");
    ds->fieldByName("FTaxBase").setAsString("50000");
    ds->fieldByName("FAmount").setAsString("6500");
    // The values were written straight to the dataset, so the view is refreshed before the picture
    // is taken.
    doc->header()->RefreshView();
    saveShot(doc, "docform_new");
    ASSERT_TRUE(guarded([&] { doc->action("ActSave")->trigger(); })) << ::testing::PrintToString(messages->texts());
    // Mode 1: a new document follows with the next number.
    ASSERT_EQ(doc->headerDataSet(), ds);
    EXPECT_EQ(ds->recordCount(), 0) << "the saved bill left the header";
    EXPECT_EQ(ds->state(), dataset::DataSetState::Insert);
    // The save moved the counter from 56 to 57, and the next preview is one step further.
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "SB000058");
    // Closing drops the untouched new bill without a question.
    QPointer<TFrmDocSmp> alive(doc);
    doc->close();
    settle();
    EXPECT_TRUE(alive.isNull());
  });
  list->action("ActDocNew")->trigger();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  const auto after = bills();
  // SB000058 was only previewed and its row dropped on closing, so just one bill was added to the
  // 56.
  ASSERT_EQ(after.size(), 57u);
  ASSERT_TRUE(after.count("SB000057"));
  // The text starts with FDate, which depends on the day of the run. Skipping 11 characters drops
  // its ten and the bar, leaving FcompNumber in front. The "||" near the end is the empty note.
  EXPECT_EQ(after.at("SB000057").substr(11), "002|演示公司乙|增值税|2026-01|50000|6500|0||ADMIN|");
  // The list reloaded: the new bill is in it.
  EXPECT_EQ(list->FormSet.TopTables[0].DataSet->recordCount(), 57);
  dataset::ClientDataSet counter;
  counter.setData(GetDataBySQL("select FCurCode from S_UNCenter where FormID=20 and FType=100", -1));
  // The counter stands at 57 and not 58: showing a number takes nothing from the server, only
  // saving does.
  EXPECT_EQ(counter.field(0).asInteger(), 57);
}

TEST_F(DocFormDemoTest, EditingBillSB000003ChangesThatRowOnly) {
  const auto before = bills();
  TFrmStruts* list = openBills();
  // The reference is used again after the document was saved, so the list has to reload into this
  // same dataset object.
  dataset::ClientDataSet& rows = *list->FormSet.TopTables[0].DataSet;
  ASSERT_TRUE(rows.locate("FBillNo", Variant("SB000003")));
  const int recNo = rows.recNo();
  bool ran = false;
  setFormRunner([&](TFrmBase* form) {
    ran = true;
    auto* doc = dynamic_cast<TFrmDocSmp*>(form);
    ASSERT_NE(doc, nullptr);
    // The condition names the key column alone, which is enough to find the one bill.
    EXPECT_EQ(doc->QryInfo.ParamText, "FBillNo='SB000003'");
    dataset::ClientDataSet* ds = doc->headerDataSet();
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "SB000003");
    saveShot(doc, "docform_SB000003");
    ds->edit();
    ds->fieldByName("FAmount").setAsString("1234.56");
    ds->fieldByName("FNote").setAsString("已更正");
    ds->post();
    ASSERT_TRUE(guarded([&] { doc->action("ActSave")->trigger(); })) << ::testing::PrintToString(messages->texts());
    EXPECT_EQ(ds->recordCount(), 1) << "mode 2: no new document after the save";
    EXPECT_EQ(ds->fieldByName("FBillNo").asString(), "SB000003");
    doc->close();
    settle();
  });
  list->action("ActDocEdit")->trigger();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  const auto after = bills();
  ASSERT_EQ(after.size(), before.size());
  // The sizes were compared before, so with each old number found again no bill can have been
  // added or lost.
  for (const auto& [no, row] : before)
    if (no != "SB000003") EXPECT_EQ(after.at(no), row) << no;
  EXPECT_NE(after.at("SB000003"), before.at("SB000003"));
  EXPECT_NE(after.at("SB000003").find("|1234.56|"), std::string::npos) << after.at("SB000003");
  EXPECT_NE(after.at("SB000003").find("|已更正|"), std::string::npos) << after.at("SB000003");
  // The list is back on the edited bill, with its new amount.
  EXPECT_EQ(rows.recNo(), recNo);
  EXPECT_EQ(rows.fieldByName("FBillNo").asString(), "SB000003");
  EXPECT_EQ(rows.fieldByName("FAmount").asFloat(), 1234.56);
}

TEST_F(DocFormDemoTest, DeletingTheBillOfTheGridsCurrentRowDeletesThatBillOnly) {
  const auto before = bills();
  TFrmStruts* list = openBills();
  auto* frame = static_cast<TFrameGridEH*>(list->frame(rgTop));
  TGridView* g = frame->grid(0);
  dataset::ClientDataSet& rows = *list->FormSet.TopTables[0].DataSet;
  ASSERT_TRUE(rows.locate("FBillNo", Variant("SB000010")));
  g->setFocus();
  // Record numbers count from 1 and grid rows from 0. The index is set explicitly so that the
  // grid's current row is the bill the dataset was put on.
  g->setCurrentIndex(g->gridModel()->index(rows.recNo() - 1, 2));
  // The prepared answer confirms the delete question; the check of the texts below shows that it
  // was the only message.
  messages->answers = {IDYES_};
  ASSERT_TRUE(guarded([&] { list->ActDocDelExecute(); })) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"数据删除将不能恢复,是否继续?"});
  EXPECT_EQ(list->statusText(), "删除单据操作成功.");
  const auto after = bills();
  EXPECT_EQ(after.size(), 55u);
  EXPECT_FALSE(after.count("SB000010"));
  // The loop runs over the remaining bills because SB000010 has no counterpart in `after`; at()
  // would throw for a bill that did not exist before.
  for (const auto& [no, row] : after) EXPECT_EQ(row, before.at(no)) << no;
}

TEST_F(DocFormDemoTest, TheVatLinkOpensTheBillQueryWithoutItsSegment) {
  TFrmStruts* list = openBills();
  QAction* vat = list->action("FuncLink1");
  ASSERT_NE(vat, nullptr);
  EXPECT_EQ(vat->text().toStdString(), "查询增值税");
  EXPECT_EQ(vat->shortcut().toString().toStdString(), "F7");
  ASSERT_NE(list->action("FuncLink2"), nullptr);
  QWidget* w = nullptr;
  // The link answers the opened window directly, so this test needs no form runner.
  ASSERT_TRUE(guarded([&] { w = list->RunFuncLink(1); })) << ::testing::PrintToString(messages->texts());
  auto* query = dynamic_cast<TFrmStruts*>(w);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->FuncID, 2300001);
  EXPECT_EQ(query->QryInfo.ParamText, "FTaxType='增值税'");
  // The bill query starts in its query view; searching without conditions loads the link's bills.
  EXPECT_FALSE(query->framesBuilt());
  // Nobody confirms the query view in this test, so the flag is cleared by hand before the search.
  query->QryInfo.Cancelled = false;
  ASSERT_TRUE(guarded([&] { query->ActSearchExecute(); })) << ::testing::PrintToString(messages->texts());
  dataset::ClientDataSet& ds = *query->FormSet.TopTables[0].DataSet;
  ASSERT_TRUE(ds.active());
  // The count is needed beside the loop, which would also pass on an empty result.
  EXPECT_EQ(ds.recordCount(), 24);
  for (ds.first(); !ds.eof(); ds.next()) EXPECT_EQ(ds.fieldByName("FTaxType").asString(), "增值税");
}

TEST_F(DocFormDemoTest, TheDataExportReadsBackAsTheBills) {
  TFrmStruts* list = openBills();
  std::vector<std::string> files;
  ASSERT_TRUE(guarded([&] { files = list->NDataExpClick(); }));
  ASSERT_EQ(files, std::vector<std::string>{*folder + "/work/纳税单_T0.dat"});
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"数据集导出完成."});
  dataset::ClientDataSet back;
  // A fresh dataset reads the file, so the checks see what was written and not what the list still
  // holds in memory.
  back.loadFromFile(files[0]);
  EXPECT_EQ(back.recordCount(), 56);
  ASSERT_TRUE(back.locate("FBillNo", Variant("SB000056")));
}

}  // namespace
}  // namespace fis::app
