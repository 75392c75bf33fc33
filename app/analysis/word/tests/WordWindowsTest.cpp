// The Word report windows on a demo account set (embedded Firebird): the chain of background
// runs, the assembly behind the company's cover, the selection rules of the two windows, the
// deletion of a template and the judge report's hook.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QComboBox>
#include <QStatusBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <filesystem>

#include "../../../core/tests/FakeData.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FZqWord.h"
#include "LedgerLinks.h"
#include "FevaluationCredit.h"
#include "MessageService.h"
#include "ScriptThread.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "WordFinisher.h"

namespace fis::analysis {
namespace {

namespace fs = std::filesystem;
constexpr const char* kPassword = "word-Pass.1";

bool haveFinisher() { return office::haveLibreOfficeUno(); }

// FISCANA_BIN names the folder of the built programs and has to be set in the environment before
// the suite starts.
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

// The paragraphs (style and text, contents included), tables and pictures of a .docx.
const char* const kDump = R"PY(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.element.body.iter(qn('w:p')):
    text = ''.join(t.text or '' for t in p.iter(qn('w:t'))).strip()
    style = p.find(qn('w:pPr'))
    s = style.find(qn('w:pStyle')).get(qn('w:val')) if style is not None and style.find(qn('w:pStyle')) is not None else ''
    if text: print('P|%s|%s' % (s, text))
print('PICTURES|%d' % len(d.inline_shapes))
print('SECTIONS|%d' % len(d.sections))
)PY";

// The path reaches the script as argv[1]. Error output is appended to the dump, so when a document
// is missing or unreadable the Python traceback appears in the message of the failing check.
std::string dumpDocx(const std::string& path) {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", kDump, QString::fromStdString(path)});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

// A count query gives one row even when nothing matches, so an unknown number reads as 0.
int rowCount(const std::string& table, const std::string& number) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select count(*) as n from " + table + " where FtempNumber=" + app::QuotedSql(number));
  ds.first();
  return ds.fieldByName("n").asInteger();
}

// The demo account set is made once and shared by the tests of the suite. A test that adds or
// changes rows therefore puts them back, or the template counts and company names that other tests
// expect would no longer hold.
class WordWindowsTest : public app::testing::SessionTest {
 protected:
  static void SetUpTestSuite() {
    app::testing::ensureQtApp();
    folder_ = app::testing::freshFolder("wordreport_windows");
    // Set before the demo program starts, because a child process takes over the environment as it
    // is at that moment.
    setenv("FISCANA_REGISTRY", (folder_ + "/classes.reg").c_str(), 1);
    ASSERT_EQ(QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                                {QString::fromStdString(folder_ + "/demo"), "--admin-password", kPassword}),
              0);
  }
  // Points the session at the demo set and then loads its configuration, so ConfigFolder must be
  // assigned before GetDBConfig runs. Each test gets an empty output folder under its own name,
  // which keeps a report of an earlier run from satisfying an exists check.
  void SetUp() override {
    SessionTest::SetUp();
    app::session().factory = nullptr;
    app::session().ConfigFolder = folder_ + "/demo";
    app::UserInfo.IsRemote = false;
    ASSERT_TRUE(app::GetDBConfig().isArray());
    app::MakeDBToken(0);
    // The switch is shared by the chains and outlives a test, so it is reset here; the first test
    // turns it on for itself.
    WordReportChain::finishWithLibreOffice() = false;
    out_ = folder_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
  // Script threads still at work use the session, so they get up to a minute to end before it is
  // closed.
  void TearDown() override {
    waitFor([] { return TScriptThread::running().empty(); });
    app::CloseSession();
    SessionTest::TearDown();
  }
  // Runs the event loop by hand until the condition holds or the time is up; without it, results
  // that a background run posts to this thread would not arrive. The condition is asked once more
  // at the end, so one that turns true at the limit still counts.
  static bool waitFor(const std::function<bool()>& cond, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      // processEvents alone leaves objects given to deleteLater waiting, because the test itself
      // does not run inside an event loop.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cond();
  }
  // Both conditions are needed: a chain stopped between two templates still counts as running
  // although no script thread is left, as the stopped run test below shows.
  static bool runToEnd(WordReportChain& chain) {
    return waitFor([&] { return !chain.running() && TScriptThread::running().empty(); });
  }
  static std::string logText(QPlainTextEdit* memo) { return memo->toPlainText().toStdString(); }
  static std::string folder_;
  std::string out_;
};
std::string WordWindowsTest::folder_;

TEST_F(WordWindowsTest, AnalysisReportOfTwoTemplatesBehindTheCover) {
  WordReportChain::finishWithLibreOffice() = haveFinisher();
  TFZqWord w;
  ASSERT_TRUE(w.tickTemplate("CW-001"));
  ASSERT_TRUE(w.tickTemplate("CW-002"));
  w.periodBox()->monthEdit()->setValue(12);
  w.chain().setFolder(out_);
  w.ReportClick();
  // ReportClick returns while the scripts still run in the background, so the busy state can be
  // seen here before the events are processed.
  EXPECT_TRUE(w.property("fisBusy").toBool());
  EXPECT_FALSE(w.reportButton()->isEnabled());
  ASSERT_TRUE(runToEnd(w.chain()));
  EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
  EXPECT_FALSE(w.property("fisBusy").toBool());
  EXPECT_TRUE(w.reportButton()->isEnabled());
  const std::string log = logText(w.logMemo());
  EXPECT_NE(log.find("正在生成 qr(2006年12月份) 分析报告，请稍候..."), std::string::npos) << log;
  // Both names in one search text, joined by the line break and the indent, prove the order of the
  // runs and that nothing was logged between them.
  EXPECT_NE(log.find("生成分析段落：财务状况分析...\n    生成分析段落：偿债能力分析..."), std::string::npos) << log;
  EXPECT_NE(log.find("报告制作完成，完成时间:"), std::string::npos) << log;
  EXPECT_NE(log.rfind("共耗时："), std::string::npos) << log;
  const std::string report = out_ + "/qr(2006年12月份).docx";
  ASSERT_TRUE(fs::exists(report));
  const std::string d = dumpDocx(report);
  // Three sections are the cover and one for each of the two templates. The amounts are searched
  // as bare text, since they stand in table cells whose style does not matter here.
  for (const char* line : {"P|Title|演示公司甲", "P|Heading1|财务状况分析", "P|Heading1|偿债能力分析", "1,000,000.00",
                           "60,000.00", "PICTURES|3", "SECTIONS|3"})  // CW-001's two charts, CW-002's one
    EXPECT_NE(d.find(line), std::string::npos) << line << "\n" << d;
  // The contents list both headings before the first of them.
  const size_t contents = d.find("偿债能力分析");
  // find returns the first occurrence. In the body this heading comes second, so a place before
  // the first heading can only be its entry in the contents list.
  EXPECT_LT(contents, d.find("P|Heading1|财务状况分析")) << d;
  // The .doc is a product of the LibreOffice step, so it is expected only where that step could
  // run.
  if (haveFinisher()) EXPECT_TRUE(fs::exists(out_ + "/qr(2006年12月份).doc"));
}

TEST_F(WordWindowsTest, OneTemplateGivesOneRunAndOneSectionBreak) {
  TFZqWord w;
  ASSERT_TRUE(w.tickTemplate("CW-002"));
  w.periodBox()->setKind(ReportPeriodKind::Quarter);
  w.periodBox()->quarterEdit()->setValue(3);
  w.chain().setFolder(out_);
  w.ReportClick();
  ASSERT_TRUE(runToEnd(w.chain()));
  const std::string log = logText(w.logMemo());
  size_t runs = 0;
  // Counts the log lines that announce a run. Each search starts one place after the last match,
  // or it would find the same one again.
  for (size_t at = log.find("生成分析段落："); at != std::string::npos; at = log.find("生成分析段落：", at + 1)) ++runs;
  EXPECT_EQ(runs, 1u) << log;
  const std::string d = dumpDocx(out_ + "/qr(2006年3季度).docx");
  // The cover and one template make two sections.
  EXPECT_NE(d.find("SECTIONS|2"), std::string::npos) << d;
  EXPECT_NE(d.find("PICTURES|1"), std::string::npos) << d;
}

// The failing template is ticked first, so CW-001 can run only if the chain goes on after an
// error. Two messages must follow in this order: the script's own error, then the assembly's,
// which names the document that was never written.
TEST_F(WordWindowsTest, AFailingScriptShowsItsBoxTheChainGoesOnTheAssemblyNamesTheDocument) {
  ASSERT_TRUE(app::SQLCmd("insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype) "
                          "values (9, '0101', 'CW-009', '失败段落', 1)"));
  // The doubled quotes belong to the SQL literal; the stored script holds single ones around its
  // message.
  ASSERT_TRUE(app::SQLCmd("insert into vx_Scripter (Finterid, FtempNumber, Fscripter) "
                          "values (9, 'CW-009', 'begin raise Exception.Create(''段落脚本出错''); end.')"));
  TFZqWord w;
  for (const char* n : {"CW-009", "CW-001"}) ASSERT_TRUE(w.tickTemplate(n));
  w.periodBox()->monthEdit()->setValue(12);
  w.chain().setFolder(out_);
  w.ReportClick();
  ASSERT_TRUE(runToEnd(w.chain()));
  const auto texts = messages->texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("段落脚本出错"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("CW-009.docx"), std::string::npos) << texts[1];
  // The second template ran after the failure; the cover is the company's Flogo as it was.
  EXPECT_TRUE(fs::exists(out_ + "/CW-001.docx"));
  const std::string d = dumpDocx(out_ + "/qr(2006年12月份).docx");
  // One section means that nothing was appended, not even CW-001, whose document was there.
  EXPECT_NE(d.find("SECTIONS|1"), std::string::npos) << d;
  EXPECT_EQ(d.find("财务状况分析"), std::string::npos) << d;
  EXPECT_EQ(logText(w.logMemo()).find("报告制作完成"), std::string::npos);
  // After a failed assembly the window must be usable again, so the chain is ready and the button
  // enabled.
  EXPECT_TRUE(w.chain().ready());
  EXPECT_TRUE(w.reportButton()->isEnabled());
  // The later tests expect two financial templates in the list, so the extra one has to go.
  ASSERT_TRUE(app::SQLCmd("delete from vx_template where FtempNumber='CW-009'"));
  ASSERT_TRUE(app::SQLCmd("delete from vx_Scripter where FtempNumber='CW-009'"));
}

TEST_F(WordWindowsTest, UntickRemovesInTheAnalysisReportAndKeepsInTheCreditWindow) {
  TFZqWord z;
  ASSERT_TRUE(z.tickTemplate("CW-002"));
  ASSERT_TRUE(z.tickTemplate("CW-001"));
  // In this window unticking takes the template out of the selection, which leaves CW-001 as the
  // only entry although it was ticked second.
  ASSERT_TRUE(z.tickTemplate("CW-002", false));
  ASSERT_EQ(z.chain().selected().size(), 1u);
  EXPECT_EQ(z.chain().selected()[0].number, "CW-001");
  EXPECT_EQ(z.templateList()->topLevelItemCount(), 2);  // financial templates only

  TFevaluationCredit c(6400);
  EXPECT_EQ(c.windowTitle().toStdString(), "B级征信测评");
  ASSERT_TRUE(c.tickTemplate("ZH-001"));
  ASSERT_TRUE(c.tickTemplate("CW-002"));
  // In the credit window unticking changes nothing in the selection: ZH-001 keeps its first place,
  // and ticking it again must not add a second entry, so the size stays 2.
  ASSERT_TRUE(c.tickTemplate("ZH-001", false));
  ASSERT_TRUE(c.tickTemplate("ZH-001"));  // present already: not twice
  ASSERT_EQ(c.chain().selected().size(), 2u);
  EXPECT_EQ(c.chain().selected()[0].number, "ZH-001");
  EXPECT_EQ(c.chain().selected()[0].typeName, "综合");
  for (int type = 1; type <= 3; ++type) EXPECT_EQ(c.templateList(type)->topLevelItemCount(), type == 1 ? 2 : 1);
  // The industry filter, written with the alias form that Firebird reads.
  ASSERT_TRUE(c.chooseIndustry("01"));
  // The industry number is compared as a whole, so 01 does not take in the templates filed under
  // 0101.
  EXPECT_EQ(c.templateList(1)->topLevelItemCount(), 0);
  ASSERT_TRUE(c.chooseIndustry("0101"));
  EXPECT_EQ(c.templateList(1)->topLevelItemCount(), 2);
}

// Runs the same report under two stored names. The slash in the second must turn into an
// underscore in the file name, while the cover keeps the title stored in the company's document.
TEST_F(WordWindowsTest, CreditReportOfTheChosenCompanyNamedSafely) {
  struct Case {
    const char* name;  // the company's name as stored
    const char* file;
  };
  const std::vector<Case> cases = {{"演示公司乙", "演示公司乙(2006年下半年).docx"},
                                   {"演示/公司乙", "演示_公司乙(2006年下半年).docx"}};
  for (const auto& k : cases) {
    ASSERT_TRUE(app::SQLCmd(std::string("update zq_Company set FName='") + k.name + "' where Fnumber='002'"));
    TFevaluationCredit w(6300);
    ASSERT_TRUE(w.chooseCompany("002"));
    ASSERT_TRUE(w.tickTemplate("CW-001"));
    w.periodBox()->setKind(ReportPeriodKind::HalfYear);
    // Index 1 is the second half of the year, as 下半年 in the expected file name shows.
    w.periodBox()->halfBox()->setCurrentIndex(1);
    w.chain().setFolder(out_);
    w.ReportClick();
    ASSERT_TRUE(runToEnd(w.chain())) << k.name;
    EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
    EXPECT_TRUE(fs::exists(out_ + "/" + k.file)) << k.name;
    // rfind with position 0 looks only at the start of the text, so this asks whether the status
    // line begins with these words.
    EXPECT_EQ(w.statusBar()->currentMessage().toStdString().rfind("报告制作完成，", 0), 0u);
    const std::string d = dumpDocx(out_ + "/" + k.file);
    // The cover is the company's Flogo, whatever its name is now.
    EXPECT_NE(d.find("P|Title|演示公司乙"), std::string::npos) << d;
    EXPECT_NE(d.find("P|Heading1|财务状况分析"), std::string::npos) << d;
  }
  // Puts the stored name back for the tests that follow.
  ASSERT_TRUE(app::SQLCmd("update zq_Company set FName='演示公司乙' where Fnumber='002'"));
  // Nothing was written outside the folder.
  EXPECT_FALSE(fs::exists(out_ + "/演示"));
}

TEST_F(WordWindowsTest, AStoppedRunPressedAgainKeepsTheCompanysLink) {
  // 002's ledger link, put in use for the test.
  dataset::ClientDataSet link;
  app::OpenDataSetBySQL(link, "select FcnStr, Fused from zq_DBList where FcompNumber='002'");
  ASSERT_TRUE(link.active() && !link.isEmpty());
  const std::string cnn = link.fieldByName("FcnStr").asString();
  const std::string used = link.fieldByName("Fused").asString();
  ASSERT_FALSE(cnn.empty());
  ASSERT_TRUE(app::SQLCmd("update zq_DBList set Fused=1 where FcompNumber='002'"));
  // Restores Fused in its destructor, because a failed ASSERT leaves the test at once and would
  // skip a plain statement at the end. A value that read as empty goes back as SQL null.
  struct Restore {
    std::string used;
    ~Restore() {
      app::SQLCmd("update zq_DBList set Fused=" + (used.empty() ? std::string("null") : used) +
                  " where FcompNumber='002'");
    }
  } restore{used};
  TFevaluationCredit w(6300);
  ASSERT_TRUE(w.chooseCompany("002"));
  ASSERT_TRUE(w.tickTemplate("CW-001"));
  ASSERT_TRUE(w.tickTemplate("CW-002"));
  w.chain().setFolder(out_);
  // The chain stops before its second template, as it does while Word is open.
  int steps = 0;
  bool stop = true;
  // Called before each template. The first call gives 1 < 2 and lets the chain go on; the second
  // gives false while stop is set, and the chain halts before CW-002. Once stop is cleared every
  // call lets it pass.
  w.chain().beforeStep = [&] { return ++steps < 2 || !stop; };
  // Emptied so that the link found afterwards can only have been set by this press of the button.
  app::session().CurCnnStr.clear();
  w.ReportClick();
  // Waits on the step count and not with runToEnd, which would run into its time limit, as a
  // stopped chain still counts as running.
  ASSERT_TRUE(waitFor([&] { return steps == 2 && TScriptThread::running().empty(); }));
  EXPECT_TRUE(w.chain().running());
  EXPECT_EQ(app::session().CurCnnStr, cnn);
  app::session().CurCnnStr.clear();
  stop = false;
  // The second press takes up the stopped chain. It has to set the company's link again, since the
  // session's was emptied just before; without it CW-002 would run without the link of 002.
  w.ReportClick();
  ASSERT_TRUE(runToEnd(w.chain()));
  EXPECT_EQ(app::session().CurCnnStr, cnn);
  EXPECT_TRUE(messages->texts().empty()) << messages->texts().front();
  EXPECT_NE(logText(w.logMemo()).find("生成分析段落：偿债能力分析"), std::string::npos) << logText(w.logMemo());
}

TEST_F(WordWindowsTest, TemplateDeletionEmptiesTheFifteenTables) {
  const std::vector<std::string> tables = {"vx_template",      "vx_MainStruct",   "vx_IndexData",  "vx_tableData",
                                           "vx_chartData",     "vx_factBeWrite",  "vx_compareJudge", "vx_compareStandard",
                                           "vx_JudgeResult",   "vx_knowledge",    "vx_WordTemplate", "vx_testWord",
                                           "vx_scripter",      "vx_testScript",   "vx_thinkOver"};
  // Each table gets a row for both numbers. KEEP-1 shows that the deletion is bound to the
  // template number and does not empty a table.
  for (const auto& t : tables)
    for (const char* n : {"DEL-1", "KEEP-1"})
      ASSERT_TRUE(app::SQLCmd("insert into " + t + " (FtempNumber) values ('" + n + "')")) << t;
  // The inserted row holds only its number; the type places it among the templates this window
  // lists, so that it can be ticked.
  ASSERT_TRUE(app::SQLCmd("update vx_template set Ftype=1, FtempName='删除' where FtempNumber='DEL-1'"));
  TFZqWord w;
  ASSERT_TRUE(w.tickTemplate("DEL-1"));
  ASSERT_TRUE(w.tickTemplate("CW-001"));
  // Answering no must return false and leave the rows in place.
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(w.DeleteTemplate());
  EXPECT_EQ(rowCount("vx_template", "DEL-1"), 1);
  messages->answers = {app::IDYES_};
  ASSERT_TRUE(w.DeleteTemplate());
  // Two templates are ticked, but the question names DEL-1 alone.
  EXPECT_EQ(messages->shown.back().text, "确认要删除DEL-1模板码?");
  for (const auto& t : tables) {
    EXPECT_EQ(rowCount(t, "DEL-1"), 0) << t;
    EXPECT_EQ(rowCount(t, "KEEP-1"), 1) << t;
  }
  // The deletion clears the whole selection, so CW-001 is no longer chosen either, though its rows
  // were not touched.
  EXPECT_TRUE(w.chain().selected().empty());
  EXPECT_EQ(findTemplateItem(w.templateList(), "DEL-1"), nullptr);
  for (const auto& t : tables) app::SQLCmd("delete from " + t + " where FtempNumber='KEEP-1'");
}

TEST_F(WordWindowsTest, TheFolderDialogIsAskedOnceAndStartsInTheWorkFolder) {
  setenv("FISCANA_WORK_DIR", out_.c_str(), 1);
  std::vector<std::string> starts;
  std::string answer;  // cancelled
  // The dialog hook is shared by the whole program, and the replacement refers to locals of this
  // test, so the saved one has to be back before the test returns.
  auto saved = reports::linkDialogs().chooseFolder;
  // Stands in for the user: it notes the start folder of each question, so the length of starts
  // counts the dialogs, and returns answer, where an empty text means cancel.
  reports::linkDialogs().chooseFolder = [&](const std::string&, const std::string& start) {
    starts.push_back(start);
    return answer;
  };
  {
    // The analysis report stops on cancel; the next 报告 takes the work folder without asking.
    TFZqWord w;
    ASSERT_TRUE(w.tickTemplate("CW-002"));
    w.ReportClick();
    EXPECT_FALSE(w.chain().running());
    EXPECT_FALSE(fs::exists(out_ + "/qr(2006年1月份).docx"));
    w.ReportClick();
    ASSERT_TRUE(runToEnd(w.chain()));
    EXPECT_TRUE(fs::exists(out_ + "/qr(2006年1月份).docx"));
    // Two presses, but one question: the cancelled one is not asked again.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], out_);
  }
  {
    // The credit evaluation goes on with the work folder; a chosen folder is kept.
    TFevaluationCredit c(6300);
    ASSERT_TRUE(c.tickTemplate("CW-002"));
    c.ReportClick();
    ASSERT_TRUE(runToEnd(c.chain()));
    EXPECT_TRUE(fs::exists(out_ + "/演示公司甲(2006年1月份).docx"));
    // A new window asks for itself. The folder it is given serves both of its runs.
    TFevaluationCredit d(6300);
    answer = out_ + "/chosen";
    fs::create_directories(answer);
    ASSERT_TRUE(d.tickTemplate("CW-002"));
    d.ReportClick();
    ASSERT_TRUE(runToEnd(d.chain()));
    d.ReportClick();
    ASSERT_TRUE(runToEnd(d.chain()));
    EXPECT_TRUE(fs::exists(answer + "/演示公司甲(2006年1月份).docx"));
    // One question each from the analysis window and the two credit windows; the second runs added
    // none.
    EXPECT_EQ(starts.size(), 3u);
  }
  reports::linkDialogs().chooseFolder = saved;
  unsetenv("FISCANA_WORK_DIR");
}

TEST_F(WordWindowsTest, OpenArgsPresetTheWindowsAsClicksDo) {
  TFZqWord z;
  z.applyOpenArgs(app::OpenArgs::parse("templates=CW-002,CW-001;period=2006-12;mode=quarter;quarter=3;folder=" + out_));
  ASSERT_EQ(z.chain().selected().size(), 2u);
  EXPECT_EQ(z.chain().selected()[0].number, "CW-002");  // the order of the list given
  // The mode alone decides the kind: the month 12 from period=2006-12 is kept in the value
  // although the report is by quarter.
  EXPECT_EQ(z.periodBox()->value().kind, ReportPeriodKind::Quarter);
  EXPECT_EQ(z.periodBox()->value().quarter, 3);
  EXPECT_EQ(z.periodBox()->value().month, 12);
  EXPECT_EQ(z.chain().folder(), out_);
  TFevaluationCredit c(6300);
  // The mode and the half may be given in the words of the window, and judge is a bare word
  // without a value.
  c.applyOpenArgs(app::OpenArgs::parse("industry=0101;company=002;mode=按半年;half=下;templates=ZH-001;judge"));
  EXPECT_EQ(c.companyNumber(), "002");
  EXPECT_TRUE(c.periodBox()->value().secondHalf);
  EXPECT_EQ(c.periodBox()->value().kind, ReportPeriodKind::HalfYear);
  EXPECT_TRUE(c.judgeReportShown());
  // The names field holds the piece of the argument that the error text must mention, so that the
  // caller can tell which one was refused.
  struct Bad {
    bool credit;
    const char* text;
    const char* names;
  };
  const std::vector<Bad> bad = {{false, "templates=CW-404", "CW-404"}, {false, "half=上", "half"},
                                {false, "mode=weekly", "mode"},        {true, "company=999", "999"},
                                {true, "industry=77", "77"},          {false, "colour=red", "colour"},
                                {false, "run", "run"}};
  for (const auto& b : bad) {
    // New windows for each case, so that an argument applied before an error cannot influence the
    // next case.
    TFZqWord zw;
    TFevaluationCredit cw(6300);
    app::OpenArgsTarget& t = b.credit ? static_cast<app::OpenArgsTarget&>(cw) : zw;
    try {
      t.applyOpenArgs(app::OpenArgs::parse(b.text));
      ADD_FAILURE() << b.text;
    } catch (const app::OpenArgError& e) {
      EXPECT_NE(std::string(e.what()).find(b.names), std::string::npos) << b.text << ": " << e.what();
    }
  }
}

TEST_F(WordWindowsTest, JudgeReportGoesThroughTheHook) {
  TFevaluationCredit w(6900);
  EXPECT_EQ(w.windowTitle().toStdString(), "财税分析");
  EXPECT_FALSE(w.judgeReportShown());
  // With nothing selected the judgement must not run, so the report button stays hidden.
  w.JudgeClick();  // nothing selected
  EXPECT_FALSE(w.judgeReportShown());
  ASSERT_TRUE(w.tickTemplate("CW-001"));
  w.JudgeClick();
  EXPECT_TRUE(w.judgeReportShown());
  EXPECT_EQ(w.judgeLabel()->text().toStdString(), "测评通过，未发现异常情况");
  // Without an opener in the hook the click must end in one message that names the 测评报告, and not
  // in a call through an empty function.
  creditJudgeOpener() = nullptr;
  w.JudgeReportClick();
  ASSERT_EQ(messages->texts().size(), 1u);
  EXPECT_NE(messages->texts()[0].find("测评报告"), std::string::npos);
  CreditJudgeRequest got;
  creditJudgeOpener() = [&](QWidget*, const CreditJudgeRequest& r) { got = r; };
  ASSERT_TRUE(w.chooseCompany("002"));
  w.periodBox()->setKind(ReportPeriodKind::Quarter);
  w.periodBox()->quarterEdit()->setValue(2);
  w.JudgeReportClick();
  EXPECT_EQ(got.company, "002");
  EXPECT_EQ(got.quarter, 2);
  // Mode 1 is the quarter, the same number as in slot 5 of the credit vector.
  EXPECT_EQ(got.periodMode, 1);
  // The opener refers to the local got, so it must not stay in the shared hook after the test.
  creditJudgeOpener() = nullptr;
  // A change of the selection hides the button again.
  ASSERT_TRUE(w.tickTemplate("CW-002"));
  EXPECT_FALSE(w.judgeReportShown());
}

}  // namespace
}  // namespace fis::analysis
