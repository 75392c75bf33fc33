// The base frame: the factory by kind, pages, the datasets' hooks (required input, initial
// values, document numbers and their return on cancel), the navigator and selection sets.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

#include "CdsSource.h"
#include "FrameBase.h"
#include "FrameDetail.h"
#include "FrameGridEH.h"
#include "ListFormFixture.h"
#include "SilentAbort.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// The smallest concrete frame: it supplies CreateDataControl and inherits the rest. The factory
// test registers it under a kind and recognises it by dynamic_cast.
class SpyFrame : public TFrameBase {
 public:
  using TFrameBase::TFrameBase;
  QWidget* CreateDataControl(int) override { return new QLabel("spy"); }
};

class FrameBaseTest : public testing::ListFormTest {
 protected:
  // Form 60: region top with three tables, the second without a label.
  void threePages() {
    // The last two numbers are the frame codes of the top and bottom regions: 100 gives a grid on
    // top, 0 no frame at the bottom.
    addForm(60, 100, 0, 100, 0);
    addTable(60, 1, 100, "zq_P0", "甲");
    addTable(60, 2, 101, "zq_P1", "");
    addTable(60, 3, 102, "zq_P2", "丙");
    for (int t = 1; t <= 3; ++t) addField(60, t, 0, "FID");
    // The "i:" prefix marks an integer column and is not part of its name: the field is read back
    // as FID.
    for (const char* s : {"zq_P0", "zq_P1", "zq_P2"}) tables[s] = makePacket({"i:FID"}, {{Variant(1)}});
  }
  // Form 61: one top table with a required text, a required number, initial values and a number.
  void oneTable() {
    addForm(61, 100, 0, 100, 0);
    addTable(61, 1, 100, "zq_Doc", "单据");
    addField(61, 1, 0, "FBillNo", {{"FInputed", Variant(1)}, {"FPreDefType", Variant(101)}, {"FReadOnly", Variant(1)}});
    addField(61, 1, 1, "FName", {{"FFieldName", Variant("名称")}, {"FInputed", Variant(1)}, {"FInitValue", Variant("new")}});
    addField(61, 1, 2, "FQty", {{"FFieldName", Variant("数量")}, {"FInputed", Variant(1)}});
    addField(61, 1, 3, "FUser", {{"FInitValue", Variant("$UE")}});
    // The number rule for form 61: after 56 with step 1 comes 57, padded to six digits behind the
    // flag, so the next number is SB000057. The numbering test relies on these values.
    meta.add("S_UNCENTER", {{"FormID", Variant(61)}, {"FType", Variant(100)}, {"FCodeFlag", Variant("SB")},
                            {"FCurCode", Variant(56)}, {"FStep", Variant(1)}, {"FBegin", Variant(0)},
                            {"FCodeLen", Variant(6)}, {"FCtrlType", Variant(0)}});
    tables["zq_Doc"] = makePacket({"FBillNo", "FName", "i:FQty", "FUser"},
                                  {{Variant("SB000056"), Variant("a"), Variant(1), Variant("ADMIN")}});
  }
  TFrameBase* topFrame(TFrmStruts* f) { return f->frame(rgTop); }
};

TEST_F(FrameBaseTest, TheFactoryMakesTheFrameOfEachCode) {
  addForm(62, 100, 0, 100, 0);
  addTable(62, 1, 100, "zq_X");
  addField(62, 1, 0, "FID");
  TFrmStruts* f = open(6200101);
  struct Case {
    int code;
    const char* cls;  // nullptr: no frame
  };
  // Codes are grouped by range, so 100 and 299 both give the grid. 450 gives nothing here because
  // no maker is registered for its kind; the grid tests register FrameKind::Chart and then get a
  // frame for code 412.
  const Case cases[] = {{20, "fis::app::TFrameDetail"}, {100, "fis::app::TFrameGridEH"}, {299, "fis::app::TFrameGridEH"},
                        {10, "fis::app::TFrameQPlus"}, {300, nullptr}, {450, nullptr}, {500, "fis::app::TFrameTree"}, {0, nullptr}, {600, nullptr}};
  for (const Case& c : cases) {
    // The unique_ptr deletes the frame before the form goes. Qt then takes the child off its
    // parent's list, so the form does not delete it again.
    std::unique_ptr<TFrameBase> fr(CreateFrame(c.code, f));
    if (!c.cls) {
      EXPECT_EQ(fr, nullptr) << c.code;
      continue;
    }
    ASSERT_NE(fr, nullptr) << c.code;
    EXPECT_STREQ(fr->metaObject()->className(), c.cls) << c.code;
    EXPECT_EQ(fr->parent(), f) << c.code;
  }
  // A later frame class joins the factory by its kind.
  registerFrameKind(FrameKind::Tree, [](TFrmBase* form) -> TFrameBase* { return new SpyFrame(form); });
  std::unique_ptr<TFrameBase> tree(CreateFrame(500, f));
  EXPECT_NE(dynamic_cast<SpyFrame*>(tree.get()), nullptr);
  // A null maker removes the kind: code 500 then gives no frame at all, not the earlier
  // TFrameTree.
  registerFrameKind(FrameKind::Tree, nullptr);
  EXPECT_EQ(CreateFrame(500, f), nullptr);
}

TEST_F(FrameBaseTest, ARegionOfThreeTablesHasNamedAndCaptionedPages) {
  threePages();
  TFrmStruts* f = open(6000101);
  QTabWidget* pages = topFrame(f)->PageControl;
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 3);
  const char* names[] = {"Tab0", "Tab1", "Tab2"};
  // The second table has an empty label, so its page gets a caption with the one-based page
  // number: index 1 becomes 分页2. Object names and tags stay zero-based.
  const char* captions[] = {"甲", "分页2", "丙"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName().toStdString(), names[i]);
    EXPECT_EQ(pages->widget(i)->property("Tag").toInt(), i);
    EXPECT_EQ(pages->tabText(i).toStdString(), captions[i]);
    EXPECT_EQ(topFrame(f)->Controls[i]->objectName().toStdString(), "Grid" + std::to_string(i));
    // The tag packs region and page into one number: page 2 of the top region has rgTop + 200.
    EXPECT_EQ(f->FormSet.TopTables[i].DataSource->Tag, rgTop + i * 100);
  }
  // Only the first page's table is loaded on show; a page change loads its table and binds it.
  EXPECT_EQ(sqls, std::vector<std::string>{"SELECT FID FROM zq_P0"});
  // The page change loads the table before setCurrentIndex returns, so the statement can be
  // checked on the next line without running events.
  pages->setCurrentIndex(2);
  EXPECT_EQ(sqls.back(), "SELECT FID FROM zq_P2");
  EXPECT_EQ(f->currentTable(), &f->FormSet.TopTables[2]);
  EXPECT_EQ(topFrame(f)->ActivePageTable(), &f->FormSet.TopTables[2]);
}

TEST_F(FrameBaseTest, ARegionOfOneTableHasNoPagesAndANavigator) {
  oneTable();
  TFrmStruts* f = open(6100101);
  TFrameBase* fr = topFrame(f);
  EXPECT_EQ(fr->PageControl, nullptr);
  EXPECT_EQ(fr->Controls[0]->objectName().toStdString(), "Grid0");
  ASSERT_NE(fr->Navigator, nullptr);
  // First, prior, next, last and insert, which the navigator test below presses by object name.
  EXPECT_EQ(fr->Navigator->actions().size(), 5);
  EXPECT_FALSE(fr->PnlFrameB->isHidden());
  EXPECT_EQ(f->currentTable(), &f->FormSet.TopTables[0]);
}

TEST_F(FrameBaseTest, RequiredInputZeroPassesBlanksFail) {
  oneTable();
  TFrmStruts* f = open(6100101);
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  struct Case {
    const char* name;
    Variant text;
    Variant qty;
    bool posts;
    const char* message;
  };
  // A number counts as missing only when it is null, so 0 passes, while a text of three spaces
  // counts as empty. The message names the field by its FFieldName, not by its column name.
  const Case cases[] = {
      {"zero passes", Variant("x"), Variant(0), true, nullptr},
      {"blank text fails", Variant("   "), Variant(3), false, "必录数据 名称 没有输入."},
      {"null number fails", Variant("x"), Variant::null(), false, "必录数据 数量 没有输入."},
  };
  for (const Case& c : cases) {
    messages->shown.clear();
    // The new row already has its FBillNo from the numbering, so that required field does not
    // disturb the cases. FName starts as "new" and must be overwritten to test a blank.
    ds.append();
    ds.fieldByName("FName").setValue(c.text);
    ds.fieldByName("FQty").setValue(c.qty);
    // A refused post shows its message and aborts; guarded turns the abort into false, so the loop
    // can go on.
    const bool ok = guarded([&] { ds.post(); });
    EXPECT_EQ(ok, c.posts) << c.name;
    if (c.message) {
      EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message}) << c.name;
      EXPECT_EQ(ds.state(), dataset::DataSetState::Insert) << c.name;
      // The refused row is still being entered; it has to be dropped before the next case appends
      // its own.
      ds.cancel();
    }
  }
}

TEST_F(FrameBaseTest, ANewRowGetsInitialValuesAndAPreviewNumberThatCancelGivesBack) {
  // The initial value "$UE" of FUser is replaced by this user code, so it must be set before the
  // row is appended.
  UserInfo.UserCode = "ADMIN";
  oneTable();
  TFrmStruts* f = open(6100101);
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  ds.append();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "new");
  EXPECT_EQ(ds.fieldByName("FUser").asString(), "ADMIN");
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "SB000057");
  // The cancelled row gives SB000057 back, so the next append gets the same number. Only the post
  // below uses it up, and the row after that gets SB000058.
  ds.cancel();
  ds.append();
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "SB000057");
  // FQty is required and has no initial value; without this the post would be refused.
  ds.fieldByName("FQty").setAsInteger(2);
  ds.post();
  ds.append();
  EXPECT_EQ(ds.fieldByName("FBillNo").asString(), "SB000058");
}

TEST_F(FrameBaseTest, TheNavigatorMovesTheBoundTable) {
  oneTable();
  // Replaces the single row of oneTable. This must come before open, which loads the table.
  tables["zq_Doc"] = makePacket({"FBillNo", "FName", "i:FQty", "FUser"},
                                {{Variant("1"), Variant("a"), Variant(1), Variant("")},
                                 {Variant("2"), Variant("b"), Variant(1), Variant("")},
                                 {Variant("3"), Variant("c"), Variant(1), Variant("")}});
  TFrmStruts* f = open(6100101);
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  QToolBar* nav = topFrame(f)->Navigator;
  // A name that matches no action does nothing, so a renamed button shows up as a wrong record
  // number.
  auto press = [&](const char* name) {
    for (QAction* a : nav->actions())
      if (a->objectName() == name) a->trigger();
  };
  struct Step {
    const char* button;
    int recNo;
  };
  // The order makes each button move the record: last goes to 3, prior to 2, first to 1 and next
  // to 2.
  for (const Step& s : {Step{"NavLast", 3}, Step{"NavPrior", 2}, Step{"NavFirst", 1}, Step{"NavNext", 2}}) {
    press(s.button);
    EXPECT_EQ(ds.recNo(), s.recNo) << s.button;
  }
  press("NavInsert");
  EXPECT_EQ(ds.state(), dataset::DataSetState::Insert);
}

TEST_F(FrameBaseTest, TheSelectionSetIsMadeOnceWithARecordNumber) {
  oneTable();
  TFrmStruts* f = open(6100101);
  dataset::ClientDataSet& ds = *f->FormSet.TopTables[0].DataSet;
  dataset::ClientDataSet& sel = topFrame(f)->GetSelectionSet(0, ds, "FName,FQty");
  // The two fields asked for plus FRecNo, which is added at the end.
  ASSERT_EQ(sel.fieldCount(), 3);
  EXPECT_EQ(sel.field(2).fieldName(), "FRecNo");
  // The set of page 0 already exists, so the new field list is ignored and the same object comes
  // back.
  EXPECT_EQ(&topFrame(f)->GetSelectionSet(0, ds, "#FName"), &sel);
  // Page 1 has its own set. A list that starts with "#" names the fields to leave out, so FName is
  // missing and FBillNo is there.
  dataset::ClientDataSet& other = topFrame(f)->GetSelectionSet(1, ds, "#FName");
  EXPECT_EQ(other.findField("FName"), nullptr);
  EXPECT_NE(other.findField("FBillNo"), nullptr);
}

}  // namespace
}  // namespace fis::app
