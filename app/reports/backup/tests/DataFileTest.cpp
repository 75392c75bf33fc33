// Report data backups against a real account set: backed up, cleared, restored, refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataFile.h"
#include "DataSetPackage.h"
#include "UserInfo.h"
#include "../../../core/tests/FakeData.h"

namespace fis::reports {
namespace {

using app::GetDataBySQL;
using app::SQLCmd;
using com::Variant;

constexpr const char* kPassword = "bak-Pass.1";
constexpr const char* kDate = "2026-12-19";


// Runs each test on a demo account set prepared by SetUp with empty report tables and an empty
// log. The folder holding that set also receives the packages the tests write.
class DataFileTest : public app::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    app::session().factory = nullptr;
    const std::string demo = app::testing::copyOfDemo(kPassword);
    folder = std::filesystem::path(demo).parent_path().string();
    std::string why;
    // A failed assertion here ends SetUp; googletest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
    // Start from no report data, whatever the demo holds.
    for (const char* t : {"ZQ_FINANCEDATAENTRY", "ZQ_FINANCEDATA", "ZQ_DATAFILENOTE"}) SQLCmd(std::string("DELETE FROM ") + t);
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "boxes: " << ::testing::PrintToString(messages->texts()) << "\n";
    app::CloseSession();
    unsetenv("FISCANA_REGISTRY");
    SessionTest::TearDown();
  }

  // For queries that give one row with a number in the first column, such as count(*).
  static int64_t count(const std::string& sql) {
    dataset::ClientDataSet d;
    d.setData(GetDataBySQL(sql, -1));
    d.first();
    return d.field(0).value().toInt64();
  }
  // A fingerprint of the three tables and the users: rows and a sum over their key columns.
  static std::string state() {
    dataset::ClientDataSet d;
    std::string s;
    // The sums notice exchanged keys even when the row count stays the same. Finterid * 1000 +
    // fentryid keeps cells apart while entry numbers stay below 1000: cell 1 of report 2 adds
    // 2001. A cell value changed under the same key goes unnoticed.
    for (const char* q : {"select count(*), sum(char_length(Fnumber)) from ZQ_COMPANY",
                          "select count(*), sum(Finterid) from ZQ_FINANCEDATA",
                          "select count(*), sum(Finterid * 1000 + fentryid) from ZQ_FINANCEDATAENTRY",
                          "select count(*), sum(char_length(FUserCode)) from S_UserInfo"}) {
      d.setData(GetDataBySQL(q, -1));
      d.first();
      // The sum over an empty table is null and is written as nothing, giving "0/;".
      s += d.field(0).value().toStringOr("") + "/" + d.field(1).value().toStringOr("") + ";";
    }
    return s;
  }
  // The id also goes into the first column as 3000 + id, so reports with different ids differ
  // there too. Cell 1 is 'C5', 5, '100'.
  static void addReport(int id, int cells) {
    SQLCmd("insert into ZQ_FINANCEDATA values (" + std::to_string(3000 + id) + ", 12, 'BALANCE', '001', " + std::to_string(id) + ")");
    for (int c = 1; c <= cells; ++c)
      SQLCmd("insert into ZQ_FINANCEDATAENTRY values (" + std::to_string(id) + ", " + std::to_string(c) + ", 'C" +
             std::to_string(c + 4) + "', " + std::to_string(c + 4) + ", '" + std::to_string(c * 100) + "')");
  }
  std::string backup() {
    TDataFile f;
    f.SetWorkFolder(folder);
    return f.Backup(kDate);
  }
  // Uses a new TDataFile, so everything restored has to come from the file.
  void restore(const std::string& path) {
    TDataFile f;
    f.OpenPackage(path);
    f.Restore(kDate);
  }
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  void writeBytes(const std::string& path, const std::string& b) { std::ofstream(path, std::ios::binary) << b; }

  std::string folder;
};

TEST(DataFileChunks, RangesOf200IdsFromTheMultipleBelowTheSmallest) {
  struct Case {
    int64_t min, max;
    std::vector<int64_t> lowers;
  };
  // A range leaves out its lower bound and includes its upper one, so 0 belongs to (-200,0] and
  // the first bound must lie strictly below the smallest id. Bounds continue while they are not
  // above the largest id: 1..200 also gives 200, a range without any id. For negative ids plain
  // integer division would not do, as -3 / 200 is 0 in C++ but the bound is -200. A smallest id
  // above the largest, as in 7..6, gives no range.
  for (const auto& c : std::vector<Case>{{1, 200, {0, 200}},
                                        {1, 199, {0}},
                                        {5, 401, {0, 200, 400}},
                                        {0, 3, {-200, 0}},
                                        {-3, 3, {-200, 0}},
                                        {-200, -200, {-400, -200}},
                                        {7, 6, {}}}) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    EXPECT_EQ(chunkLowerBounds(c.min, c.max), c.lowers);
  }
}

TEST_F(DataFileTest, EmptyAccountSetGivesOneFileAndTheLogNamesTheImage) {
  SQLCmd("update ZQ_COMPANY set FName='A/B公司' where Fnumber='001'");
  const std::string path = backup();
  // The slash in the company name could not stand in a file name and comes out as an underscore.
  EXPECT_EQ(std::filesystem::path(path).filename().string(), std::string("数据文件_A_B公司_") + kDate + ".bak");
  const PackageContent c = readPackage(bytesOf(path));
  // Without report headers there is no id range, so only the company file remains, yet the package
  // header still describes the second table.
  EXPECT_EQ(c.fileCount(), 1);
  EXPECT_EQ(c.fileTable(1), "ZQ_COMPANY");
  EXPECT_EQ(c.header.readString("Table2", "IDname"), "Finterid");
  dataset::ClientDataSet log;
  log.setData(GetDataBySQL(TDataFile::LogListSql(), -1));
  ASSERT_EQ(log.recordCount(), 1);
  log.first();
  EXPECT_EQ(log.field(2).value().toStringOr(""), "数据备份");
  // The logged name ends in .dat although the package on disk ends in .bak.
  const std::string logged = log.field(3).value().toStringOr("");
  EXPECT_EQ(logged.substr(logged.size() - 4), ".dat");
  // Nothing but the package was written.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_NE(e.path().extension(), ".cds") << e.path();
}

TEST_F(DataFileTest, BackupClearRestoreGivesEveryRowBack) {
  addReport(1, 3);
  addReport(200, 2);
  // Ids of zero and below must survive too; they fall into the range (-200,0].
  addReport(0, 1);
  addReport(-3, 2);
  const std::string before = state();
  const std::string path = backup();
  const PackageContent c = readPackage(bytesOf(path));
  // companies; headers and cells in (-200,0], (0,200], (200,400]
  EXPECT_EQ(c.fileCount(), 7);
  TDataFile::ClearReportData(kDate);
  EXPECT_EQ(count("select count(*) from ZQ_FINANCEDATAENTRY"), 0);
  restore(path);
  // Every row is back; the log gained the clear and the restore.
  EXPECT_EQ(state(), before);
  // SetUp emptied the log, so the three rows are the backup, the clear and the restore. state()
  // does not cover this table.
  EXPECT_EQ(count("select count(*) from ZQ_DATAFILENOTE"), 3);
  EXPECT_EQ(count("select count(*) from ZQ_FINANCEDATA where Finterid in (0, -3)"), 2);
}

TEST_F(DataFileTest, RestoreRaisesTheIdCounterPastRestoredHeaders) {
  // The ids lie in three different ranges, so the counter has to follow the largest id of the
  // whole package and not that of the first chunk.
  for (int id : {1, 250, 500}) addReport(id, 1);
  const std::string path = backup();
  TDataFile::ClearReportData(kDate);
  // Puts the counter far below the restored ids; left at 10 it could lead to ids that restored
  // headers already use.
  SQLCmd("update ZQ_MAXINTERID set fmaxinterid = 10");
  restore(path);
  EXPECT_GT(count("select fmaxinterid from ZQ_MAXINTERID"), 500);
}

TEST_F(DataFileTest, RestoreReplacesCompanies) {
  const std::string path = backup();
  SQLCmd("update ZQ_COMPANY set FName='改过' where Fnumber='001'");
  // A company added after the backup has to disappear: a restore replaces the table and does not
  // merge into it.
  SQLCmd("insert into ZQ_COMPANY (Fnumber, FName) values ('009', '新')");
  restore(path);
  EXPECT_EQ(count("select count(*) from ZQ_COMPANY where Fnumber='009'"), 0);
  EXPECT_EQ(count("select count(*) from ZQ_COMPANY where FName='改过'"), 0);
}

TEST_F(DataFileTest, BadFilesChangeNothing) {
  addReport(1, 2);
  const std::string good = bytesOf(backup());
  const std::string before = state();
  // Taken after the good backup has logged itself, so any further row would come from a refused
  // restore.
  const int64_t logRows = count("select count(*) from ZQ_DATAFILENOTE");
  const std::string image = unpackStream(good);

  // Each call parses the good image again, so a case carries just its own change. The result is a
  // proper stream with matching sizes, which means the refusal must come from checks on the
  // content.
  auto repack = [&](const std::function<void(PackageContent&)>& change) {
    PackageContent c = readWorkImage(image);
    change(c);
    return writePackage(c);
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The first four cases damage the stored bytes; the others alter the content of a well-formed
  // package. Those naming S_UserInfo are why state() also counts the users.
  std::vector<Case> cases = {
      {"three bytes", good.substr(0, 3)},
      {"mid-stream", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"wrong kind", repack([](PackageContent& c) { c.header.writeString(kInfoSection, kKeyTemplateKind, "财务分析"); })},
      {"delete statement", repack([](PackageContent& c) { c.header.writeString("Table1", "删除语句", "DELETE FROM S_UserInfo"); })},
      {"table name", repack([](PackageContent& c) { c.header.writeString("cds1", "表名称", "S_UserInfo"); })},
      {"table section", repack([](PackageContent& c) { c.header.writeString("Table2", "表名称", "S_UserInfo"); })},
      {"a key twice", repack([](PackageContent& c) {
         // the header chunk again as a further file: its Finterid repeats
         c.addFile(c.files[1], "ZQ_FINANCEDATA");
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/bad.bak";
    writeBytes(path, c.bytes);
    EXPECT_THROW(restore(path), PackageError);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(count("select count(*) from ZQ_DATAFILENOTE"), logRows);
  }
}

TEST_F(DataFileTest, AFailingInsertLeavesTheDatabaseAsItWas) {
  addReport(1, 2);
  const std::string path = backup();
  // Report 2 is not in the package, so a restore has to delete it. Finding it again afterwards
  // shows that the failed insert also undid the deletions.
  addReport(2, 1);
  const std::string before = state();
  // A cell value too long for its column fails the insert inside the one request.
  PackageContent c = readPackage(bytesOf(path));
  // With report 1 alone the files are companies, headers and cells, so the last one holds the
  // cells.
  dataset::DataPacket cells = dataset::DataPacket::decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.files.back().data()), c.files.back().size()));
  // Entry 99 is not used by the other cell, so no key repeats and the package gets past that check
  // to the insert.
  cells.rows[0][1] = Variant(int32_t(99));
  cells.rows[0][2] = Variant(std::string(5000, 'x'));
  auto b = cells.encode();
  c.files.back() = std::string(b.begin(), b.end());
  // The stated size must follow the new bytes, or the package would be refused as malformed before
  // reaching the database.
  c.header.writeString(cdsSection(c.fileCount()), kKeyFileBytes, std::to_string(c.files.back().size()));
  writeBytes(folder + "/broken.bak", writePackage(c));
  const int64_t logRows = count("select count(*) from ZQ_DATAFILENOTE");
  messages->answers = {};
  // Any exception type will do, because the failure comes from the database request and not from a
  // package check.
  EXPECT_ANY_THROW(restore(folder + "/broken.bak"));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(count("select count(*) from ZQ_DATAFILENOTE"), logRows);
}

}  // namespace
}  // namespace fis::reports
