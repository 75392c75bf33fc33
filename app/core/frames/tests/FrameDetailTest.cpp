// The detail frame: its layout arithmetic, the editors by kind with their names, tags and
// colours, the linked editors that follow the data source and write into the dataset, and
// the columns missing from the result set.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "CdsSource.h"
#include "FrameDetail.h"
#include "LinkedLookup.h"
#include "ListFormFixture.h"
#include <QAction>
#include <QApplication>

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// The highest row is the largest row + height - 1 over the fields, and both panel heights follow
// from it.
TEST(DetailLayout, HeightsOfTheHighestRow) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> rowsAndHeights;
    int highest, frame, parent;
  };
  // First case: 3 + 2 - 1 = 4, the frame is 4 * 22 + 9 = 97 high and its parent 17 more, 114.
  // Fields in row 0 are not counted, whatever their height, and with no counted row both heights
  // are 0.
  const Case cases[] = {
      {"rows 1 and 3, heights 1 and 2", {{1, 1}, {3, 2}}, 4, 97, 114},
      {"all in row 0", {{0, 1}, {0, 3}}, 0, 0, 0},
      {"one row", {{1, 1}}, 1, 31, 48},
  };
  for (const Case& c : cases) {
    std::vector<TFormField> fields;
    for (auto [row, height] : c.rowsAndHeights) {
      TFormField f;
      f.FVisible = 1;
      f.FRow = row;
      f.FHeight = height;
      fields.push_back(f);
    }
    const int h = DetailHighestRow(fields);
    EXPECT_EQ(h, c.highest) << c.name;
    EXPECT_EQ(DetailFrameHeight(h), c.frame) << c.name;
    EXPECT_EQ(DetailParentHeight(h), c.parent) << c.name;
  }
}

// The unit is the width of one of four columns. The cases fit (width - 30) / 4 with a floor of 30:
// 430 gives 100, 830 gives 200, and 100 would give 17 and is raised to 30.
TEST(DetailLayout, UnitAndPlacement) {
  struct Case {
    const char* name;
    int width, row, col, height;
    bool check;
    int unit;
    QRect label, editor;
  };
  // Columns and rows count from 1. Column 2 at unit 100 puts the label at 10 + 100 and the editor
  // at 90 + 100; row 3 has its top at 6 + 2 * 22 = 50. An editor is the unit less 85 wide, except
  // the check box with its fixed 22, and two rows double its height of 20 to 40.
  const Case cases[] = {
      {"430 wide, column 2", 430, 1, 2, 1, false, 100, QRect(110, 6, 100, 20), QRect(190, 6, 15, 20)},
      {"check box is 22 wide", 430, 2, 1, 1, true, 100, QRect(10, 28, 100, 20), QRect(90, 28, 22, 20)},
      {"two rows high", 830, 3, 1, 2, false, 200, QRect(10, 50, 100, 20), QRect(90, 50, 115, 40)},
      {"narrow: unit at least 30", 100, 1, 1, 1, false, 30, QRect(10, 6, 100, 20), QRect(90, 6, -55, 20)},
  };
  for (const Case& c : cases) {
    const int unit = DetailUnit(c.width);
    EXPECT_EQ(unit, c.unit) << c.name;
    const DetailPlace p = DetailPlacement(unit, c.row, c.col, c.height, c.check, 20);
    EXPECT_EQ(p.label, c.label) << c.name;
    EXPECT_EQ(p.editor, c.editor) << c.name;
  }
}

class FrameDetailTest : public testing::ListFormTest {
 protected:
  void detailForm() {
    // Frame code 20 puts the detail frame on top and 100 a grid at the bottom. The static_cast in
    // detail() depends on this 20.
    addForm(80, 100, 0, 20, 100);
    addTable(80, 1, 100, "zq_D", "D");
    addTable(80, 2, 200, "zq_E", "E");
    struct F {
      const char* id;
      int type, row, col, linked, inputed, readOnly;
    };
    // The position in this list is the field index, which goes into editor names and tags, so a
    // new field belongs at the end. FNone has a type without an editor, and FGone is left out of
    // the packet below on purpose.
    const F fields[] = {{"FCode", 0, 1, 1, 1, 1, 1}, {"FName", 1, 1, 3, 1, 0, 0}, {"FTax", 2, 2, 1, 1, 0, 0},
                        {"FComp", 3, 2, 3, 1, 0, 0}, {"FDate", 5, 3, 1, 1, 0, 0}, {"FOk", 6, 3, 3, 1, 0, 0},
                        {"FMemo", 8, 4, 1, 1, 0, 0}, {"FPic", 9, 4, 3, 0, 0, 0},  {"FNone", 4, 5, 1, 1, 0, 0},
                        {"FGone", 0, 5, 3, 1, 1, 0}};
    int i = 0;
    for (const F& f : fields)
      addField(80, 1, i++, f.id, {{"FDataType", Variant(f.type)}, {"FRow", Variant(f.row)}, {"FCol", Variant(f.col)},
                                  {"FHeight", Variant(1)}, {"FLinked", Variant(f.linked)},
                                  {"FInputed", Variant(f.inputed)}, {"FReadOnly", Variant(f.readOnly)},
                                  {"FRefForm", Variant(f.type == 2 ? 2 : 0)}});
    addField(80, 2, 0, "FCode");
    // The two entries of value list 2, which FTax points to through FRefForm. The editor shows the
    // caption, while the dataset holds the value.
    meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(0)}, {"FCaption", Variant("增值税")}, {"FValue", Variant("VAT")}});
    meta.add("S_BasalItemEntry", {{"FItemID", Variant(2)}, {"FIndex", Variant(1)}, {"FCaption", Variant("所得税")}, {"FValue", Variant("CIT")}});
    tables["zq_D"] = makePacket({"FCode", "FName", "FTax", "FComp", "FDate", "FOk", "FMemo", "FPic", "FNone"},
                                {{Variant("001"), Variant("甲"), Variant("CIT"), Variant("c1"), Variant("2025-03-01"),
                                  Variant("1"), Variant("m1"), Variant::null(), Variant("")},
                                 {Variant("002"), Variant("乙"), Variant("VAT"), Variant("c2"), Variant("2025-04-01"),
                                  Variant("0"), Variant("m2"), Variant::null(), Variant("")}});
    tables["zq_E"] = makePacket({"FCode"}, {});
  }
  TFrameDetail* detail(TFrmStruts* f) { return static_cast<TFrameDetail*>(f->frame(rgTop)); }
  dataset::ClientDataSet& ds(TFrmStruts* f) { return *f->FormSet.TopTables[0].DataSet; }
};

TEST_F(FrameDetailTest, EditorsByKindWithTheirNamesTagsAndColours) {
  detailForm();
  TFrmStruts* f = open(8000101);
  TFrameDetail* d = detail(f);
  struct Case {
    const char* field;
    const char* cls;  // nullptr: label only
    const char* name;
  };
  // A name is "F_", the field name in capitals and the field index times 1000: FTax has index 2
  // and becomes F_FTAX_2000. The tag holds the same number. FNone has only a label, so editorOf
  // gives null.
  const Case cases[] = {{"FCode", "QLineEdit", "F_FCODE_0"},         {"FName", "QLineEdit", "F_FNAME_1000"},
                        {"FTax", "QComboBox", "F_FTAX_2000"},        {"FComp", "QLineEdit", "F_FCOMP_3000"},
                        {"FDate", "QDateTimeEdit", "F_FDATE_4000"},  {"FOk", "QCheckBox", "F_FOK_5000"},
                        {"FMemo", "QPlainTextEdit", "F_FMEMO_6000"}, {"FPic", "QLabel", "F_FPIC_7000"},
                        {"FNone", nullptr, ""}};
  for (const Case& c : cases) {
    QWidget* e = d->editorOf(c.field);
    if (!c.cls) {
      EXPECT_EQ(e, nullptr) << c.field;
      continue;
    }
    ASSERT_NE(e, nullptr) << c.field;
    EXPECT_STREQ(e->metaObject()->className(), c.cls) << c.field;
    EXPECT_EQ(e->objectName().toStdString(), c.name) << c.field;
  }
  EXPECT_EQ(d->editorOf("FComp")->property("Tag").toInt(), 3000);
  // The property holds the action behind the reference button; the lookup test below triggers it.
  EXPECT_TRUE(d->editorOf("FComp")->property("ellipsis").isValid());
  EXPECT_TRUE(d->editorOf("FCode")->styleSheet().contains("e7e7e7"));  // read-only wins over required
  EXPECT_TRUE(static_cast<QLineEdit*>(d->editorOf("FCode"))->isReadOnly());
  // FGone is required but not read-only, so it has the colour of required input even though its
  // column is missing.
  EXPECT_TRUE(d->editorOf("FGone")->styleSheet().contains("d0d0ff"));
  EXPECT_EQ(static_cast<QComboBox*>(d->editorOf("FTax"))->count(), 2);  // filled from the value list
  EXPECT_EQ(d->highestRow(), 5);
  // Row 5 is the highest with height 1, so the frame asks for 5 * 22 + 9 = 119, by the same rule
  // as DetailFrameHeight.
  EXPECT_EQ(d->GetPreferredHeight(), 5 * 22 + 9);
}

TEST_F(FrameDetailTest, AColumnMissingFromTheResultGetsARedLabelAndADisabledEditor) {
  detailForm();
  TFrmStruts* f = open(8000101);
  TFormField* gone = nullptr;
  // The descriptor found here is the form's own and carries the Label and Editor that the frame
  // made for it. FName, checked the same way below, shows that a column present in the result
  // keeps its normal look.
  ASSERT_TRUE(FindFormField(f->FormSet.TopTables[0], "FGone", gone));
  EXPECT_FALSE(gone->Editor->isEnabled());
  EXPECT_TRUE(gone->Label->styleSheet().contains("FF0000"));
  TFormField* name = nullptr;
  ASSERT_TRUE(FindFormField(f->FormSet.TopTables[0], "FName", name));
  EXPECT_TRUE(name->Editor->isEnabled());
  EXPECT_FALSE(name->Label->styleSheet().contains("FF0000"));
}

TEST_F(FrameDetailTest, LinkedEditorsFollowTheRowAndWriteIntoTheDataset) {
  detailForm();
  TFrmStruts* f = open(8000101);
  TFrameDetail* d = detail(f);
  auto* name = static_cast<QLineEdit*>(d->editorOf("FName"));
  auto* tax = static_cast<QComboBox*>(d->editorOf("FTax"));
  auto* ok = static_cast<QCheckBox*>(d->editorOf("FOk"));
  auto* date = static_cast<QDateTimeEdit*>(d->editorOf("FDate"));
  struct Row {
    int recNo;
    const char* name;
    const char* tax;
    bool ok;
    QDate date;
  };
  // Row 2 comes first and row 1 last, so the loop checks a move in which the editors must change
  // and ends on the row that the edits below write to.
  for (const Row& r : {Row{2, "乙", "增值税", false, QDate(2025, 4, 1)}, Row{1, "甲", "所得税", true, QDate(2025, 3, 1)}}) {
    ds(f).setRecNo(r.recNo);
    EXPECT_EQ(name->text().toStdString(), r.name) << r.recNo;
    EXPECT_EQ(tax->currentText().toStdString(), r.tax) << r.recNo;
    EXPECT_EQ(ok->isChecked(), r.ok) << r.recNo;
    EXPECT_EQ(date->date(), r.date) << r.recNo;
  }
  // Qt sends textEdited only for typing, not for setText, so the signal is emitted by hand. The
  // widget's own text stays as it was: the new value reaches the dataset through the signal's
  // argument. The first write also puts the dataset into Edit.
  emit name->textEdited("丙");
  EXPECT_EQ(ds(f).state(), dataset::DataSetState::Edit);
  EXPECT_EQ(ds(f).fieldByName("FName").asString(), "丙");
  ok->setChecked(false);
  // The combo box sends activated only when a user picks an entry. Index 0 is 增值税, so the field
  // gets its value VAT, not the caption.
  emit tax->activated(0);
  ds(f).post();
  ds(f).setRecNo(1);
  EXPECT_EQ(ds(f).fieldByName("FOk").asString(), "0");
  EXPECT_EQ(ds(f).fieldByName("FTax").asString(), "VAT");
  // Three fields were written, but in one edit of one row, so the dataset counts a single change.
  EXPECT_EQ(ds(f).changeCount(), 1);
}

TEST_F(FrameDetailTest, TheReferenceButtonLooksUpAndTheEditorsShowTheCopy) {
  registerListForms();
  detailForm();
  addForm(81, 100, 0, 100, 0);
  addTable(81, 1, 100, "zq_C", "C");
  addField(81, 1, 0, "FNo");
  addField(81, 1, 1, "FText");
  tables["zq_C"] = makePacket({"FNo", "FText"}, {{Variant("c7"), Variant("七")}, {Variant("c8"), Variant("八")}});
  TFrmStruts* f = open(8000101);
  TFormField* comp = nullptr;
  ASSERT_TRUE(FindFormField(f->FormSet.TopTables[0], "FComp", comp));
  // Both groups are matched by position: FNo of the chosen row goes to FComp and FText goes to
  // FName. One lookup thus fills two editors.
  comp->FRefForm = 81;
  comp->FRefType = 100;
  comp->FSeekGroup = "FComp,FName";
  comp->FRefGroup = "FNo,FText";
  // Stands in for the user at the lookup window: goes to the second row, c8, and chooses it.
  setLookupRunner([](TFrmBase* l) {
    l->FormSet.TopTables[0].DataSet->setRecNo(2);
    l->action("ActSelect")->trigger();
  });
  // The copy must land in this row, and the lookup must not move it; the record number is checked
  // again afterwards.
  ds(f).setRecNo(2);
  auto* b = qobject_cast<QAction*>(comp->Editor->property("ellipsis").value<QObject*>());
  ASSERT_NE(b, nullptr);
  b->trigger();
  // Lets events still waiting from the lookup run before the editors are read.
  QApplication::processEvents();
  // The runner is global, so it is taken out before the checks and cannot reach another test.
  setLookupRunner(nullptr);
  EXPECT_EQ(ds(f).recNo(), 2);
  EXPECT_EQ(ds(f).fieldByName("FComp").asString(), "c8");
  EXPECT_EQ(static_cast<QLineEdit*>(detail(f)->editorOf("FComp"))->text().toStdString(), "c8");
  EXPECT_EQ(static_cast<QLineEdit*>(detail(f)->editorOf("FName"))->text().toStdString(), "八");
}

TEST_F(FrameDetailTest, TheLayoutPlacesEditorsOnQuarterColumns) {
  detailForm();
  TFrmStruts* f = open(8000101);
  TFrameDetail* d = detail(f);
  QWidget* parent = d->parentWidget();
  parent->resize(430, 200);
  d->resize(430, 200);
  // Called directly, so the check does not depend on when Qt delivers the resize events. A width
  // of 430 gives unit 100.
  d->ArrangeLayout(nullptr);
  EXPECT_EQ(d->unit(), 100);
  QWidget* nameEditor = d->editorOf("FName");  // row 1, column 3
  // Column 3 starts two units further right: 90 + 2 * 100 = 290. The width is 100 - 85 = 15.
  EXPECT_EQ(nameEditor->geometry().left(), 290);
  EXPECT_EQ(nameEditor->geometry().top(), 6);
  EXPECT_EQ(nameEditor->geometry().width(), 15);
  EXPECT_EQ(d->editorOf("FOk")->geometry().width(), 22);
}

}  // namespace
}  // namespace fis::app
