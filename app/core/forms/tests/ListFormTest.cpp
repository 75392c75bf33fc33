// The list form's further actions over a fake data object: the status clock, the data export
// of the open tables, query-first forms and the query in a modal dialog, the panes and links of
// kind 300, the export of the frames in their order, and the document actions of sub-id 110
// with the list kept on its record after the reload.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <cstdlib>

#include "FrameBase.h"
#include "FrameQPlus.h"
#include "FrmCls.h"
#include "FrmDocSmp.h"
#include "ListFormFixture.h"
#include "MessageService.h"
#include "ModalForm.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// The rows pin the rule from both sides: 900 pixels is still too narrow and 901 is enough, and
// then either a maximised form or a normal main window suffices. At 1280 with neither, the clock
// stays hidden.
TEST(ListFormClock, ShownOnWideScreensWhileMaximisedOrTheMainWindowIsNormal) {
  struct Case {
    int width;
    bool maximized, mainNormal, shown;
  };
  const Case cases[] = {{800, true, true, false},  {900, true, true, false},   {901, true, false, true},
                        {1280, false, true, true}, {1280, false, false, false}, {1920, true, false, true}};
  for (const Case& c : cases)
    EXPECT_EQ(StatusClockVisible(c.width, c.maximized, c.mainNormal), c.shown)
        << c.width << " " << c.maximized << " " << c.mainNormal;
}

// The name is made of caption, region letter and table index: table 2 of region B gives _B2. A
// slash in the caption becomes an underscore, as it would otherwise name a subfolder.
TEST(ListFormExport, DataExportFileNames) {
  EXPECT_EQ(DataExportFile("/w", "纳税单", 'T', 0), "/w/纳税单_T0.dat");
  EXPECT_EQ(DataExportFile("/w", "收入/支出", 'B', 2), "/w/收入_支出_B2.dat");
  // The exact name is left open; what counts is that it begins with the folder and, searched from
  // position 3, has no further slash, so the caption can't lead out of the folder.
  EXPECT_EQ(DataExportFile("/w", "../up", 'L', 1).find("/w/"), 0u);
  EXPECT_EQ(DataExportFile("/w", "../up", 'L', 1).find('/', 3), std::string::npos);
}

// The first character moves to the end, counted in characters and not in UTF-8 bytes, which is why
// the sample mixes Chinese and Latin text. An empty text stays empty.
TEST(FrmClsMarquee, StepsOneCharacterAtATime) {
  EXPECT_EQ(MarqueeStep(QString::fromUtf8("税务ab")), QString::fromUtf8("务ab税"));
  EXPECT_EQ(MarqueeStep(QString()), QString());
  EXPECT_FALSE(MarqueeText().empty());
  EXPECT_NE(MarqueeText().find("Fiscana"), std::string::npos);
}

// Adds to the base fixture a work folder for exports, answers for the query frame and a ready
// two-table form. Tests call form, then open, and count statements with loads to tell whether a
// table was fetched again.
class ListFormActions : public testing::ListFormTest {
 protected:
  void SetUp() override {
    ListFormTest::SetUp();
    UserInfo.UserCode = "ADMIN";
    work = testing::freshFolder("listform_work");
    setenv("FISCANA_WORK_DIR", work.c_str(), 1);
    // The query frame's saved query: none yet, made on first use.
    data->on("GetDataBySQL", [this](com::VariantList& a) -> Variant {
      // This handler is registered after the base one for the same call. Unlike that one, it
      // answers the saved-query tables and matches a source only behind " FROM ".
      const std::string sql = a[1].toString();
      // Must come before the metadata store, which has neither of these tables and would throw for
      // them.
      if (sql.find("S_QueryList") != std::string::npos || sql.find("S_QueryPlus") != std::string::npos) return Variant();
      for (const auto& [name, packet] : tables)
        if (sql.find(" FROM " + name) != std::string::npos) {
          sqls.push_back(sql);
          return packet;
        }
      // A data source taken out of tables ends up here too, and the store throws because it
      // doesn't know the name. Such a statement is not added to sqls, so loads doesn't count it.
      return meta.answerSql(sql);
    });
    data->on("GetMaxID", [](com::VariantList&) { return Variant(41); });
    data->on("SQLCmd", [](com::VariantList&) { return Variant(); });
    data->on("GetFieldsType", [](com::VariantList&) { return Variant::counted({Variant(1), Variant(1)}); });
  }
  void TearDown() override {
    // The runners capture local variables of the tests by reference and would dangle if they
    // stayed installed after the test.
    setModalRunner(nullptr);
    setFormRunner(nullptr);
    unsetenv("FISCANA_WORK_DIR");
    ListFormTest::TearDown();
  }
  // Form `id` of kind `kind`: top table zq_A (FID, FName), bottom table zq_B.
  void form(int id, int kind, int left, int top, int bottom, int qryCtrl = 0, const std::string& name = "") {
    // Written directly instead of through addForm because the query control and the name vary
    // here. The tests use 0 for a form that loads at once, 1 for one that opens on its query view,
    // 4 for a query in a modal dialog, and 1 | 4 for both.
    meta.add("S_FormSet", {{"FormID", Variant(id)}, {"FormName", Variant(name.empty() ? "f" + std::to_string(id) : name)},
                           {"FCtrlType", Variant(kind)}, {"FLeftCtrl", Variant(left)}, {"FTopCtrl", Variant(top)},
                           {"FBottomCtrl", Variant(bottom)}, {"FQryCtrl", Variant(qryCtrl)}, {"FuncMask", Variant("")}});
    // The second argument is the table's number within the form, and the addField calls below
    // refer to it: 1 is the top table, 2 the bottom one.
    addTable(id, 1, 100, "zq_A", "A", {{"FDataTable", Variant("zq_A")}, {"FKeyField", Variant("FID")}});
    addTable(id, 2, 200, "zq_B", "B", {{"FDataTable", Variant("zq_B")}, {"FKeyField", Variant("FID")}});
    addField(id, 1, 0, "FID");
    addField(id, 1, 1, "FName", {{"FQryFlag", Variant(1)}});
    addField(id, 2, 0, "FID");
    addField(id, 2, 1, "FName");
    // Each call puts the full three and two rows back, so a test that shrank a packet starts its
    // next form with complete data.
    tables["zq_A"] = makePacket({"i:FID", "FName"}, {{Variant(1), Variant("a")}, {Variant(2), Variant("b")}, {Variant(3), Variant("c")}});
    tables["zq_B"] = makePacket({"i:FID", "FName"}, {{Variant(7), Variant("x")}, {Variant(8), Variant("y")}});
  }
  // Each matching statement adds one, since the comparison counts as 0 or 1. Failed loads don't
  // show up here.
  size_t loads(const char* source) const {
    size_t n = 0;
    for (const std::string& s : sqls) n += s.find(std::string(" FROM ") + source) != std::string::npos;
    return n;
  }
  std::string work;
};

TEST_F(ListFormActions, TheDataExportWritesEachOpenTableUnderTheSafeCaption) {
  // The slash in the caption is deliberate: both expected file names have an underscore in its
  // place.
  form(40, 100, 0, 100, 100, 0, "收入/支出");
  TFrmStruts* f = open(4000101);
  std::vector<std::string> files;
  ASSERT_TRUE(guarded([&] { files = f->NDataExpClick(); }));
  EXPECT_EQ(files, (std::vector<std::string>{work + "/收入_支出_T0.dat", work + "/收入_支出_B0.dat"}));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"数据集导出完成."});
  // The bottom file holds the bottom table's own rows.
  dataset::ClientDataSet back;
  back.loadFromFile(work + "/收入_支出_B0.dat");
  ASSERT_EQ(back.recordCount(), 2);
  back.first();
  EXPECT_EQ(back.fieldByName("FID").asInteger(), 7);
  back.next();
  EXPECT_EQ(back.fieldByName("FName").asString(), "y");
  EXPECT_TRUE(QDir(QString::fromStdString(work)).exists(QString::fromUtf8("收入_支出_T0.dat")));
}

TEST_F(ListFormActions, ThePrintMenuAndTheSelectButtonFollowTheLanguage) {
  form(39, 100, 0, 100, 0);
  TFrmStruts* f = open(3900101);
  // Separators are left out and the select button's caption comes last, so one list covers the
  // menu and the button.
  auto captions = [&] {
    std::vector<std::string> out;
    for (QAction* a : f->pmPrint->actions())
      if (!a->isSeparator()) out.push_back(a->text().toStdString());
    out.push_back(f->action("ActSelect")->text().toStdString());
    return out;
  };
  // 1033 switches to the English captions and 2052 to the Chinese ones; the fifth menu entry reads
  // the same in both.
  f->SetLanguage(1033);
  EXPECT_EQ(captions(), (std::vector<std::string>{"Print templet", "Print", "Print Options", "Data Export", "数据集导出",
                                                  "Select"}));
  f->SetLanguage(2052);
  EXPECT_EQ(captions(), (std::vector<std::string>{"格式设置", "打印", "打印设置", "数据导出", "数据集导出", "选定"}));
}

TEST_F(ListFormActions, AQueryFirstFormOpensOnTheQueryViewAndOkBuildsAndLoads) {
  form(41, 100, 0, 100, 0, 1);
  TFrmStruts* f = open(4100101);
  // Until the query is answered there are no frames and no data statement has been sent, so
  // opening costs no load of the table.
  EXPECT_FALSE(f->framesBuilt());
  EXPECT_FALSE(f->PnlQuery->isHidden());
  EXPECT_TRUE(f->SplitH->isHidden());
  EXPECT_EQ(loads("zq_A"), 0u);
  auto* query = dynamic_cast<TFrameQPlus*>(f->frame(rgMain));
  ASSERT_NE(query, nullptr);
  // OK does its work within this call: it builds the frames, swaps the query panel for the top
  // pane and loads once.
  ASSERT_TRUE(guarded([&] { query->BtOkClick(); })) << ::testing::PrintToString(messages->texts());
  EXPECT_TRUE(f->framesBuilt());
  EXPECT_TRUE(f->PnlQuery->isHidden());
  EXPECT_FALSE(f->PnlTop->isHidden());
  EXPECT_EQ(loads("zq_A"), 1u);
  EXPECT_EQ(f->FormSet.TopTables[0].DataSet->recordCount(), 3);
}

TEST_F(ListFormActions, TheModalQuerySearchesOnOkAndKeepsTheTablesOnCancel) {
  struct Case {
    const char* name;
    bool ok;
    int result;
    size_t loadsAfter;
  };
  form(42, 100, 0, 100, 0, 4);
  TFrmStruts* f = open(4200101);
  ASSERT_TRUE(f->framesBuilt());
  ASSERT_EQ(loads("zq_A"), 1u);
  // The counts add up over the rows: opening made one load, the first OK makes it 2, Cancel leaves
  // it at 2 and the second OK makes it 3.
  const Case cases[] = {{"OK searches", true, 1, 2}, {"Cancel keeps the tables", false, 2, 2}, {"OK again", true, 1, 3}};
  for (const Case& c : cases) {
    QPointer<QDialog> seen;
    bool ran = false;
    // Takes the place of the dialog's own event loop: it presses the button on the query frame
    // found inside the dialog and hands back the result the button set.
    setModalRunner([&](QDialog* d) {
      seen = d;
      ran = true;
      EXPECT_NE(qobject_cast<TFrmCls*>(d), nullptr) << c.name;
      auto* query = d->findChild<TFrameQPlus*>();
      EXPECT_NE(query, nullptr) << c.name;
      if (query) guarded([&] { c.ok ? query->BtOkClick() : query->BtCancelClick(); });
      return d->result();
    });
    ASSERT_TRUE(guarded([&] { f->action("ActSearch")->trigger(); }));
    EXPECT_TRUE(ran) << c.name;
    // The dialog must be destroyed while the query frame survives. A frame still parented to it
    // would be deleted with it, so it has to be back on PnlQuery by then.
    EXPECT_TRUE(seen.isNull()) << c.name << ": the dialog is gone";
    EXPECT_EQ(loads("zq_A"), c.loadsAfter) << c.name;
    EXPECT_EQ(f->QryInfo.Cancelled, !c.ok) << c.name;
    EXPECT_TRUE(f->PnlQuery->isHidden()) << c.name;
    // The query frame stays with the form for the next search.
    EXPECT_EQ(f->frame(rgMain)->parentWidget(), f->PnlQuery) << c.name;
  }
}

TEST_F(ListFormActions, AFailedSearchDoesNotKeepReloading) {
  form(42, 100, 0, 100, 0, 4);
  TFrmStruts* f = open(4200101);
  ASSERT_EQ(loads("zq_A"), 1u);
  setModalRunner([&](QDialog* d) {
    if (auto* query = d->findChild<TFrameQPlus*>()) guarded([&] { query->BtOkClick(); });
    return d->result();
  });
  // Kept so that the table can be served again after the failure; until then every load of zq_A
  // throws.
  const Variant rows = tables["zq_A"];
  tables.erase("zq_A");
  messages->shown.clear();
  guarded([&] { f->action("ActSearch")->trigger(); });
  EXPECT_FALSE(messages->texts().empty());  // the failure was told
  // If the flag stayed up after the exception, each later OpenTable would fetch the table again.
  EXPECT_FALSE(f->QryInfo.Reload);
  // Later opens keep the open table instead of reloading it.
  tables["zq_A"] = rows;
  const size_t before = loads("zq_A");
  ASSERT_TRUE(guarded([&] { f->OpenTable(rgTop, 0, ""); }));
  EXPECT_EQ(loads("zq_A"), before);
}

TEST_F(ListFormActions, AQueryFirstFormWithTheModalQueryAsksOnceShown) {
  form(43, 100, 0, 100, 0, 1 | 4);
  int asked = 0;
  setModalRunner([&](QDialog* d) {
    ++asked;
    auto* query = d->findChild<TFrameQPlus*>();
    if (query) guarded([&] { query->BtOkClick(); });
    return d->result();
  });
  // Both control values are set, yet open returns without asking: the dialog is only due once the
  // form is shown and the event loop runs.
  TFrmStruts* f = open(4300101);
  EXPECT_FALSE(f->framesBuilt());
  EXPECT_EQ(asked, 0);
  // Lets the pending request run; exactly one question must result, followed by a single load.
  QApplication::processEvents();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(f->framesBuilt());
  EXPECT_EQ(loads("zq_A"), 1u);
  EXPECT_FALSE(f->PnlTop->isHidden());
}

TEST_F(ListFormActions, KindThreeHundredHasNoLinksAndATopGridAloneShowsTheRightPane) {
  // A link is stored for the form on purpose, so the hidden and disabled link action is due to the
  // form's kind and not to a lack of links.
  form(44, 300, 0, 100, 0);
  meta.add("S_FormLink", {{"FormID", Variant(44)}, {"FCtrlType", Variant(0)}, {"FIndexID", Variant(1)},
                          {"FDesc", Variant("链")}, {"FHotKey", Variant("")}, {"FRefFormID", Variant(40)},
                          {"FRefCtrlType", Variant(1)}, {"FilterE", Variant("")}});
  TFrmStruts* f = open(4400000);
  // A fixed size and one pass of the event loop settle the layout before the panes are checked.
  f->resize(1000, 600);
  QApplication::processEvents();
  EXPECT_FALSE(f->action("ActFuncLink")->isVisible());
  EXPECT_FALSE(f->action("ActFuncLink")->isEnabled());
  EXPECT_TRUE(f->PnlLeft->isHidden());
  EXPECT_FALSE(f->PnlTop->isHidden());
  EXPECT_TRUE(f->PnlBottom->isHidden());
  EXPECT_FALSE(f->SplitV->isHidden());
}

// A frame that records its exports.
class ExportSpy : public TFrameBase {
 public:
  // The log is held by reference and must outlive the frame; answer is what each export call
  // reports back.
  ExportSpy(TFrmBase* form, std::vector<std::string>& log, bool answer) : TFrameBase(form), log_(log), answer_(answer) {}
  QWidget* CreateDataControl(int) override { return nullptr; }
  void BuildFrame(int region) override { Region = region; }
  bool ExportToFile(const std::string& fileName, int filterIndex, bool last) override {
    // One entry joins region, file, filter and the last flag, so region 1 called last with filter
    // 2 gives "1:/tmp/out.htm:2:last".
    log_.push_back(std::to_string(Region) + ":" + fileName + ":" + std::to_string(filterIndex) + ":" + (last ? "last" : "-"));
    return answer_;
  }

 private:
  std::vector<std::string>& log_;
  bool answer_;
};

TEST_F(ListFormActions, TheExportGoesBottomAndLeftFirstAndTheTopLast) {
  // The chart spies answer true in the first round and false in the second, while the tree spy
  // answers true in both. In the second round the export must return false and show no completion
  // message, though the order of calls stays the same.
  for (bool topWrites : {true, false}) {
    std::vector<std::string> log;
    registerFrameKind(FrameKind::Chart, [&](TFrmBase* f) -> TFrameBase* { return new ExportSpy(f, log, topWrites); });
    registerFrameKind(FrameKind::Tree, [&](TFrmBase* f) -> TFrameBase* { return new ExportSpy(f, log, true); });
    // The store only appends rows, so each round takes its own form number instead of describing
    // the same form twice.
    const int id = topWrites ? 45 : 46;
    form(id, 100, 500, 400, 401);
    addTable(id, 3, 300, "zq_A", "L");
    addField(id, 3, 0, "FID");
    TFrmStruts* f = open(id * 100000 + 101);
    messages->shown.clear();
    EXPECT_EQ(f->ExportFrames("/tmp/out.htm", 2), topWrites);
    EXPECT_EQ(log, (std::vector<std::string>{"2:/tmp/out.htm:2:-", "3:/tmp/out.htm:2:-",
                                             std::string("1:/tmp/out.htm:2:last")}));
    EXPECT_EQ(messages->texts(), topWrites ? std::vector<std::string>{"导出完成"} : std::vector<std::string>{});
    // Deleted inside the loop because the spies refer to this round's log.
    delete f;
  }
  // The registered lambdas refer to locals of the loop, and later tests would be given spies in
  // place of real frames.
  registerFrameKind(FrameKind::Chart, nullptr);
  registerFrameKind(FrameKind::Tree, nullptr);
}

TEST_F(ListFormActions, EditingTheDocumentOfTheLastRowKeepsTheListThere) {
  registerListForms();
  struct Case {
    const char* name;
    int formId;
    int rowsAfter;  // rows the reload answers
    int recNoAfter;
  };
  // With three rows after the reload the list returns to record 3; with two, the row with FID 3 is
  // gone and it falls back to record 1.
  const Case cases[] = {{"the last row is restored", 47, 3, 3}, {"a row gone: the first row", 49, 2, 1}};
  for (const Case& c : cases) {
    sqls.clear();
    form(c.formId, 100, 0, 100, 0);
    TFrmStruts* f = open(c.formId * 100000 + 110);
    dataset::ClientDataSet& list = *f->FormSet.TopTables[0].DataSet;
    list.last();
    ASSERT_EQ(list.recNo(), 3);
    std::vector<std::string> docSqls;
    int runs = 0;
    // Runs while the document is open, between its load and the list's reload, so the packet can
    // still be changed for the reload here.
    setFormRunner([&](TFrmBase* form) {
      ++runs;
      auto* doc = dynamic_cast<TFrmDocSmp*>(form);
      ASSERT_NE(doc, nullptr) << c.name;
      // The document takes the sub-id after the list's: 4700110 opens 4700111.
      EXPECT_EQ(doc->FuncID, c.formId * 100000 + 111) << c.name;
      EXPECT_EQ(doc->opener(), f) << c.name;
      EXPECT_EQ(doc->DocMode, dmEdit) << c.name;
      // Taken at once, while the document's own load is the latest statement; the reload of the
      // list adds another one later.
      docSqls.push_back(sqls.back());
      if (c.rowsAfter == 2)
        tables["zq_A"] = makePacket({"i:FID", "FName"}, {{Variant(1), Variant("a")}, {Variant(2), Variant("b")}});
      doc->close();
      // Deferred deletions wait for an event loop and none runs here, so they are carried out by
      // hand.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    ASSERT_TRUE(guarded([&] { f->action("ActDocEdit")->trigger(); }));
    EXPECT_EQ(runs, 1) << c.name;
    ASSERT_FALSE(docSqls.empty());
    EXPECT_EQ(docSqls[0], "SELECT FID,FName FROM zq_A where FID=3") << c.name;
    EXPECT_EQ(list.recordCount(), c.rowsAfter) << c.name;
    EXPECT_EQ(list.recNo(), c.recNoAfter) << c.name;
    EXPECT_FALSE(f->QryInfo.Cancelled);
    EXPECT_FALSE(f->QryInfo.Reload) << "the reload flag goes down after the reload";
    delete f;
  }
}

TEST_F(ListFormActions, OnlySubIdOneHundredTenOpensTheDocumentForm) {
  registerListForms();
  form(48, 100, 0, 100, 0);
  int runs = 0;
  setFormRunner([&](TFrmBase* doc) {
    ++runs;
    EXPECT_EQ(dynamic_cast<TFrmDocSmp*>(doc)->DocMode, dmNew);
    doc->close();
  });
  // Sub-id 101 only switches the form's mode to dmNew and starts no document; the same call on
  // sub-id 110 runs one.
  TFrmStruts* plain = open(4800101);
  plain->ActDocNewExecute();
  EXPECT_EQ(plain->DocMode, dmNew);
  EXPECT_EQ(runs, 0);
  TFrmStruts* list = open(4800110);
  // Counted after both lists are open, so the difference covers only what the new document causes.
  const size_t before = loads("zq_A");
  list->ActDocNewExecute();
  EXPECT_EQ(runs, 1);
  // The document form loaded with "1=2", the list reloaded afterwards.
  EXPECT_EQ(loads("zq_A"), before + 2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace fis::app
