// The grid frame: columns from the descriptors, colours, check boxes and pick lists, the row
// being entered, sorting, the footer, find, freezing, the chart selection and its limit,
// deleting selected rows, and the text editor button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>

#include "CdsSource.h"
#include "FrameGridEH.h"
#include "FrmRichEdit.h"
#include "ListFormFixture.h"
#include "ModalValue.h"
#include "SilentAbort.h"

#include <QPushButton>
#include <QTextEdit>

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// Stands in for the chart frame: records what the grid hands on.
struct SyncCall {
  // Row count of the selection at the time of the call, or -1 when no dataset was handed over.
  int rows;
  int index;
  std::string key;
  int page;
};
// The factory makes the spies, so a test cannot hand them its list; it points this at a local
// vector instead. Null means nobody is recording.
std::vector<SyncCall>* syncCalls = nullptr;
class ChartSpy : public TFrameBase {
 public:
  using TFrameBase::TFrameBase;
  QWidget* CreateDataControl(int) override { return new QWidget; }
  void SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int page) override {
    if (syncCalls) syncCalls->push_back({ds ? ds->recordCount() : -1, index, key, page});
  }
};

// Turns 0xRRGGBB into a colour: 0xD0D0FF becomes 208, 208, 255.
QColor rgb(unsigned c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

class FrameGridTest : public testing::ListFormTest {
 protected:
  void SetUp() override {
    ListFormTest::SetUp();
    meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(0)}, {"FCaption", Variant("增值税")}, {"FValue", Variant("VAT")}});
    meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(1)}, {"FCaption", Variant("所得税")}, {"FValue", Variant("CIT")}});
  }
  // Undoes the global hooks before the base class cleans up. By now the test's local variables are
  // gone, so neither the call list nor a modal runner that captured them may be used again.
  void TearDown() override {
    syncCalls = nullptr;
    registerFrameKind(FrameKind::Chart, nullptr);
    setModalRunner(nullptr);
    ListFormTest::TearDown();
  }
  // Form 70: one top grid over zq_G with columns of several kinds; bottom `bottom`.
  void gridForm(int bottom = 0, int rows = 3) {
    addForm(70, 100, 0, 100, bottom);
    // FKeyField uses the "#" form that leaves FName out, while FReadOnlyField names two fields.
    // The chart selection test shows which list decides the fields of the selection set.
    addTable(70, 1, 100, "zq_G", "G", {{"FKeyField", Variant("#FName")}, {"FReadOnlyField", Variant("FName,FAmt")}});
    if (bottom) addTable(70, 2, 200, "zq_H", "H");
    addField(70, 1, 0, "FName", {{"FLen", Variant(10)}, {"FInputed", Variant(1)}, {"FMTitle", Variant("名称")}});
    // A hidden field takes no grid column, so the columns are FName 0, FAmt 1, FOk 2, FTax 3,
    // FNote 4 and FMissing 5. The tests below use these numbers, not the field indexes.
    addField(70, 1, 1, "FHidden", {{"FVisible", Variant(0)}});
    addField(70, 1, 2, "FAmt", {{"FLen", Variant(1)}, {"FReadOnly", Variant(1)}, {"FInputed", Variant(1)}});
    addField(70, 1, 3, "FOk", {{"FDataType", Variant(6)}, {"FLen", Variant(0)}});
    addField(70, 1, 4, "FTax", {{"FDataType", Variant(2)}, {"FRefForm", Variant(2)}});
    addField(70, 1, 5, "FNote", {{"FDataType", Variant(7)}});
    // Has a descriptor but no column in the packet, so the grid must show it without a field
    // behind it.
    addField(70, 1, 6, "FMissing");
    if (bottom) addField(70, 2, 0, "FName");
    std::vector<std::vector<Variant>> r;
    // Row i is named n100 + i and has the amount i + 1, and FOk is "1" in odd rows. Expected
    // names, sums and check marks in the tests follow from this.
    for (int i = 0; i < rows; ++i)
      r.push_back({Variant("n" + std::to_string(100 + i)), Variant("h"), Variant(static_cast<double>(i + 1)),
                   Variant(i % 2 ? "1" : "0"), Variant("VAT"), Variant("note")});
    tables["zq_G"] = makePacket({"FName", "FHidden", "f:FAmt", "FOk", "FTax", "FNote"}, r);
    tables["zq_H"] = makePacket({"FName"}, {});
  }
  // The cast holds because the forms opened through it have frame code 100 on top.
  TGridView* grid(TFrmStruts* f, int i = 0) { return static_cast<TFrameGridEH*>(f->frame(rgTop))->grid(i); }
  dataset::ClientDataSet& ds(TFrmStruts* f) { return *f->FormSet.TopTables[0].DataSet; }
};

TEST_F(FrameGridTest, ColumnsFollowTheVisibleDescriptors) {
  gridForm();
  TFrmStruts* f = open(7000101);
  TGridView* g = grid(f);
  GridModel* m = g->gridModel();
  struct Col {
    const char* title;
    int width;
    unsigned color;
  };
  // A length of 10 gives 80 pixels, lengths 1 and 0 end at 64, and a field without a length gets
  // 80. Required fields are D0D0FF and read-only ones E7E7E7; FAmt is both, and read-only wins.
  // Without an FMTitle the field name is the title.
  const Col cols[] = {{"名称", 80, 0xD0D0FF}, {"FAmt", 64, 0xE7E7E7}, {"FOk", 64, 0xFFFFFF},
                      {"FTax", 80, 0xFFFFFF}, {"FNote", 80, 0xFFFFFF}, {"FMissing", 80, 0xFFFFFF}};
  ASSERT_EQ(m->columnCount(), 6);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString().toStdString(), cols[c].title) << c;
    EXPECT_EQ(g->columnWidth(c), cols[c].width) << c;
    EXPECT_EQ(m->data(m->index(0, c), Qt::BackgroundRole).value<QColor>(), rgb(cols[c].color)) << c;
  }
  EXPECT_EQ(m->data(m->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m->data(m->index(0, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(m->data(m->index(0, 3)).toString().toStdString(), "增值税");  // the caption of the value
  EXPECT_EQ(m->fieldIndex(5), -1);                                       // not in the result set
  EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);           // read-only column
  // The check box writes "1" and "0".
  EXPECT_TRUE(m->setData(m->index(0, 2), Qt::Checked, Qt::CheckStateRole));
  // Model rows count from 0 and records from 1, so model row 0 is record 1.
  ds(f).setRecNo(1);
  EXPECT_EQ(ds(f).fieldByName("FOk").asString(), "1");
}

TEST_F(FrameGridTest, ADoubleClickOnAPickListStepsToTheNextValue) {
  gridForm();
  TFrmStruts* f = open(7000101);
  TGridView* g = grid(f);
  // Makes the view wide enough for column 3, so that its cell has a rectangle to click on.
  g->resize(900, 300);
  auto dbl = [&] {
    const QRect r = g->visualRect(g->gridModel()->index(0, 3));
    QMouseEvent e(QEvent::MouseButtonDblClick, r.center(), g->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // Item views receive mouse events on their viewport, so the event goes there. sendEvent
    // returns after it has been handled, and the field can be read at once.
    QApplication::sendEvent(g->viewport(), &e);
    ds(f).setRecNo(1);
    return ds(f).fieldByName("FTax").asString();
  };
  // The row starts with VAT, the first entry; one step gives CIT, and a step past the last entry
  // returns to VAT.
  EXPECT_EQ(dbl(), "CIT");
  EXPECT_EQ(dbl(), "VAT");  // and round again
}

TEST_F(FrameGridTest, AGridIsReadOnlyWhenDeleteIsHidden) {
  // The switch string is the only special thing about this form: the field itself is not marked
  // read-only, so the refusal comes from the grid as a whole.
  addForm(71, 100, 0, 100, 0, "10100000111110000000");
  addTable(71, 1, 100, "zq_G", "G");
  addField(71, 1, 0, "FName");
  tables["zq_G"] = makePacket({"FName"}, {{Variant("a")}});
  TFrmStruts* f = open(7100101);
  GridModel* m = static_cast<TFrameGridEH*>(f->frame(rgTop))->grid(0)->gridModel();
  EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
  // The model refuses the write itself as well, so code that calls setData without asking for the
  // flags changes nothing.
  EXPECT_FALSE(m->setData(m->index(0, 0), "b"));
}

TEST_F(FrameGridTest, TheRowBeingEnteredShowsAndEditsEnterTheDataset) {
  gridForm();
  TFrmStruts* f = open(7000101);
  GridModel* m = grid(f)->gridModel();
  // Three stored rows and the one being entered make four; the new one is the last, model row 3.
  f->DBActIns();
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_TRUE(m->setData(m->index(3, 0), "fresh"));
  EXPECT_EQ(ds(f).state(), dataset::DataSetState::Insert);
  EXPECT_EQ(m->data(m->index(3, 0)).toString().toStdString(), "fresh");
  // The grid column refuses input, so the amount is written to the dataset directly. Without it
  // the required check would stop the post that follows.
  ds(f).fieldByName("FAmt").setAsFloat(2);  // required, read-only in the grid
  // Moving to another row posts it.
  grid(f)->setCurrentIndex(m->index(0, 0));
  EXPECT_EQ(ds(f).state(), dataset::DataSetState::Browse);
  EXPECT_EQ(ds(f).recordCount(), 4);
  // Still 4: the entered row has become a stored one, and no extra row remains for input.
  EXPECT_EQ(m->rowCount(), 4);
  // An edit of a stored row is posted at once.
  EXPECT_TRUE(m->setData(m->index(1, 0), "edited"));
  ds(f).setRecNo(2);
  EXPECT_EQ(ds(f).fieldByName("FName").asString(), "edited");
}

TEST_F(FrameGridTest, ATitleClickSortsThroughTheDatasetIndex) {
  gridForm();
  TFrmStruts* f = open(7000101);
  TGridView* g = grid(f);
  g->sortByColumn(1);  // FAmt ascending, then descending
  // The second call on the same column turns the order round. The amounts run 3, 2, 1, so n102 is
  // on top.
  g->sortByColumn(1);
  GridModel* m = g->gridModel();
  EXPECT_EQ(m->data(m->index(0, 0)).toString().toStdString(), "n102");
  // Grid rows are the dataset's record numbers.
  g->setCurrentIndex(m->index(2, 0));
  // Sorting goes through the dataset, so record numbers follow the new order: grid row 2 is record
  // 3, the row with the smallest amount.
  EXPECT_EQ(ds(f).recNo(), 3);
  EXPECT_EQ(ds(f).fieldByName("FName").asString(), "n100");
}

TEST_F(FrameGridTest, TheFooterSumsNumericColumns) {
  gridForm(0, 4);
  TFrmStruts* f = open(7000101);
  // 1 + 2 + 3 + 4 = 10, shown with two decimals. A text column has an empty footer.
  EXPECT_EQ(grid(f)->footerText(1).toStdString(), "10.00");
  EXPECT_EQ(grid(f)->footerText(0).toStdString(), "");
}

TEST_F(FrameGridTest, FindMovesToTheNextMatchingRow) {
  gridForm(0, 4);
  TFrmStruts* f = open(7000101);
  // The search ignores case: N102 finds n102 in row 2. A text found nowhere returns false.
  EXPECT_TRUE(grid(f)->findText("N102"));
  EXPECT_EQ(grid(f)->currentIndex().row(), 2);
  EXPECT_FALSE(grid(f)->findText("nothing"));
}

TEST_F(FrameGridTest, TheRightButtonFreezesAndUnfreezes) {
  gridForm();
  TFrmStruts* f = open(7000101);
  TGridView* g = grid(f);
  // The six columns are 448 pixels wide together, so at 600 each one can be pressed.
  g->resize(600, 300);
  auto press = [&](int column, Qt::KeyboardModifiers mods) {
    const QRect r = g->visualRect(g->gridModel()->index(0, column));
    QMouseEvent e(QEvent::MouseButtonPress, r.center(), g->viewport()->mapToGlobal(r.center()), Qt::RightButton,
                  Qt::RightButton, mods);
    QApplication::sendEvent(g->viewport(), &e);
  };
  // The pressed column is frozen too, so column 1 gives 2. The frozen colour C4C4FF then replaces
  // the colour FName has as required input.
  press(1, Qt::NoModifier);
  EXPECT_EQ(g->frozenColumns(), 2);
  EXPECT_EQ(g->gridModel()->data(g->gridModel()->index(0, 0), Qt::BackgroundRole).value<QColor>(), rgb(0xC4C4FF));
  // With Ctrl the limit moves while columns are already frozen; the plain press at the end sets it
  // back to 0.
  press(2, Qt::ControlModifier);
  EXPECT_EQ(g->frozenColumns(), 3);
  press(5, Qt::ControlModifier);  // the last column freezes nothing
  EXPECT_EQ(g->frozenColumns(), 3);
  press(0, Qt::NoModifier);
  EXPECT_EQ(g->frozenColumns(), 0);
}

TEST_F(FrameGridTest, CtrlClickSwitchesBetweenEditingAndRowSelection) {
  gridForm();
  TFrmStruts* f = open(7000101);
  TGridView* g = grid(f);
  g->resize(600, 300);
  const QRect r = g->visualRect(g->gridModel()->index(1, 0));
  QMouseEvent e(QEvent::MouseButtonPress, r.center(), g->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(g->viewport(), &e);
  EXPECT_TRUE(g->rowSelectMode());
  EXPECT_EQ(g->selectionModel()->selectedRows().size(), 1);
  // The same event again: the first click starts row selection and takes the clicked row, the
  // second returns to editing and clears the selection.
  QApplication::sendEvent(g->viewport(), &e);
  EXPECT_FALSE(g->rowSelectMode());
  EXPECT_TRUE(g->selectionModel()->selectedRows().isEmpty());
}

TEST_F(FrameGridTest, TheChartSelectionHoldsAtMost101Rows) {
  std::vector<SyncCall> calls;
  syncCalls = &calls;
  // Must be registered before the form opens, because the frame for the bottom code 412 is made
  // then.
  registerFrameKind(FrameKind::Chart, [](TFrmBase* form) -> TFrameBase* { return new ChartSpy(form); });
  gridForm(412, 110);
  TFrmStruts* f = open(7000100);
  auto* fr = static_cast<TFrameGridEH*>(f->frame(rgTop));
  ASSERT_TRUE(fr->chartSelection());
  EXPECT_TRUE(grid(f)->rowSelectMode());
  // Each accepted toggle hands the selection to the chart once, hence 101 calls for 101 rows.
  for (int r = 0; r < 101; ++r) ASSERT_TRUE(guarded([&] { fr->ToggleChartRow(0, r); })) << r;
  ASSERT_EQ(calls.size(), 101u);
  EXPECT_EQ(calls.back().rows, 101);
  EXPECT_EQ(calls.back().index, rgTop);
  // Column titles, each closed by "=", with the field name where no title is set. The hidden field
  // and the check box column are not in it, and FRecNo comes last.
  EXPECT_EQ(calls.back().key, "名称=FAmt=FTax=FNote=FMissing=FRecNo=");
  EXPECT_EQ(calls.back().page, -1);
  // The 102nd is refused and the selection stays.
  EXPECT_FALSE(guarded([&] { fr->ToggleChartRow(0, 105); }));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"选择超过了100行"});
  EXPECT_EQ(calls.size(), 101u);
  // Unselecting one makes room again.
  EXPECT_TRUE(guarded([&] { fr->ToggleChartRow(0, 3); }));
  EXPECT_EQ(calls.back().rows, 100);
  EXPECT_TRUE(guarded([&] { fr->ToggleChartRow(0, 105); }));
  EXPECT_EQ(calls.back().rows, 101);
  // The grid has already made the set for page 0, so this returns that one and the empty field
  // list has no effect.
  dataset::ClientDataSet& sel = fr->GetSelectionSet(0, ds(f), "");
  // Grid row 105 is record 106, and its name is n followed by 100 + 105.
  ASSERT_TRUE(sel.locate("FRecNo", Variant(106)));
  EXPECT_EQ(sel.fieldByName("FName").asString(), "n205");
  EXPECT_EQ(sel.findField("FOk"), nullptr);  // only the read-only-field list
}

TEST_F(FrameGridTest, DeleteSelectedDeletesTheSelectedRowsOrTheFocusedCurrentRow) {
  gridForm(0, 5);
  TFrmStruts* f = open(7000101);
  auto* fr = static_cast<TFrameGridEH*>(f->frame(rgTop));
  TGridView* g = grid(f);
  g->setRowSelectMode(true);
  // Rows 1 and 2 are n101 and n102, the two names missing from the list below.
  g->selectionModel()->select(g->gridModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  g->selectionModel()->select(g->gridModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  fr->DeleteSelected();
  std::vector<std::string> names;
  for (ds(f).first(); !ds(f).eof(); ds(f).next()) names.push_back(ds(f).fieldByName("FName").asString());
  EXPECT_EQ(names, (std::vector<std::string>{"n100", "n103", "n104"}));
  // Without a selection only the current row of the focused grid goes.
  g->setRowSelectMode(false);
  // After the first delete, row 2 is n104. Once it is gone, two rows are left and n103 is the
  // last.
  g->setCurrentIndex(g->gridModel()->index(2, 0));
  fr->DeleteSelected();
  EXPECT_EQ(ds(f).recordCount(), 2);
  ds(f).last();
  EXPECT_EQ(ds(f).fieldByName("FName").asString(), "n103");
}

TEST_F(FrameGridTest, DeleteSelectedLeavesTheOtherPagesAlone) {
  addForm(72, 100, 0, 100, 0);
  addTable(72, 1, 100, "zq_A", "A");
  addTable(72, 2, 101, "zq_B", "B");
  addField(72, 1, 0, "FName");
  addField(72, 2, 0, "FName");
  tables["zq_A"] = makePacket({"FName"}, {{Variant("a1")}, {Variant("a2")}});
  tables["zq_B"] = makePacket({"FName"}, {{Variant("b1")}, {Variant("b2")}});
  TFrmStruts* f = open(7200101);
  auto* fr = static_cast<TFrameGridEH*>(f->frame(rgTop));
  // The second page loads its table only when it is shown. Without this visit its dataset would
  // have no rows, and the check that both are still there could not hold.
  fr->PageControl->setCurrentIndex(1);
  fr->PageControl->setCurrentIndex(0);
  // No rows are selected, so one row goes, the current one of the page in front.
  fr->DeleteSelected();
  EXPECT_EQ(f->FormSet.TopTables[0].DataSet->recordCount(), 1);
  EXPECT_EQ(f->FormSet.TopTables[1].DataSet->recordCount(), 2);
}

TEST_F(FrameGridTest, TheTextButtonPostsOnlyAChangedText) {
  gridForm();
  TFrmStruts* f = open(7000101);
  auto* fr = static_cast<TFrameGridEH*>(f->frame(rgTop));
  std::string answer;
  // Plays the user in the text editor: enters the answer and presses OK. The answer is captured by
  // reference, so each case below can set its own text first.
  setModalRunner([&](QDialog* d) {
    auto* r = dynamic_cast<TFrmRichEdit*>(d);
    // Other dialogs are turned down. The cast gives both returns the type int, which the lambda
    // needs to deduce its result.
    if (!r) return int(QDialog::Rejected);
    r->show();
    r->editor()->setPlainText(QString::fromStdString(answer));
    r->okButton()->click();
    return r->result();
  });
  struct Case {
    const char* name;
    const char* text;
    int changes;
    const char* value;
  };
  // The unchanged case must come first: changes add up in the dataset, and 0 can only be seen
  // before the other case has posted.
  for (const Case& c : {Case{"unchanged", "note", 0, "note"}, Case{"changed", "new note", 1, "new note"}}) {
    answer = c.text;
    grid(f)->setCurrentIndex(grid(f)->gridModel()->index(0, 4));
    fr->EditButtonClick(0, 4);
    // Posts an edit that is still open, so that it is included in the change count.
    ds(f).checkBrowseMode();
    EXPECT_EQ(ds(f).changeCount(), c.changes) << c.name;
    ds(f).setRecNo(1);
    EXPECT_EQ(ds(f).fieldByName("FNote").asString(), c.value) << c.name;
  }
}

}  // namespace
}  // namespace fis::app
