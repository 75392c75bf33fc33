// The company window in both modes, its province and area lists, its saves and the Word
// cover; the company picker.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemDelegate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "DataClient.h"
#include "FcompanyList.h"
#include "FunctionId.h"
#include "FwhCompany.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LinkFixture.h"
#include "LinkTexts.h"
#include "MessageService.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::reports {
namespace {

namespace t = link_texts;
using testing::LinkTest;

// Collects the display text of one column from top to bottom, read from the model, so the window
// need not be shown.
std::vector<std::string> column(TFwhCompany& w, int col) {
  std::vector<std::string> out;
  const QAbstractItemModel* m = w.grid()->model();
  for (int r = 0; r < m->rowCount(); ++r) out.push_back(m->index(r, col).data().toString().toStdString());
  return out;
}

// Finds the tool by its widget's object name but answers with the visibility of its action. The
// widget itself would count as invisible as long as the window has not been shown, which is the
// case when the mode test asks. An unknown name answers false.
bool toolShown(TFwhCompany& w, const char* name) {
  for (QAction* a : w.toolBar()->actions())
    if (auto* wa = w.toolBar()->widgetForAction(a); wa && wa->objectName() == name) return a->isVisible();
  return false;
}

void writeFile(const std::string& path, const std::string& bytes) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<none>";
  return f.readAll().toStdString();
}

// One window class serves two functions: -1100 lists all the companies with an editable number and
// the add and delete tools, -9700 lists company 001 alone with the number locked and both tools
// hidden. The windows must be registered before OpenBuiltinWindow can find them.
TEST_F(LinkTest, CompanyWindowModesByFunction) {
  registerLinkWindows();
  struct Case {
    int function;
    std::vector<std::string> numbers;
    bool numberEditable, addAndDelete;
  } cases[] = {{-1100, {"000", "001", "002"}, true, true}, {-9700, {"001"}, false, false}};
  for (const Case& c : cases) {
    QWidget* opened = app::OpenBuiltinWindow(c.function);
    auto* w = dynamic_cast<TFwhCompany*>(opened);
    ASSERT_NE(w, nullptr) << c.function;
    EXPECT_EQ(column(*w, 0), c.numbers) << c.function;
    EXPECT_EQ(w->windowTitle().toStdString(), t::kCompanyCaption);
    EXPECT_EQ(bool(w->grid()->model()->flags(w->grid()->model()->index(0, 0)) & Qt::ItemIsEditable), c.numberEditable);
    EXPECT_EQ(toolShown(*w, "BtnAdd"), c.addAndDelete) << c.function;
    EXPECT_EQ(toolShown(*w, "BtnDelete"), c.addAndDelete) << c.function;
    EXPECT_TRUE(toolShown(*w, "BtnSave"));
    w->show();
    testing::saveScreenshot(w, c.function == -1100 ? "TFwhCompany" : "TFwhCompany-own");
    delete w;
  }
}

// Choosing a province must replace the area list, not extend it: after 广东省 with 21 areas, 北京市
// gives 16, and 深圳市 is gone. A province that is not in the table gives an empty list, and the
// apostrophe in its name must survive both the lookup and the save.
TEST_F(LinkTest, AreaListIsReplacedForEachProvince) {
  TFwhCompany w(false);
  EXPECT_EQ(w.provinceNames().size(), 34);
  EXPECT_TRUE(w.provinceNames().contains("广东省"));
  struct Case {
    const char* province;
    int areas;
    const char* has;
    const char* hasNot;
  } cases[] = {{"广东省", 21, "深圳市", "朝阳区"}, {"北京市", 16, "朝阳区", "深圳市"}, {"O'Nowhere", 0, "", "朝阳区"}};
  for (const Case& c : cases) {
    w.ChooseProvince(2, QString::fromUtf8(c.province));
    EXPECT_EQ(w.areaNames().size(), c.areas) << c.province;
    if (*c.has) {
      EXPECT_TRUE(w.areaNames().contains(QString::fromUtf8(c.has))) << c.province;
    }
    EXPECT_FALSE(w.areaNames().contains(QString::fromUtf8(c.hasNot))) << c.province;
  }
  // The last case left O'Nowhere in row 2, which is company 002, so that is the value the save has
  // to write.
  ASSERT_TRUE(w.Save());
  EXPECT_EQ(scalar("select Fsheng from zq_Company where Fnumber='002'"), "O'Nowhere");
}

// The area cell's list is the one of its own row's province when its editor opens.
TEST_F(LinkTest, AreaEditorFollowsTheRowsProvince) {
  TFwhCompany w(false);
  w.show();
  const QAbstractItemModel* m = w.grid()->model();
  // The column is found by its heading, so the test does not depend on the order of the columns.
  int areaColumn = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == "地区") areaColumn = c;
  ASSERT_GE(areaColumn, 0);
  struct Case {
    int row;  // 001 北京市, 002 广东省
    const char* has;
    const char* hasNot;
  } cases[] = {{2, "深圳市", "朝阳区"}, {1, "朝阳区", "深圳市"}, {2, "广州市", "海淀区"}};
  // The rows go 2, 1, 2: coming back to the first one shows that its list is fetched again and not
  // left over from 北京市.
  for (const Case& c : cases) {
    const QModelIndex at = m->index(c.row, areaColumn);
    // The delegate is asked for the editor directly, without focus or mouse events. The test
    // therefore owns the editor and deletes it at the end of the pass.
    QWidget* editor = w.grid()->itemDelegateForIndex(at)->createEditor(w.grid()->viewport(), {}, at);
    auto* combo = qobject_cast<QComboBox*>(editor);
    ASSERT_NE(combo, nullptr);
    EXPECT_GE(combo->findText(QString::fromUtf8(c.has)), 0) << c.row;
    EXPECT_LT(combo->findText(QString::fromUtf8(c.hasNot)), 0) << c.row;
    delete editor;
  }
}

TEST_F(LinkTest, CompanySavesAndRefusals) {
  TFwhCompany w(false);
  w.AddCompany();
  EXPECT_EQ(messages->texts(), std::vector<std::string>{});
  const int row = w.currentRow();
  // The demo holds 000, 001 and 002, so the added company lands at index 3 and a second one at
  // index 4.
  ASSERT_EQ(row, 3);
  QAbstractItemModel* m = w.grid()->model();
  m->setData(m->index(row, 0), "003");
  m->setData(m->index(row, 1), "丙公司");
  ASSERT_TRUE(w.Save());
  EXPECT_EQ(scalar("select FName from zq_Company where Fnumber='003'"), "丙公司");
  // A second 003 breaks the unique number: the server's message in the window's words.
  w.AddCompany();
  m->setData(m->index(4, 0), "003");
  messages->shown.clear();
  EXPECT_FALSE(w.Save());
  ASSERT_EQ(messages->texts().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks that the box opens with the
  // window's own words; the server's text after them is left open.
  EXPECT_EQ(messages->texts()[0].rfind(t::kSaveFailed, 0), 0u) << messages->texts()[0];
  EXPECT_EQ(scalar("select count(*) from zq_Company where Fnumber='003'"), "1");
  // The refused duplicate at index 4 goes first, which leaves the saved 003 at index 3. In the
  // other order the duplicate would move up. The server still holds 003 until the save that
  // follows.
  ASSERT_TRUE(w.selectRow(4));
  w.DeleteCompany();
  ASSERT_TRUE(w.selectRow(3));
  w.DeleteCompany();
  ASSERT_TRUE(w.Save());
  EXPECT_EQ(scalar("select count(*) from zq_Company where Fnumber='003'"), "0");
}

// Takes a cover through import, save, export and open, with the file dialogs and the document
// opener replaced by functions that return paths in a test folder. The fixture puts the dialogs
// back in TearDown.
TEST_F(LinkTest, WordCoverImportExportAndOpen) {
  const std::string dir = folder + "/covers";
  QDir().mkpath(QString::fromStdString(dir));
  // The length is given because these are raw bytes, not text. With the nine characters of "cover
  // one" the cover is 13 bytes, the count that octet_length must report after the save.
  const std::string cover = std::string("\xD0\xCF\x11\xE0", 4) + "cover one";
  writeFile(dir + "/in.doc", cover);
  std::string opened;
  int openCalls = 0;
  linkDialogs().openFile = [&](const std::string&, const std::string&, const std::string&) { return dir + "/in.doc"; };
  linkDialogs().saveFile = [&](const std::string&, const std::string&, const std::string&) { return dir + "/out.doc"; };
  linkDialogs().chooseFolder = [&](const std::string&, const std::string&) { return dir; };
  linkDialogs().openDocument = [&](const std::string& p) {
    opened = p;
    ++openCalls;
    return true;
  };
  TFwhCompany w(true);
  ASSERT_TRUE(w.selectRow(0));
  w.ImportCover();
  ASSERT_TRUE(w.Save());
  EXPECT_EQ(scalar("select octet_length(Flogo) from zq_Company where Fnumber='001'"), std::to_string(cover.size()));
  w.ExportCover();
  EXPECT_EQ(readFile(dir + "/out.doc"), cover);

  const std::string target = dir + "/zq000001.doc";
  // The cases share one file and must run in this order. The null case removes it and OpenCover
  // writes the cover; the empty string then leaves that file alone, so the second case finds it
  // unchanged. The last two overwrite it with edited text before opening. An answer of 0 means
  // that no box is expected.
  struct Case {
    const char* what;
    const char* onDisk;  // nullptr: no file yet
    int answer;
    std::string after;
    size_t boxes;
  } cases[] = {
      {"no file: written", nullptr, 0, cover, 0},
      {"same file: opened as it is", "", 0, cover, 0},
      {"edited, No: kept", "edited by hand", app::IDNO_, "edited by hand", 1},
      {"edited, Yes: written", "edited by hand", app::IDYES_, cover, 1},
  };
  for (const Case& c : cases) {
    if (!c.onDisk) {
      QFile::remove(QString::fromStdString(target));
    } else if (*c.onDisk) {
      writeFile(target, c.onDisk);
    }
    messages->shown.clear();
    if (c.answer) messages->answers = {c.answer};
    opened.clear();
    w.OpenCover();
    EXPECT_EQ(readFile(target), c.after) << c.what;
    // The document is opened in all four cases, even when the user keeps the edited file.
    EXPECT_EQ(opened, target) << c.what;
    EXPECT_EQ(messages->texts().size(), c.boxes) << c.what << ": " << text::join(messages->texts(), " / ");
  }
  // A .docx cover keeps its kind.
  writeFile(dir + "/in.doc", "PK\x03\x04 docx cover");
  // The picked file is still called in.doc, yet the opened name ends in .docx, so the kind follows
  // from the content and not from the picked name. There is no save in between: OpenCover already
  // works with the newly imported cover.
  w.ImportCover();
  w.OpenCover();
  EXPECT_EQ(opened, dir + "/zq000001.docx");
}

// With company 001 deleted, the own-company window has no row. Each of the three commands must
// then report the empty record before it asks for a file or folder, which is why the counter has
// to stay at zero.
TEST_F(LinkTest, WordMenuNeedsARow) {
  exec("delete from zq_Company where Fnumber='001'");
  int asked = 0;
  linkDialogs().openFile = [&](const std::string&, const std::string&, const std::string&) {
    ++asked;
    return std::string();
  };
  linkDialogs().chooseFolder = [&](const std::string&, const std::string&) {
    ++asked;
    return std::string();
  };
  TFwhCompany w(true);
  for (auto cmd : {&TFwhCompany::ImportCover, &TFwhCompany::ExportCover, &TFwhCompany::OpenCover}) {
    messages->shown.clear();
    (w.*cmd)();
    EXPECT_EQ(messages->texts(), std::vector<std::string>{t::kNoRecord});
  }
  EXPECT_EQ(asked, 0);
}

// Taking a row by command and by the Return key must both accept the dialog with that row's
// number. Index 0 is 001 here, not 000 as in the full company window.
TEST_F(LinkTest, CompanyPickerTakesTheCurrentRow) {
  lookups->LoadRealCompanies();
  struct Case {
    int row;
    bool enter;
    std::string chosen;
  } cases[] = {{0, false, "001"}, {1, true, "002"}};
  for (const Case& c : cases) {
    TFcompanyList w;
    w.show();
    EXPECT_EQ(w.windowTitle().toStdString(), t::kCompanyListCaption);
    w.grid()->setCurrentIndex(w.grid()->model()->index(c.row, 0));
    if (c.enter) {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(&w, &e);
    } else {
      w.Take();
    }
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.chosenCompany(), c.chosen);
  }
  // Stands in for the user while PickCompany runs its dialog: it selects the second row, takes it
  // and hands back the dialog's result. Once it is cleared, the fixture's runner answers Rejected
  // and PickCompany returns an empty string.
  onModal = [](QDialog* d) {
    auto* w = dynamic_cast<TFcompanyList*>(d);
    if (!w) return int(QDialog::Rejected);
    w->grid()->setCurrentIndex(w->grid()->model()->index(1, 1));
    w->Take();
    return w->result();
  };
  EXPECT_EQ(PickCompany(), "002");
  onModal = nullptr;
  EXPECT_EQ(PickCompany(), "");  // closed without OK
}

}  // namespace
}  // namespace fis::reports
