// Reading tax returns on a real account set: a small tax-filing database in DBlib, interface
// rows with scripts that read it, the link refusals, the result written into the report grid,
// saving with the header check, the deletion of interfaces and the package import.
#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QSpinBox>
#include <filesystem>

#include "CellNames.h"
#include "DataClient.h"
#include "DemoTaxFiling.h"
#include "FGetTaxReport.h"
#include "LedgerLinks.h"
#include "../../../reports/links/tests/LinkFixture.h"
#include "MessageService.h"
#include "ReportStore.h"
#include "TaxRead.h"
#include "TempInOut.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "DisplayTemplates.h"

namespace fis::analysis {
namespace {

using reports::testing::LinkTest;

// A script that answers fixed rows, read through the link's connection text (parameter 7).
std::string rowsScript(const std::vector<std::pair<std::string, std::string>>& rows) {
  // Joins one single-row select per pair with "union all", which keeps every row, duplicates
  // included. Positions and values are put in as they are, so they must not contain quotes.
  std::string sql;
  for (const auto& [pos, value] : rows) {
    if (!sql.empty()) sql += " union all ";
    sql += "select cast('" + pos + "' as varchar(20)) as FPosition, cast('" + value +
           "' as varchar(40)) as fvalue from rdb$database";
  }
  std::string quoted;
  // The SQL ends up inside a string literal of the script, where a quote is written twice:
  // cast('C5' becomes cast(''C5''.
  for (char c : sql) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return "var db: TDBCore; begin db := TDBCore.Create(Params); Params := db._GetDataWithCnn2(db.GetParamsToString(7), '" +
         quoted + "'); end.";
}

// Gives each test the account set of LinkTest, a newly written TAXT database and empty report
// data. Tests add their own links and interfaces, then open the window.
class TaxReadTest : public LinkTest {
 protected:
  void SetUp() override {
    // Has to run first, since the statements below use the folder and the database connection it
    // prepares.
    LinkTest::SetUp();
    // A small return: two months of 2006.
    std::vector<schema::VatReturnLine> lines;
    for (int m : {3, 10})
      for (int l = 1; l <= 8; ++l) lines.push_back({2006, m, l, m * 1000.0 + l, m * 2000.0 + l});
    std::filesystem::remove(folder + "/DBlib/TAXT.FDB");
    schema::writeDemoTaxFiling(folder + "/DBlib/TAXT.FDB", lines);
    // The demo's own interface stays for the test that reads the demo's return.
    if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) != "DemoInterfaceReadsTheDemoReturn") {
      // The seeded row is itself number ZZS for product 801 and would compete with the interfaces
      // the tests add under the same number.
      exec("delete from zq_TaxTableInterfaceEntry");
      exec("delete from zq_TaxTableInterface");
    }
    // Cleared so that ReportDataExists answers only for what the running test has saved.
    exec("delete from zq_FinanceDataEntry");
    exec("delete from zq_FinanceData");
  }
  static std::string taxCnn() { return ".\r\nTAXT\r\n\r\n\r\n\r\n1\r\nTAXT\r\n"; }
  // The script passes through QuotedSql because it is full of quotes itself. The name becomes "接口"
  // and the number, which the import test expects to find in the list.
  static void addInterface(int fid, const std::string& number, int vendor, const std::string& script) {
    exec("insert into zq_TaxTableInterface (Fid, Fnumber, Fname, FVenderID, FScriptText) values (" +
         std::to_string(fid) + ", " + app::QuotedSql(number) + ", " + app::QuotedSql("接口" + number) + ", " +
         std::to_string(vendor) + ", " + app::QuotedSql(script) + ")");
  }
  // Position, name and value are the same for every entry; the tests tell entries apart by FID and
  // Fxh alone.
  static void addEntry(int fid, int xh) {
    exec("insert into zq_TaxTableInterfaceEntry (FID, Fxh, Fposition, Fname, Fvalue) values (" + std::to_string(fid) +
         ", " + std::to_string(xh) + ", 'C5', 'x', '1')");
  }
  // A window with ZZS checked for 2006-03, the tax link the default.
  std::unique_ptr<TFGetTaxReport> window(int month = 3) {
    // The constructor loads the report list, so a test must add its ZZS interface before calling
    // this, or checkReport finds nothing to check.
    auto w = std::make_unique<TFGetTaxReport>();
    w->checkReport("ZZS");
    w->yearEdit()->setValue(2006);
    w->monthEdit()->setValue(month);
    // Drops messages from opening the window, so that a test sees only those of the action it
    // runs.
    messages->shown.clear();
    return w;
  }
  static std::string cell(sheet::SheetModel& g, const char* name) {
    int c = 0, r = 0;
    // ParseCellName fills the column first, while cellText takes the row first: "C5" gives c = 3
    // and r = 5.
    reports::ParseCellName(name, c, r);
    return g.cellText(r, c).toStdString();
  }
};

// Line n of the return stands in row n + 4, with the month's amount in column C and the year's in
// D. For March C5 is 3 * 1000 + 1 = 3001 and D12 is 3 * 2000 + 8 = 6008.
TEST_F(TaxReadTest, DemoScriptFillsTheReturnByMonth) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  addInterface(1, "ZZS", 801, schema::demoVatScript());
  struct Case {
    int month;
    const char *c5, *d12;
  } cases[] = {{3, "3001", "6008"}, {10, "10001", "20008"}};
  for (const Case& c : cases) {
    auto w = window(c.month);
    ASSERT_TRUE(w->ReadReport()) << c.month << " " << testing::PrintToString(messages->texts());
    EXPECT_EQ(cell(w->reportGrid(), "A1"), "增值税纳税申报表");
    // Compared as numbers, so the way the database writes its decimals does not matter.
    EXPECT_EQ(std::stod(cell(w->reportGrid(), "C5")), std::stod(c.c5)) << c.month;
    EXPECT_EQ(std::stod(cell(w->reportGrid(), "D12")), std::stod(c.d12)) << c.month;
    EXPECT_TRUE(messages->texts().empty());
    if (c.month == 10) screenshot(w.get(), "taxread-window");
  }
}

// The demo as seeded: its interface of ZZS for system type 801 and its tax-filing database,
// through a link like its T001 made the default.
TEST_F(TaxReadTest, DemoInterfaceReadsTheDemoReturn) {
  addLink(1, "T001", "001", 801, "\r\nTAXDEMO\r\n\r\nSYSDBA\r\n\r\n1\r\n演示公司甲申报", 1);
  // SetUp keeps the seeded interface by comparing this test's name. Renaming the test without
  // changing the name there would empty the table and fail here.
  ASSERT_EQ(rows("select Fid, Fnumber, FVenderID from zq_TaxTableInterface"),
            std::vector<std::string>{"1 ZZS 801"});
  auto w = window(12);
  ASSERT_TRUE(w->ReadReport()) << testing::PrintToString(messages->texts());
  for (const schema::VatReturnLine& l : schema::buildDemoVatReturns(2006)) {
    if (l.month != 12) continue;
    const std::string month = reports::CellName(3, l.line + 4), year = reports::CellName(4, l.line + 4);
    EXPECT_DOUBLE_EQ(std::stod(cell(w->reportGrid(), month.c_str())), l.amount) << month;
    EXPECT_DOUBLE_EQ(std::stod(cell(w->reportGrid(), year.c_str())), l.ytdAmount) << year;
  }
}

// The cases share one database. Only the second stores anything, for October, and the later ones
// look at January and March, so their expectation of no stored data still holds.
TEST_F(TaxReadTest, OpenArgsPresetTheWindow) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  addInterface(1, "ZZS", 801, schema::demoVatScript());
  struct Case {
    const char* args;
    const char* error;  // empty: applied
    int month;
    bool stored;
  } cases[] = {
      {"report=ZZS;period=2006-03", "", 3, false},
      {"report=ZZS;period=2006-10;run;save", "", 10, true},
      {"report=NOSUCH", "report", 1, false},
      {"report=ZZS;period=2006-13", "period", 1, false},
      {"report=ZZS;colour=red", "colour", 1, false},
      {"period=2006-03;run", "run", 3, false},  // no report checked
  };
  for (const Case& c : cases) {
    // A new window for each case: the last one relies on no report being checked, which a window
    // left from an earlier case would not give.
    TFGetTaxReport w;
    std::string error;
    try {
      w.applyOpenArgs(app::OpenArgs::parse(c.args));
    } catch (const app::OpenArgError& e) {
      error = e.what();
    }
    if (*c.error == 0) {
      EXPECT_EQ(error, "") << c.args;
      EXPECT_EQ(w.monthEdit()->value(), c.month) << c.args;
      EXPECT_EQ(w.checkedReport(), "ZZS") << c.args;
    } else {
      // The error text must contain the name of the argument at fault, such as "period" for month
      // 13.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.args << ": " << error;
    }
    // For the refused cases the month serves only as the key of this lookup; the month box is not
    // compared.
    EXPECT_EQ(reports::ReportDataExists(2006, c.month, "ZZS", "001"), c.stored) << c.args;
  }
}

TEST_F(TaxReadTest, LinkSettingsOpenTheLinkWindowForTaxLinks) {
  TFGetTaxReport w;
  int purpose = 0;
  onModal = [&](QDialog*) {
    // The purpose is read while the link window is open; Rejected then closes it without a choice.
    purpose = reports::LinkPurpose();
    return int(QDialog::Rejected);
  };
  w.OpenLinks();
  EXPECT_EQ(modalShown.size(), 1u);
  EXPECT_EQ(purpose, reports::link_purpose::TaxFetch);
}

TEST_F(TaxReadTest, ScriptReceivesMonthIdAndConnection) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  // The script answers its own parameters in C5.
  const std::string script =
      "var db: TDBCore; p: string; begin db := TDBCore.Create(Params); "
      "p := db.GetParamsToString(0) + '|' + db.GetParamsToString(1) + '|' + db.GetParamsToString(2) + '|' + "
      "db.GetParamsToString(3); "
      "Params := db._GetDataWithCnn2(db.GetParamsToString(7), 'select cast(''C5'' as varchar(20)) as FPosition, "
      "cast(''' + p + ''' as varchar(60)) as fvalue from rdb$database'); end.";
  // Id 7 must arrive as parameter 3. Interface 8 has the same number but belongs to product 802,
  // so "other product" in C5 would mean that the product was ignored.
  addInterface(7, "ZZS", 801, script);
  addInterface(8, "ZZS", 802, rowsScript({{"C5", "other product"}}));
  struct Case {
    int month;
    const char* expected;
  } cases[] = {{3, "scnn|2006|03|7"}, {10, "scnn|2006|10|7"}};
  for (const Case& c : cases) {
    auto w = window(c.month);
    ASSERT_TRUE(w->ReadReport());
    EXPECT_EQ(cell(w->reportGrid(), "C5"), c.expected);
  }
  // ReadReport leaves the accepted connection text in the session, unchanged from the link.
  EXPECT_EQ(app::session().CurCnnStr, taxCnn());
}

// Both rows carry the number ZZS, so the product alone decides between ids 7 and 8. "801 or 1=1"
// must find nothing; reading only its leading digits would have answered id 7.
TEST_F(TaxReadTest, InterfaceOfReportAndProduct) {
  addInterface(7, "ZZS", 801, "script 801");
  addInterface(8, "ZZS", 802, "script 802");
  struct Case {
    const char *report, *product, *id, *script;
  } cases[] = {
      {"ZZS", "801", "7", "script 801"}, {"ZZS", "802", "8", "script 802"}, {"ZZS", "5", "-1", ""},
      {"BALANCE", "801", "-1", ""},      {"ZZS", "-1", "-1", ""},           {"ZZS", "801 or 1=1", "-1", ""},
  };
  for (const Case& c : cases) {
    const TaxInterface f = FindTaxInterface(c.report, c.product);
    EXPECT_EQ(f.id, c.id) << c.report << " " << c.product;
    EXPECT_EQ(f.script, c.script) << c.report << " " << c.product;
  }
}

TEST_F(TaxReadTest, ProductOfTheDefaultLink) {
  struct Case {
    const char* systemType;
    int used;
    const char* expected;
  } cases[] = {{"801", 1, "801"}, {" 801 ", 1, "801"}, {"80x", 1, "-1"}, {"", 1, "-1"},
               {"801 or 1=1", 1, "-1"}, {"801", 0, "-1"}};
  for (const Case& c : cases) {
    // DefaultLinkProduct takes the first used link, so a row left from the case before could
    // answer in place of this one.
    exec("delete from zq_DBList");
    // Inserted by hand because the cases need system types that are not numbers, such as "80x",
    // and addLink is given numbers here.
    exec("insert into zq_DBList (fid, Fnumber, FcnStr, Fused, FsystemType) values (1, 'T1', 'x', " +
         std::to_string(c.used) + ", " + app::QuotedSql(c.systemType) + ")");
    EXPECT_EQ(DefaultLinkProduct(), c.expected) << "'" << c.systemType << "'";
  }
}

// Each case stops ReadReport at a different check, and the expected boxes tell which one it was. A
// missing check mark ends the read without any box.
TEST_F(TaxReadTest, RefusalsLeaveTheGridAlone) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, int, std::string, int>> links;  // number, type, text, used
    bool check;
    std::vector<std::string> boxes;
  } cases[] = {
      {"ledger product", {{"L1", 5, goodLedger(), 1}}, true, {"该连接不支持直接读取！"}},
      {"first used link does not connect", {{"T0", 801, missingLedger(), 1}, {"T1", 801, taxCnn(), 1}}, true,
       {"连接不正确"}},
      {"no default link", {{"T1", 801, taxCnn(), 0}}, true, {"未设置默认帐套，请设置"}},
      {"no checked report", {{"T1", 801, taxCnn(), 1}}, false, {}},
  };
  // The interface is valid in all cases, so a refusal can only come from the links or the missing
  // check mark.
  addInterface(1, "ZZS", 801, schema::demoVatScript());
  for (const Case& c : cases) {
    exec("delete from zq_DBList");
    int fid = 1;
    // Ids follow the order of the case: the link that does not connect gets 1 and the working one
    // 2, which shows that the second is not tried.
    for (const auto& [number, type, cnn, used] : c.links) addLink(fid++, number, "001", type, cnn, used);
    auto w = window();
    if (!c.check) w->reportList()->item(0)->setCheckState(Qt::Unchecked);
    // A marker in the title cell: loading the template would replace it, so finding it afterwards
    // proves the grid was not touched.
    w->reportGrid().setText(1, 1, "before");
    EXPECT_FALSE(w->ReadReport()) << c.what;
    EXPECT_EQ(messages->texts(), c.boxes) << c.what;
    EXPECT_EQ(cell(w->reportGrid(), "A1"), "before") << c.what;
  }
}

TEST_F(TaxReadTest, ResultRowsNamingNoCellAreSkipped) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  addInterface(1, "ZZS", 801,
               rowsScript({{"C5", "11"}, {"", "22"}, {"5B", "33"}, {"Z99", "44"}, {"D13", "55"}, {"d6", "66"}}));
  // Of the six rows only C5 and d6 reach the grid. The empty name and 5B name no cell, Z99 and D13
  // lie outside the template, and the lower-case d6 counts as D6.
  auto w = window();
  ASSERT_TRUE(w->ReadReport());
  auto& g = w->reportGrid();
  EXPECT_EQ(cell(g, "C5"), "11");
  EXPECT_EQ(cell(g, "D6"), "66");
  // Skipping concerns the grid alone; the dataset keeps all six rows of the answer.
  EXPECT_EQ(w->result().recordCount(), 6);
  // Nothing but the template and the two cells: no row past the template's, no column E.
  int written = 0;
  for (const auto& [at, c] : g.usedCells())
    if (c.text == "22" || c.text == "33" || c.text == "44" || c.text == "55") ++written;
  EXPECT_EQ(written, 0);
  EXPECT_EQ(w->result().recordCount(), 6);
}

TEST_F(TaxReadTest, FailingScriptWritesNothing) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  addInterface(1, "ZZS", 801, "begin raise Exception.Create('申报库读不到'); end.");
  auto w = window();
  w->reportGrid().setText(1, 1, "before");
  // The script's exception passes through ReadReport, so the call is wrapped as the button does
  // it; guarded answers false and shows the message.
  EXPECT_FALSE(app::guarded([&] { w->ReadReport(); }));
  EXPECT_EQ(cell(w->reportGrid(), "A1"), "before");
  // The marker is the only used cell, so neither the template nor a value was written.
  EXPECT_EQ(w->reportGrid().usedCells().size(), 1u);
  ASSERT_FALSE(messages->texts().empty());
  EXPECT_NE(messages->texts().back().find("申报库读不到"), std::string::npos);
}

TEST_F(TaxReadTest, SaveChecksTheHeaderAndAsksBeforeOverwriting) {
  addLink(1, "T1", "001", 801, taxCnn(), 1);
  addInterface(1, "ZZS", 801, schema::demoVatScript());
  auto w = window();
  ASSERT_TRUE(w->ReadReport());
  auto& g = w->reportGrid();

  // The data cells remain correct; the changed title alone makes the header check fail, and it
  // fails before anything is stored.
  g.setText(1, 1, "资产负债表");  // another report's title
  EXPECT_FALSE(w->SaveReport());
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"表头检查不通过,可能是报表选择的不正确,请对照模板"});
  EXPECT_FALSE(reports::ReportDataExists(2006, 3, "ZZS", "001"));

  g.setText(1, 1, "增值税纳税申报表");
  messages->shown.clear();
  EXPECT_TRUE(w->SaveReport());
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"保存成功"});
  sheet::SheetModel back(1, 1);
  // The model starts with a single cell; the template has to be loaded first, so that the stored
  // values find their cells.
  ASSERT_TRUE(reports::LoadDisplayTemplate("ZZS", 1, back));
  reports::LoadReportDataToGrid(2006, 3, "ZZS", "001", back);
  for (const char* name : {"C5", "C12", "D5", "D12"})
    EXPECT_EQ(std::stod(cell(back, name)), std::stod(cell(g, name))) << name;

  // The same key again, answered No: the stored cells stay.
  g.setText(5, 3, "999");
  messages->shown.clear();
  // Answers the overwrite question in advance: the key of 2006-03, ZZS and company 001 is already
  // stored by the save above.
  messages->answers.push_back(app::IDNO_);
  EXPECT_FALSE(w->SaveReport());
  sheet::SheetModel again(1, 1);
  ASSERT_TRUE(reports::LoadDisplayTemplate("ZZS", 1, again));
  reports::LoadReportDataToGrid(2006, 3, "ZZS", "001", again);
  EXPECT_EQ(std::stod(cell(again, "C5")), 3001);
  EXPECT_EQ(messages->texts().size(), 1u);  // the question alone
}

// Deletion goes by number, not by product: ZZS takes interfaces 7 and 8 with their three entries,
// and BALANCE keeps both its row and its entry.
TEST_F(TaxReadTest, DeleteRemovesEveryInterfaceOfTheNumber) {
  struct Case {
    const char* checked;
    std::vector<std::string> interfaces, entries;  // after
  } cases[] = {
      {"ZZS", {"9 BALANCE"}, {"9 1"}},
      {"NOSUCH", {"7 ZZS", "8 ZZS", "9 BALANCE"}, {"7 1", "7 2", "8 1", "9 1"}},
  };
  for (const Case& c : cases) {
    exec("delete from zq_TaxTableInterfaceEntry");
    exec("delete from zq_TaxTableInterface");
    addInterface(7, "ZZS", 801, "a");
    addInterface(8, "ZZS", 802, "b");
    addInterface(9, "BALANCE", 801, "c");
    for (auto [fid, xh] : {std::pair{7, 1}, {7, 2}, {8, 1}, {9, 1}}) addEntry(fid, xh);
    if (std::string(c.checked) == "NOSUCH") exec("update zq_TaxTableInterface set Fnumber='NOSUCH' where 1=0");
    TFGetTaxReport w;
    // NOSUCH has no interface and is therefore not in the loaded list, so an item is added by hand
    // in the "number|name" form that checkedReport cuts.
    auto* item = new QListWidgetItem(QString("%1|x").arg(c.checked), w.reportList());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    messages->shown.clear();
    messages->answers.push_back(app::IDYES_);
    // True means that the question was answered Yes and the statements ran, not that rows were
    // removed; NOSUCH gives true as well.
    EXPECT_TRUE(w.DeleteTemplate()) << c.checked;
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"确认要删除" + std::string(c.checked) + "模板码?"});
    EXPECT_EQ(rows("select Fid, Fnumber from zq_TaxTableInterface order by Fid"), c.interfaces) << c.checked;
    EXPECT_EQ(rows("select FID, Fxh from zq_TaxTableInterfaceEntry order by FID, Fxh"), c.entries) << c.checked;
  }
  // No answers the question: nothing goes.
  TFGetTaxReport w;
  // Builds on the rows the NOSUCH case left in place, which is why 7, 8 and 9 are all expected
  // after the No.
  ASSERT_TRUE(w.checkReport("BALANCE"));
  messages->answers.push_back(app::IDNO_);
  EXPECT_FALSE(w.DeleteTemplate());
  EXPECT_EQ(rows("select Fid from zq_TaxTableInterface order by Fid"), (std::vector<std::string>{"7", "8", "9"}));
}

TEST_F(TaxReadTest, PackageImportTakesOnlyTaxInterfaces) {
  addInterface(7, "ZZS", 801, "imported script");
  addEntry(7, 1);
  const std::string work = folder + "/packages";
  std::filesystem::create_directories(work);
  // Exports the same two tables under a given category and type, so the two packages hold equal
  // rows and differ in their kind and name.
  auto exportAs = [&](const char* category, const char* type) {
    TtempInOut io;
    io.SetWorkFolder(work);
    TtempInOut::Attributes a;
    a.category = category, a.type = type, a.number = "ZZS", a.name = std::string(category) + type;
    return io.Export(a,
                     {{app::GetDataBySQL("select * from zq_TaxTableInterface where Fnumber='ZZS'"),
                       "select * from zq_TaxTableInterface where 1=2",
                       "DELETE FROM zq_TaxTableInterface WHERE Fnumber='ZZS'"},
                      {app::GetDataBySQL("select * from zq_TaxTableInterfaceEntry where FID=7"),
                       "select * from zq_TaxTableInterfaceEntry where 1=2",
                       "DELETE FROM zq_TaxTableInterfaceEntry WHERE FID='7'"}},
                     "2026-12-19");
  };
  const std::string tax = exportAs("税务接口", "接口");
  const std::string wrong = exportAs("财务分析", "分析报告");
  // Emptied only after both exports, which read these rows; from here on, what the tables hold can
  // only come from an import.
  exec("delete from zq_TaxTableInterfaceEntry");
  exec("delete from zq_TaxTableInterface");

  TFGetTaxReport w;
  EXPECT_EQ(w.reportList()->count(), 0);
  messages->shown.clear();
  EXPECT_FALSE(w.ImportTemplates(wrong));
  // The refusal is the only box: neither the completion message nor a reload follows a package of
  // another kind.
  EXPECT_EQ(messages->texts(), std::vector<std::string>{kTaxInterfaceKind.refusal});
  EXPECT_EQ(rows("select count(*) from zq_TaxTableInterface"), std::vector<std::string>{"0"});

  messages->shown.clear();
  EXPECT_TRUE(w.ImportTemplates(tax));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"模板导入完成"});
  // The interface comes back with its old Fid 7, which the entry row checked below needs, since
  // FID is what joins the two tables.
  EXPECT_EQ(rows("select Fid, FVenderID, FScriptText from zq_TaxTableInterface"),
            std::vector<std::string>{"7 801 imported script"});
  EXPECT_EQ(rows("select FID, Fxh from zq_TaxTableInterfaceEntry"), std::vector<std::string>{"7 1"});
  // The window was opened with an empty list, so this item shows that the import itself reloaded
  // it.
  ASSERT_EQ(w.reportList()->count(), 1);
  EXPECT_EQ(w.reportList()->item(0)->text().toStdString(), "ZZS|接口ZZS");
}

}  // namespace
}  // namespace fis::analysis
