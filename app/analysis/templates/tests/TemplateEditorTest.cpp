// The report-template editor on a real account set: small templates of its own in every detail
// table, loaded, edited, saved (also under another number), previewed, exported, deleted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "DataClient.h"
#include "FDfWordReport.h"
#include "FormulaWizards.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "OpenArgs.h"
#include "ScriptRuns.h"
#include "SilentAbort.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "WordBytes.h"
#include "../../../reports/links/tests/LinkFixture.h"
#include "text/Strings.h"

namespace fis::analysis {
namespace {

namespace fs = std::filesystem;
using reports::testing::LinkTest;

// The fifteen tables of a template, vx_template first.
const char* const kTables[] = {"vx_template",    "vx_MainStruct",   "vx_IndexData",       "vx_tableData",
                               "vx_chartData",   "vx_factBeWrite",  "vx_compareJudge",    "vx_compareStandard",
                               "vx_JudgeResult", "vx_knowledge",    "vx_scripter",        "vx_WordTemplate",
                               "vx_thinkOver",   "vx_testWord",     "vx_testScript"};

// Writes "<kind> <template> <company> <year>-<quarter>-<month> <mode>" to <folder>/preview.txt.
std::string previewScript(const std::string& kind) {
  // The kind lands inside a Pascal string literal without escaping, so it must hold no apostrophe.
  // The trailing blank inside that literal is what the opening test searches for, as in 'report '.
  return "var db: TDBCore; sl: TStringList;\nbegin\n  db := TDBCore.Create(Params);\n  sl := TStringList.Create;\n"
         "  sl.Add('" + kind + " ' + db.GetParamsToString(15) + ' ' + db.GetParamsToString(1) + ' ' +\n"
         "    db.GetParamsToString(2) + '-' + db.GetParamsToString(3) + '-' + db.GetParamsToString(4) + ' ' +\n"
         "    db.GetParamsToString(5));\n  sl.SaveToFile(db.GetParamsToString(12) + '/preview.txt');\nend.";
}

// Gives each test two full templates, T-1 and T-2, under industry 0101. The tests compare
// snapshots of the stored rows taken before and after an action, read the messages the editor
// showed, and queue answers for its questions beforehand.
class TemplateEditorTest : public LinkTest {
 protected:
  // The base set-up comes first because the statements and the work folder below depend on it.
  // Messages are cleared last, so a test starts with none recorded.
  void SetUp() override {
    LinkTest::SetUp();
    // The tables are emptied completely, not just of the templates used here, so that the row
    // counts the tests expect are exact.
    for (const char* t : kTables) exec(std::string("delete from ") + t);
    exec("delete from vx_vocation");
    // Fdetail 0 makes 01 a group and 1 makes 0101 and 0102 leaves. The editor accepts 01 in the
    // tree but keeps industry 0000 for it and lists no templates.
    exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('01', '工业', 0)");
    exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('0101', '制造业', 1)");
    exec("insert into vx_vocation (FNumber, FName, Fdetail) values ('0102', '采矿业', 1)");
    work = folder + "/work";
    fs::create_directories(work);
    // The variable holds for the whole process, so TearDown removes it again before the next test
    // picks its own folder.
    setenv("FISCANA_WORK_DIR", work.c_str(), 1);
    addTemplate("T-1", "源模板", "src");
    addTemplate("T-2", "目标模板", "old");
    messages->shown.clear();
  }
  void TearDown() override {
    unsetenv("FISCANA_WORK_DIR");
    LinkTest::TearDown();
  }

  static std::string q(const std::string& s) { return app::QuotedSql(s); }

  // A template of industry 0101 with one row on every page, its texts marked with `tag`.
  static void addTemplate(const std::string& n, const std::string& name, const std::string& tag, bool details = true) {
    // With details false this is the sole row written, which gives a template whose fourteen pages
    // are empty, such as T-3 in the tests below.
    exec("insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype) values (1, '0101', " + q(n) +
         ", " + q(name) + ", 1)");
    if (!details) return;
    const std::string t = q(tag);
    // This main row has Finterid 1, and the rows of pages 1 to 5 below carry the same number.
    // Changing one of them to 7 therefore leaves it referring to no main row.
    exec("insert into vx_MainStruct (FTempNumber, FTempName, Finterid, Fanatype, Fcontent, FparagraphName) values (" +
         q(n) + ", " + q(name) + ", 1, '指标', " + t + ", 'P1')");
    exec("insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact) values (" + q(n) + ", 1, 1, " + t +
         ", '是')");
    // The formula =1 is given to this page alone. The row of vx_factBeWrite gets no FFormular,
    // which lets the wizard test cover both extending a formula and starting one.
    exec("insert into vx_tableData (FTempNumber, FinterId, Fxh, Fname, FFormular) values (" + q(n) + ", 1, 1, " + t +
         ", '=1')");
    exec("insert into vx_chartData (FTempNumber, FinterId, Fxh, Flabel, FseriesNo) values (" + q(n) + ", 1, 1, " + t +
         ", 2)");
    exec("insert into vx_factBeWrite (FTempNumber, FinterId, Fxh, Fname) values (" + q(n) + ", 1, 1, " + t + ")");
    exec("insert into vx_compareJudge (FTempNumber, Finterid, Fxh, FIndexName) values (" + q(n) + ", 1, 1, " + t + ")");
    // No Finterid is given here: rows of this table do not refer to a main row and survive its
    // deletion.
    exec("insert into vx_compareStandard (FTempNumber, Fxh, FindexName, Fbad) values (" + q(n) + ", 1, " + t + ", 0.5)");
    exec("insert into vx_JudgeResult (FTempNumber, Finterid, FindexName) values (" + q(n) + ", 1, " + t + ")");
    exec("insert into vx_knowledge (FTempNumber, Finterid, Fknowledge) values (" + q(n) + ", 1, " + t + ")");
    // The script tables get a runnable script in place of the tag. The preview test runs it, and
    // replacing a tag in an expected snapshot leaves it untouched.
    exec("insert into vx_scripter (Finterid, FtempNumber, Fscripter) values (1, " + q(n) + ", " +
         q(previewScript("report")) + ")");
    // FWordDoc is left out, so the row exists without a document. The Word test relies on that for
    // its first attempt to open one.
    exec("insert into vx_WordTemplate (FTempNumber, Finterid, FwordNumber, FwordName) values (" + q(n) + ", 1, " + t +
         ", " + t + ")");
    exec("insert into vx_thinkOver (FTempNumber, Finterid, FindexName, Fxh) values (" + q(n) + ", 1, " + t + ", 1)");
    exec("insert into vx_testWord (FTempNumber, Finterid, FwordNumber, FwordName) values (" + q(n) + ", 1, " + t + ", " +
         t + ")");
    exec("insert into vx_testScript (Finterid, FtempNumber, Fscripter) values (1, " + q(n) + ", " +
         q(previewScript("evaluation")) + ")");
  }

  // Every stored row of a template, table by table.
  static std::vector<std::vector<std::string>> stored(const std::string& n) {
    std::vector<std::vector<std::string>> out;
    for (const char* t : kTables) {
      auto r = rows(std::string("select * from ") + t + " where FtempNumber=" + q(n));
      std::sort(r.begin(), r.end());
      out.push_back(std::move(r));
    }
    return out;
  }
  // A full template counts 15, its own row plus one for each of the fourteen pages; one added
  // without details counts 1.
  static size_t storedCount(const std::string& n) {
    size_t c = 0;
    for (const auto& t : stored(n)) c += t.size();
    return c;
  }

  // The editor on industry 0101 with the template's details read.
  std::unique_ptr<TFDfWordReport> editor(const std::string& number) {
    auto w = std::make_unique<TFDfWordReport>();
    EXPECT_TRUE(w->SelectIndustry("0101"));
    EXPECT_TRUE(w->SelectTemplate(number));
    EXPECT_TRUE(w->ReadTemplate());
    messages->shown.clear();
    return w;
  }

  // Waits for both the widget's busy flag and the list of running script threads, since either may
  // clear first. Events are processed in the loop because results that a thread queues to the GUI
  // thread arrive no other way. Answers false once ms milliseconds have passed.
  static bool waitIdle(QWidget* w, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (w->property("fisBusy").toBool() || !TScriptThread::running().empty()) {
      if (t.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    // One more pass delivers what was queued just before the last thread ended.
    QCoreApplication::processEvents();
    return true;
  }

  // Reads in binary mode so that documents and line ends compare byte for byte. A file that cannot
  // be opened gives an empty string, which then fails the caller's comparison.
  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Edits one field of the current row of a page.
  static void setField(dataset::ClientDataSet& ds, const char* field, const com::Variant& v) {
    ds.first();
    ds.edit();
    ds.fieldByName(field).setValue(v);
    ds.post();
  }

  std::string work;
};

// Follows the steps a user takes, checking that editing stays off until the details are read and
// that an unknown industry is refused.
TEST_F(TemplateEditorTest, OpensWithTheIndustryTreeAndEditingOff) {
  TFDfWordReport w;
  EXPECT_FALSE(w.editingEnabled());
  EXPECT_TRUE(w.SelectIndustry("01"));
  EXPECT_EQ(w.industry(), "0000");  // not a leaf
  EXPECT_EQ(w.templates().recordCount(), 0);
  EXPECT_TRUE(w.SelectIndustry("0101"));
  EXPECT_EQ(w.industry(), "0101");
  EXPECT_EQ(w.templates().recordCount(), 2);
  EXPECT_FALSE(w.SelectIndustry("9999"));
  EXPECT_TRUE(w.SelectTemplate("T-1"));
  EXPECT_TRUE(w.ReadTemplate());
  EXPECT_TRUE(w.editingEnabled());
  for (int p = 0; p < kTemplatePageCount; ++p) EXPECT_EQ(w.details().page(p).recordCount(), 1) << p;
  EXPECT_NE(w.reportScript()->toPlainText().indexOf("'report '"), -1);
  EXPECT_NE(w.testScript()->toPlainText().indexOf("'evaluation '"), -1);
  // Page 2 shows its row's formula. Going on to page 1, which has none, must empty the box rather
  // than leave =1 standing there.
  w.setPage(2);
  EXPECT_EQ(w.formulaBox()->toPlainText(), "=1");
  w.setPage(1);
  EXPECT_EQ(w.formulaBox()->toPlainText(), "");
}

// The editor holds the details of T-1 while the list stands on T-2, so saving would overwrite T-2.
// The cases cover refusing, agreeing, and agreeing when the database rejects the last table.
TEST_F(TemplateEditorTest, SavingAfterMovingToAnotherTemplateAsksFirst) {
  const std::string question = "模板编号已发生变化,是否更改为T-2,这将覆盖该T-2模板的数据";
  struct Case {
    const char* name;
    int answer;
    bool failLastPage;
    bool copied;
  };
  const Case cases[] = {
      {"No saves nothing", app::IDNO_, false, false},
      {"Yes copies every page", app::IDYES_, false, true},
      {"Yes with the last page failing changes nothing", app::IDYES_, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes rows that would break the check constraint added further down.
    exec("delete from vx_testScript where Finterid = 99");
    const auto source = stored("T-1");
    const auto target = stored("T-2");
    auto w = editor("T-1");
    // An unsaved edit that goes with the copy.
    setField(w->details().page(4), "Fname", com::Variant("edited"));
    // Page 13 is the last one saved, so its failure comes after the other tables' statements. That
    // makes it the case that shows whether earlier changes are undone.
    if (c.failLastPage) {
      // The last page's row breaks a rule of its table: the request fails on its last rows.
      exec("alter table vx_testScript add constraint CK_TPL_LAST check (Finterid <> 99)");
      setField(w->details().page(kTestScriptPage), "Finterid", com::Variant(99));
    }
    // ReadTemplate is deliberately not called after this: reading would replace the held details
    // of T-1, and there would be no difference in number to ask about.
    ASSERT_TRUE(w->SelectTemplate("T-2"));
    messages->answers = {c.answer};
    bool threw = false;
    // A failed save leaves SaveAll as a SilentAbort, whereas answering No returns normally. The
    // flag is compared below so that neither can pass for the other.
    try {
      w->SaveAll();
    } catch (const app::SilentAbort&) {
      threw = true;
    }
    // Asserted rather than expected, because the next two checks index the first message. Later
    // messages, such as one for the failed save, are not examined.
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown[0].text, question);
    EXPECT_EQ(messages->shown[0].icon, com::MsgIcon::Warning);
    EXPECT_EQ(threw, c.failLastPage);
    EXPECT_EQ(stored("T-1"), source) << "the source template changed";
    if (c.copied) {
      // The expected copy is the source snapshot with its number replaced. The name inside the
      // main row stays 源模板, as the number is the only thing the copy rewrites there.
      auto expected = source;
      for (auto& table : expected)
        for (auto& row : table) row = text::replaceAll(row, "T-1", "T-2");
      expected[0] = target[0];  // the template row itself stays
      // Entry 5 is vx_factBeWrite, page 4, where the unsaved edit was made: src becomes edited,
      // which shows that the held rows are copied and not the stored ones.
      for (auto& row : expected[5]) row = text::replaceAll(row, "src", "edited");
      EXPECT_EQ(stored("T-2"), expected);
      EXPECT_EQ(w->details().number(), "T-2");
      EXPECT_FALSE(w->details().overwrite());
    } else {
      // With the last table rejected, the fourteen before it must be as they were too, so the save
      // has to be all or nothing.
      EXPECT_EQ(stored("T-2"), target) << "the target template changed";
    }
    // The constraint belongs to the database and outlives this test, so it is dropped here and not
    // left to the fixture.
    if (c.failLastPage) exec("alter table vx_testScript drop constraint CK_TPL_LAST");
    // Back to the fixture's two templates for the next case.
    for (const char* t : kTables) exec(std::string("delete from ") + t);
    addTemplate("T-1", "源模板", "src");
    addTemplate("T-2", "目标模板", "old");
  }
}

// Adds two records to a page and counts the rows. A page limited to one row ignores the surplus
// add without a message, while a page that needs a main row reports its absence at each attempt.
TEST_F(TemplateEditorTest, SingleRowPagesTakeOneRowAndOtherPagesNeedTheMainStructure) {
  addTemplate("T-3", "空模板", "", false);
  struct Case {
    const char* name;
    const char* templ;
    int page;
    bool withMain;
    int rowsAfterTwoAdds;
    const char* message;
  };
  // For example, 理论含义 of T-1 starts with one row and stays at one. For T-3 it starts empty, the
  // first add makes a row and the second adds nothing.
  const Case cases[] = {
      {"理论含义 with its row", "T-1", kKnowledgePage, true, 1, ""},
      {"脚本语言 with its row", "T-1", kScriptPage, true, 1, ""},
      {"Word模板 with its row", "T-1", kWordPage, true, 1, ""},
      {"测评脚本 with its row", "T-1", kTestScriptPage, true, 1, ""},
      {"理论含义 empty", "T-3", kKnowledgePage, true, 1, ""},
      {"指标数据 appends", "T-3", 1, true, 2, ""},
      {"主结构 appends", "T-3", kMainStructPage, false, 2, ""},
      {"指标数据 without 主结构", "T-3", 1, false, 0, "主结构没有记录,或者未录入主序号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = editor(c.templ);
    // T-1 already has a main row. For T-3 one is added in the editor and not saved, so the next
    // case finds the stored template empty again.
    if (c.withMain && w->details().page(kMainStructPage).isEmpty()) {
      w->setPage(kMainStructPage);
      ASSERT_TRUE(w->AddRecord());
    }
    messages->shown.clear();
    w->setPage(c.page);
    // The results are ignored because some of these adds are meant to be refused; the row count
    // and the messages decide.
    w->AddRecord();
    w->AddRecord();
    EXPECT_EQ(w->details().page(c.page).recordCount(), c.rowsAfterTwoAdds);
    if (*c.message) {
      ASSERT_EQ(messages->texts().size(), 2u);
      EXPECT_EQ(messages->texts()[0], c.message);
    } else {
      EXPECT_TRUE(messages->shown.empty());
    }
  }
  // A new row's defaults.
  auto w = editor("T-3");
  w->setPage(kMainStructPage);
  ASSERT_TRUE(w->AddRecord());
  w->setPage(kStandardPage);
  ASSERT_TRUE(w->AddRecord());
  auto& main = w->details().page(kMainStructPage);
  EXPECT_EQ(text::trim(main.fieldByName("FTempNumber").asString()), "T-3");
  EXPECT_EQ(text::trim(main.fieldByName("FTempName").asString()), "空模板");
  EXPECT_EQ(main.fieldByName("Finterid").asInteger(), 1);
  auto& standard = w->details().page(kStandardPage);
  EXPECT_EQ(standard.fieldByName("Fxh").asInteger(), 1);
  EXPECT_EQ(standard.fieldByName("FIndexName").asString(), "指标");
}

// Breaks the reference on one page at a time and edits two sound pages beside it. SaveAll still
// succeeds, names the faulty page once and stores the others.
TEST_F(TemplateEditorTest, AWrongMainNumberSkipsOnlyItsPage) {
  const char* messagesByPage[] = {"", "指标数据的主序号有误！", "表格数据的主序号有误！", "图形数据的主序号有误！",
                                  "现实数据的主序号有误！", "比较判断的主序号有误！"};
  for (int bad = 1; bad <= 5; ++bad) {
    SCOPED_TRACE(bad);
    auto w = editor("T-1");
    // The one main row has number 7 nowhere, only 1, so this row refers to nothing.
    setField(w->details().page(bad), "Finterid", com::Variant(7));
    setField(w->details().page(kMainStructPage), "Fcontent", com::Variant("new content"));
    setField(w->details().page(7), "FindexName", com::Variant("new result"));
    ASSERT_TRUE(w->SaveAll());
    EXPECT_EQ(messages->texts(), std::vector<std::string>{messagesByPage[bad]});
    EXPECT_EQ(scalar("select Fcontent from vx_MainStruct where FtempNumber='T-1'"), "new content");
    EXPECT_EQ(scalar("select FindexName from vx_JudgeResult where FtempNumber='T-1'"), "new result");
    // The stored row still has Finterid 1, the proof that the faulty page was left out and the 7
    // did not reach the database.
    EXPECT_EQ(scalar(std::string("select Finterid from ") + TemplatePageAt(bad).table + " where FtempNumber='T-1'"), "1");
    // Undoes the two edits that were stored. The faulty page needs no repair, since its table was
    // not written.
    exec("update vx_MainStruct set Fcontent='src' where FtempNumber='T-1'");
    exec("update vx_JudgeResult set FindexName='src' where FtempNumber='T-1'");
  }
}

// Deleting the main row must remove the dependent rows from the editor's pages and, after saving,
// from their tables.
TEST_F(TemplateEditorTest, DeletingAMainRowTakesTheRowsThatReferToIt) {
  auto w = editor("T-1");
  w->setPage(kMainStructPage);
  w->DeleteRecord();
  ASSERT_TRUE(w->SaveAll());
  for (int p = 0; p < kTemplatePageCount; ++p) {
    // The expectation is taken from refersToMainStruct, so this loop checks that the editor agrees
    // with that function. The fixed table names below check the outcome independently of it.
    const bool gone = p == 0 || refersToMainStruct(p);
    EXPECT_EQ(w->details().page(p).recordCount(), gone ? 0 : 1) << p;
  }
  EXPECT_EQ(scalar("select count(*) from vx_IndexData where FtempNumber='T-1'"), "0");
  EXPECT_EQ(scalar("select count(*) from vx_compareStandard where FtempNumber='T-1'"), "1");
  EXPECT_EQ(scalar("select count(*) from vx_scripter where FtempNumber='T-1'"), "1");
}

// The template number decides which script runs: A-1 begins with A and gets the evaluation script,
// T-1 gets the report script. Each script writes its own kind into the output, which tells them
// apart.
TEST_F(TemplateEditorTest, PreviewRunsTheEvaluationScriptForAnAPrefix) {
  addTemplate("A-1", "测评模板", "eval");
  struct Case {
    const char* templ;
    const char* line;
  };
  const Case cases[] = {{"T-1", "report T-1 001 2006-1-1 0"}, {"A-1", "evaluation A-1 001 2006-1-1 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    // A folder per case keeps the output of one run from being taken for that of the next.
    const std::string out = folder + "/preview-" + c.templ;
    fs::create_directories(out);
    auto w = editor(c.templ);
    ASSERT_TRUE(w->Preview(out));
    // Preview returns while the script is still running, and the button stays disabled until it
    // ends. The file may therefore be read only after waitIdle.
    EXPECT_FALSE(w->button("BtnPreview")->isEnabled());
    ASSERT_TRUE(waitIdle(w.get()));
    EXPECT_EQ(w->previewError(), "");
    EXPECT_TRUE(w->button("BtnPreview")->isEnabled());
    // The line end is CR LF, as the script's string list writes it, and readFile keeps it
    // unchanged.
    EXPECT_EQ(readFile(out + "/preview.txt"), std::string(c.line) + "\r\n");
  }
}

// No comes before Yes because the second answer removes T-1 for good. After No all 15 rows remain;
// after Yes none do, and T-2 keeps its 15 in both cases.
TEST_F(TemplateEditorTest, DeletionEmptiesEveryTableOfTheTemplate) {
  for (int answer : {app::IDNO_, app::IDYES_}) {
    TFDfWordReport w;
    ASSERT_TRUE(w.SelectIndustry("0101"));
    ASSERT_TRUE(w.SelectTemplate("T-1"));
    messages->answers = {answer};
    // The result tells whether the deletion was carried out, so a refusal answers false. The
    // details have not been read here, which deletion does not require.
    EXPECT_EQ(w.DeleteTemplate(), answer == app::IDYES_);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"确认要删除模板？"});
    messages->shown.clear();
    EXPECT_EQ(storedCount("T-1"), answer == app::IDYES_ ? 0u : 15u);
    EXPECT_EQ(storedCount("T-2"), 15u);
    EXPECT_EQ(w.templates().recordCount(), answer == app::IDYES_ ? 1 : 2);
  }
}

// Exports T-1, deletes it, imports the package and compares the stored rows. Both runs give
// fifteen data sets; whether the details were read decides if the fourteen detail sets hold rows.
TEST_F(TemplateEditorTest, AnExportHoldsFifteenDataSetsAndImportsElsewhere) {
  struct Case {
    const char* name;
    bool read;
  };
  for (const Case& c : {Case{"without details", false}, Case{"with the details as held", true}}) {
    SCOPED_TRACE(c.name);
    const auto before = stored("T-1");
    TFDfWordReport w;
    ASSERT_TRUE(w.SelectIndustry("0101"));
    ASSERT_TRUE(w.SelectTemplate("T-1"));
    if (c.read) {
      ASSERT_TRUE(w.ReadTemplate());
      // Neither this edit nor the text below is saved. Both must turn up in the package, because a
      // template that has been read is exported from what the editor holds.
      setField(w.details().page(1), "FindexName", com::Variant("unsaved"));
      w.knowledgeEditor()->setPlainText("新的理论含义");
    }
    const std::string out = folder + "/export-" + std::to_string(c.read);
    fs::create_directories(out);
    const std::string path = w.ExportTemplate(out);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(out));
    TtempInOut io;
    io.Import(path);
    EXPECT_EQ(io.DataSetCount(), 15);
    EXPECT_EQ(io.TemplateNumber(), "T-1");
    EXPECT_EQ(io.TemplateName(), "源模板");
    EXPECT_EQ(io.CheckFor(kAnalysisReportKind, analysisReportTables()), "");
    // Elsewhere: the template is not there any more.
    app::ExecMultiSQL(com::Variant(DeleteTemplateSql("T-1")));
    ASSERT_TRUE(io.ApplyAll(kAnalysisReportKind, analysisReportTables()));
    auto expected = before;
    if (!c.read) {
      // Entry 0 is kept: the template row is exported even without its details, whose data sets
      // are present but empty.
      for (size_t t = 1; t < expected.size(); ++t) expected[t].clear();
    } else {
      // Entries 2 and 9 are pages 1 and 8, one place further on because the template row comes
      // first.
      for (auto& row : expected[2]) row = text::replaceAll(row, "src", "unsaved");
      for (auto& row : expected[9]) row = text::replaceAll(row, "src", "新的理论含义");
    }
    EXPECT_EQ(stored("T-1"), expected);
    EXPECT_EQ(storedCount("T-2"), 15u);
    // Puts T-1 back as the fixture made it, so that the second run does not start from the
    // imported rows.
    for (const char* t : kTables) exec(std::string("delete from ") + t + " where FtempNumber='T-1'");
    addTemplate("T-1", "源模板", "src");
  }
}

// Takes a document through loading, saving, opening and exporting on both Word pages. The files
// show that the bytes decide: a text file named .doc is refused.
TEST_F(TemplateEditorTest, WordPagesTakeWordFilesAndOpenAFileOfTheirOwn) {
  const std::string docx = testing::wordZip(testing::kDotxType, folder + "/z.zip");
  const std::string file = folder + "/模板.dotx";
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // editor reads it.
  std::ofstream(file, std::ios::binary) << docx;
  const std::string text = folder + "/notes.doc";
  std::ofstream(text, std::ios::binary) << "not a Word file";
  auto w = editor("T-1");
  w->setPage(1);
  EXPECT_TRUE(w->OpenWord().empty());
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"请选择word模板页"});
  messages->shown.clear();
  w->setPage(kWordPage);
  EXPECT_TRUE(w->OpenWord().empty());  // the row holds no document yet
  w->wordPath(kWordPage)->setText(QString::fromStdString(text));
  EXPECT_FALSE(w->LoadWordFile(kWordPage));
  w->wordPath(kWordPage)->setText(QString::fromStdString(file));
  ASSERT_TRUE(w->LoadWordFile(kWordPage));
  // Stores the document of page 10 alone. The one loaded into page 12 below is not saved, and
  // OpenWord must still be able to write it from the held row.
  ASSERT_TRUE(w->SaveAll());
  EXPECT_EQ(scalar("select octet_length(FWordDoc) from vx_WordTemplate where FtempNumber='T-1'"),
            std::to_string(docx.size()));
  w->setPage(kTestWordPage);
  w->wordPath(kTestWordPage)->setText(QString::fromStdString(file));
  ASSERT_TRUE(w->LoadWordFile(kTestWordPage));
  // Each page's document goes to a file of its own in the work folder, named for its bytes.
  const std::string testPath = w->OpenWord();
  // While a document is open the open button is disabled, so the first is closed before the other
  // page opens its own.
  w->CloseWord();
  w->setPage(kWordPage);
  const std::string reportPath = w->OpenWord();
  EXPECT_EQ(fs::path(reportPath).parent_path(), fs::path(work));
  EXPECT_EQ(fs::path(reportPath).extension(), ".dotx");
  EXPECT_NE(reportPath, testPath);
  EXPECT_EQ(readFile(reportPath), docx);
  EXPECT_FALSE(w->button("BtnOpenWord")->isEnabled());
  EXPECT_TRUE(w->button("BtnCloseWord")->isEnabled());
  w->CloseWord();
  EXPECT_TRUE(w->button("BtnOpenWord")->isEnabled());
  // 引出Word writes the page's document where the save dialog says and shows the name.
  const std::string exported = folder + "/引出.dotx";
  // Answers for the save dialog with a fixed path, so ExportWord runs without a user.
  reports::linkDialogs().saveFile = [&](const std::string&, const std::string&, const std::string&) { return exported; };
  ASSERT_TRUE(w->ExportWord());
  EXPECT_EQ(readFile(exported), docx);
  EXPECT_EQ(w->wordPath(kWordPage)->text().toStdString(), exported);
}

TEST_F(TemplateEditorTest, ScriptPagesSaveTheEditorsText) {
  addTemplate("T-3", "空模板", "", false);
  auto w = editor("T-3");
  // Both script pages start without a row, so the first SaveScript has to create one, numbered 1.
  // The page number in the text shows that the two editors are not mixed up.
  for (int p : {kScriptPage, kTestScriptPage}) {
    SCOPED_TRACE(p);
    QPlainTextEdit* e = p == kScriptPage ? w->reportScript() : w->testScript();
    e->setPlainText(QString::fromStdString("begin end. // " + std::to_string(p)));
    w->SaveScript(p);
    w->SaveScript(p);  // the row made by the first save takes the text again
    ASSERT_EQ(w->details().page(p).recordCount(), 1);
    EXPECT_EQ(w->details().page(p).fieldByName("Finterid").asInteger(), 1);
  }
  ASSERT_TRUE(w->SaveAll());
  EXPECT_EQ(scalar("select Fscripter from vx_scripter where FtempNumber='T-3'"), "begin end. // 9");
  EXPECT_EQ(scalar("select Fscripter from vx_testScript where FtempNumber='T-3'"), "begin end. // 13");
  w->setPage(kScriptPage);
  // Deleting the row must clear the text box as well; text left there could be saved again as a
  // new row.
  w->DeleteRecord();
  EXPECT_TRUE(w->reportScript()->toPlainText().isEmpty());
}

// The page may be given by caption or by number: 图形数据 leads to page 3, and 12 to page 12. An
// unknown industry, template, page or key raises OpenArgError.
TEST_F(TemplateEditorTest, OpenArgsChooseIndustryTemplateAndPage) {
  struct Case {
    const char* text;
    bool ok;
    int page;
  };
  const Case cases[] = {
      {"industry=0101;template=T-2;read;page=图形数据", true, 3},
      {"industry=0101;template=T-1;read;page=12", true, 12},
      {"industry=0199", false, 0},
      {"industry=0101;template=NONE", false, 0},
      {"industry=0101;template=T-1;page=外观", false, 0},
      {"color=red", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFDfWordReport w;
    if (!c.ok) {
      // The page of a failing case is a filler and is not compared, as the loop goes on to the
      // next case here.
      EXPECT_THROW(w.applyOpenArgs(app::OpenArgs::parse(c.text)), app::OpenArgError);
      continue;
    }
    w.applyOpenArgs(app::OpenArgs::parse(c.text));
    EXPECT_EQ(w.currentPage(), c.page);
    EXPECT_TRUE(w.editingEnabled());
    EXPECT_EQ(w.details().page(3).recordCount(), 1);
    if (c.page == 3) screenshot(&w, "templateeditor-chart-page");
  }
}

// A wizard's formula is joined to the one in the row. On page 2, =1 and =GETT(...) give
// =1+GETT(...), the second equals sign being dropped. On page 4 there is nothing to extend, so the
// formula is taken whole.
TEST_F(TemplateEditorTest, WizardFormulasAreAddedToTheCurrentRow) {
  struct Case {
    const char* name;
    int page;
    bool opens;
    const char* formula;  // FFormular afterwards
  };
  const Case cases[] = {
      {"a formula is extended", 2, true, "=1+GETT(\"BALANCE,8,QM,001,0,0\")"},
      {"an empty formula begins with =", 4, true, "=GETT(\"BALANCE,8,QM,001,0,0\")"},
      {"pages without formulas open nothing", 7, false, ""},
  };
  // Stands in for the user: it puts a formula into the GETT wizard and accepts. The cast lets
  // other kinds of dialog pass with nothing filled in.
  onModal = [](QDialog* d) {
    if (auto* g = dynamic_cast<reports::TFGetTguid*>(d)) g->formula = "=GETT(\"BALANCE,8,QM,001,0,0\")";
    return int(QDialog::Accepted);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modalShown.clear();
    auto w = editor("T-1");
    w->setPage(c.page);
    w->GettWizard();
    EXPECT_EQ(modalShown.size(), c.opens ? 1u : 0u);
    if (!c.opens) continue;
    EXPECT_EQ(w->details().page(c.page).fieldByName("FFormular").asString(), c.formula);
    // The formula box is compared for page 2, where it must follow the changed row without the
    // page being selected again.
    if (c.page == 2) {
      EXPECT_EQ(w->formulaBox()->toPlainText().toStdString(), c.formula);
    }
  }
  // Acct without a default link: the link check says so and no wizard opens.
  modalShown.clear();
  // The earlier additions were not saved, so this editor reads =1 again. It also clears the
  // messages, which makes the single one counted below the link check's own.
  auto w = editor("T-1");
  w->setPage(2);
  w->AcctWizard();
  EXPECT_TRUE(modalShown.empty());
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(w->details().page(2).fieldByName("FFormular").asString(), "=1");
}

}  // namespace
}  // namespace fis::analysis
