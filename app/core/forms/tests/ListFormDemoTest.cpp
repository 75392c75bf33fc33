// The demo account set's list forms through the data-access server on Firebird: every list
// form opens and loads, the bill grid's company button looks a company up and copies it back,
// a new bill previews the next number, the footer sums what the database sums, a stored
// procedure loads, and a changed row is saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <cstdlib>

#include "DataClient.h"
#include "DmMain.h"
#include "FakeData.h"
#include "FrameGridEH.h"
#include "FrmStruts.h"
#include "Launcher.h"
#include "LinkedLookup.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

// Used twice, when the demo folder is made and when a test logs in to it, so both must take the
// same value.
constexpr const char* kAdminPassword = "Lists-Pass.5";


// The demo folder is made once for the suite and shared, while each test gets its own login and
// its own TDmMain. Tests open forms through open() and leave the leftovers to TearDown.
class ListFormDemoTest : public testing::SessionTest {
 protected:
  // A throwing demoTemplate is swallowed here: made stays false and folder stays null, and the
  // assertion at the top of SetUp then fails each test with a readable message. The list forms are
  // registered either way.
  static void SetUpTestSuite() {
    testing::ensureQtApp();
    try {
      folder = new std::string(testing::demoTemplate(kAdminPassword));
      made = true;
    } catch (const std::exception&) {
    }
    registerListForms();
  }
  static void TearDownTestSuite() {
    delete folder;
  }
  void SetUp() override {
    ASSERT_TRUE(made) << "fiscana-demo failed";
    SessionTest::SetUp();
    // Cleared between the base set-up and the login, so the login doesn't use a factory the base
    // step may have left in the session.
    session().factory = nullptr;
    ASSERT_TRUE(testing::logInToDemo(*folder, "ADMIN", kAdminPassword, "001"))
        << ::testing::PrintToString(messages->texts());
    dm = std::make_unique<TDmMain>();
    DmMain = dm.get();
  }
  void TearDown() override {
    setLookupRunner(nullptr);
    // Deleting one window can destroy others, so the list is copied into QPointers first; an entry
    // whose widget has gone reads as null and is skipped.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (auto& w : windows)
      if (w && dynamic_cast<TFrmBase*>(w.data())) delete w.data();
    // The forms are deleted while DmMain still points at a live object, and the global is cleared
    // before its owner releases it, so it never dangles.
    DmMain = nullptr;
    dm.reset();
    CloseSession();
    SessionTest::TearDown();
  }
  // Gives null when OpenMetaForm answers nothing or a form of another class; the form is shown
  // only if the cast succeeds.
  TFrmStruts* open(int id, const std::string& param = "") {
    auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(id, param));
    if (f) f->show();
    return f;
  }
  // Returns -1 when the statement yields no row at all, a value the caller's check for a positive
  // sum rejects.
  double sum(const std::string& sql) {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL(sql, -1));
    return ds.isEmpty() ? -1 : ds.field(0).asFloat();
  }
  // The cast is unchecked, so this may be called only for forms whose top region holds a
  // TFrameGridEH.
  static TGridView* topGrid(TFrmStruts* f) { return static_cast<TFrameGridEH*>(f->frame(rgTop))->grid(0); }
  static std::string* folder;
  static bool made;
  std::unique_ptr<TDmMain> dm;
};

std::string* ListFormDemoTest::folder = nullptr;
bool ListFormDemoTest::made = false;

TEST_F(ListFormDemoTest, EveryListFormOpensAndLoads) {
  ASSERT_EQ(UserInfo.IsFireBird, 1);
  struct Case {
    int id;
    int rows;
    const char* firstField;
  };
  // An id is the form number times 100000 plus a sub-id: 2000101 is form 20 with sub-id 101, and
  // 2100100 is form 21 with sub-id 100.
  const Case cases[] = {{1000101, 2, "Fnumber"}, {1200101, 1, "Fnumber"}, {1300101, 8, "FItemID"},
                        {2000101, 56, "FBillNo"}, {2100100, 2, "FNAME"}};
  // The messages are not cleared between rounds, so one shown by an early form also fails the
  // later ones; the first id reported is the one to look at.
  for (const Case& c : cases) {
    TFrmStruts* f = open(c.id);
    ASSERT_NE(f, nullptr) << c.id;
    EXPECT_TRUE(messages->shown.empty()) << c.id << ": " << ::testing::PrintToString(messages->texts());
    ASSERT_GE(f->FormSet.TopCount(), 1) << c.id;
    dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
    ASSERT_TRUE(ds.active()) << c.id;
    EXPECT_EQ(ds.recordCount(), c.rows) << c.id;
    EXPECT_NE(ds.findField(c.firstField), nullptr) << c.id;
    delete f;
  }
  // The company list leaves the pseudo companies out.
  TFrmStruts* companies = open(1000101);
  std::vector<std::string> numbers;
  dataset::ClientDataSet& ds = *companies->FormSet.TopTables[0].DataSet;
  for (ds.first(); !ds.eof(); ds.next()) numbers.push_back(ds.fieldByName("Fnumber").asString());
  // Sorted because the test is about which companies are listed, not about the order the server
  // returns them in.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"001", "002"}));
}

TEST_F(ListFormDemoTest, TheFooterSumsWhatTheDatabaseSums) {
  TFrmStruts* f = open(2000101);
  TGridView* g = topGrid(f);
  const int amount = g->gridModel()->columnOfField("FAmount");
  ASSERT_GE(amount, 0);
  EXPECT_EQ(g->gridModel()->titleOf(amount), "税额");
  const double expected = sum("select sum(FAmount) from zq_DemoTaxBill");
  // Without this, a missing result (-1) or a zero total could let the comparison below pass
  // without proving anything.
  EXPECT_GT(expected, 0);
  // Compared as text with two decimals, so 1234.5 must be displayed as 1234.50; the footer's
  // format is checked along with its value.
  EXPECT_EQ(g->footerText(amount).toStdString(), QString::number(expected, 'f', 2).toStdString());
}

TEST_F(ListFormDemoTest, TheCompanyButtonLooksUpAndCopiesNumberAndName) {
  TFrmStruts* bills = open(2000101);
  TGridView* g = topGrid(bills);
  dataset::ClientDataSet& ds = *bills->FormSet.TopTables[0].DataSet;
  ds.first();
  ASSERT_EQ(ds.fieldByName("FcompNumber").asString(), "001");
  int lookupId = 0;
  // The runner plays the user inside the lookup: it finds company 002 and triggers the select
  // action. A failed ASSERT in here leaves only the lambda, so the checks after the click still
  // run.
  setLookupRunner([&](TFrmBase* lookup) {
    lookupId = lookup->FuncID;
    auto* list = dynamic_cast<TFrmStruts*>(lookup);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->action("ActSelect")->isVisible());
    dataset::ClientDataSet& companies = *list->FormSet.TopTables[0].DataSet;
    ASSERT_TRUE(companies.locate("Fnumber", Variant("002")));
    list->action("ActSelect")->trigger();
  });
  const int column = g->gridModel()->columnOfField("FcompNumber");
  g->setCurrentIndex(g->gridModel()->index(0, column));
  ASSERT_TRUE(guarded([&] { static_cast<TFrameGridEH*>(bills->frame(rgTop))->EditButtonClick(0, column); }))
      << lookupId << ::testing::PrintToString(messages->texts());
  // The button opens form 10 under sub-id 100, not under the 101 that the plain company list uses.
  EXPECT_EQ(lookupId, 1000100);
  // The copy must land in the bill the click started from, so the data set has to be on record 1
  // still.
  EXPECT_EQ(ds.recNo(), 1);
  EXPECT_EQ(ds.fieldByName("FcompNumber").asString(), "002");
  EXPECT_EQ(ds.fieldByName("FName").asString(), "演示公司乙");
  // After a successful pick the grid moves on one column, ready for the next entry.
  EXPECT_EQ(g->currentIndex().column(), column + 1);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
}

TEST_F(ListFormDemoTest, ALookupWhoseOpenerClosedSaysSo) {
  TFrmStruts* bills = open(2000101);
  TFrmStruts* lookup = nullptr;
  // This runner only remembers the lookup and returns without choosing, which lets the lookup
  // outlive the bill form deleted below.
  setLookupRunner([&](TFrmBase* l) { lookup = dynamic_cast<TFrmStruts*>(l); });
  TGridView* g = topGrid(bills);
  const int column = g->gridModel()->columnOfField("FcompNumber");
  g->setCurrentIndex(g->gridModel()->index(0, column));
  ASSERT_TRUE(guarded([&] { static_cast<TFrameGridEH*>(bills->frame(rgTop))->EditButtonClick(0, column); }));
  ASSERT_NE(lookup, nullptr);
  delete bills;
  EXPECT_FALSE(guarded([&] { lookup->ActSelectExecute(); }));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"取数窗体已关闭"});
}

TEST_F(ListFormDemoTest, ANewBillPreviewsTheNextNumber) {
  TFrmStruts* bills = open(2000101);
  bills->DBActIns();
  dataset::ClientDataSet& ds = *bills->FormSet.TopTables[0].DataSet;
  // The demo set lists 56 bills, so the preview is 57 padded to six digits behind the prefix.
  // Nothing is saved in this test.
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "SB000057");
  EXPECT_EQ(ds.fieldByName("FUserCode").asString(), "ADMIN");
  EXPECT_FALSE(ds.fieldByName("FDate").isNull());
}

TEST_F(ListFormDemoTest, TheProcedureLoadsOnFirebird) {
  // Built by hand instead of through open(), which would also show the form; here the state right
  // after FormCreate matters, before any parameters are given.
  auto* f = new TFrmStruts(2400100, "");
  f->FormCreate();
  // The form asks for its parameters first: the search with them leaves the query view.
  ASSERT_FALSE(f->framesBuilt());
  // The condition text is the procedure's argument list, already quoted and separated by commas.
  // Together with the two flags below it takes the place of an answered query view.
  f->QryInfo.ConditionText = "'001','增值税'";
  f->QryInfo.Cancelled = false;
  f->QryInfo.Reload = true;
  ASSERT_TRUE(guarded([&] { f->ActSearchExecute(); })) << ::testing::PrintToString(messages->texts());
  ASSERT_TRUE(f->framesBuilt());
  f->show();
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  ASSERT_TRUE(ds.active()) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(ds.recordCount(), 12);
  delete f;
}

TEST_F(ListFormDemoTest, AChangedCompanyIsSavedAndReadBack) {
  TFrmStruts* f = open(1000101);
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  ASSERT_TRUE(ds.locate("Fnumber", Variant("002")));
  // edit and post change only the client's copy; the change reaches the server with ActSave, after
  // which no pending change may remain.
  ds.edit();
  ds.fieldByName("Fcity").setAsString("广州市");
  ds.post();
  ASSERT_TRUE(guarded([&] { f->ActSave(true); })) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(ds.changeCount(), 0);
  // A second data set runs a new query, so the value comes from the database and not from the rows
  // the form holds.
  dataset::ClientDataSet check;
  check.setData(GetDataBySQL("select Fcity from zq_Company where Fnumber='002'", -1));
  EXPECT_EQ(check.field(0).asString(), "广州市");
}

}  // namespace
}  // namespace fis::app
