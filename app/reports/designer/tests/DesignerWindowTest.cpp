// The designer window on a demo account set: creation, its commands and refusals, the format
// commands on the active page, the formula bar, and the demo's sample designed, saved and
// opened in 公式取数.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "CellFormats.h"
#include "DesignFixture.h"
#include "DisplayTemplates.h"
#include "FDfMain.h"
#include "FamularReadData.h"
#include "FormatDialogs.h"
#include "FormulaWizards.h"
#include "FormulaContext.h"
#include "MessageService.h"
#include "OpenArgs.h"
#include "ReportFormParts.h"
#include "ReportTemplate.h"
#include "Workbook.h"

namespace fis::reports::testing {
namespace {

using sheet::SheetModel;

// Tests drive the window through its public commands. Dialogs do not wait for a user: the base
// fixture records their names in modalShown and lets onModal answer them, and the choosers for
// text, colour and file names are replaced by functions.
class DesignerWindow : public DesignTest {
 protected:
  // The choosers are set through free functions and are not part of a window, so one left in place
  // would answer in the next test, possibly with references to variables that are gone.
  void TearDown() override {
    setTextAsker(nullptr);
    setColorChooser(nullptr);
    setOpenNameChooser(nullptr);
    DesignTest::TearDown();
  }
  std::string sample() const { return folder + "/samples/TAXDETAIL-design.xlsx"; }
  // Rows and columns count from 1 as on the sheet, while model indexes count from 0. The page is
  // activated first because commands work on the active one. Without toRow just the current cell
  // is set; with it, toColumn is needed too.
  static void select(TFDfMain& w, int page, int row, int column, int toRow = 0, int toColumn = 0) {
    w.setActivePage(page);
    auto* v = w.view(page);
    v->setCurrentIndex(v->model()->index(row - 1, column - 1));
    // A QRect takes x before y, so the column comes first in both points. They stay 1-based, and
    // both corners belong to the selection.
    if (toRow) v->selectArea(QRect(QPoint(column, row), QPoint(toColumn, toRow)));
  }
  // Rows 1 to 5 of a column: attribute, code, name, group, key flag.
  static std::string definitionOf(TFDfMain& w, int column) {
    // A new column reads "报表项目|||1|0": attribute set, code and name empty, group 1, not a key.
    std::string out;
    for (int r = 1; r <= 5; ++r) out += (r > 1 ? "|" : "") + w.definition().cellText(r, column).toStdString();
    return out;
  }
};

TEST_F(DesignerWindow, ANewDesigner) {
  // Set to other values beforehand, so that 2006 and 1 below can come just from the creation of
  // the window.
  FormulaYear = 2010, FormulaMonth = 7;
  TFDfMain w;
  EXPECT_EQ(w.windowTitle().toStdString(), "自定义报表");
  EXPECT_EQ(FormulaYear, 2006);
  EXPECT_EQ(FormulaMonth, 1);
  EXPECT_EQ(w.definition().columnCount(), 4);
  EXPECT_EQ(w.definition().rowCount(), 9);
  // Display pages hold the body alone: nine rows less the five definition rows.
  EXPECT_EQ(w.display(1).rowCount(), 4);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(w.definition().headerData(r - 1, Qt::Vertical, Qt::DisplayRole).toString().toStdString(),
              kDefinitionRowLabels[r - 1]);
    EXPECT_EQ(w.definition().rowHeight(r), 25);
  }
  // Header sections count from 0, so section 5 is sheet row 6, the first that shows its number
  // instead of a label.
  EXPECT_EQ(w.definition().headerData(5, Qt::Vertical, Qt::DisplayRole).toString().toStdString(), "6");
  EXPECT_EQ(w.definition().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "A");
  EXPECT_EQ(definitionOf(w, 4), "报表项目|||1|0");
  // The attributes come from FieldType.dat of the account set.
  EXPECT_EQ(w.attributes(), (QStringList{"报表项目", "项目数据", "行次", "其它"}));
  EXPECT_EQ(w.startRow()->minimum(), 6);
  EXPECT_EQ(w.startRow()->value(), 6);
  EXPECT_EQ(w.reportType()->count(), 3);
  EXPECT_EQ(w.reportType()->currentText().toStdString(), "数据报表");
  // The fonts depend on the machine, so the list is compared with the sorted families of the same
  // system. value(0) gives an empty text where there are none instead of failing on the index.
  QStringList fonts;
  for (int i = 0; i < w.fontName()->count(); ++i) fonts << w.fontName()->itemText(i);
  QStringList sorted = QFontDatabase::families();
  sorted.sort();
  EXPECT_TRUE(fonts.startsWith(sorted.value(0)));
  // Arial is the preferred choice where it is installed; elsewhere the test merely asks for some
  // font to be chosen.
  if (sorted.contains("Arial")) EXPECT_EQ(w.fontName()->currentText().toStdString(), "Arial");
  EXPECT_FALSE(w.fontName()->currentText().isEmpty());
  EXPECT_FALSE(w.copyButton()->isEnabled());
  w.copyCheck()->setChecked(true);
  EXPECT_TRUE(w.copyButton()->isEnabled());
  // New columns are item columns, and data areas come from data columns, so the list starts empty.
  EXPECT_EQ(w.dataAreas().recordCount(), 0);
}

TEST_F(DesignerWindow, StructuralCommandsResetAttributesGroupsAndKeysButKeepCodesAndNames) {
  struct Case {
    const char* what;
    std::function<bool(TFDfMain&)> run;
    int columns;  // afterwards
  };
  const std::vector<Case> cases{
      {"插入列", [](TFDfMain& w) { return w.InsertColumn(); }, 5},
      {"删除列", [](TFDfMain& w) { return w.DeleteColumn(); }, 3},
      {"打开xls", [this](TFDfMain& w) { return w.OpenXls(QString::fromStdString(sample())); }, 6},
  };
  // A new window for each command, as each one changes the column count that the next would start
  // from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFDfMain w;
    for (int col = 1; col <= 4; ++col) {
      w.definition().setText(2, col, QString("c%1").arg(col));
      w.definition().setText(3, col, QString("名%1").arg(col));
    }
    // The data columns are 2 and 4, on either side of the column the commands act on. Deleting
    // column 3 removes neither of them, so their areas can vanish just through the reset of the
    // attributes.
    w.definition().editText(1, 2, "项目数据");
    w.definition().editText(1, 4, "项目数据");
    // Group 2 and a set key differ from the defaults, so the reset of both can be seen afterwards.
    w.definition().setText(4, 1, "2");
    ASSERT_TRUE(DefinitionDelegate::toggleKey(w.definition(), 5, 1));
    EXPECT_FALSE(DefinitionDelegate::toggleKey(w.definition(), 5, 2));  // a data column's box is read-only
    EXPECT_EQ(w.dataAreas().recordCount(), 2);
    // Column 3 is the current one: the insertion puts an empty column before it and the deletion
    // removes it.
    select(w, 0, 7, 3);
    ASSERT_TRUE(c.run(w));
    ASSERT_EQ(w.definition().columnCount(), c.columns);
    EXPECT_EQ(w.display(1).columnCount(), c.columns);
    // Every structural command has to resize the display pages along with the definition, less its
    // five head rows.
    EXPECT_EQ(w.display(3).rowCount(), w.definition().rowCount() - 5);
    std::vector<std::string> codes;
    for (int col = 1; col <= c.columns; ++col) {
      const std::string d = definitionOf(w, col);
      EXPECT_EQ(d.substr(0, d.find('|')), "报表项目");
      // The text ends in group and key, "|1|0". Its last bar is two characters from the end;
      // searching back from one place before it finds the bar in front of the group, so the last
      // four characters are compared.
      EXPECT_EQ(d.substr(d.rfind('|', d.size() - 3)), "|1|0");
      // Column 2 was locked as a data column. As an item column again its key box has to be open.
      EXPECT_FALSE(w.definition().cell(5, col).format.readOnly);
      codes.push_back(w.definition().cellText(2, col).toStdString() + "/" + w.definition().cellText(3, col).toStdString());
    }
    if (c.columns == 5) EXPECT_EQ(codes, (std::vector<std::string>{"c1/名1", "c2/名2", "/", "c3/名3", "c4/名4"}));
    if (c.columns == 3) EXPECT_EQ(codes, (std::vector<std::string>{"c1/名1", "c2/名2", "c4/名4"}));
    // The file has six columns. The four existing codes and names stay where they were and the two
    // new columns come without.
    if (c.columns == 6) EXPECT_EQ(codes, (std::vector<std::string>{"c1/名1", "c2/名2", "c3/名3", "c4/名4", "/", "/"}));
    EXPECT_EQ(w.dataAreas().recordCount(), 0);
  }
}

TEST_F(DesignerWindow, OpenXlsPutsTheFileFromRowSix) {
  TFDfMain w;
  // The file is passed as an open argument, which runs the same import as the command without
  // asking for a name.
  w.applyOpenArgs(app::OpenArgs::parse("file=" + sample()));
  SheetModel& d = w.definition();
  EXPECT_EQ(d.rowCount(), 15);
  EXPECT_EQ(d.cellText(6, 1).toStdString(), "应交税费明细表");
  // Formulas are taken as written in the file. Their references count from the body: sheet row 15
  // is template row 10, so C4:C9 means sheet rows 9 to 14. Shifting them on import would break the
  // saved template.
  EXPECT_EQ(d.cellText(15, 3).toStdString(), "=SUM(C4:C9)");
  EXPECT_EQ(d.cellText(9, 6).toStdString(), "=C4+D4-E4");
  ASSERT_NE(d.spanAt(6, 1), nullptr);
  EXPECT_EQ(d.spanAt(6, 1)->columnSpan, 6);
  EXPECT_TRUE(d.cell(6, 1).format.bold);
  EXPECT_EQ(d.columnWidth(1), 160);
  // The height of the file's first row goes to row 6, while the definition rows above keep their
  // 25.
  EXPECT_EQ(d.rowHeight(6), 36);
  EXPECT_EQ(d.rowHeight(5), 25);
  EXPECT_EQ(w.cellLabel()->text().toStdString(), "A6");
  // From open arguments a failure is thrown to the caller: for a file that does not exist, and for
  // arguments that name no file.
  EXPECT_THROW(w.applyOpenArgs(app::OpenArgs::parse("file=" + folder + "/none.xlsx")), app::OpenArgError);
  EXPECT_THROW(w.applyOpenArgs(app::OpenArgs::parse("report=X")), app::OpenArgError);
}

TEST_F(DesignerWindow, RefusalsOfTheDefinitionCommands) {
  TFDfMain w;
  struct Case {
    const char* what;
    int page, row, toRow;
    std::function<bool(TFDfMain&)> run;
    std::string message;
  };
  // Two kinds of refusal are covered: the wrong page, and a place on the definition page that the
  // command does not accept. Each has to show exactly one message and answer false.
  const std::vector<Case> cases{
      {"插入行 on a display page", 1, 1, 0, [](TFDfMain& x) { return x.InsertRow(); }, "请切换到报表定义页"},
      {"插入行 in row 3", 0, 3, 0, [](TFDfMain& x) { return x.InsertRow(); }, "定义区域，不允许增加行"},
      {"删除行 in row 5", 0, 5, 0, [](TFDfMain& x) { return x.DeleteRow(); }, "定义区域，不允许增加行"},
      {"删除行 on a display page", 2, 3, 0, [](TFDfMain& x) { return x.DeleteRow(); }, "请切换到报表定义页"},
      {"复制列名 over two rows", 0, 6, 7, [](TFDfMain& x) { return x.CopyColumnNames(); }, "超过两行，重选"},
      {"复制列名 from row 2", 0, 2, 0, [](TFDfMain& x) { return x.CopyColumnNames(); }, "报表定义区域,重选"},
      {"复制列名 on a display page", 1, 2, 0, [](TFDfMain& x) { return x.CopyColumnNames(); }, "请切换到报表定义页"},
      {"Acct on a display page", 1, 7, 0, [](TFDfMain& x) { return x.AcctWizard(); }, "请切换到报表定义页"},
      {"Acct in row 4", 0, 4, 0, [](TFDfMain& x) { return x.AcctWizard(); }, "报表定义区域,不允许录入公式"},
      {"GetT in row 1", 0, 1, 0, [](TFDfMain& x) { return x.GetTWizard(); }, "报表定义区域,不允许录入公式"},
      {"打开xls on a display page", 1, 1, 0, [](TFDfMain& x) { return x.OpenXls("x.xlsx"); }, "请切换到报表定义页"},
      {"插入列 on a display page", 3, 1, 0, [](TFDfMain& x) { return x.InsertColumn(); }, "请切换到报表定义页"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case without toRow selects its single row, so the selection left by the case before cannot
    // influence the command.
    select(w, c.page, c.row, 1, c.toRow ? c.toRow : c.row, 1);
    messages->shown.clear();
    EXPECT_FALSE(c.run(w));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(w.definition().rowCount(), 9);
  EXPECT_EQ(w.definition().columnCount(), 4);
  // No dialog was opened: the page and row are checked before a wizard or a file dialog appears.
  EXPECT_TRUE(modalShown.empty());
  // In the body they work: a row before row 7, and the names of row 8 into row 3.
  select(w, 0, 7, 1);
  ASSERT_TRUE(w.InsertRow());
  EXPECT_EQ(w.definition().rowCount(), 10);
  EXPECT_EQ(w.display(2).rowCount(), 5);
  w.definition().setText(8, 2, "甲");
  w.definition().setText(8, 3, "乙");
  // B8:C8 lies in one row, as the command demands. The names go to row 3 of the same columns, so
  // column A stays as it was.
  select(w, 0, 8, 2, 8, 3);
  ASSERT_TRUE(w.CopyColumnNames());
  EXPECT_EQ(w.definition().cellText(3, 2).toStdString() + w.definition().cellText(3, 3).toStdString(), "甲乙");
  // Copying the names can be undone as one step.
  w.definition().undoStack()->undo();
  EXPECT_TRUE(w.definition().cellText(3, 2).isEmpty());
  select(w, 0, 8, 1);
  ASSERT_TRUE(w.DeleteRow());
  EXPECT_EQ(w.definition().rowCount(), 9);
}

TEST_F(DesignerWindow, FormatCommandsWorkOnTheActivePageAndCommentsOnTheDefinitionOnly) {
  TFDfMain w;
  w.languageCheck(3)->setChecked(true);
  // Stands in for the input dialog: the text is handed back through the reference, and true means
  // confirmed.
  setTextAsker([](const QString&, const QString&, QString& t) {
    t = "注释一";
    return true;
  });
  select(w, 3, 2, 2);
  // Tag 400 sets a comment and 401 removes it. On a display page the command is refused and the
  // cell stays without one.
  EXPECT_FALSE(w.FormatCommand(400));
  EXPECT_TRUE(w.display(3).cell(2, 2).comment.isEmpty());
  select(w, 0, 7, 2);
  ASSERT_TRUE(w.FormatCommand(400));
  EXPECT_EQ(w.definition().cell(7, 2).comment.toStdString(), "注释一");
  ASSERT_TRUE(w.FormatCommand(401));
  EXPECT_TRUE(w.definition().cell(7, 2).comment.isEmpty());

  // Bold follows the button's down state, on the active page only.
  select(w, 3, 1, 1);
  // The state of the button is read by the command, so it has to be set before the call; the
  // command itself takes no value.
  w.formatButton(4)->setChecked(true);
  ASSERT_TRUE(w.FormatCommand(4));
  EXPECT_TRUE(w.display(3).cell(1, 1).format.bold);
  EXPECT_FALSE(w.definition().cell(6, 1).format.bold);
  // The font size on the definition page only in the body.
  select(w, 0, 2, 1);
  w.SetFontSize(20);
  // Size 0 means that none was set. In row 2 the new size is ignored, in row 6 it is applied.
  EXPECT_EQ(w.definition().cell(2, 1).format.fontSize, 0);
  select(w, 0, 6, 1);
  w.SetFontSize(20);
  EXPECT_EQ(w.definition().cell(6, 1).format.fontSize, 20);

  // GridCommand 1, 2, 3 on the active page's grid.
  struct Case {
    int kind;
    bool cell, row, column;
  };
  // Each kind applies the cell format. Kind 2 also sets the row height and kind 3 the column
  // width, but neither sets both.
  for (const Case& c : std::vector<Case>{{1, true, false, false}, {2, true, true, false}, {3, true, false, true}}) {
    SCOPED_TRACE(c.kind);
    SheetModel& g = w.display(3);
    // Cell, row and column go back to other values first; otherwise the result of the previous
    // kind would pass for that of this one.
    g.setFormat(2, 2, {});
    g.setRowHeight(2, 21);
    g.setColumnWidth(2, 64);
    // The format dialogs leave their choices in this shared record, and GridCommand reads them
    // from it. Filling it here tests the command without a dialog.
    TCellFormat& rec = CellFormatRecord();
    rec.startColor = QColor(1, 2, 3);
    rec.firstRow = rec.lastRow = 2, rec.rowHeight = 44;
    rec.column = 2, rec.columnWidth = 99;
    select(w, 3, 2, 2);
    w.GridCommand(c.kind);
    EXPECT_EQ(g.cell(2, 2).format.background == QColor(1, 2, 3), c.cell);
    EXPECT_EQ(g.rowHeight(2) == 44, c.row);
    EXPECT_EQ(g.columnWidth(2) == 99, c.column);
    // The same grid cell in the definition, row 7 there, must keep its background: the command
    // stays on the active page.
    EXPECT_NE(w.definition().cell(7, 2).format.background, QColor(1, 2, 3));
  }
  // The record outlives the window and the dialogs, so it is emptied before the next part starts.
  ResetCellFormat();
  // A format dialog confirmed with its result runs the command: 单元属性 gives 1.
  onModal = [](QDialog* d) { return static_cast<TFrmGridFormat*>(d)->confirmResult(); };
  CellFormatRecord().startColor = QColor(9, 9, 9);
  select(w, 0, 8, 1);
  ASSERT_TRUE(w.FormatDialog(1));
  EXPECT_EQ(modalShown.size(), 1u);
  // A result of -1 means that the dialog was closed without a choice, and FormatDialog answers
  // false.
  onModal = [](QDialog*) { return -1; };  // cancelled: nothing runs
  EXPECT_FALSE(w.FormatDialog(2));
}

TEST_F(DesignerWindow, GridLinesOfTheActivePage) {
  TFDfMain w;
  // An invalid QColor is how the chooser reports a cancelled choice. The command goes on with
  // black instead of stopping, so the width is still asked for.
  setColorChooser([](const QColor&, const QString&) { return QColor(); });  // cancelled: black
  onModal = [](QDialog* d) {
    static_cast<QInputDialog*>(d)->setTextValue("3");
    return int(QDialog::Accepted);
  };
  select(w, 1, 1, 1);
  ASSERT_TRUE(w.GridLines());
  // Colour and width are kept as properties of the view, not in the sheet, so the definition page
  // has no width of its own afterwards.
  EXPECT_EQ(w.view(1)->property("gridLineColor").value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(w.view(1)->property("gridLineWidth").toInt(), 3);
  EXPECT_FALSE(w.view(0)->property("gridLineWidth").isValid());
}

TEST_F(DesignerWindow, FormulaBarWritesTheBodyFromRowSix) {
  TFDfMain w;
  struct Case {
    int page, row;
    bool written;
  };
  // On the definition page the bar writes from row 6 down, as rows 1 to 5 have their own editors.
  // A display page has no such rows and accepts row 1.
  for (const Case& c : std::vector<Case>{{0, 6, true}, {0, 7, true}, {0, 5, false}, {0, 2, false}, {1, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.page) + ":" + std::to_string(c.row));
    select(w, c.page, c.row, 2);
    EXPECT_EQ(w.cellLabel()->text().toStdString(), "B" + std::to_string(c.row));
    // The text is set after the selection, because moving to a cell fills the bar with that cell's
    // content.
    w.formulaBar()->setText("=1+2");
    w.CommitFormulaBar();
    EXPECT_EQ(w.view(c.page)->sheet()->cellText(c.row, 2) == "=1+2", c.written);
  }
}

// 保存 takes the text of a cell editor still open, wherever the current cell is: the tool
// buttons take no focus, so the editor is still open when the save starts.
TEST_F(DesignerWindow, SaveTakesTheEditStillOpenInACell) {
  struct Case {
    int row, column;
    std::string number;
  };
  // Column A the key items, B the data; row 6 is the row the save moves to.
  for (const Case& c : std::vector<Case>{{6, 2, "OPENB6"}, {8, 2, "OPENB8"}, {6, 1, "OPENA6"}, {9, 1, "OPENA9"}}) {
    SCOPED_TRACE(c.number);
    TFDfMain w;
    SheetModel& d = w.definition();
    const char* codes[] = {"xm", "bq", "hc", "bz"};
    for (int col = 1; col <= 4; ++col) {
      d.editText(2, col, codes[col - 1]);
      d.editText(3, col, QString("名%1").arg(col));
      // Item texts contain column and row, as in 项16, so that no two of them are equal and the
      // duplicate check lets the design through.
      for (int r = 6; r <= 9; ++r) d.setText(r, col, col == 2 ? QString("=%1").arg(r) : QString("项%1%2").arg(col).arg(r));
    }
    d.editText(1, 2, "项目数据");
    // The attribute of column 2 is set by now, and column 1, still an item column, becomes the one
    // key that the group needs.
    ASSERT_TRUE(DefinitionDelegate::toggleKey(d, 5, 1));
    w.titleStart()->setText("A6");
    w.titleEnd()->setText("D6");
    w.number()->setText(QString::fromStdString(c.number));
    w.reportName()->setText(QString::fromStdString("名称" + c.number));
    select(w, 0, c.row, c.column);
    const QModelIndex at = d.index(c.row - 1, c.column - 1);
    w.view(0)->edit(at);
    QWidget* editor = w.view(0)->indexWidget(at);
    ASSERT_NE(editor, nullptr);
    // A data cell is edited in a plain line edit, an item cell in a widget that has the line edit
    // inside, so both forms are tried.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) line = editor->findChild<QLineEdit*>();  // an item cell: the text beside the ellipsis
    ASSERT_NE(line, nullptr);
    const std::string typed = c.column == 2 ? "=100+1" : "新项目";
    // The text is placed in the editor without committing it. The save has to do that before it
    // reads the sheet.
    line->setText(QString::fromStdString(typed));
    messages->shown.clear();
    ASSERT_TRUE(w.Save()) << (shownTexts().empty() ? std::string() : shownTexts().back());
    EXPECT_EQ(w.view(0)->indexWidget(at), nullptr);
    EXPECT_EQ(d.cellText(c.row, c.column).toStdString(), typed);

    // The template is read back from the database: a text that reached the sheet after the
    // statements were built would be missing here.
    const auto t = LoadReportTemplate(c.number);
    ASSERT_TRUE(t.has_value());
    // Stored positions are template cells, so B8 on the sheet is looked up as B3.
    const std::string position = SheetModel::cellName(c.row - 5, c.column).toStdString();
    std::vector<std::string> stored;
    if (c.column == 2) {
      for (const TemplateFormula& f : t->presetFormulas) stored.push_back(f.position + " " + f.formula);
    } else {
      for (const TemplateKeyItem& k : t->keyItems) stored.push_back(k.position + " " + k.name);
    }
    EXPECT_NE(std::find(stored.begin(), stored.end(), position + " " + typed), stored.end()) << ::testing::PrintToString(stored);
  }
}

TEST_F(DesignerWindow, AttributeChangesClearTheKeyAndRebuildTheAreas) {
  TFDfMain w;
  // The key is set while column 2 is still an item column; a data column would refuse it.
  ASSERT_TRUE(DefinitionDelegate::toggleKey(w.definition(), 5, 2));
  EXPECT_EQ(w.definition().cellText(5, 2).toStdString(), "1");
  // Turning it into a data column has to do three things at once: clear the key, lock the box and
  // add a data area.
  w.definition().editText(1, 2, "项目数据");
  EXPECT_EQ(w.definition().cellText(5, 2).toStdString(), "0");
  EXPECT_TRUE(w.definition().cell(5, 2).format.readOnly);
  ASSERT_EQ(w.dataAreas().recordCount(), 1);
  // The dataset is put on its first record before fields are read, and again after each rebuild.
  // The list shows sheet cells, B6:B9, unlike the saved template, which counts from the body.
  w.dataAreas().first();
  EXPECT_EQ(w.dataAreas().fieldByName("FsPosition").asString() + ":" + w.dataAreas().fieldByName("FePosition").asString(),
            "B6:B9");
  // Changing the start row rebuilds the list at once, and the area now begins at B8.
  w.startRow()->setValue(8);
  w.dataAreas().first();
  EXPECT_EQ(w.dataAreas().fieldByName("FsPosition").asString(), "B8");
  w.definition().editText(1, 2, "报表项目");
  EXPECT_FALSE(w.definition().cell(5, 2).format.readOnly);
  EXPECT_EQ(w.dataAreas().recordCount(), 0);
  // The only data column deleted, the last one: no area stays.
  w.definition().editText(1, 4, "项目数据");
  ASSERT_EQ(w.dataAreas().recordCount(), 1);
  select(w, 0, 7, 4);
  // After this no data column is left. The rebuild must also empty the list when it finds nothing
  // to add.
  ASSERT_TRUE(w.DeleteColumn());
  EXPECT_EQ(w.dataAreas().recordCount(), 0);
}

TEST_F(DesignerWindow, TheChinesePageFollowsTheDefinitionAndCopyFillsAnExtraPage) {
  TFDfMain w;
  w.applyOpenArgs(app::OpenArgs::parse("file=" + sample()));
  // The Chinese page is brought up to date from the definition when it is activated, which is why
  // the test leaves it and comes back after the edit in row 7.
  w.setActivePage(1);
  EXPECT_EQ(w.display(1).cellText(1, 1).toStdString(), "应交税费明细表");
  w.setActivePage(0);
  w.definition().editText(7, 1, "编制单位：演示公司甲");
  w.setActivePage(1);
  EXPECT_EQ(w.display(1).cellText(2, 1).toStdString(), "编制单位：演示公司甲");
  // 复制 needs its check box and an extra-language page.
  w.languageCheck(3)->setChecked(true);
  w.setActivePage(3);
  // Refused although the page is right, because the check box for copying is still off.
  EXPECT_FALSE(w.CopyToPage());
  w.copyCheck()->setChecked(true);
  w.setActivePage(1);
  // Refused the other way round: the box is on, but page 1 follows the definition and is no target
  // for a copy.
  EXPECT_FALSE(w.CopyToPage());
  w.setActivePage(3);
  ASSERT_TRUE(w.CopyToPage());
  // Sheet row 8 holds the headings and arrives as row 3.
  EXPECT_EQ(w.display(3).cellText(3, 3).toStdString(), "期初未交数");
  const char* english[] = {"Item", "Line", "Opening unpaid", "Payable", "Paid", "Closing unpaid"};
  w.display(3).setText(1, 1, "Taxes Payable");
  w.display(3).setText(2, 1, "Entity:");
  w.display(3).setText(2, 6, "Unit: yuan");
  for (int c = 1; c <= 6; ++c) w.display(3).setText(3, c, english[c - 1]);
  // The title range set on a display page names sheet cells.
  select(w, 3, 1, 1, 3, 6);
  // The selection A1:F3 on the display page is written five rows lower, as A6:F8, because the
  // title range is kept in sheet cells whichever page it was chosen on.
  w.SetTitleRange();
  EXPECT_EQ(w.titleStart()->text().toStdString() + ":" + w.titleEnd()->text().toStdString(), "A6:F8");
  select(w, 3, 4, 1);
  const std::string shot = screenshot(&w, "designer-english");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(shot)));
}

TEST_F(DesignerWindow, TheDefinitionEditorsByRow) {
  TFDfMain w;
  w.definition().editText(1, 2, "项目数据");
  auto* d = w.view(0)->itemDelegate();
  // Owner of the editors created below; they are destroyed with it at the end of the test.
  QWidget parent;
  // Asks the delegate directly, as a view would when editing starts, with rows and columns from 1.
  auto editorAt = [&](int row, int column) {
    return d->createEditor(&parent, QStyleOptionViewItem(), w.definition().index(row - 1, column - 1));
  };
  auto* combo = qobject_cast<QComboBox*>(editorAt(1, 1));
  ASSERT_NE(combo, nullptr);
  // The four attributes of the account set, in the same order as in the window's list.
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(2).toStdString(), "行次");
  auto* spin = qobject_cast<QSpinBox*>(editorAt(4, 1));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 3);
  // No editor is the expected answer here, not a failure.
  EXPECT_EQ(editorAt(5, 1), nullptr);  // the key box toggles in place
  // The spin writes the group, the combo the attribute (which clears the key box).
  spin->setValue(2);
  // Writes the value back as the view does on commit. Index (3, 0) is A4, the group of column 1.
  d->setModelData(spin, &w.definition(), w.definition().index(3, 0));
  EXPECT_EQ(w.definition().cellText(4, 1).toStdString(), "2");
  // An item column's body cell has the ellipsis of the item dictionary; a data column's has none.
  QWidget* item = editorAt(7, 1);
  ASSERT_NE(item, nullptr);
  auto* ellipsis = item->findChild<QToolButton*>("BtnItems");
  ASSERT_NE(ellipsis, nullptr);
  // The click opens the item dictionary as a modal window, which is recorded by its name.
  ellipsis->click();
  EXPECT_EQ(modalShown, std::vector<std::string>{"FReportItem"});
  QWidget* data = editorAt(7, 2);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->findChild<QToolButton*>("BtnItems"), nullptr);
}

TEST_F(DesignerWindow, CommandsThatOpenWindowsAndFiles) {
  TFDfMain w;
  w.applyOpenArgs(app::OpenArgs::parse("file=" + sample()));
  w.number()->setText("BALANCE");
  w.CheckFormulas();
  w.OpenLinks();
  w.BrowseReports();
  // Each command opens one window, and the names are recorded in the order of the calls.
  EXPECT_EQ(modalShown, (std::vector<std::string>{"Fproof", "FDBLink", "FRptBrows"}));
  // GetT on a body cell: a cancelled wizard empties the cell, one step the sheet undoes.
  select(w, 0, 9, 6);
  // The command answers true although the wizard was cancelled. The emptied cell goes through the
  // undo stack, so the old formula can be brought back.
  ASSERT_TRUE(w.GetTWizard());
  EXPECT_TRUE(w.definition().cellText(9, 6).isEmpty());
  w.definition().undoStack()->undo();
  EXPECT_EQ(w.definition().cellText(9, 6).toStdString(), "=C4+D4-E4");
  // 引出xls数据: the definition from row 6, a display page from row 1.
  int n = 0;
  // Every request gets a new name, out1 and then out2, so the second export does not write over
  // the first.
  setSaveNameChooser([&](const QString&) { return QString::fromStdString(folder + "/out" + std::to_string(++n) + ".xlsx"); });
  select(w, 0, 6, 1);
  ASSERT_TRUE(w.ExportXls());
  w.setActivePage(1);
  ASSERT_TRUE(w.ExportXls());
  setSaveNameChooser(nullptr);
  // Both files must read the same. The definition is written without its five head rows, so its
  // row 6 lands in row 1 like the first row of the display page.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    SheetModel back(1, 1);
    office::readSheetFile(QString::fromStdString(folder + "/out" + std::to_string(i) + ".xlsx"), back, 0);
    EXPECT_EQ(back.cellText(1, 1).toStdString(), "应交税费明细表");
    EXPECT_EQ(back.cellText(3, 6).toStdString(), "期末未交数");
  }
  // 新建 keeps the size and empties the sheet.
  w.setActivePage(0);
  // Size and contents are treated apart: 15 rows and 6 columns remain, while texts, merges and
  // attributes go back to those of a new sheet.
  ASSERT_TRUE(w.NewDesign());
  EXPECT_EQ(w.definition().rowCount(), 15);
  EXPECT_EQ(w.definition().columnCount(), 6);
  EXPECT_TRUE(w.definition().cellText(6, 1).isEmpty());
  EXPECT_TRUE(w.definition().spans().empty());
  EXPECT_EQ(definitionOf(w, 6), "报表项目|||1|0");
  EXPECT_EQ(w.display(1).rowCount(), 10);
}

TEST_F(DesignerWindow, AcctWritesTheWizardsFormulaIntoTheBodyCell) {
  TFDfMain w;
  select(w, 0, 7, 3);
  // Plays the part of the user: the formula is put into the dialog, and Accepted makes the command
  // write it into the current cell.
  onModal = [](QDialog* d) {
    static_cast<TFFormulaGuid*>(d)->formula = "=Acct(\"1001,05,0,0,0,0,XCOMPANY\")";
    return int(QDialog::Accepted);
  };
  ASSERT_TRUE(w.AcctWizard());
  EXPECT_EQ(modalShown, std::vector<std::string>{"FFormulaGuid"});
  EXPECT_EQ(w.definition().cellText(7, 3).toStdString(), "=Acct(\"1001,05,0,0,0,0,XCOMPANY\")");
  // The bar follows the cell after the wizard has written, without a new selection.
  EXPECT_EQ(w.formulaBar()->text(), w.definition().cellText(7, 3));
  // Without a usable default link the wizard does not open and the cell stays.
  exec("update zq_DBList set Fused = 0");
  modalShown.clear();
  select(w, 0, 8, 3);
  // The answer is true here as well, so it does not tell whether a formula was written. The
  // message and the empty cell show what happened.
  EXPECT_TRUE(w.AcctWizard());
  EXPECT_TRUE(modalShown.empty());
  EXPECT_FALSE(shownTexts().empty());
  EXPECT_TRUE(w.definition().cellText(8, 3).isEmpty());
}

// The demo's sample designed as TAXDETAIL, saved, read back and opened in 公式取数.
TEST_F(DesignerWindow, TheSampleDesignedSavedAndFetched) {
  TFDfMain w;
  w.applyOpenArgs(app::OpenArgs::parse("file=" + sample()));
  SheetModel& d = w.definition();
  // Row 8 holds the headings of the sample, A8:F8. They are copied as the column names in row 3.
  select(w, 0, 8, 1, 8, 6);
  ASSERT_TRUE(w.CopyColumnNames());
  const char* codes[] = {"xm", "hc", "qc", "bq", "yj", "qm"};
  for (int c = 1; c <= 6; ++c) {
    d.editText(2, c, codes[c - 1]);
    // Columns 1 and 2 stay item columns and 3 to 6 become data, so the column count times the row
    // count below is four times seven.
    if (c >= 3) d.editText(1, c, "项目数据");
  }
  ASSERT_TRUE(DefinitionDelegate::toggleKey(d, 5, 1));
  // Data begins in sheet row 9, template row 4. The headings are therefore expected in template
  // row 3, just above.
  w.startRow()->setValue(9);
  // The headings identify the statement (a title area of blank cells fails the English page's check).
  select(w, 0, 8, 1, 8, 6);
  w.SetTitleRange();
  w.number()->setText("TAXDETAIL");
  w.reportName()->setText("应交税费明细表");
  w.languageCheck(3)->setChecked(true);
  w.copyCheck()->setChecked(true);
  w.setActivePage(3);
  // The English page needs texts in its title cells before the save. The copy supplies them, and
  // one is then replaced by its translation.
  ASSERT_TRUE(w.CopyToPage());
  w.display(3).setText(1, 1, "Taxes Payable");
  w.setActivePage(0);
  messages->shown.clear();
  ASSERT_TRUE(w.Save()) << (shownTexts().empty() ? std::string() : shownTexts().back());
  EXPECT_TRUE(shownTexts().empty());
  EXPECT_EQ(w.dataAreas().recordCount(), 4);

  const auto t = LoadReportTemplate("TAXDETAIL");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->name, "应交税费明细表");
  EXPECT_EQ(t->typeName, "数据报表");
  EXPECT_EQ(t->groupCount, 1);
  ASSERT_EQ(t->columns.size(), 6u);
  // Names are compared with the headings in row 8 they were copied from, and the heading positions
  // run from A3 to F3.
  for (int c = 1; c <= 6; ++c) {
    SCOPED_TRACE(c);
    const TemplateColumn& col = t->columns[c - 1];
    EXPECT_EQ(col.index, c);
    EXPECT_EQ(col.code, codes[c - 1]);
    EXPECT_EQ(col.name, d.cellText(8, c).toStdString());
    EXPECT_EQ(col.attribute, c >= 3 ? "项目数据" : "报表项目");
    EXPECT_EQ(col.titlePosition, SheetModel::columnName(c).toStdString() + "3");
    EXPECT_EQ(col.isKey, c == 1);
  }
  ASSERT_EQ(t->columnCodes.size(), 4u);
  EXPECT_EQ(t->columnCodes[3].letters, "F");
  // Sheet rows 9 to 15 hold the seven items, stored at A4 to A10.
  ASSERT_EQ(t->keyItems.size(), 7u);
  EXPECT_EQ(t->keyItems[0].name + " " + t->keyItems[0].position, "增值税 A4");
  EXPECT_EQ(t->keyItems[6].name + " " + t->keyItems[6].position + " " + std::to_string(t->keyItems[6].row), "合计 A10 10");
  ASSERT_EQ(t->dataAreas.size(), 4u);
  EXPECT_EQ(t->dataAreas[0].start + ":" + t->dataAreas[0].end, "C4:C10");
  ASSERT_TRUE(t->titleArea.has_value());
  EXPECT_EQ(t->titleArea->start + ":" + t->titleArea->end, "A3:F3");
  // Formulas are stored column by column, seven for each of the four data columns. Index 6 is thus
  // the last of column C, and 21, three columns further on, the first of column F.
  ASSERT_EQ(t->presetFormulas.size(), 28u);
  EXPECT_EQ(t->presetFormulas[6].position + " " + t->presetFormulas[6].formula, "C10 =SUM(C4:C9)");
  EXPECT_EQ(t->presetFormulas[21].position + " " + t->presetFormulas[21].formula, "F4 =C4+D4-E4");
  // Two displays are stored: type 1, which comes with every save shown here, and type 3, which was
  // checked.
  ASSERT_EQ(t->displays.size(), 2u);
  EXPECT_EQ(t->displays[1].typeId, 3);

  // The stored workbook keeps the body's merge and fonts.
  const QByteArray bytes = DisplayTemplateBytes("TAXDETAIL", 1);
  const QString file = QString::fromStdString(folder + "/taxdetail-1.xlsx");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  // Closed before the script starts, so that the whole workbook is on disk when it is read.
  out.close();
  QProcess py;
  // The file is read with openpyxl instead of the program's own reader, so an error shared by
  // writing and reading cannot hide. The colour is printed as ARGB, with FF for opaque in front.
  py.start("/usr/bin/python3", {"-c",
                                "import openpyxl,sys\n"
                                "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                "print([str(r) for r in ws.merged_cells.ranges], ws['A1'].value, ws['A1'].font.b, "
                                "int(ws['A1'].font.sz), ws['A1'].font.name, ws['C3'].font.b, ws['C3'].font.color.rgb)",
                                file});
  ASSERT_TRUE(py.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().toStdString(),
            "['A1:F1'] 应交税费明细表 True 16 SimHei True FF1F3A5F")
      << py.readAllStandardError().toStdString();

  // 公式取数 lays it out from its type-1 template and loads its preset formulas.
  TFamularReadData fetch(0);
  // The second window knows the report just by its number, so what it shows comes from the
  // database and not from the designer still open.
  fetch.applyOpenArgs(app::OpenArgs::parse("reports=TAXDETAIL;company=001;period=2006-12"));
  ASSERT_TRUE(fetch.Query());
  ASSERT_EQ(fetch.pages().size(), 1u);
  SheetModel& page = *fetch.pages()[0].grid;
  EXPECT_EQ(page.cellText(1, 1).toStdString(), "应交税费明细表");
  ASSERT_NE(page.spanAt(1, 1), nullptr);
  EXPECT_EQ(page.spanAt(1, 1)->columnSpan, 6);
  EXPECT_EQ(page.cellText(10, 1).toStdString(), "合计");
  // Key items cannot be edited in the fetched report, while cells in a data column can.
  EXPECT_TRUE(page.cell(4, 1).format.readOnly);
  EXPECT_FALSE(page.cell(4, 3).format.readOnly);
  // Formulas come in a step of their own after the layout. Their references fit the page without
  // any change, as its rows are template rows.
  ASSERT_TRUE(fetch.LoadPresetFormulas());
  EXPECT_EQ(page.cellText(4, 6).toStdString(), "=C4+D4-E4");
  EXPECT_EQ(page.cellText(10, 4).toStdString(), "=SUM(D4:D9)");
  // A second design of the number is refused.
  messages->shown.clear();
  // The designer still holds the valid design that was saved above, so the taken number and name
  // are what stops it.
  EXPECT_FALSE(w.Save());
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"报表代码和名称不允许重复,不允许为空"});
}

}  // namespace
}  // namespace fis::reports::testing
