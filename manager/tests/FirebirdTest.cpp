// The Firebird backend on embedded sets the tests make: new sets from the template, backup,
// restore, drop, and the operations around them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <chrono>
#include <thread>

#include "AccountSetSchema.h"
#include "BackupFiles.h"
#include "FirebirdAdmin.h"
#include "FirebirdConnection.h"
#include "ManagerTestKit.h"
#include "ManagerTexts.h"
#include "StoredUserPass.h"
#include "Strings.h"

namespace fis::manager::testing {
namespace {

namespace fs = std::filesystem;
// Counts days from 1899-12-30. The backup names below carry this day as 060315.
constexpr double kDay = 38791;  // 2006-03-15

// Host, user and password stay empty, so the file is opened by the embedded engine and not through
// a server.
dbx::ConnectionParams paramsOf(const std::string& file) {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = file;
  return p;
}

// Counts user tables and views; a null system flag is taken as 0. The connection ends on return,
// so a later restore does not find the file in use.
int64_t tableCount(const std::string& file) {
  auto c = dbx::openConnection(paramsOf(file));
  return c->scalar("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0").toInt64();
}

std::string adminPass(const std::string& file) {
  auto c = dbx::openConnection(paramsOf(file));
  return c->scalar("select FUserPass from S_UserInfo where FUserCode = 'ADMIN'").toStringOr();
}

// Each test gets its own folder with one real set, ZZ, registered as row 001, and drives
// AccountSetOps against it. Message boxes are recorded by scope, so a test can check the text and
// nothing waits for a user.
class ManagerFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("fb");
    schema::createAccountSet(folder + "/DBlib", "ZZ", "zz-admin");
    // The row names its database by the bare "ZZ", which stands for DBlib/ZZ.FDB under the program
    // folder. Sets made or restored by the tests are registered with their full path instead.
    writeCatalogue(folder, {{"SYSTEM", "x"}}, {makeRow("001", "总账", "ZZ")});
    cat = std::make_unique<ManagerCatalogue>(ManagerCatalogue::pathIn(folder));
    ops = std::make_unique<AccountSetOps>(*cat, binFolder());
  }
  // Reads the catalogue anew on each call, so it shows what the last operation wrote. An unknown
  // code fails the test but still returns an empty row, so the caller goes on.
  SetRow rowOf(const std::string& code) {
    for (const auto& r : cat->allRows())
      if (r.number == code) return r;
    ADD_FAILURE() << "no row " << code;
    return {};
  }
  RegInput newSet(const std::string& code, const std::string& db, const std::string& dataFolder) {
    RegInput in;
    in.mode = kModeNew;
    in.databaseType = kTypeFirebird;
    in.code = code;
    in.name = "新账套";
    in.newDatabase = db;
    in.folder = dataFolder;
    // Both entries are the same, so the password confirmation never causes a refusal in these
    // tests.
    in.adminPassword = in.adminPasswordAgain = "Adm 1";
    return in;
  }
  RestoreInput restoreOf(const std::string& dce, const std::string& code, const std::string& db, bool overwrite) {
    RestoreInput in;
    in.descriptorPath = dce;
    in.code = code;
    in.name = "恢复的";
    in.folder = folder + "/DBlib";
    in.databaseName = db;
    in.overwrite = overwrite;
    // An empty server, user and password select the embedded engine.
    in.login = {kTypeFirebird, "", "", "", folder};
    return in;
  }
  // Declared first, so it is in place before the other members are used and is destroyed after
  // them.
  BoxScope scope;
  std::string folder;
  // Declared before ops, which is built on *cat, so the catalogue is destroyed last of the two.
  std::unique_ptr<ManagerCatalogue> cat;
  std::unique_ptr<AccountSetOps> ops;
};

TEST_F(ManagerFirebird, NewSetFromTheTemplateWithItsAdminPassword) {
  const std::string data = freshFolder("data");
  ASSERT_EQ(ops->confirmRegistration(newSet("010", "Acct01", data), kDay), Focus::None) << scope.boxes->last();
  const std::string file = data + "/Acct01.FDB";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(rowOf("010").dataEntry, file);
  EXPECT_EQ(rowOf("010").databaseType, kTypeFirebird);
  EXPECT_GT(tableCount(file), 10);
  const std::string stored = adminPass(file);
  // The stored text is tested through matches() and not compared directly. The second check makes
  // sure that not just any password is accepted.
  EXPECT_TRUE(schema::StoredUserPass::matches(stored, "Adm 1"));
  EXPECT_FALSE(schema::StoredUserPass::matches(stored, "admin"));
  // The same file again is a registered database.
  EXPECT_EQ(ops->confirmRegistration(newSet("011", "Acct01", data + "/"), kDay), Focus::NewDatabase);
  // Code 011 is unused, so the refusal is about the file. The trailing slash on the folder must
  // not make the same path look like another one.
  EXPECT_EQ(scope.boxes->last(), txt::kDbRegistered);
}

TEST_F(ManagerFirebird, NewSetOverAnExistingFileFailsAndWritesNoRow) {
  const std::string data = freshFolder("data2");
  // The file is plain text, so any attempt to create a database over it would show in its content.
  std::ofstream(data + "/Acct02.FDB") << "keep me";
  EXPECT_EQ(ops->confirmRegistration(newSet("012", "Acct02", data), kDay), Focus::Code);
  // rfind(text, 0) == 0 tests how the message begins; the cause that follows it is left open.
  EXPECT_EQ(scope.boxes->last().rfind("帐套新建失败。", 0), 0u);
  std::ifstream in(data + "/Acct02.FDB");
  std::string body;
  std::getline(in, body);
  EXPECT_EQ(body, "keep me");
  EXPECT_EQ(cat->allRows().size(), 1u);
}

TEST_F(ManagerFirebird, BackupRestoreAndReaders) {
  const std::string bakFolder = freshFolder("bak") + "/.local";
  fs::create_directories(bakFolder);
  ASSERT_TRUE(ops->backup(rowOf("001").recNo, bakFolder, kDay)) << scope.boxes->last();
  // Both files take the set's name and the day as yyMMdd, so 总账 on 2006-03-15 gives 总账060315 with
  // two extensions.
  const std::string bak = bakFolder + "/总账060315.bak", dce = bakFolder + "/总账060315.dce";
  ASSERT_TRUE(fs::exists(bak));
  const Descriptor d = readDescriptor(dce);
  // Line indexes start at 0: this is the third line, with the path in square brackets, and index 8
  // below is the ninth and last.
  EXPECT_EQ(d.lines[2], "数据库文件名:[" + bak + "]");
  EXPECT_EQ(d.lines[8], "数据库类型:FireBird");
  for (const auto& e : fs::directory_iterator(bakFolder)) EXPECT_TRUE(e.path() == bak || e.path() == dce) << e.path();

  // Restore as a new set, then over it.
  ASSERT_EQ(ops->restore(restoreOf(dce, "020", "ZZ2", false), kDay), Focus::None) << scope.boxes->last();
  const std::string restored = folder + "/DBlib/ZZ2.FDB";
  EXPECT_EQ(tableCount(restored), tableCount(folder + "/DBlib/ZZ.FDB"));
  EXPECT_EQ(rowOf("020").dataEntry, restored);
  // The record number is kept to show that the next restore changes this row in place. Restoring
  // over ZZ2 under code 021 must leave two rows, with 021 in the record that held 020.
  const int32_t rec = rowOf("020").recNo;
  ASSERT_EQ(ops->restore(restoreOf(dce, "021", "ZZ2", true), kDay), Focus::None) << scope.boxes->last();
  EXPECT_EQ(cat->row(rec)->number, "021");
  EXPECT_EQ(cat->allRows().size(), 2u);
  for (const auto& e : fs::directory_iterator(folder + "/DBlib"))
    EXPECT_TRUE(e.path().extension() == ".FDB") << e.path();  // nothing left beside

  // Independent readers: gbak restores the backup, iconv reads the descriptor.
  const std::string fb = std::string("FIREBIRD=") + binFolder() + "/firebird ";
  // gbak -c creates a database and refuses an existing file, hence a folder of its own.
  const std::string byGbak = freshFolder("gbak") + "/g.fdb";
  ASSERT_EQ(std::system((fb + "gbak -c -user SYSDBA '" + bak + "' " + byGbak + " >/dev/null").c_str()), 0);
  EXPECT_EQ(tableCount(byGbak), tableCount(restored));
  const std::string lines = freshFolder("iconv") + "/lines.txt";
  // iconv ends with an error on bytes that are not valid GBK, so status 0 also confirms the
  // encoding of the descriptor.
  ASSERT_EQ(std::system(("iconv -f GBK -t UTF-8 '" + dce + "' > " + lines).c_str()), 0);
  std::ifstream in(lines, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Nine line feeds for nine lines: the last line is ended as well.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 9);
  // No line after the first may begin with this label.
  EXPECT_EQ(all.find("\r\n账套名称"), std::string::npos);
  // The last match has to lie exactly its own length before the end, so this line and its CR LF
  // close the file.
  EXPECT_EQ(all.rfind("数据库类型:FireBird\r\n"), all.size() - std::string("数据库类型:FireBird\r\n").size());
  // Once each CR LF pair is taken out, a remaining line feed would be one without its carriage
  // return.
  EXPECT_EQ(text::replaceAll(all, "\r\n", "").find('\n'), std::string::npos);
}

// Both backups use kDay and so aim at the same file name. A backup that wrote straight into that
// file would destroy the good one as soon as it failed.
TEST_F(ManagerFirebird, AFailedBackupKeepsTheEarlierOne) {
  const std::string bakFolder = freshFolder("bak2");
  ASSERT_TRUE(ops->backup(rowOf("001").recNo, bakFolder, kDay));
  const auto size = fs::file_size(bakFolder + "/总账060315.bak");
  fs::remove(folder + "/DBlib/ZZ.FDB");  // the database is gone
  SetRow r = rowOf("001");
  ops->backup(r.recNo, bakFolder, kDay);
  EXPECT_EQ(fs::file_size(bakFolder + "/总账060315.bak"), size);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(bakFolder)) ++files;
  // The .bak and .dce of the first run, and nothing left by the second.
  EXPECT_EQ(files, 2u);
}

TEST_F(ManagerFirebird, BadBackupsAndSetsInUse) {
  const std::string bakFolder = freshFolder("bad");
  ASSERT_TRUE(ops->backup(rowOf("001").recNo, bakFolder, kDay));
  const std::string dce = bakFolder + "/总账060315.dce";
  // Taken before the failing restores, so the check below shows that they register nothing.
  const size_t rows = cat->allRows().size();

  // A .bak that is no backup.
  const std::string junkDce = bakFolder + "/junk060315.dce";
  // The descriptor itself is well formed, so the restore gets as far as the .bak and fails on its
  // content.
  writeDescriptor(junkDce, descriptorLines("junk", "J", bakFolder + "/junk060315.bak", kDay, kTypeFirebird));
  std::ofstream(bakFolder + "/junk060315.bak") << "not a backup";
  EXPECT_EQ(ops->restore(restoreOf(junkDce, "030", "JUNK", false), kDay), Focus::DatabaseName);
  EXPECT_EQ(scope.boxes->last().rfind(txt::kRestoreFailed, 0), 0u);
  EXPECT_FALSE(fs::exists(folder + "/DBlib/JUNK.FDB"));
  EXPECT_EQ(cat->allRows().size(), rows);

  // A descriptor of eight lines.
  std::ofstream(bakFolder + "/short060315.dce", std::ios::binary) << "a:1\r\nb:2\r\n";
  // The .bak exists, so the refusal is about the descriptor, which gets just two lines where a
  // full one has nine.
  std::ofstream(bakFolder + "/short060315.bak") << "x";
  EXPECT_EQ(ops->restore(restoreOf(bakFolder + "/short060315.dce", "031", "SHORT", false), kDay), Focus::Folder);
  EXPECT_EQ(scope.boxes->last().rfind(txt::kBadDescriptor, 0), 0u);

  // A set that another connection holds open stays intact.
  auto holder = dbx::openConnection(paramsOf(folder + "/DBlib/ZZ.FDB"));
  // The change is made after the backup, so reading "held" again later shows that the holder still
  // sees its own data and not the backed-up name.
  holder->execute("update S_UserInfo set FUserName = 'held' where FUserCode = 'ADMIN'");
  EXPECT_EQ(ops->restore(restoreOf(dce, "032", "ZZ", true), kDay), Focus::DatabaseName);
  EXPECT_EQ(scope.boxes->last().rfind(txt::kRestoreFailed, 0), 0u);
  EXPECT_EQ(holder->scalar("select FUserName from S_UserInfo where FUserCode = 'ADMIN'").toStringOr(), "held");
  holder->close();
  EXPECT_EQ(rowOf("001").set, "总账");
  // After all the failed restores the folder holds the original set alone: no JUNK or SHORT, and
  // no working file.
  for (const auto& e : fs::directory_iterator(folder + "/DBlib")) EXPECT_EQ(e.path().filename(), "ZZ.FDB");
}

TEST_F(ManagerFirebird, ASetThatAnotherProcessHoldsOpenIsNotReplaced) {
  const std::string bakFolder = freshFolder("held");
  ASSERT_TRUE(ops->backup(rowOf("001").recNo, bakFolder, kDay));
  const std::string db = folder + "/DBlib/ZZ.FDB";
  // isql's output goes here. It is the test's only sign that the other process has attached.
  const std::string marker = bakFolder + "/attached";
  // isql-fb attaches, says so, and keeps the attachment for a few seconds.
  const std::string holder = "(echo \"select 'ATTACHED' from rdb\\$database;\"; sleep 4) | FIREBIRD=" + binFolder() +
                             "/firebird isql-fb -q -user SYSDBA '" + db + "' > '" + marker + "' 2>&1 &";
  // The trailing & lets the shell return at once, so status 0 says only that the command was
  // launched. The sleep keeps isql's input open, and with it the attachment. The backslash before
  // the dollar sign stops the shell from expanding $database.
  ASSERT_EQ(std::system(holder.c_str()), 0);
  bool attached = false;
  // Looks every 50 ms for about five seconds. Going on without the mark would test a database that
  // nobody holds.
  for (int i = 0; i < 100 && !attached; ++i) {
    std::ifstream in(marker);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    attached = all.find("ATTACHED") != std::string::npos;
    if (!attached) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(attached);
  const auto sizeBefore = fs::file_size(db);
  EXPECT_EQ(ops->restore(restoreOf(bakFolder + "/总账060315.dce", "040", "ZZ", true), kDay), Focus::DatabaseName);
  EXPECT_EQ(scope.boxes->last().rfind(txt::kRestoreFailed, 0), 0u) << scope.boxes->last();
  EXPECT_EQ(fs::file_size(db), sizeBefore);
  EXPECT_EQ(rowOf("001").set, "总账");
  // The holder's four-second sleep began before the mark was seen, so waiting as long again
  // outlasts it.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  EXPECT_GT(tableCount(db), 10);  // whole and usable once the other process is gone
}

TEST_F(ManagerFirebird, DropForeverAndConnectionTest) {
  const int32_t rec = rowOf("001").recNo;
  // A successful test shows no box and leaves the row active.
  ops->connectionTest(rec);
  EXPECT_EQ(cat->row(rec)->state, kStateActive);
  EXPECT_TRUE(scope.boxes->shown.empty()) << scope.boxes->last();
  // The row goes to the recycled state first, as dropForever() acts on sets already taken out of
  // use. It then removes both the file and the row.
  cat->setState(rec, kStateRecycled);
  ops->dropForever(rec);
  EXPECT_EQ(scope.boxes->last(), txt::kDropped);
  EXPECT_FALSE(fs::exists(folder + "/DBlib/ZZ.FDB"));
  EXPECT_FALSE(cat->row(rec));
}

// gbak and isql-fb of firebird3.0-utils read the template and a backup on their own.
TEST(ManagerFirebirdReaders, GbakRestoresAndIsqlCountsTables) {
  const std::string folder = freshFolder("readers");
  const std::string fb = std::string("FIREBIRD=") + binFolder() + "/firebird ";
  const std::string db = schema::createAccountSet(folder, "SRC", "x");
  FirebirdAdmin a({kTypeFirebird, "", "", "", folder});
  a.backup(db, folder + "/src.bak", {});
  // The shipped template and a backup made just now go through the same steps, and both must give
  // as many tables as the source set.
  for (const std::string& backup : {binFolder() + "/acctTemplate.dat", folder + "/src.bak"}) {
    // The output takes the backup's base name, so acctTemplate.dat becomes acctTemplate.fdb and
    // src.bak becomes src.fdb.
    const std::string out = folder + "/" + fs::path(backup).stem().string() + ".fdb";
    ASSERT_EQ(std::system((fb + "gbak -c -user SYSDBA '" + backup + "' '" + out + "' > /dev/null").c_str()), 0) << backup;
    const std::string count = folder + "/count.txt";
    std::ofstream(folder + "/count.sql")
        << "select 'TABLES=' || count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null;\n";
    ASSERT_EQ(std::system((fb + "isql-fb -q -user SYSDBA -i '" + folder + "/count.sql' '" + out + "' > '" + count + "'").c_str()), 0);
    std::ifstream in(count);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // isql prints a column heading and blank lines too, so the count is found by its label.
    const size_t at = all.find("TABLES=");
    ASSERT_NE(at, std::string::npos) << all;
    // Skips the seven characters of "TABLES="; stoi() stops at the first character that is not a
    // digit, so "TABLES=42" and a line break give 42.
    const int tables = std::stoi(all.substr(at + 7));
    auto c = dbx::openConnection(paramsOf(db));
    // Uses the same condition as the isql script. Both leave out views, which tableCount() would
    // include.
    EXPECT_EQ(tables, c->scalar("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null").toInt32());
    EXPECT_GT(tables, 10);
  }
}

TEST(ManagerFirebirdAdmin, EntriesAndLists) {
  const std::string folder = freshFolder("entries");
  FirebirdAdmin a({kTypeFirebird, "", "", "", folder});
  EXPECT_EQ(a.databaseOf("DEMO"), folder + "/DBlib/DEMO.FDB");
  // A path is used as it stands once the blanks around it are gone; only a bare name is placed in
  // DBlib.
  EXPECT_EQ(a.databaseOf(" /x/y.fdb "), "/x/y.fdb");
  FirebirdAdmin s({kTypeFirebird, "db1/3051", "SYSDBA", "pw", folder});
  // With a server set, the name goes through unchanged, since it may be an alias that only the
  // server can resolve.
  EXPECT_EQ(s.databaseOf("alias"), "alias");
  schema::createAccountSet(folder + "/DBlib", "B", "x");
  schema::createAccountSet(folder + "/DBlib", "A", "x");
  std::ofstream(folder + "/DBlib/notes.txt") << "x";
  // Names come without their extension and in order, although B was made first, and notes.txt is
  // passed over.
  EXPECT_EQ(a.listDatabases(), (std::vector<std::string>{"A", "B"}));
  EXPECT_THROW(a.restore("/nonexistent.bak", "../up", folder, false, {}), AdminError);
  EXPECT_THROW(a.testDatabase("MISSING"), std::exception);
}

}  // namespace
}  // namespace fis::manager::testing
