// The format dialogs and the print dialogs: results, limits, defaults, settings files, pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "../../../core/tests/FakeData.h"
#include "DisplayTestUtil.h"
#include "FormatDialogs.h"
#include "Gbk.h"
#include "IniFile.h"
#include "PrintDialogs.h"

namespace fis::reports {
namespace {

using testing::shoot;

// Drives the format, page settings and preview dialogs through their own widgets, found by
// caption, type or object name, and checks what confirming or cancelling leaves behind. Format
// dialogs hand their choices to the record behind CellFormatRecord(), while page settings go to
// the GridPrintSettings of one grid. Modal runs depend on order: the click that ends a dialog is
// queued on a zero timer first, and then the blocking call starts. Several print tests share the
// one sheet built by statement().
QStringList tabTitles(const QTabWidget* t) {
  QStringList out;
  for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
  return out;
}

// Finds the first descendant of type W whose text equals the caption exactly, leading spaces
// included; W can be any widget class with text(). Returns null when there is none, which the
// caption checks rely on.
template <class W>
W* child(QWidget& parent, const QString& text) {
  for (W* w : parent.findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::testing::ensureQtApp();
    // The format dialogs open with the values of the shared record and write into it, so each test
    // has to start from the defaults.
    ResetCellFormat();
  }
};

// Runs the dialog modally and has `action` close it.
int runWith(QDialog& dlg, const std::function<void()>& action) {
  // The timer must be set before exec(), which blocks; it fires once the dialog's own event loop
  // runs. With the dialog as context, the action is dropped if the dialog is gone by then.
  QTimer::singleShot(0, &dlg, action);
  return dlg.exec();
}

TEST_F(DialogTest, FormatDialogsPagesAndResults) {
  // All three dialogs have these pages; the row and column dialogs add one of their own at the
  // end.
  const QStringList common{QStringLiteral("颜色"), QStringLiteral("对齐方式"), QStringLiteral("数字格式")};
  {
    TFormatUnit unit;
    EXPECT_EQ(unit.windowTitle(), QStringLiteral("单元属性"));
    EXPECT_EQ(tabTitles(unit.pages()), common);
    shoot(unit, QStringLiteral("display-format-unit.png"));
    // The result tells the caller which dialog was confirmed: 1 for cells, 2 for rows and 3 for
    // columns, the kinds that ApplyFormatCommand takes.
    EXPECT_EQ(runWith(unit, [&] { unit.confirm(); }), 1);
  }
  {
    TFormatRow row;
    EXPECT_EQ(row.windowTitle(), QStringLiteral("行属性"));
    EXPECT_EQ(tabTitles(row.pages()), common + QStringList{QStringLiteral("行设置")});
    shoot(row, QStringLiteral("display-format-row.png"));
    EXPECT_EQ(runWith(row, [&] { row.confirm(); }), 2);
  }
  {
    TFormatCol col;
    EXPECT_EQ(col.windowTitle(), QStringLiteral("列设置"));
    EXPECT_EQ(tabTitles(col.pages()), common + QStringList{QStringLiteral("列设置")});
    shoot(col, QStringLiteral("display-format-col.png"));
    EXPECT_EQ(runWith(col, [&] { col.confirm(); }), 3);
  }
  struct Cancel {
    const char* name;
    std::function<void(TFrmGridFormat&)> close;
  } cancels[] = {
      {"cancel button", [](TFrmGridFormat& d) { child<QPushButton>(d, QStringLiteral("取消"))->click(); }},
      {"exit button", [](TFrmGridFormat& d) { d.exitButton()->click(); }},
      {"window closed", [](TFrmGridFormat& d) { d.close(); }},
  };
  for (const auto& c : cancels) {
    SCOPED_TRACE(c.name);
    TFormatCol col;
    // 300 differs from the default 64, so a width stored despite the cancel would show in the
    // record.
    col.width->setValue(300);
    // Each way of closing without confirming gives -1, not the 0 of QDialog::Rejected.
    EXPECT_EQ(runWith(col, [&] { c.close(col); }), -1);
    EXPECT_EQ(CellFormatRecord().columnWidth, 64);  // nothing stored
  }
}

TEST_F(DialogTest, RowPageLimitsAndDefaultHeight) {
  TFormatRow row;
  EXPECT_EQ(row.firstRow->minimum(), 1);
  EXPECT_EQ(row.firstRow->maximum(), 10000);
  EXPECT_EQ(row.lastRow->maximum(), 10000);
  EXPECT_EQ(row.height->maximum(), 1000);
  EXPECT_EQ(row.firstRow->value(), 1);
  // The page opens with last row 1 although a reset record holds 0 there, since rows count from 1.
  EXPECT_EQ(row.lastRow->value(), 1);
  EXPECT_EQ(row.height->value(), 21);
  // A height other than the default makes the jump back to 21 visible when the box is checked.
  row.height->setValue(48);
  row.defaultHeight->setChecked(true);
  EXPECT_EQ(row.height->value(), 21);
  EXPECT_FALSE(row.height->isEnabled());
  // Unchecking only makes the field editable again; the height typed before is not checked here,
  // so a new one is entered below.
  row.defaultHeight->setChecked(false);
  EXPECT_TRUE(row.height->isEnabled());
  row.firstRow->setValue(3);
  row.lastRow->setValue(5);
  row.height->setValue(30);
  row.hidden->setChecked(true);
  // confirm() stores the choices even when the dialog was never run with exec().
  row.confirm();
  const TCellFormat& r = CellFormatRecord();
  EXPECT_EQ(r.firstRow, 3);
  EXPECT_EQ(r.lastRow, 5);
  EXPECT_EQ(r.rowHeight, 30);
  EXPECT_TRUE(r.rowHidden);
  // The next dialog starts from the last choices.
  TFormatRow next;
  EXPECT_EQ(next.firstRow->value(), 3);
  EXPECT_EQ(next.height->value(), 30);
}

TEST_F(DialogTest, ColumnPageDefaultWidth) {
  TFormatCol col;
  EXPECT_EQ(col.column->maximum(), 10000);
  EXPECT_EQ(col.width->maximum(), 1000);
  EXPECT_EQ(col.width->value(), 64);
  col.width->setValue(200);
  // The box replaces the 200 typed before and locks the field, so confirming stores 64.
  col.defaultWidth->setChecked(true);
  EXPECT_EQ(col.width->value(), 64);
  EXPECT_FALSE(col.width->isEnabled());
  col.column->setValue(4);
  col.hidden->setChecked(true);
  col.confirm();
  EXPECT_EQ(CellFormatRecord().column, 4);
  EXPECT_EQ(CellFormatRecord().columnWidth, 64);
  EXPECT_TRUE(CellFormatRecord().columnHidden);
}

TEST_F(DialogTest, AlignmentAndNumberPagesSetTheRecord) {
  TFormatUnit unit;
  // findChildren() gives the widgets in the order they sit in the object tree, so the horizontal
  // box has to be made before the vertical one; the count is checked before indexing.
  auto combos = unit.findChildren<QComboBox*>();
  ASSERT_EQ(combos.size(), 2u);
  QComboBox* h = combos[0];
  QComboBox* v = combos[1];
  EXPECT_EQ(v->currentText(), QStringLiteral("居中"));
  struct Case {
    // The two scales differ: centred is 2 horizontally, where right is 1, but 1 vertically, where
    // bottom is 2. The general and the left choice both store 0.
    const char* text;
    int value;
  } horizontal[] = {{"常规", 0}, {"靠左", 0}, {"居中", 2}, {"靠右", 1}}, vertical[] = {{"靠上", 0}, {"居中", 1}, {"靠下", 2}};
  for (const auto& c : horizontal) {
    h->setCurrentText(QString::fromUtf8(c.text));
    unit.confirm();
    EXPECT_EQ(CellFormatRecord().hAlign, c.value) << c.text;
  }
  for (const auto& c : vertical) {
    v->setCurrentText(QString::fromUtf8(c.text));
    unit.confirm();
    EXPECT_EQ(CellFormatRecord().vAlign, c.value) << c.text;
  }
  auto lists = unit.findChildren<QListWidget*>();
  ASSERT_EQ(lists.size(), 2u);
  QStringList categories;
  for (int i = 0; i < lists[0]->count(); ++i) categories << lists[0]->item(i)->text();
  EXPECT_EQ(categories, (QStringList{QStringLiteral("常规"), QStringLiteral("数值"), QStringLiteral("货币"), QStringLiteral("百分比")}));
  h->setCurrentText(QStringLiteral("居中"));
  unit.pages()->setCurrentIndex(1);
  shoot(unit, QStringLiteral("display-format-alignment.png"));
  // Choosing a category fills the second list with its formats; row 2 is the currency category,
  // which has two.
  lists[0]->setCurrentRow(2);
  ASSERT_EQ(lists[1]->count(), 2);
  // The second currency format is taken, so the stored text cannot be a first entry chosen by
  // default.
  lists[1]->setCurrentRow(1);
  child<QCheckBox>(unit, QStringLiteral("合并单元格"))->setChecked(true);
  unit.confirm();
  EXPECT_EQ(CellFormatRecord().numberFormat, QStringLiteral("￥#,##0.00;-￥0.00"));
  EXPECT_TRUE(CellFormatRecord().merge);
  EXPECT_NE(child<QLabel>(unit, QStringLiteral("￥123,456,789.00")), nullptr);  // the sample
  unit.pages()->setCurrentIndex(2);
  shoot(unit, QStringLiteral("display-format-numbers.png"));
}

TEST_F(DialogTest, ColourButtonsSetTheRecordAndTheSwatches) {
  int asked = 0;
  // Each call moves the hue on by 60, so the three buttons get hues 0, 60 and 120 in the order of
  // the clicks. A mix-up between font, start and end colour would show.
  setColorChooser([&](const QColor&, const QString&) { return QColor::fromHsv(60 * asked++, 200, 220); });
  TFormatUnit unit;
  for (const char* b : {"字体颜色", "起始颜色", "终止颜色"}) child<QPushButton>(unit, QString::fromUtf8(b))->click();
  unit.confirm();
  // The lambda refers to the local counter, and this fixture has no TearDown to remove it.
  setColorChooser({});
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(CellFormatRecord().fontColor, QColor::fromHsv(0, 200, 220));
  EXPECT_EQ(CellFormatRecord().startColor, QColor::fromHsv(60, 200, 220));
  EXPECT_EQ(CellFormatRecord().endColor, QColor::fromHsv(120, 200, 220));
  shoot(unit, QStringLiteral("display-format-colours.png"));
}

// Builds the sheet on the first call and returns the same one afterwards. Being static, it
// outlives the views and previews that only refer to it. Row 1 is a title merged over all 4
// columns; rows 2 to 70 hold a name and an amount, such as "2000.50" in row 2.
sheet::SheetModel& statement() {
  static sheet::SheetModel m(70, 4);
  static bool made = false;
  if (made) return m;
  made = true;
  m.setText(1, 1, QStringLiteral("资产负债表"));
  m.mergeCells(1, 1, 1, 4);
  for (int r = 2; r <= 70; ++r) {
    m.setText(r, 1, QStringLiteral("项目%1").arg(r));
    m.setText(r, 3, QStringLiteral("%1.50").arg(r * 1000));
  }
  m.setColumnWidth(1, 160);
  return m;
}

TEST_F(DialogTest, PageSettingsDrivePrintingAndSaveAsGbkIni) {
  sheet::SheetView view(&statement());
  // This is a reference to the stored settings of the view, so what the dialog confirms can be
  // read from it directly.
  GridPrintSettings& s = PrintSettingsOf(view);
  TFPrintSettings dlg(s);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("页面设置"));
  EXPECT_EQ(tabTitles(dlg.pages()),
            (QStringList{QStringLiteral("常规"), QStringLiteral("页眉/页脚"), QStringLiteral("页边"), QStringLiteral("个性选择")}));
  for (const char* label : {"上", "下", "左", "右", "行间距", "    列间距", "标题间距", "日期位置", "日期格式", "时间位置",
                            "标题位置", "标题内容", "页码位置", "边框", "线条", "适用范围", "重复行", "重复列", "前导", "分割",
                            "结尾"})
    EXPECT_NE(child<QLabel>(dlg, QString::fromUtf8(label)), nullptr) << label;
  for (const char* button : {"确认", "放弃", "装载", "保存", "页脚字体", "页眉字体", "表格字体", "固定行列字体"})
    EXPECT_NE(child<QPushButton>(dlg, QString::fromUtf8(button)), nullptr) << button;
  for (const char* box : {"自适应行", "自适应列", "页居中", "打印图", "使用显示字符"})
    EXPECT_NE(child<QCheckBox>(dlg, QString::fromUtf8(box)), nullptr) << box;
  for (int i = 0; i < dlg.pages()->count(); ++i) {
    dlg.pages()->setCurrentIndex(i);
    shoot(dlg, QStringLiteral("display-page-settings-%1.png").arg(i + 1));
  }
  // A change, given up, leaves the settings; confirmed, it reaches the printer's settings.
  child<QRadioButton>(dlg, QStringLiteral("横向"))->setChecked(true);
  child<QCheckBox>(dlg, QStringLiteral("自适应列"))->setChecked(true);
  // The title field has no text of its own to search for, so it is found by its object name.
  dlg.findChild<QLineEdit*>(QStringLiteral("Title"))->setText(QStringLiteral("资产负债表 2006年1月"));
  EXPECT_EQ(runWith(dlg, [&] { child<QPushButton>(dlg, QStringLiteral("放弃"))->click(); }), QDialog::Rejected);
  EXPECT_EQ(s.print.orientation, QPageLayout::Portrait);
  // The same dialog is run again: its controls still hold the changes that were given up, and this
  // time they must arrive in the settings.
  EXPECT_EQ(runWith(dlg, [&] { child<QPushButton>(dlg, QStringLiteral("确认"))->click(); }), QDialog::Accepted);
  EXPECT_EQ(s.print.orientation, QPageLayout::Landscape);
  EXPECT_TRUE(s.print.fitToWidth);
  EXPECT_EQ(s.print.title, QStringLiteral("资产负债表 2006年1月"));

  // The X characters are replaced to make a unique folder, which is removed with its files when
  // dir goes out of scope.
  QTemporaryDir dir(qEnvironmentVariable("FISCANA_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/display-XXXXXX"));
  const QString ini = dir.filePath(QStringLiteral("print.ini"));
  s.pagePrefix = QStringLiteral("第");
  // The three parts surround the two page numbers: prefix, %1, separator, %2, suffix. This makes
  // "第%1页/共%2页", which is expected after loading.
  s.pageSeparator = QStringLiteral("页/共");
  s.pageSuffix = QStringLiteral("页");
  s.print.repeatRows = 2;
  // The order is left, top, right, bottom; the fraction in 12.5 checks that margins are not
  // rounded to whole millimetres on the way through the file.
  s.print.marginsMm = QMarginsF(10, 12.5, 10, 20);
  SavePrintSettings(s, ini);
  QFile raw(ini);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // Reading raw bytes avoids any decoding, which would hide the encoding that was really written.
  const QByteArray bytes = raw.readAll();
  EXPECT_TRUE(bytes.contains(QByteArray::fromStdString(fis::text::utf8ToGbk("资产负债表"))));  // GBK on disk
  GridPrintSettings back;
  ASSERT_TRUE(LoadPrintSettings(back, ini));
  EXPECT_EQ(back.print.title, s.print.title);
  EXPECT_EQ(back.print.orientation, QPageLayout::Landscape);
  EXPECT_EQ(back.print.marginsMm, s.print.marginsMm);
  EXPECT_EQ(back.print.repeatRows, 2);
  EXPECT_EQ(back.print.pageNumberFormat, QStringLiteral("第%1页/共%2页"));
  // A file that does not exist must be reported by false.
  GridPrintSettings none;
  EXPECT_FALSE(LoadPrintSettings(none, dir.filePath(QStringLiteral("missing.ini"))));
}

TEST_F(DialogTest, PreviewPagesAndButtons) {
  GridPrintSettings s;
  s.print.title = QStringLiteral("资产负债表");
  // The preview copies the settings but keeps only a reference to the sheet, so the sheet has to
  // live longer than the dialog.
  TFPreview preview(statement(), s);
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("预览"));
  for (const char* b : {"上一页", "下一页", "打印", "关闭"})
    EXPECT_NE(child<QPushButton>(preview, QString::fromUtf8(b)), nullptr) << b;
  shoot(preview, QStringLiteral("display-preview.png"));
  EXPECT_GE(preview.pageCount(), 2);  // 70 rows of 21 pixels do not fit one A4 page
  child<QPushButton>(preview, QStringLiteral("下一页"))->click();
  // Pages count from 1, so one step forward from the start is page 2.
  EXPECT_EQ(preview.preview()->currentPage(), 2);
  child<QPushButton>(preview, QStringLiteral("上一页"))->click();
  EXPECT_EQ(preview.preview()->currentPage(), 1);
  EXPECT_EQ(runWith(preview, [&] { child<QPushButton>(preview, QStringLiteral("关闭"))->click(); }), QDialog::Accepted);
}

// Clicks the button of that caption in the modal window once it is up.
void clickInModal(const QString& caption) {
  // The caption is captured by value because the timer fires after this function has returned. It
  // must be called before the dialog is opened, since opening blocks.
  QTimer::singleShot(0, [caption] {
    // The entry routines create their dialogs themselves, so the test has no pointer to them and
    // asks Qt for the modal window.
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    QPushButton* b = child<QPushButton>(*w, caption);
    ASSERT_NE(b, nullptr) << caption.toStdString();
    b->click();
  });
}

TEST_F(DialogTest, TheEntryRoutinesOfThePrintDialogs) {
  sheet::SheetView sheetGrid(&statement());
  // The cancelled run comes first, while previewOn still has its default; after a confirmed run
  // its false value could not be tested.
  clickInModal(QStringLiteral("放弃"));
  EXPECT_FALSE(ShowSheetPrintSettings(sheetGrid));
  EXPECT_FALSE(PrintSettingsOf(sheetGrid).previewOn);
  clickInModal(QStringLiteral("确认"));
  EXPECT_TRUE(ShowSheetPrintSettings(sheetGrid));
  EXPECT_TRUE(PrintSettingsOf(sheetGrid).previewOn);  // the preview is switched on after the dialog
  clickInModal(QStringLiteral("关闭"));
  ShowSheetPreview(sheetGrid);

  // A plain Qt model and table show that the grid routines do not need a SheetView.
  QStandardItemModel items(3, 2);
  items.setItem(0, 0, new QStandardItem(QStringLiteral("一")));
  QTableView table;
  table.setModel(&items);
  clickInModal(QStringLiteral("确认"));
  EXPECT_TRUE(ShowGridPrintSettings(table));
  clickInModal(QStringLiteral("关闭"));
  ShowGridPreview(table);
  // Each grid has settings of its own.
  PrintSettingsOf(table).print.title = QStringLiteral("table");
  EXPECT_NE(PrintSettingsOf(sheetGrid).print.title, QStringLiteral("table"));
}

TEST_F(DialogTest, AnyTablePrintsAsASheet) {
  sheet::SheetModel m(3, 2);
  m.setText(1, 1, QStringLiteral("a"));
  m.setText(3, 2, QStringLiteral("b"));
  m.setColumnWidth(2, 90);
  sheet::SheetView view(&m);
  // The view counts columns from 0 and the sheet from 1, so hiding view column 0 must hide sheet
  // column 1.
  view.setColumnHidden(0, true);
  // The result is a sheet of its own, owned by the caller; texts, width and hidden state are all
  // checked on it and not on the source model.
  const auto s = SheetOfTable(view);
  EXPECT_EQ(s->cellText(1, 1), QStringLiteral("a"));
  EXPECT_EQ(s->cellText(3, 2), QStringLiteral("b"));
  EXPECT_EQ(s->columnWidth(2), 90);
  EXPECT_TRUE(s->isColumnHidden(1));
}

}  // namespace
}  // namespace fis::reports
