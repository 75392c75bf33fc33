// The content written into an account set: the templates and their nine tables, display
// templates that openpyxl reads, formulas that name existing lines and demo accounts, standard
// values under counter ids, one DuPont relation per cell; a malformed source writes nothing and
// a second apply leaves one copy.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>

#include "ContentFixture.h"
#include "ContentPackages.h"
#include "ContentSource.h"
#include "DataClient.h"
#include "DemoLedger.h"
#include "TempInOut.h"
#include "DisplayTemplates.h"
#include "ReportFormulas.h"
#include "SheetModel.h"
#include "text/Strings.h"

namespace fis::content::testing {
namespace {

namespace fs = std::filesystem;

// The numbers also serve as the .xlsx file names in the openpyxl test and go unquoted into its
// shell command, so a number added here must hold no space or shell character.
const char* const kReports[] = {"BALANCE", "PROFIT", "CASHFLOW", "ANALYSIS", "DUPON", "Tax-2005-cwzb", "GXXS-BZ", "DXPJ"};

// The text goes between the quotes as it is, without doubling, so the argument must hold no single
// quote itself.
std::string q(const std::string& s) { return "'" + s + "'"; }

// Works from the table rows to the stored template and back. A failure inside the loop carries the
// report number through SCOPED_TRACE, and a failed load ends the whole test, since the checks
// after it need the grid.
TEST_F(ContentSetTest, EveryStatementHasItsTablesAndItsOwnDisplayTemplate) {
  apply();
  const struct {
    const char* report;
    const char* name;
    int groups;
    const char* title;  // display cell A1
  } cases[] = {{"BALANCE", "资产负债表", 2, "资产负债表"}, {"PROFIT", "利润表", 1, "利润表"},
               {"CASHFLOW", "简易现金流量表", 1, "简易现金流量表"}, {"ANALYSIS", "财务指标", 1, "财务指标"},
               {"DUPON", "杜邦分析", 1, "杜邦分析"}, {"Tax-2005-cwzb", "预警指标值", 1, "预警指标值"},
               {"GXXS-BZ", "功效系数评价标准值", 1, "功效系数评价标准值"}, {"DXPJ", "定性指标评议表", 1, "定性指标评议表"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const std::string r = q(c.report);
    // rows() gives one string per record with the columns joined by a space, so BALANCE with its
    // two groups must read "资产负债表 2".
    EXPECT_EQ(rows("select Fname, FgroupCount from zq_TableManage where Fnumber=" + r),
              (std::vector<std::string>{std::string(c.name) + " " + std::to_string(c.groups)}));
    for (const char* t : {"zq_ColProperty", "zq_ColCode", "zq_KeyItemTable", "zq_DataArea", "zq_TitleArea",
                          "ZQ_TABLEFORMULARTEMP", "zq_TableDispTemp"})
      EXPECT_GT(count(std::string("select count(*) from ") + t + " where Fnumber=" + r), 0) << t;
    // The same template goes into two separate grids because the title check takes a pair. Two
    // unaltered loads must pass it.
    sheet::SheetModel grid(1, 1), again(1, 1);
    ASSERT_TRUE(reports::LoadDisplayTemplate(c.report, 1, grid));
    ASSERT_TRUE(reports::LoadDisplayTemplate(c.report, 1, again));
    EXPECT_EQ(grid.cellText(1, 1).toStdString(), c.title);
    EXPECT_TRUE(reports::CheckTitleArea(c.report, grid, again));
    // The display template holds no formula: the preset formulas live in their table.
    for (const auto& [at, cell] : grid.usedCells()) EXPECT_FALSE(cell.text.startsWith('=')) << at.y() << "," << at.x();
  }
  // The English display templates of the two statements.
  for (const auto& [report, title, cellText] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"BALANCE", "Balance Sheet", "Total liabilities and owners' equity"}, {"PROFIT", "Income Statement", "Net profit"}}) {
    sheet::SheetModel english(1, 1);
    ASSERT_TRUE(reports::LoadDisplayTemplate(report, 3, english)) << report;
    EXPECT_EQ(english.cellText(1, 1).toStdString(), title);
    // The total's position on the English sheet is not part of the test, so the text may stand in
    // any used cell. Once a cell matches, the "or" keeps the flag true for the rest of the scan.
    bool found = false;
    for (const auto& [at, cell] : english.usedCells()) found = found || cell.text.toStdString() == cellText;
    EXPECT_TRUE(found) << report;
    // The name holds two spaces between the Chinese and the English word, and the comparison is
    // exact.
    EXPECT_EQ(scalar("select Fname from zq_TableDispTemp where Fnumber='" + report + "' and FtypeId=3"), "英文  English");
  }
  // BALANCE: both groups with 项目, 行次, 年初数 and 期末数, and its two rules.
  EXPECT_EQ(rows("select fgroup, FcolNumber, Fposition from zq_ColCode where Fnumber='BALANCE' order by fgroup, Fxh"),
            (std::vector<std::string>{"1 QC C", "1 QM D", "2 QC G", "2 QM H"}));
  // The rules join the two groups by the column letters checked just above: C19=G20 sets QC of
  // group 1 against QC of group 2, and D19=H20 does the same for QM. Moving a column or inserting
  // a sheet row therefore changes these texts too.
  EXPECT_EQ(rows("select fname from zq_TableVerify where fnumber='BALANCE' order by fxh"),
            (std::vector<std::string>{"C19=G20", "D19=H20"}));
}

// Has a reader independent of the application's own sheet code open the stored bytes. It needs
// /usr/bin/python3 with openpyxl installed.
TEST_F(ContentSetTest, OpenpyxlReadsEveryDisplayTemplateWithItsMergesAndTitle) {
  apply();
  const std::string dir = app::testing::freshFolder("content_xlsx");
  for (const char* report : kReports) {
    const QByteArray bytes = reports::DisplayTemplateBytes(report, 1);
    ASSERT_FALSE(bytes.isEmpty()) << report;
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before Python opens it. The script below is written in the same way.
    std::ofstream(dir + "/" + report + ".xlsx", std::ios::binary).write(bytes.constData(), bytes.size());
  }
  const std::string script = dir + "/read.py";
  // Prints one line per workbook: file name, the value of A1 and the first merged block, or "-"
  // when there is none. The blocks are sorted as text, which puts a title merge such as A1:H1
  // ahead of one that starts at A6.
  std::ofstream(script) << "import openpyxl, sys\n"
                           "for name in sys.argv[1:]:\n"
                           "    ws = openpyxl.load_workbook(name).active\n"
                           "    merged = sorted(str(r) for r in ws.merged_cells.ranges)\n"
                           "    print(name.rsplit('/', 1)[1], ws['A1'].value, merged[0] if merged else '-')\n";
  std::string command = "/usr/bin/python3 " + script;
  for (const char* report : kReports) command += " " + dir + "/" + report + ".xlsx";
  // Standard error joins the pipe, so a Python traceback lands in the text that the failing checks
  // print.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // An exception on one workbook ends the script with a non-zero status. This covers all eight
  // reports, although just five have their printed line compared below.
  EXPECT_EQ(pclose(p), 0) << out;
  for (const std::string expected :
       {"BALANCE.xlsx 资产负债表 A1:H1", "PROFIT.xlsx 利润表 A1:D1", "CASHFLOW.xlsx 简易现金流量表 A1:C1",
        "DXPJ.xlsx 定性指标评议表 A1:C1", "GXXS-BZ.xlsx 功效系数评价标准值 A1:G1"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
}

// Collects formulas from the preset table and the indicator library, then resolves the references
// in them against the tables and the demo's chart of accounts. A formula that names a missing line
// or account would otherwise show up as a wrong figure rather than as an error here.
TEST_F(ContentSetTest, EveryGettNamesALineAndEveryAcctADemoAccount) {
  apply();
  std::set<std::string> chart;
  for (const auto& a : schema::demoChartOfAccounts()) chart.insert(a.number);
  // The pattern keeps cells whose stored text begins with "=". The library's formulas are taken
  // without that condition.
  std::vector<std::string> formulas = rows("select fformular from ZQ_TABLEFORMULARTEMP where fformular like '=%'");
  for (const std::string& f : rows("select Fformular from zq_indexLib where FvocationNumber in ('0000','0101')"))
    formulas.push_back(f);
  // Without a lower bound, an empty result would let the loops below pass without checking
  // anything.
  ASSERT_GT(formulas.size(), 200u);
  // The raw strings need the delimiter "re" because the pattern itself contains a closing bracket
  // followed by a quote, which would end a plain raw string. The capture is the whole argument
  // text between the quotes.
  const std::regex gett(R"re(GETT\("([^"]*)"\))re", std::regex::icase), acct(R"re(ACCT\("([^"]*)"\))re", std::regex::icase);
  int getts = 0, accts = 0;
  for (const std::string& f : formulas) {
    for (auto m = std::sregex_iterator(f.begin(), f.end(), gett); m != std::sregex_iterator(); ++m, ++getts) {
      // The argument holds six fields split at commas: BALANCE,12,QM,XCOMPANY,0,0 gives the
      // report, the line's fid and the column code as the first three. A line written as {item
      // name} in the source must be a number by now, since it goes into the SQL unquoted.
      const auto items = text::split((*m)[1].str(), ",");
      ASSERT_EQ(items.size(), 6u) << f;
      const std::string group = scalar("select Fgroup from zq_KeyItemTable where Fnumber=" + q(items[0]) + " and fid=" +
                                       items[1] + " and fname<>''");
      ASSERT_NE(group, "<none>") << f;
      // The column code has to exist in the line's own group. In BALANCE both groups have a QM, at
      // different columns, so a match on the code alone would not tell which cell is meant.
      EXPECT_NE(scalar("select Fposition from zq_ColCode where Fnumber=" + q(items[0]) + " and Fgroup=" + group +
                       " and FcolNumber=" + q(items[2])),
                "<none>")
          << f;
    }
    // The first comma field may list several accounts separated by ":", so "1001:1002,..." looks
    // up 1001 and 1002 one by one.
    for (auto m = std::sregex_iterator(f.begin(), f.end(), acct); m != std::sregex_iterator(); ++m, ++accts)
      for (const std::string& account : text::split(text::split((*m)[1].str(), ",")[0], ":"))
        EXPECT_TRUE(chart.count(account)) << account << " in " << f;
  }
  // These bounds catch a pattern that has stopped matching: with no matches, the loops above would
  // have nothing to fail on.
  EXPECT_GT(getts, 150);
  EXPECT_GT(accts, 30);
}

TEST_F(ContentSetTest, StandardValuesTakeCounterIdsAndDupontHasOneRelationPerCell) {
  apply();
  // Two templates for 2 industries and 4 types give 2 x 2 x 4 = 16 headers. The industries and
  // types are checked in the next two lines.
  EXPECT_EQ(count("select count(*) from zq_LibStandard where FArea='全国' and ((FtempNumber='NSPG-001' and "
                  "Fnumber='Tax-2005-cwzb') or (FtempNumber='GXXS-001' and Fnumber='GXXS-BZ'))"),
            16);
  EXPECT_EQ(rows("select distinct FvocationType from zq_LibStandard order by 1"), (std::vector<std::string>{"0000", "0101"}));
  EXPECT_EQ(rows("select distinct FType from zq_LibStandard order by 1").size(), 4u);
  // count() returns the integer a query yields, here the counter itself. It must lie strictly
  // above the largest stored id, so that it has moved past the ids the content took.
  const int counter = count("select fmaxinterid from zq_MaxInterid");
  EXPECT_GT(counter, count("select max(Finterid) from zq_LibStandard"));
  // Entries are tied to their header by this id alone, so two headers with one id would mix their
  // values.
  EXPECT_EQ(count("select count(distinct Finterid) from zq_LibStandard where FtempNumber in ('NSPG-001', 'GXXS-001')"), 16);
  // One entry per data-area cell: 11 indicators by 5 standards, for 8 keys.
  EXPECT_EQ(count("select count(*) from zq_LibStandardentry e join zq_LibStandard h on h.Finterid=e.FinterId where "
                  "h.Fnumber='GXXS-BZ'"),
            8 * 11 * 5);
  // The figure for company 001 is kept because the relation table is measured against it: 45 rows
  // and a highest Fxh of 45 fit a numbering from 1 with one relation for each cell.
  const int cells = count("select count(*) from ZQ_TABLEFORMULARTEMP where Fnumber='DUPON' and FcompNumber='001'");
  EXPECT_EQ(cells, 45);
  EXPECT_EQ(count("select count(*) from zq_dupontprintrelation"), cells);
  EXPECT_EQ(count("select max(Fxh) from zq_dupontprintrelation"), cells);
  EXPECT_EQ(rows("select FfieldName from zq_dupontprintrelation where Fxh in (1, 41, 45) order by Fxh"),
            (std::vector<std::string>{"n1", "f", "a"}));
  // The indicator library: ten indicators in each industry, 资产负债率 lower is better.
  EXPECT_EQ(count("select count(*) from zq_indexLib where FvocationNumber='0000'"), 10);
  EXPECT_EQ(count("select count(*) from zq_indexLib where FvocationNumber='0101'"), 10);
  // A red-yellow bound above the yellow-green one marks an indicator where lower is better. The 2
  // is one such row in each of the two industries, and the next check makes sure that no other
  // indicator has its bounds in that order.
  EXPECT_EQ(scalar("select count(*) from zq_indexLib where FName='资产负债率' and fRedYellow > fYellowGreen"), "2");
  EXPECT_EQ(scalar("select count(*) from zq_indexLib where FName<>'资产负债率' and fRedYellow > fYellowGreen"), "0");
}

// Compares row counts and the ids themselves. Equal counts alone would also result from deleting
// the rows and inserting them under new ids, which would break whatever refers to the old ones.
TEST_F(ContentSetTest, ApplyingTwiceLeavesOneCopy) {
  const std::vector<std::string> tables = {"zq_TableManage", "zq_KeyItemTable", "ZQ_TABLEFORMULARTEMP", "zq_TableVerify",
                                           "zq_LibStandard", "zq_LibStandardentry", "zq_indexLib",
                                           "zq_dupontprintrelation", "zq_TableDispTemp", "vx_vocation"};
  apply();
  // Each entry carries its table name, so a mismatch shows which table grew.
  std::vector<std::string> once;
  for (const auto& t : tables) once.push_back(t + " " + scalar("select count(*) from " + t));
  const std::string ids = text::join(rows("select Finterid from zq_LibStandard order by 1"), ",");
  apply();
  std::vector<std::string> twice;
  for (const auto& t : tables) twice.push_back(t + " " + scalar("select count(*) from " + t));
  EXPECT_EQ(once, twice);
  EXPECT_EQ(text::join(rows("select Finterid from zq_LibStandard order by 1"), ","), ids);
}

// A copy of the source tree with one line of one file replaced.
std::string brokenTree(const std::string& name, const std::string& file, int line, const std::string& text) {
  const std::string dir = app::testing::freshFolder(name);
  // The recursive option is needed because the source files lie in subfolders such as rows and
  // statements.
  fs::copy(SourceContentRoot(), dir, fs::copy_options::recursive);
  const std::string path = dir + "/" + file;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  lines.at(size_t(line - 1)) = text;
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
  return dir;
}

// Each case breaks one line of an otherwise complete tree, among them a GETT that names a line
// that does not exist and a misspelt keyword. When a source file gains or loses lines above such a
// place, the line number here has to move with it.
TEST_F(ContentSetTest, AMalformedLineStopsWithItsFileAndLineAndWritesNothing) {
  const struct {
    const char* file;
    int line;
    const char* text;
  } cases[] = {
      {"rows/10_indexlib.tsv", 8, "values\t0000\t1"},
      {"statements/50_DUPON.tsv", 20, "row\tx\t1\t=GETT(\"BALANCE,{没有的项目},QM,XCOMPANY,0,0\")"},
      {"statements/20_PROFIT.tsv", 4, "strat\t9"},
      {"standards/20_GXXS-BZ.tsv", 5, "cell\t{净资产收益率:XX}\t1"},
      {"rows/60_dupont.tsv", 5, "values\t1\ta\\x"},
  };
  // The probes cover the row counts of five tables, one value inside a row and the id counter. The
  // counter is among them because ids can be used up even when no row is left behind.
  const std::vector<std::string> probes = {
      "select count(*) from zq_TableManage", "select FgroupCount from zq_TableManage where Fnumber='BALANCE'",
      "select count(*) from ZQ_TABLEFORMULARTEMP", "select count(*) from zq_indexLib", "select count(*) from zq_LibStandard",
      "select count(*) from zq_dupontprintrelation", "select fmaxinterid from zq_MaxInterid"};
  // Taken once before the loop, so a later case also notices anything an earlier one left.
  std::vector<std::string> before;
  for (const auto& p : probes) before.push_back(scalar(p));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string root = brokenTree("content_broken", c.file, c.line, c.text);
    // Reaching the line after ApplyContent means that the malformed source was accepted, which is
    // a failure. Just SourceError is caught: an exception of another kind ends the test as an
    // error.
    try {
      ApplyContent(root);
      ADD_FAILURE() << "applied";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.file, root + "/" + c.file);
      EXPECT_EQ(e.line, c.line) << e.what();
    }
    std::vector<std::string> after;
    for (const auto& p : probes) after.push_back(scalar(p));
    EXPECT_EQ(after, before);
  }
}

// The same promise seen from the command line. Both commands must end with a non-zero status and
// print the file, the line and the reason.
TEST_F(ContentSetTest, TheToolStopsAtAMalformedLineWithItsFileAndLine) {
  // A title needs both corner cells and this line gives one, hence the "needs 2 fields" in the
  // expected message.
  const std::string root = brokenTree("content_broken_tool", "statements/10_BALANCE.tsv", 5, "title\tA6");
  // The demo carries the content already: a mark on its BALANCE shows whether anything is written.
  app::SQLCmd("update zq_TableManage set Fname='未改' where Fnumber='BALANCE'");
  // scalar() returns a single value, so the two columns are joined in SQL to compare them in one
  // step.
  const std::string before = scalar("select Fname || ' ' || FgroupCount from zq_TableManage where Fnumber='BALANCE'");
  const std::string tool = std::string(std::getenv("FISCANA_BIN")) + "/fiscana-content";
  for (const char* command : {"check", "apply"}) {
    const std::string line = tool + " " + command + " " + demo + " --content " + root + " 2>&1";
    FILE* p = popen(line.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_NE(pclose(p), 0) << out;
    EXPECT_NE(out.find(root + "/statements/10_BALANCE.tsv:5: \"title\" needs 2 fields"), std::string::npos) << out;
  }
  EXPECT_EQ(scalar("select Fname || ' ' || FgroupCount from zq_TableManage where Fnumber='BALANCE'"), before);
  EXPECT_EQ(before, "未改 2");  // the demo's statement, as marked, is still there
}

// Exports, deletes the rows of CW-001, imports them again twice and compares full rows with those
// from before the deletion.
TEST_F(ContentSetTest, ExportedPackagesImportWithTheSameRowsOnceAndOnlyIntoTheirKind) {
  const std::string dir = app::testing::freshFolder("content_packages");
  const std::vector<std::string> log = ExportPackages(dir);
  ASSERT_EQ(log.size(), 3u);  // 分析报告 CW-001 first, then 纳税评估 and 功效系数评价法
  // A log line is "package " followed by the path, so cutting the prefix leaves the file to
  // import.
  const std::string file = log[0].substr(std::string("package ").size());
  ASSERT_TRUE(fs::exists(file)) << log[0];
  EXPECT_NE(file.find("/财务分析/分析报告/"), std::string::npos);
  // Reads the rows of CW-001 from the listed tables, using the key column that belongs to each
  // table, and puts the table name in front so that equal rows of two tables stay apart.
  auto snapshot = [&] {
    std::vector<std::string> out;
    for (const auto& t : analysis::analysisReportTables())
      for (const std::string& r : rows("select * from " + t.table + " where " + t.keyColumn + "='CW-001' order by 1"))
        out.push_back(t.table + ": " + r);
    std::sort(out.begin(), out.end());  // rows with equal first columns come in any order
    return out;
  };
  const std::vector<std::string> before = snapshot();
  ASSERT_FALSE(before.empty());
  for (const auto& t : analysis::analysisReportTables())
    app::SQLCmd("delete from " + t.table + " where " + t.keyColumn + "='CW-001'");
  // Confirms the deletion, so that what the first round finds can have come from the package
  // alone.
  ASSERT_TRUE(snapshot().empty());
  // Round 0 imports into empty tables and round 1 over the rows just imported. The same snapshot
  // after both means that nothing was lost the first time or doubled the second.
  for (int round = 0; round < 2; ++round) {
    analysis::TtempInOut io;
    io.SetWorkFolder(app::testing::freshFolder("content_packages_work"));
    io.Import(file);
    EXPECT_TRUE(io.IsKind(analysis::kAnalysisReportKind));
    // A non-empty answer is the refusal: the package must not pass as a tax assessment even when
    // the same table list is given.
    EXPECT_FALSE(io.CheckFor(analysis::kTaxAssessmentKind, analysis::analysisReportTables()).empty());
    ASSERT_TRUE(io.ApplyAll(analysis::kAnalysisReportKind, analysis::analysisReportTables()));
    io.RemoveWorkFiles();
    EXPECT_EQ(snapshot(), before) << "round " << round;
  }
}

}  // namespace
}  // namespace fis::content::testing
