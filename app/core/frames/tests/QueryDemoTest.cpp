// The query frame on the demo account set (Firebird): the query-first bill form restores
// ADMIN's saved conditions, and the conditions built from its rows run on the database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <cstdlib>

#include "DataClient.h"
#include "DmMain.h"
#include "FakeData.h"
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QPixmap>

#include "ChartFrame.h"
#include "FrameGridEH.h"
#include "FrameQPlus.h"
#include "FrmStruts.h"
#include "Launcher.h"
#include "LinkedLookup.h"
#include "SilentAbort.h"
#include "TableQuery.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

// Runs the query, grid and chart frames on a real demo database through a logged-in session. The
// demo folder is made once for the suite, while SetUp logs ADMIN in and creates the data module
// for each test. The tests then open forms by function id, work the frames as a user would, and
// compare the results with figures in the demo data. TearDown removes the windows before the data
// module and the session.
constexpr const char* kAdminPassword = "Query-Pass.5";


class QueryDemoTest : public testing::SessionTest {
 protected:
  static void SetUpTestSuite() {
    testing::ensureQtApp();
    try {
      // A failure here is kept in `made` instead of leaving the suite setup as an exception; SetUp
      // then reports it for each test.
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
    // A failed assertion in SetUp skips the test body, but TearDown still runs, which is why it
    // must cope with an empty `dm`.
    ASSERT_TRUE(made) << "fiscana-demo failed";
    SessionTest::SetUp();
    session().factory = nullptr;
    ASSERT_TRUE(testing::logInToDemo(*folder, "ADMIN", kAdminPassword, "001"))
        << ::testing::PrintToString(messages->texts());
    dm = std::make_unique<TDmMain>();
    // The global pointer is borrowed from `dm`, so TearDown sets it to null before `dm` lets the
    // object go.
    DmMain = dm.get();
  }
  void TearDown() override {
    // Deleting one window can take others with it. QPointer turns null in that case, so the loop
    // skips them, where a plain pointer would be deleted twice.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
    for (auto& w : windows)
      if (w && dynamic_cast<TFrmBase*>(w.data())) delete w.data();
    DmMain = nullptr;
    dm.reset();
    CloseSession();
    SessionTest::TearDown();
  }
  int count(const std::string& where) {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL("select count(*) as N from zq_DemoTaxBill where " + where, -1));
    // -1 stands for a statement that brought no data, so it cannot be mistaken for a count of 0.
    return ds.active() ? ds.field(0).value().toInt32() : -1;
  }
  static std::string* folder;
  static bool made;
  std::unique_ptr<TDmMain> dm;
};
std::string* QueryDemoTest::folder = nullptr;
bool QueryDemoTest::made = false;

int rowOf(TFrameQPlus* q, const std::string& field) {
  for (size_t i = 0; i < q->Rows.size(); ++i)
    if (q->Rows[i].FFieldID == field) return static_cast<int>(i);
  // Callers check for -1 before they use the result as an index into Rows.
  return -1;
}

TEST_F(QueryDemoTest, TheBillQueryRestoresAdminsConditionsAndCountsOnFirebird) {
  auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(2300100, ""));
  ASSERT_NE(f, nullptr);
  f->show();
  auto* q = dynamic_cast<TFrameQPlus*>(f->frame(rgMain));
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(f->framesBuilt());  // the query view comes first
  const int date = rowOf(q, "FDate"), comp = rowOf(q, "FcompNumber"), tax = rowOf(q, "FTaxType");
  ASSERT_GE(date, 0);
  ASSERT_GE(comp, 0);
  ASSERT_GE(tax, 0);
  EXPECT_EQ(TFrameQPlus::editorText(q->Rows[date].Edit1), "2025-07-01");
  EXPECT_EQ(TFrameQPlus::editorText(q->Rows[date].Edit2), "2025-12-31");
  EXPECT_EQ(TFrameQPlus::editorText(q->Rows[tax].Edit1), "增值税");
  // The restored condition and a changed one, as the form sends them.
  TFrameQPlus::setEditorText(q->Rows[date].Edit1, "2025-01-01");
  TFrameQPlus::setEditorText(q->Rows[comp].Edit1, "001");
  q->Rows[comp].OpCombo->setCurrentIndex(1);
  // The condition is built here from the same rows that OK will use, so the direct count and the
  // form's record count can be held against each other; both must be 12.
  const QryCondResult c = BuildQryCondition(q->conditionRows(), false, dbx::Dialect::get(dbx::SqlDialect::Firebird));
  ASSERT_TRUE(c.ok) << c.warning;
  // The condition starts with a join, which cannot follow "where" directly; CleanQueryPart makes
  // it fit there.
  EXPECT_EQ(count(CleanQueryPart("", c.text)), 12) << c.text;
  ASSERT_TRUE(guarded([&] { q->BtOkClick(); })) << ::testing::PrintToString(messages->texts());
  EXPECT_TRUE(f->framesBuilt());
  // The bill records sit in the first top table when the form has one, otherwise in the main
  // table.
  TFormTable& t = f->FormSet.TopTables.empty() ? f->FormSet.MainTable : f->FormSet.TopTables[0];
  ASSERT_TRUE(t.DataSet && t.DataSet->active());
  EXPECT_EQ(t.DataSet->recordCount(), 12);
}

std::string saveShot(QWidget* w, const std::string& name) {
  const std::string dir = std::string(std::getenv("FISCANA_BIN")) + "/../screenshots";
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  w->show();
  // Lets the widget lay itself out and paint before its picture is taken.
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(path));
  return path;
}

TEST_F(QueryDemoTest, TheYearsTaxesChartTheSelectedCompanies) {
  // Has to come before the form is opened, because the bottom region's chart frame is created
  // during the opening.
  registerChartFrames();
  auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(2100100, ""));
  ASSERT_NE(f, nullptr);
  f->resize(900, 640);
  f->show();
  auto* grid = dynamic_cast<TFrameGridEH*>(f->frame(rgTop));
  auto* chartFrame = dynamic_cast<TChartRegionFrame*>(f->frame(rgBottom));
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(chartFrame, nullptr);
  // Rows 0 and 1 are two companies. Both end up in one series on one page, with a bar set for
  // each.
  ASSERT_TRUE(guarded([&] { grid->ToggleChartRow(0, 0); }));
  ASSERT_TRUE(guarded([&] { grid->ToggleChartRow(0, 1); }));
  TFrameChart* ch = chartFrame->chart();
  ASSERT_EQ(ch->pageCount(), 1);
  QChart* qc = ch->chartOf(0);
  ASSERT_EQ(qc->series().size(), 1);
  auto* bars = qobject_cast<QAbstractBarSeries*>(qc->series()[0]);
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 2);  // one bar set per company: 增值税, 个人所得税, 企业所得税, 合计
  ASSERT_EQ(bars->barSets()[0]->count(), 4);
  EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(0), 147420);
  // Index 3 is the fourth bar, the total, of the second company; the line above reads the first
  // tax of the first company.
  EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(3), 146634);
  EXPECT_FALSE(saveShot(f, "form_2100100_chart").empty());

  // The Pareto chart of the first company's taxes.
  dataset::ClientDataSet rows;
  rows.fieldDefs() = {{.name = "fname", .type = dataset::FieldType::String, .size = 20},
                      {.name = "v1", .type = dataset::FieldType::Float},
                      {.name = "v3", .type = dataset::FieldType::Float}};
  rows.createDataSet();
  // From largest to smallest, as a Pareto chart needs, so that the running share climbs in
  // shrinking steps.
  const std::pair<const char*, double> taxes[] = {{"增值税", 147420}, {"企业所得税", 85000}, {"个人所得税", 11970}};
  double run = 0;
  for (const auto& [name, v] : taxes) {
    run += v;
    rows.append();
    rows.field(0).setAsString(name);
    rows.field(1).setAsFloat(v);
    // 244390 is the sum of the three taxes. The running share comes to about 60.3, then 95.1, then
    // 100 percent.
    rows.field(2).setAsFloat(run * 100 / 244390);
    rows.post();
  }
  TFrameChart2 pareto;
  pareto.resize(700, 420);
  pareto.BuildFrame();
  pareto.LoadData(rows);
  pareto.N2Click();
  ASSERT_EQ(pareto.chart()->series().size(), 2);
  EXPECT_FALSE(saveShot(&pareto, "pareto_chart2").empty());
}

// A reference row asks the companies' list as a lookup: its 选定 writes the chosen company's
// number into the editor that asked, by the button and by the first Enter; the next Enter moves on.
TEST_F(QueryDemoTest, AReferenceRowTakesItsValueFromTheLookup) {
  auto* f = dynamic_cast<TFrmStruts*>(OpenMetaForm(2300100, ""));
  ASSERT_NE(f, nullptr);
  f->show();
  auto* q = dynamic_cast<TFrameQPlus*>(f->frame(rgMain));
  ASSERT_NE(q, nullptr);
  const int comp = rowOf(q, "FcompNumber");
  ASSERT_GE(comp, 0);
  int lookupId = 0;
  std::string pick = "002";
  // Stands in for the dialog run, so no one has to click. It captures by reference, so the later
  // change of `pick` to "001" works without setting the runner again.
  setLookupRunner([&](TFrmBase* lookup) {
    lookupId = lookup->FuncID;
    auto* list = dynamic_cast<TFrmStruts*>(lookup);
    ASSERT_NE(list, nullptr);
    dataset::ClientDataSet& companies = *list->FormSet.TopTables[0].DataSet;
    // The choice acts on the current record, so the company must be found before the action is
    // triggered.
    ASSERT_TRUE(companies.locate("Fnumber", Variant(pick)));
    list->action("ActSelect")->trigger();
  });
  ASSERT_TRUE(guarded([&] { q->AskLookup(comp, 1); })) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(lookupId, 1000100);
  EXPECT_EQ(TFrameQPlus::editorText(q->Rows[comp].Edit1), "002");
  // Back to 0 once the value has arrived: no editor of the row is waiting for a lookup any more.
  EXPECT_EQ(q->Rows[comp].LookupEditor, 0);

  // The keys: the first Enter on the editor asks, the next one moves the focus on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed lookup goes
  pick = "001";
  // Reset so that the id seen after the key press proves a new lookup and is not left over from
  // the button.
  lookupId = 0;
  QWidget* e = q->Rows[comp].Edit1;
  e->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(e, &enter);
  EXPECT_EQ(lookupId, 1000100);
  EXPECT_EQ(TFrameQPlus::editorText(e), "001");
  lookupId = 0;
  QApplication::sendEvent(e, &enter);
  // Still 0: the second Enter opened no lookup.
  EXPECT_EQ(lookupId, 0);
  // A digit chooses that item of a join or operator combo.
  QComboBox* op = q->Rows[comp].OpCombo;
  // Digits count from 1, so the key 3 selects index 2.
  QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
  QApplication::sendEvent(op, &three);
  EXPECT_EQ(op->currentIndex(), 2);
  // The runner refers to local variables of this test and must not outlive them.
  setLookupRunner(nullptr);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
}

}  // namespace
}  // namespace fis::app
