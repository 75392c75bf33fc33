// Template packages against a real account set: exported, imported, refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetPackage.h"
#include "LedgerLinks.h"
#include "TempInOut.h"
#include "UserInfo.h"
#include "../../../core/tests/FakeData.h"

namespace fis::analysis {
namespace {

using app::GetDataBySQL;
using app::SQLCmd;
using com::Variant;

constexpr const char* kPassword = "pkg-Pass.1";

// Each test logs in to its own copy of the demo account set and gets two empty tables shaped like
// template tables, so the rows it inserts do not reach the other tests.
class TempInOutTest : public app::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    app::session().factory = nullptr;
    const std::string demo = app::testing::copyOfDemo(kPassword);
    folder = std::filesystem::path(demo).parent_path().string();
    ASSERT_TRUE(app::testing::logInToDemo(demo, "ADMIN", kPassword));
    // FNAME holds only ten characters; the tests of a failing dataset rely on a longer name being
    // rejected by the database.
    for (const char* t : {"PKG_TEMPLATE", "PKG_DETAIL"}) {
      SQLCmd(std::string("create table ") + t + " (FTEMPNUMBER varchar(20) not null, FNAME varchar(10))");
    }
  }
  void TearDown() override {
    app::CloseSession();
    unsetenv("FISCANA_REGISTRY");
    SessionTest::TearDown();
  }

  // Builds a packet with the same two columns, in the same order, as the test tables. The order
  // matters because ApplyAll writes by position.
  static Variant rows(const std::vector<std::pair<std::string, std::string>>& values) {
    dataset::DataPacket p;
    p.fields = {{.name = "FTEMPNUMBER", .type = dataset::FieldType::String, .size = 20},
                {.name = "FNAME", .type = dataset::FieldType::String, .size = 10}};
    for (const auto& [n, v] : values) p.rows.push_back({Variant(n), Variant(v)});
    return p.toVariant();
  }
  // The number is pasted between quotes without doubling any inside it, so a key that contains a
  // quote needs its statements written out by hand, as the test on quotes does.
  static PackageDataSet ds(const char* table, Variant packet, const std::string& number) {
    return {packet, std::string("select * from ") + table + " where 1=2",
            std::string("DELETE FROM ") + table + " WHERE FTEMPNUMBER='" + number + "'"};
  }
  // Rows come back as number:name, sorted by name and not by number. Expected lists must follow
  // that order, for instance CW-1:a before OTHER:keep.
  static std::vector<std::string> names(const char* table) {
    dataset::ClientDataSet d;
    d.setData(GetDataBySQL(std::string("select FTEMPNUMBER, FNAME from ") + table + " order by FNAME", -1));
    std::vector<std::string> out;
    for (d.first(); !d.eof(); d.next())
      out.push_back(d.field(0).value().toStringOr("") + ":" + d.field(1).value().toStringOr(""));
    return out;
  }
  // Number, name and date are fixed, so two exports with the same category and type get the same
  // path. The slash in the template name is deliberate: it must not survive into the file name.
  std::string exportPackage(const std::vector<PackageDataSet>& sets, const char* category = "财务分析",
                            const char* type = "分析报告") {
    TtempInOut io;
    io.SetWorkFolder(folder);
    TtempInOut::Attributes a;
    a.category = category;
    a.type = type;
    a.number = "CW-1";
    a.name = "分析/报告";
    return io.Export(a, sets, "2026-12-19");
  }

  // Stands for the list of an importing window; S_UserInfo is left out, so statements that name it
  // have to be refused.
  const std::vector<PackageTable> allowed{{"PKG_TEMPLATE", "FTEMPNUMBER"}, {"PKG_DETAIL", "FTEMPNUMBER"}};
  std::string folder;
};

// The second dataset has no rows and must still count, hence the expected 2 after reading back.
// The kind that must not match differs from the exported one in both category and type.
TEST_F(TempInOutTest, ExportNamesTheFileAndImportReadsItBack) {
  const std::string path = exportPackage({ds("PKG_TEMPLATE", rows({{"CW-1", "a"}}), "CW-1"), ds("PKG_DETAIL", rows({}), "CW-1")});
  EXPECT_EQ(std::filesystem::path(path).filename().string(), "财务分析-分析报告(模板)-分析_报告2026-12-19.BAK");
  // Only the package stays in the folder: no header, work image or dataset files.
  int packages = 0, workFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const auto ext = e.path().extension().string();
    if (ext == ".BAK") ++packages;
    if (ext == ".ini" || ext == ".dat" || ext == ".cds" || ext == ".cw") ++workFiles;
  }
  EXPECT_EQ(packages, 1);
  EXPECT_EQ(workFiles, 0);

  TtempInOut io;
  io.Import(path);
  EXPECT_EQ(io.TemplateKind(), "财务分析");
  EXPECT_EQ(io.TemplateType(), "分析报告");
  EXPECT_EQ(io.TemplateNumber(), "CW-1");
  EXPECT_EQ(io.DataSetCount(), 2);
  EXPECT_TRUE(io.IsKind(kAnalysisReportKind));
  EXPECT_FALSE(io.IsKind(kTaxAssessmentKind));
}

// The second import has to remove the rows of the first before adding its own, or CW-1 would
// appear twice. The OTHER row shows that the deletion is limited to the package's key.
TEST_F(TempInOutTest, ImportTwiceLeavesOneCopyAndKeepsOtherTemplates) {
  SQLCmd("insert into PKG_TEMPLATE values ('OTHER', 'keep')");
  const std::string path = exportPackage(
      {ds("PKG_TEMPLATE", rows({{"CW-1", "a"}}), "CW-1"), ds("PKG_DETAIL", rows({{"CW-1", "d1"}, {"CW-1", "d2"}}), "CW-1")});
  // A new object for each round shows that the single copy comes from the deletion in the database
  // and not from state kept in the importer.
  for (int i = 0; i < 2; ++i) {
    TtempInOut io;
    io.Import(path);
    EXPECT_TRUE(io.ApplyAll(kAnalysisReportKind, allowed));
  }
  EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"CW-1:a", "OTHER:keep"}));
  EXPECT_EQ(names("PKG_DETAIL"), (std::vector<std::string>{"CW-1:d1", "CW-1:d2"}));
}

// The first case fails on the package's kind, the others on the statements of their only dataset.
// The row in PKG_TEMPLATE has the same key as the package, so a deletion that slipped through
// would be noticed.
TEST_F(TempInOutTest, RefusalsChangeNothing) {
  SQLCmd("insert into PKG_TEMPLATE values ('CW-1', 'old')");
  // refusalStart is only the beginning of the expected text, so the cases do not depend on the
  // wording after the dataset's number.
  struct Case {
    const char* name;
    PackageDataSet set;
    const char* category;
    std::string refusalStart;
  };
  const Variant r = rows({{"CW-1", "new"}});
  std::vector<Case> cases = {
      {"wrong kind", ds("PKG_TEMPLATE", r, "CW-1"), "测评报告", kAnalysisReportKind.refusal},
      {"delete all rows", {r, "select * from PKG_TEMPLATE where 1=2", "DELETE FROM PKG_TEMPLATE WHERE 1=1"}, "财务分析",
       "模板文件的第1个数据集"},
      {"delete another table",
       {r, "select * from PKG_TEMPLATE where 1=2", "DELETE FROM S_UserInfo WHERE FTEMPNUMBER='CW-1'"}, "财务分析",
       "模板文件的第1个数据集"},
      {"select another table", {r, "select * from S_UserInfo where 1=2", "DELETE FROM S_UserInfo WHERE FUserCode='ADMIN'"},
       "财务分析", "模板文件的第1个数据集"},
      {"another key column",
       {r, "select * from PKG_TEMPLATE where 1=2", "DELETE FROM PKG_TEMPLATE WHERE FNAME='old'"}, "财务分析",
       "模板文件的第1个数据集"},
      {"a second statement",
       {r, "select * from PKG_TEMPLATE where 1=2", "DELETE FROM PKG_TEMPLATE WHERE FTEMPNUMBER='x'; DELETE FROM S_UserInfo"},
       "财务分析", "模板文件的第1个数据集"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = exportPackage({c.set}, c.category);
    TtempInOut io;
    io.Import(path);
    try {
      // A normal return is itself the failure here, whether it answers true or false: a refusal
      // must be raised.
      io.ApplyAll(kAnalysisReportKind, allowed);
      ADD_FAILURE() << "applied";
    } catch (const reports::PackageError& e) {
      // rfind with start 0 can match only at the beginning, so a result of 0 means the text starts
      // with refusalStart.
      EXPECT_EQ(std::string(e.what()).rfind(c.refusalStart, 0), 0u) << e.what();
    }
    // Checked after each case, so the trace names the one that changed something.
    EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"CW-1:old"}));
    // Three of the cases name the user table in a deletion, so its rows are looked at as well; at
    // least the logged-in user must remain.
    dataset::ClientDataSet users;
    users.setData(GetDataBySQL("select * from S_UserInfo", -1));
    EXPECT_GE(users.recordCount(), 1);
  }
}

// The literal 'A''B' is read as the value A'B and quoted again for the statement that runs. Were
// it cut at the first quote, the key would be A: the keep row would go and the old A'B row would
// stay.
TEST_F(TempInOutTest, QuotesInTheKeyAreRebuiltNotPasted) {
  SQLCmd("insert into PKG_TEMPLATE values ('A''B', 'old')");
  SQLCmd("insert into PKG_TEMPLATE values ('A', 'keep')");
  TtempInOut io;
  // Goes through ImportBytes, so the way in from memory is covered as well as the one from a file.
  io.ImportBytes(fis::text::readWholeFile(exportPackage({{rows({{"A'B", "new"}}), "select * from PKG_TEMPLATE where 1=2",
                                                     "DELETE FROM PKG_TEMPLATE WHERE FTEMPNUMBER='A''B'"}})));
  EXPECT_TRUE(io.ApplyAll(kAnalysisReportKind, allowed));
  EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"A:keep", "A'B:new"}));
}

// The failing dataset stands first on purpose: the new PKG_DETAIL row proves that the loop went on
// after the error. The old template row proves that the deletion was undone together with the
// failed insert.
TEST_F(TempInOutTest, AFailingDataSetKeepsItsOldRowsAndTheOthersGoOn) {
  SQLCmd("insert into PKG_TEMPLATE values ('CW-1', 'old')");
  SQLCmd("insert into PKG_DETAIL values ('CW-1', 'oldd')");
  messages->answers = {};  // the data error box takes its default
  // The template row's name is longer than its column: that dataset's transaction fails.
  const std::string path = exportPackage({ds("PKG_TEMPLATE", rows({{"CW-1", "much too long a name"}}), "CW-1"),
                                          ds("PKG_DETAIL", rows({{"CW-1", "newd"}}), "CW-1")});
  TtempInOut io;
  io.Import(path);
  EXPECT_FALSE(io.ApplyAll(kAnalysisReportKind, allowed));
  EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"CW-1:old"}));
  EXPECT_EQ(names("PKG_DETAIL"), (std::vector<std::string>{"CW-1:newd"}));
}

// Three file columns meet a table of two, so the dataset is turned down before its deletion is
// sent. The result is false and not an exception, because kind and statements are in order.
TEST_F(TempInOutTest, FileColumnsBeyondTheTableRefuseThatDataSet) {
  SQLCmd("insert into PKG_TEMPLATE values ('CW-1', 'old')");
  dataset::DataPacket p;
  p.fields = {{.name = "FTEMPNUMBER", .type = dataset::FieldType::String, .size = 20},
              {.name = "FNAME", .type = dataset::FieldType::String, .size = 10},
              {.name = "FEXTRA", .type = dataset::FieldType::Integer}};
  p.rows.push_back({Variant("CW-1"), Variant("new"), Variant(1)});
  TtempInOut io;
  io.Import(exportPackage({ds("PKG_TEMPLATE", p.toVariant(), "CW-1")}));
  EXPECT_FALSE(io.ApplyAll(kAnalysisReportKind, allowed));
  EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"CW-1:old"}));
}

// The cases run against one table, and the one that succeeds comes last. The final row check thus
// holds only if the three before it did not stop the last import from working.
TEST_F(TempInOutTest, AWindowsImportAsksForTheFileShowsRefusalsAndErrors) {
  SQLCmd("insert into PKG_TEMPLATE values ('CW-1', 'old')");
  messages->answers = {};  // the data error box takes its default
  // Exports that differ only in their rows share a file name, so good and failing would overwrite
  // each other; each is renamed right after it is written.
  auto exportAs = [&](const char* tag, const char* name, const char* category) {
    const std::string path = folder + "/" + tag + ".BAK";
    std::filesystem::rename(exportPackage({ds("PKG_TEMPLATE", rows({{"CW-1", name}}), "CW-1")}, category), path);
    return path;
  };
  const std::string good = exportAs("good", "new", "财务分析");
  const std::string wrongKind = exportAs("kind", "new", "测评报告");
  const std::string failing = exportAs("failing", "much too long a name", "财务分析");
  // The result has three states: nullopt for cancelled or refused, false for a failed dataset,
  // true for a full import.
  struct Case {
    const char* name;
    std::string file;     // empty: the dialog's answer
    std::string dialog;   // what the dialog answers
    std::optional<bool> result;
    std::string lastMessage;  // empty: none shown
  };
  const std::vector<Case> cases = {
      {"cancelled in the dialog", "", "", std::nullopt, ""},
      {"refused", wrongKind, "", std::nullopt, kAnalysisReportKind.refusal},
      {"a failing dataset", failing, "", false, "模板导入有错误，请重新再导入"},
      {"chosen in the dialog", "", good, true, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    // The replacement refers to `asked` and `c`, which live for one round of the loop. It is set
    // again in each round and taken out after the loop, before anything could call it with dead
    // references.
    reports::linkDialogs().openFile = [&](const std::string& title, const std::string&, const std::string& filter) {
      asked.push_back(title + "|" + filter);
      return c.dialog;
    };
    // Cleared for each case, so a message left by the previous one cannot satisfy the check.
    messages->shown.clear();
    EXPECT_EQ(ImportTemplatePackage(c.file, kAnalysisReportKind, allowed, "导入模板", "模板文件 (*.BAK)"), c.result)
        << c.name;
    // The dialog must be asked exactly once, with the given title and filter, when no file is
    // passed, and not at all when one is.
    EXPECT_EQ(asked, c.file.empty() ? std::vector<std::string>{"导入模板|模板文件 (*.BAK)"} : std::vector<std::string>{})
        << c.name;
    // Only the last text is compared, since a failing dataset may show a data error box before the
    // import's own message.
    const auto texts = messages->texts();
    if (c.lastMessage.empty())
      EXPECT_TRUE(texts.empty()) << c.name << ": " << texts.front();
    else
      EXPECT_TRUE(!texts.empty() && texts.back() == c.lastMessage) << c.name;
  }
  reports::resetLinkDialogs();
  EXPECT_EQ(names("PKG_TEMPLATE"), (std::vector<std::string>{"CW-1:new"}));
}

// The size and three fixed positions catch a table that is added, dropped or moved across them;
// index 12 is the thirteenth entry.
TEST_F(TempInOutTest, AnalysisReportTablesAreTheFifteenInOrder) {
  const auto& t = analysisReportTables();
  ASSERT_EQ(t.size(), 15u);
  EXPECT_EQ(t.front().table, "vx_template");
  EXPECT_EQ(t[12].table, "vx_scripter");
  EXPECT_EQ(t.back().table, "vx_thinkOver");
  for (const auto& x : t) EXPECT_EQ(x.keyColumn, "FTEMPNUMBER");
}

// The target starts without rows but with columns, because values can be written only to fields
// that exist. first() puts the source on the row to be copied.
TEST_F(TempInOutTest, CopyCurrentRowCopiesByPosition) {
  dataset::ClientDataSet src, dst;
  src.setData(rows({{"X", "y"}}));
  src.first();
  dst.setData(rows({}));
  TtempInOut::CopyCurrentRow(src, dst);
  ASSERT_EQ(dst.recordCount(), 1);
  dst.first();
  EXPECT_EQ(dst.field(1).value().toStringOr(""), "y");
}

}  // namespace
}  // namespace fis::analysis
