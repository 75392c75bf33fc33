// The report input window on a demo account set: refusals, imports of .xlsx and .xls files,
// header checks, verification and saves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QStatusBar>

#include "DataClient.h"
#include "DisplayTemplates.h"
#include "FReportInput.h"
#include "FormulaContext.h"
#include "OpenArgs.h"
#include "ReportStore.h"
#include "ReportsFixture.h"
#include "Workbook.h"

namespace fis::reports {
namespace {

using testing::ReportsTest;

// Replaces the open dialog with a function that counts its calls, records the filter and returns
// `chosen`, so a test can tell whether the user would have been asked for a file.
class InputTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    asked = 0;
    setOpenNameChooser([this](const QString& filter) {
      ++asked;
      lastFilter = filter;
      return chosen;
    });
  }
  void TearDown() override {
    // The chooser is process-wide and captures this fixture, so leaving it installed would keep a
    // dangling pointer after the test.
    setOpenNameChooser({});
    ReportsTest::TearDown();
  }
  QString sample() const { return QString::fromStdString(demo + "/samples/BALANCE-002-2006-06.xlsx"); }
  // Selects report, company and period through the open arguments, so each test also passes
  // through that path.
  std::unique_ptr<TFReportInput> window(const std::string& args) {
    auto w = std::make_unique<TFReportInput>(0);
    w->applyOpenArgs(app::OpenArgs::parse(args));
    return w;
  }
  int asked = 0;
  QString chosen, lastFilter;
};

// Each case spoils the link table in a different way and expects its own message. `asked` staying
// at 0 shows that the link is checked before the dialog opens.
TEST_F(InputTest, ImportRefusesWithoutAUsableLinkBeforeAskingForAFile) {
  struct Case {
    const char* change;
    const char* message;
  } cases[] = {{"update zq_DBList set Fused=0", "没有设置默认帐套,请设置"},
               {"update zq_DBList set FSystemType='800' where fid=1", "当前默认设置不正确，帐套类型不正确,请设置"},
               {"update zq_DBList set FcompNumber='009' where fid=1", "没有设置连接帐套"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    exec(c.change);
    messages->shown.clear();
    chosen = sample();
    auto w = window("report=BALANCE;company=002;period=2006-06");
    // A marker in the grid shows that a refused import changes nothing.
    w->workingGrid().setText(1, 1, "untouched");
    EXPECT_FALSE(w->ImportReport());
    EXPECT_EQ(asked, 0);
    ASSERT_FALSE(shownTexts().empty());
    EXPECT_EQ(shownTexts().back(), c.message);
    EXPECT_EQ(w->workingGrid().cellText(1, 1), "untouched");
    // The cases share one database, so the link rows are put back before the next one. The first
    // case clears Fused on all rows, hence the second statement for fid 2.
    exec("update zq_DBList set Fused=1, FSystemType='6', FcompNumber='001' where fid=1");
    exec("update zq_DBList set Fused=0 where fid=2");
  }
}

// Imports a workbook of figures that are already stored, saves it over them and expects identical
// cells, so any loss in reading, formatting or saving shows up as a difference.
TEST_F(InputTest, TheSampleImportedAsksToOverwriteAndStoresTheSameFigures) {
  const auto before = storedCells(2006, 6, "BALANCE", "002");
  ASSERT_EQ(before.size(), 68u);
  chosen = sample();
  auto w = window("report=BALANCE;company=002;period=2006-06");
  ASSERT_TRUE(w->ImportReport());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(lastFilter.contains("*.xlsx") && lastFilter.contains("*.xls")) << lastFilter.toStdString();
  EXPECT_EQ(w->workingGrid().displayText(5, 4), "44,000.00");  // 货币资金, 期末数
  EXPECT_EQ(app::session().CurCnnStr.empty(), false);
  messages->shown.clear();
  EXPECT_TRUE(w->CheckReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"检查通过"}));
  // Verification is switched on for the save, yet the expected texts hold only the question and
  // the success message, because a passed verification adds nothing there.
  w->verifyBox()->setChecked(true);
  messages->shown.clear();
  messages->answers = {com::kIdYes};
  EXPECT_TRUE(w->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{ReportOverwriteQuestion(2006, 6, "BALANCE"), "保存成功"}));
  EXPECT_EQ(storedCells(2006, 6, "BALANCE", "002"), before);

  messages->shown.clear();
  // Answering no makes the save return false and leaves the question as the last text.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{ReportOverwriteQuestion(2006, 6, "BALANCE")}));
}

// Runs both file formats through import, save and reload. They go to months 3 and 4 of 2007, and
// the expected texts contain no overwrite question.
TEST_F(InputTest, XlsxAndXlsFilesImportSaveAndReloadEqual) {
  const QString xls = QString::fromStdString(folder + "/BALANCE-002.xls");
  int rc = -1;
  // A separate LibreOffice profile under the test folder keeps the conversion apart from the
  // user's own profile and running instance.
  run("soffice", {"--headless", "-env:UserInstallation=file://" + QString::fromStdString(folder) + "/lo",
                  "--convert-to", "xls", "--outdir", QString::fromStdString(folder), sample()},
      &rc);
  ASSERT_EQ(rc, 0);
  // LibreOffice names the file after the source.
  QFile::rename(QString::fromStdString(folder + "/BALANCE-002-2006-06.xls"), xls);
  ASSERT_TRUE(QFile::exists(xls));
  const auto stored = storedCells(2006, 6, "BALANCE", "002");
  struct Case {
    QString file;
    int month;
  } cases[] = {{sample(), 3}, {xls, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    chosen = c.file;
    auto w = window("report=BALANCE;company=002;period=2007-0" + std::to_string(c.month));
    ASSERT_TRUE(w->ImportReport());
    // Row 5, column 3 is cell C5. Changing it shows that the save takes its figures from the grid,
    // while the other cells must still match those stored for 2006-06.
    w->workingGrid().setText(5, 3, "1234.5");
    messages->shown.clear();
    ASSERT_TRUE(w->SaveReport());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"保存成功"}));
    auto cells = storedCells(2007, c.month, "BALANCE", "002");
    ASSERT_EQ(cells.size(), stored.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      // The trailing space in the prefix keeps cells such as C50 from matching.
      if (cells[i].rfind("C5 ", 0) == 0)
        EXPECT_EQ(cells[i], "C5 1234.5");
      else
        EXPECT_EQ(cells[i], stored[i]);
    }
    // Reloads the saved figures over a fresh template, so the comparison does not reuse the
    // window's own grid.
    auto back = grid(1, 1);
    ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, *back));
    LoadReportDataToGrid(2007, c.month, "BALANCE", "002", *back);
    for (int r = 5; r <= 20; ++r)
      for (int col = 3; col <= 4; ++col) {
        double a = 0, b = 0;
        QString wa = w->workingGrid().cellText(r, col), bb = back->cellText(r, col);
        wa.remove(u',');
        a = wa.toDouble();
        b = bb.toDouble();
        EXPECT_DOUBLE_EQ(a, b) << r << "," << col;
      }
  }
}

// Covers two ways for a header to differ: an edited title, and a balance sheet imported while
// PROFIT is selected. The unchanged row count shows that the refused save stored nothing.
TEST_F(InputTest, AChangedHeaderCannotBeSavedAndTheCheckSaysSo) {
  chosen = sample();
  const std::string stored = scalar("select count(*) from zq_FinanceData");
  auto w = window("report=BALANCE;company=002;period=2007-05");
  ASSERT_TRUE(w->ImportReport());
  w->workingGrid().setText(1, 1, "资产负债表（草）");
  messages->shown.clear();
  EXPECT_FALSE(w->CheckReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kHeaderRefusal}));
  messages->shown.clear();
  EXPECT_FALSE(w->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kHeaderRefusal}));
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData"), stored);
  // The profit statement's template differs from the balance sheet's title.
  auto p = window("report=PROFIT;company=002;period=2007-05");
  chosen = sample();
  // The import succeeds even with the wrong report selected, because headers are compared only on
  // check and save.
  ASSERT_TRUE(p->ImportReport());
  messages->shown.clear();
  EXPECT_FALSE(p->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kHeaderRefusal}));
}

// Adds a rule that the sample breaks, then saves the same grid with the box on and off. Only the
// second save may store data.
TEST_F(InputTest, VerificationIsConsultedOnlyWhenChecked) {
  exec("insert into zq_TableVerify values ('BALANCE', 1, 3, 'D5=D7', '货币资金应等于应收账款')");
  chosen = sample();
  auto w = window("report=BALANCE;company=002;period=2007-06");
  ASSERT_TRUE(w->ImportReport());
  w->verifyBox()->setChecked(true);
  messages->shown.clear();
  EXPECT_FALSE(w->SaveReport());
  // A failed verification in the save leaves just the rule's message. The check below gives two
  // texts, because its header result is shown first.
  ASSERT_EQ(shownTexts().size(), 1u);
  // Compares only the start of the text, as more may follow the rule's description.
  EXPECT_EQ(shownTexts()[0].rfind("货币资金应等于应收账款", 0), 0u);
  EXPECT_FALSE(ReportDataExists(2007, 6, "BALANCE", "002"));
  messages->shown.clear();
  EXPECT_FALSE(w->CheckReport());
  EXPECT_EQ(shownTexts()[0], "检查通过");
  EXPECT_EQ(shownTexts().size(), 2u);

  w->verifyBox()->setChecked(false);
  messages->shown.clear();
  EXPECT_TRUE(w->SaveReport());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"保存成功"}));
  EXPECT_TRUE(ReportDataExists(2007, 6, "BALANCE", "002"));
}

// The combos are cleared one after the other without being refilled, so both are empty in the
// second case. The save tests the report first, so clearing the company first lets each message
// appear once.
TEST_F(InputTest, EmptySelectorsAreRefusedBeforeAnythingIsStored) {
  chosen = sample();
  auto w = window("report=BALANCE;company=002;period=2007-07");
  ASSERT_TRUE(w->ImportReport());
  struct Case {
    QComboBox* combo;
    const char* message;
  } cases[] = {{w->selectors().company, "未选择公司"}, {w->selectors().report, "未选择报表"}};
  for (const Case& c : cases) {
    c.combo->clear();
    messages->shown.clear();
    EXPECT_FALSE(w->SaveReport());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{c.message}));
  }
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData where Fnumber='' or FcompNumber=''"), "0");
}

// Writes a workbook holding a live formula and expects the import to evaluate it for the selected
// company.
TEST_F(InputTest, FormulasOfTheFileReadTheChosenCompanysLedger) {
  sheet::SheetModel book(20, 4);
  ASSERT_TRUE(LoadDisplayTemplate("BALANCE", 1, book));
  book.setText(5, 3, "=Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")");
  const QString file = QString::fromStdString(folder + "/formulas.xlsx");
  office::WriteOptions o;
  // Stores formulas instead of their results, so the figure has to be computed during the import.
  o.values = false;
  office::writeXlsxFile(file, {{"Sheet1", &book}}, o);
  chosen = file;
  // Starts from a different company, so the import must switch the global to 002 itself.
  FormulaCompany = "001";
  auto w = window("report=BALANCE;company=002;period=2006-06");
  ASSERT_TRUE(w->ImportReport());
  EXPECT_EQ(FormulaCompany, "002");
  // The expected figure comes from the command-line evaluator with the same company and period.
  // The last assertion pins it to 44000, so both sides being wrong in the same way would still
  // fail.
  const std::string expected = run(bin("fiscana-formula"), {"--config", QString::fromStdString(demo), "--company", "002",
                                                           "--year", "2006", "--month", "6",
                                                           "Acct(\"1001:1012,05,0,0,0,0,XCOMPANY\")"});
  ASSERT_EQ(w->workingGrid().cell(5, 3).value.kind, sheet::CellValue::Kind::Number);
  EXPECT_DOUBLE_EQ(w->workingGrid().cell(5, 3).value.number, std::stod(expected));
  EXPECT_DOUBLE_EQ(std::stod(expected), 44000);
}

// Tries a file that begins like a zip archive but stops short, and one with no bytes. Both must
// show the message and throw, and the marker must survive because reading goes to a scratch sheet.
TEST_F(InputTest, AFileThatIsNoWorkbookSaysSoAndLeavesTheGrid) {
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"/cut.xlsx", QByteArray("PK\x03\x04", 4) + "cut"}, {"/empty.xls", QByteArray()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = QString::fromStdString(folder + c.name);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    chosen = file;
    auto w = window("report=BALANCE;company=002;period=2006-06");
    w->workingGrid().setText(2, 2, "kept");
    messages->shown.clear();
    EXPECT_ANY_THROW(w->ImportReport());
    ASSERT_FALSE(shownTexts().empty());
    EXPECT_EQ(shownTexts()[0], "文件格式不对，或Excel文件正被使用");
    EXPECT_EQ(w->workingGrid().cellText(2, 2), "kept");
  }
}

// The lower-case "balance" still selects BALANCE, so codes in arguments match regardless of case.
TEST_F(InputTest, OpenArgumentsSelectOrFailClearly) {
  chosen = sample();
  auto w = window("report=balance;company=002;period=2006-11");
  EXPECT_EQ(w->selectors().reportCode(), "BALANCE");
  EXPECT_EQ(w->selectors().companyCode(), "002");
  EXPECT_EQ(w->selectors().year->value(), 2006);
  EXPECT_EQ(w->selectors().month->value(), 11);
  // Setting the month spin box fires its change handler, which updates both the formula month and
  // the status text.
  EXPECT_EQ(FormulaMonth, 11);
  EXPECT_EQ(w->statusBar()->currentMessage(), "2006年11月");
  // Covers an unlisted company and report, month 13, a run without a file, the unsupported type
  // and an unknown key. Parsing sits inside the expectation, so the error may come from parsing or
  // from applying.
  const char* bad[] = {"company=003", "report=NOSUCH", "period=2006-13", "run", "type=1", "colour=red"};
  for (const char* b : bad) {
    SCOPED_TRACE(b);
    EXPECT_THROW(w->applyOpenArgs(app::OpenArgs::parse(b)), app::OpenArgError);
  }
  auto r = window("report=BALANCE;company=002;period=2006-06;file=" + sample().toStdString() + ";run");
  // A file given in the arguments bypasses the chooser.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(r->workingGrid().displayText(19, 4), "485,000.00");  // 资产总计, 期末数
  // The company combo leaves out the pseudo companies.
  for (int i = 0; i < r->selectors().company->count(); ++i) {
    const QString t = r->selectors().company->itemText(i);
    EXPECT_FALSE(t.startsWith("000|") || t.startsWith("xCompany|", Qt::CaseInsensitive)) << t.toStdString();
  }
  TFReportInput budget(1);
  EXPECT_EQ(budget.windowTitle(), "预算表导入");
  EXPECT_EQ(w->windowTitle(), "报表数据导入");
}

}  // namespace
}  // namespace fis::reports
