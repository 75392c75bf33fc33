// The account-set operations on a catalogue the test makes, with a backend that records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AccountSetOps.h"
#include "BackupFiles.h"
#include "ManagerTestKit.h"
#include "ManagerTexts.h"

namespace fis::manager::testing {
namespace {

namespace fs = std::filesystem;
// Counts days from 1899-12-30: 38718 is 2006-01-01, and 73 days later is March 15. Backup file
// names below carry the same day as 060315.
constexpr double kDay = 38791;  // 2006-03-15

// Gives a test its own catalogue file, a program folder and an AccountSetOps that talks to a
// recording backend. A test calls ops, then checks three places: the rows read back through cat,
// the backend calls logged in state, and the message boxes captured by scope.
class ManagerOps : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("ops");
    program = freshFolder("prog");
    // Creating a new set needs this file to be present; NewSetWithoutTemplateIsRefused removes it
    // to show the refusal.
    std::ofstream(program + "/acctTemplate.dat") << "template";
    SystemLink link{"1", kTypeSql2000, "pw", "srv", "sa", 1};
    // The rows cover the cases the tests need: two active sets on a server, one in the bin, one
    // unreachable without a server, and an embedded one. 005 is last, so a duplicate check that
    // stops one row early would miss it.
    writeCatalogue(folder, {{"SYSTEM", "x"}},
                   {makeRow("001", "总账", "ZZ", "srv", kTypeSql2000), makeRow("002", "练习", "LX", "srv", kTypeSql2000),
                    makeRow("003", "回收", "HS", "srv", kTypeSql2000, kStateRecycled),
                    makeRow("004", "断开", "DK", "", kTypeSql2000, kStateUnreachable),
                    makeRow("005", "嵌入", "EMB", "", kTypeFirebird)},
                   &link);
    cat = std::make_unique<ManagerCatalogue>(ManagerCatalogue::pathIn(folder));
    // Shared with the backend handed to ops, so a test can set failures or existing databases and
    // read the call log after ops has been built.
    state = std::make_shared<FakeAdminState>();
    ops = std::make_unique<AccountSetOps>(*cat, program, fakeAdmins(state));
  }
  // Scans the table in order and returns a copy of the first row with that code, recycled rows
  // included. A missing code fails the test but does not stop it, and the caller goes on with a
  // default row.
  SetRow rowOf(const std::string& code) {
    for (const auto& r : cat->allRows())
      if (r.number == code) return r;
    ADD_FAILURE() << "no row " << code;
    return {};
  }
  // Builds input that passes the checks for its mode, so a test can spoil one field and know which
  // rule answered. The database name goes into newDatabase for a new set and into databaseList
  // otherwise.
  RegInput reg(int mode, const std::string& code, const std::string& db, const std::string& server = "srv") {
    RegInput in;
    in.mode = mode;
    in.sqlAuth = true;
    in.user = "sa";
    in.password = "pw";
    in.server = server;
    in.databaseType = kTypeSql2000;
    in.code = code;
    in.name = "名称" + code;
    if (mode == kModeNew) {
      in.newDatabase = db;
      in.folder = "D:\\Data";
      in.adminPassword = in.adminPasswordAgain = "admin1";
    } else {
      in.databaseList = db;
    }
    return in;
  }
  BoxScope scope;
  std::string folder, program;
  // Declared before ops, which works on this object by reference; members are destroyed in reverse
  // order, so ops goes first.
  std::unique_ptr<ManagerCatalogue> cat;
  std::shared_ptr<FakeAdminState> state;
  std::unique_ptr<AccountSetOps> ops;
};

TEST_F(ManagerOps, RegistrationRefusals) {
  struct Case {
    const char* what;
    RegInput in;
    const char* message;  // nullptr: accepted
    Focus focus;
  };
  // Blanks alone count as empty, here and for the folder below.
  RegInput noName = reg(kModeRegister, "010", "NEW");
  noName.name = "  ";
  RegInput noFolder = reg(kModeNew, "010", "NEW");
  noFolder.folder = " ";
  RegInput noAdmin = reg(kModeNew, "010", "NEW");
  noAdmin.adminPassword = noAdmin.adminPasswordAgain = "";
  RegInput adminDiffers = reg(kModeNew, "010", "NEW");
  adminDiffers.adminPasswordAgain = "admin2";
  // Row 001 is edited to carry 002, a code that belongs to another row.
  RegInput editOther = reg(kModeEdit, "002", "ZZ");
  editOther.editRecNo = rowOf("001").recNo;
  // The duplicate check has to skip the row being edited and ignore the blanks around the code, or
  // saving a set under its own code would be refused.
  RegInput editSame = reg(kModeEdit, " 001 ", "ZZ");
  editSame.editRecNo = rowOf("001").recNo;
  // Each entry breaks one rule and names the field that gets the focus. An empty name sends it to
  // Code, since both share one message. Database and server are compared without regard to case:
  // zz on SRV hits the registered ZZ on srv.
  const std::vector<Case> cases = {
      {"empty code", reg(kModeRegister, " ", "NEW"), txt::kCodeNameEmpty, Focus::Code},
      {"empty name", noName, txt::kCodeNameEmpty, Focus::Code},
      {"empty list", reg(kModeRegister, "010", " "), txt::kDbNameEmpty, Focus::DatabaseList},
      {"empty new name", reg(kModeNew, "010", ""), txt::kDbNameEmpty, Focus::NewDatabase},
      {"empty folder", noFolder, txt::kFolderEmpty, Focus::Folder},
      {"path as name", reg(kModeNew, "010", "../x"), txt::kDbNameNotPlain, Focus::NewDatabase},
      {"no ADMIN password", noAdmin, txt::kAdminPasswordEmpty, Focus::AdminPassword},
      {"ADMIN passwords differ", adminDiffers, txt::kAdminPasswordDiffers, Focus::AdminPassword},
      {"duplicate code, case and blanks", reg(kModeRegister, " 002 ", "NEW"), txt::kCodeDuplicate, Focus::Code},
      {"duplicate of the last listed row", reg(kModeRegister, "005", "NEW"), txt::kCodeDuplicate, Focus::Code},
      {"registered database", reg(kModeRegister, "010", "zz", "SRV"), txt::kDbRegistered, Focus::DatabaseList},
      {"registered database, new", reg(kModeNew, "010", "LX"), txt::kDbRegistered, Focus::NewDatabase},
      {"edit to another row's code", editOther, txt::kCodeDuplicate, Focus::Code},
  };
  const size_t rowsBefore = cat->allRows().size();
  for (const auto& c : cases) {
    // Without this, last() could return the box of the previous case when the current one shows
    // none.
    scope.boxes->shown.clear();
    EXPECT_EQ(ops->confirmRegistration(c.in, kDay), c.focus) << c.what;
    EXPECT_EQ(scope.boxes->last(), c.message) << c.what;
  }
  EXPECT_EQ(cat->allRows().size(), rowsBefore);
  // Refusals come before the backend is touched, so a rejected form leaves no database behind.
  EXPECT_TRUE(state->calls.empty());
  // Accepted: the same database on another server, a code only the bin has, editing without
  // changing the code.
  EXPECT_EQ(ops->confirmRegistration(reg(kModeRegister, "010", "ZZ", "other"), kDay), Focus::None);
  // Code 003 belongs to a recycled row, and the duplicate check passes over the bin. Two rows
  // carry 003 from here on.
  EXPECT_EQ(ops->confirmRegistration(reg(kModeRegister, "003", "NEW2"), kDay), Focus::None);
  EXPECT_EQ(ops->confirmRegistration(editSame, kDay), Focus::None);
  // The two registrations add a row each and the edit adds none: 5 rows become 7.
  EXPECT_EQ(cat->allRows().size(), rowsBefore + 2);
}

TEST_F(ManagerOps, NewSetWithoutTemplateIsRefused) {
  fs::remove(program + "/acctTemplate.dat");
  // The template is checked before the create call, so the log stays empty although the input is
  // valid.
  EXPECT_EQ(ops->confirmRegistration(reg(kModeNew, "010", "Acct01"), kDay), Focus::Code);
  EXPECT_EQ(scope.boxes->last(), txt::kNoTemplate);
  EXPECT_TRUE(state->calls.empty());
}

TEST_F(ManagerOps, NewSetWritesItsRowAndAFailedRowDropsTheDatabase) {
  ASSERT_EQ(ops->confirmRegistration(reg(kModeNew, "010", "Acct01"), kDay), Focus::None);
  // The path is the typed folder, a slash and the database name; the backslash inside the folder
  // is kept.
  EXPECT_EQ(state->calls, std::vector<std::string>{"create D:\\Data/Acct01"});
  const SetRow r = rowOf("010");
  EXPECT_EQ(r.dataEntry, "Acct01");
  EXPECT_EQ(r.server, "srv");
  EXPECT_EQ(r.sysUser, "sa");
  EXPECT_EQ(r.databaseType, kTypeSql2000);
  EXPECT_EQ(r.state, kStateActive);
  // A new set starts with the day of its registration as its backup date.
  EXPECT_EQ(r.backupDate, kDay);
  EXPECT_EQ(r.edition, "V");
  // Built from the typed login, password and server, with the new database as Initial Catalog.
  EXPECT_EQ(r.connectString,
            "Provider=SQLOLEDB.1;User ID=sa;Password=pw;Data Source=srv;Initial Catalog=Acct01");

  // A failed backend call writes no row.
  state->calls.clear();
  // Failures are keyed by the name of the backend call. The text comes back as the last line of
  // the message shown to the user.
  state->failures["create"] = "disk full";
  EXPECT_EQ(ops->confirmRegistration(reg(kModeNew, "011", "Acct02"), kDay), Focus::Code);
  EXPECT_EQ(scope.boxes->last(), "帐套新建失败。\r\n错误提示：\r\ndisk full");
  // Scans the rows directly because rowOf would report a failure for a missing code, which is the
  // expected result here.
  for (const auto& row : cat->allRows()) EXPECT_NE(row.number, "011");
}

// A catalogue whose row writes fail, as on a full disk.
class FailingCatalogue : public ManagerCatalogue {
 public:
  using ManagerCatalogue::ManagerCatalogue;
  // Reads still go to the real file, so the checks before the write behave as usual and the error
  // arises at the moment the row is stored.
  SetRow append(const SetRow&) override { throw std::runtime_error("Disk full"); }
  void update(const SetRow&) override { throw std::runtime_error("Disk full"); }
};

TEST_F(ManagerOps, ANewDatabaseWithoutItsRowIsDropped) {
  // Opens the fixture's file a second time; what cat holds is left alone because the writes throw.
  FailingCatalogue failing(ManagerCatalogue::pathIn(folder));
  // Shares the fixture's state, so create and drop land in the same log and their order can be
  // compared.
  AccountSetOps withFailures(failing, program, fakeAdmins(state));
  EXPECT_EQ(withFailures.confirmRegistration(reg(kModeNew, "010", "Acct01"), kDay), Focus::Code);
  // The database is created before its row is written. When the row fails, the drop takes back the
  // database that would otherwise stay behind with nothing in the catalogue pointing to it.
  EXPECT_EQ(state->calls, (std::vector<std::string>{"create D:\\Data/Acct01", "drop Acct01"}));
  EXPECT_EQ(scope.boxes->last(), std::string("帐套新建失败。\r\n错误提示：\r\n") + txt::kCatalogueRowFailed + "\r\nDisk full");
  // A registration or a restore whose row fails leaves the database alone.
  state->calls.clear();
  // Registering points a row at a database that already existed, so the cleanup of a new set must
  // not run here: it would destroy the user's data.
  EXPECT_EQ(withFailures.confirmRegistration(reg(kModeRegister, "011", "OLD"), kDay), Focus::Code);
  EXPECT_TRUE(state->calls.empty());
}

// An edit changes the code, login and date of a row but not which database it stands for.
TEST_F(ManagerOps, EditUpdatesTheRowInPlace) {
  const SetRow before = rowOf("002");
  // Reads the codes afresh on each call, in table order, so it can be compared before and after
  // the edit.
  const auto order = [&] {
    std::vector<std::string> codes;
    for (const auto& r : cat->allRows()) codes.push_back(r.number);
    return codes;
  };
  const auto codesBefore = order();
  RegInput in = reg(kModeEdit, "020", "ignored");
  in.editRecNo = before.recNo;
  // With this off, the user name left in the input must not reach the row.
  in.sqlAuth = false;
  ASSERT_EQ(ops->confirmRegistration(in, kDay + 1), Focus::None);
  // Looked up by record number, because the code is what the edit changes.
  const SetRow after = *cat->row(before.recNo);
  EXPECT_EQ(after.number, "020");
  EXPECT_EQ(after.dataEntry, "LX");  // database and server stay
  EXPECT_EQ(after.server, "srv");
  EXPECT_EQ(after.sysUser, "");
  EXPECT_EQ(after.backupDate, kDay + 1);
  auto codesAfter = codesBefore;
  // Expected order: 001, 002, 003 becomes 001, 020, 003, with the rest as it was. An edit done as
  // delete and append would put 020 at the end and fail the comparison.
  std::replace(codesAfter.begin(), codesAfter.end(), std::string("002"), std::string("020"));
  EXPECT_EQ(order(), codesAfter);  // same place in the table
}

TEST_F(ManagerOps, DeleteUnregisterAndTheRecycleBin) {
  const int32_t r1 = rowOf("001").recNo;
  // Scripts one answer. It is used up by the first call, so the second deleteToBin below gets the
  // default reply and goes through.
  scope.boxes->answers = {com::kIdNo};
  ops->deleteToBin(r1);
  EXPECT_EQ(cat->row(r1)->state, kStateActive);
  ops->deleteToBin(r1);
  EXPECT_EQ(cat->row(r1)->state, kStateRecycled);
  EXPECT_EQ(scope.boxes->last(), txt::kDeleted);
  EXPECT_EQ(scope.boxes->shown.back().icon, com::MsgIcon::Information);
  // Undo sets the state back to active on the same record; the row never left the table.
  ops->undoDelete(r1);
  EXPECT_EQ(cat->row(r1)->state, kStateActive);

  // Unregister asks first; No keeps the row.
  const int32_t r2 = rowOf("002").recNo;
  scope.boxes->answers = {com::kIdNo};
  ops->unregister(r2);
  ASSERT_TRUE(cat->row(r2));
  scope.boxes->answers = {com::kIdYes};
  ops->unregister(r2);
  // Unlike deleteToBin, this removes the row itself, so there is no record left to undo.
  EXPECT_FALSE(cat->row(r2));
  EXPECT_TRUE(state->calls.empty());  // the database is untouched
}

TEST_F(ManagerOps, PermanentDelete) {
  // The databases the fake backend reports as present. A name not listed here takes the path for a
  // missing database.
  state->existing = {"HS"};
  struct Case {
    const char* code;
    std::string failure;
    const char* message;
    com::MsgIcon icon;
    bool rowStays;
  } cases[] = {
      {"003", "", txt::kDropped, com::MsgIcon::Information, false},
      {"004", "", "", com::MsgIcon::None, false},  // unreachable: the row only
  };
  for (const auto& c : cases) {
    // Clearing in each round also makes shown.front() after the loop the question asked for the
    // last case, 004.
    scope.boxes->shown.clear();
    const int32_t rec = rowOf(c.code).recNo;
    ops->dropForever(rec);
    EXPECT_EQ(cat->row(rec).has_value(), c.rowStays) << c.code;
    // An empty message means the case makes no claim about the closing box.
    if (*c.message) {
      EXPECT_EQ(scope.boxes->last(), c.message);
      EXPECT_EQ(scope.boxes->shown.back().icon, c.icon);
    }
  }
  // The log spans both cases, yet it holds calls for HS alone: existence is asked first, then the
  // drop. Row 004 is unreachable and goes without a backend call.
  EXPECT_EQ(state->calls, (std::vector<std::string>{"databaseExists HS", "drop HS"}));
  EXPECT_EQ(scope.boxes->shown.front().text, "确认要从回收站删除帐套: 004 吗？");

  // A database that no longer exists: "帐套不存在。" and the row goes.
  cat->setState(rowOf("001").recNo, kStateRecycled);
  // ZZ is not in existing, so there is nothing to drop. The row is removed all the same, or a set
  // whose database is gone could never leave the bin.
  ops->dropForever(rowOf("001").recNo);
  EXPECT_EQ(scope.boxes->last(), txt::kSetMissing);
  for (const auto& r : cat->allRows()) EXPECT_NE(r.number, "001");

  // A failing drop keeps the row; No does nothing.
  state->existing = {"LX"};
  state->failures["drop"] = "in use";
  const int32_t r2 = rowOf("002").recNo;
  ops->dropForever(r2);
  EXPECT_EQ(scope.boxes->last(), "帐套删除失败。\r\n错误提示：\r\nin use");
  EXPECT_TRUE(cat->row(r2));
  scope.boxes->answers = {com::kIdNo};
  // With the failure lifted the drop would succeed, so the row staying below can be due to the
  // answer No and nothing else.
  state->failures.clear();
  ops->dropForever(r2);
  EXPECT_TRUE(cat->row(r2));
}

TEST_F(ManagerOps, ConnectionTestTogglesTheState) {
  state->existing = {"EMB"};
  const int32_t emb = rowOf("005").recNo, dk = rowOf("004").recNo;
  // Starts from unreachable so that becoming active is a visible change.
  cat->setState(emb, kStateUnreachable);
  ops->connectionTest(emb);  // a FireBird row without a server attaches its file
  EXPECT_EQ(cat->row(emb)->state, kStateActive);
  EXPECT_TRUE(scope.boxes->shown.empty());
  // With the database gone from the fake, the same test turns the row back to unreachable.
  state->existing.clear();
  ops->connectionTest(emb);
  EXPECT_EQ(cat->row(emb)->state, kStateUnreachable);
  // There is nothing to connect to, so the user gets a message and the state stays as it was.
  ops->connectionTest(dk);  // SQL Server without a server
  EXPECT_EQ(scope.boxes->last(), txt::kNoServer);
  EXPECT_EQ(cat->row(dk)->state, kStateUnreachable);
  const int32_t r1 = rowOf("001").recNo;
  state->failures["testServer"] = "unreachable";
  ops->connectionTest(r1);
  EXPECT_EQ(cat->row(r1)->state, kStateUnreachable);
  state->failures.clear();
  // The state follows the latest result in both directions. The existing list is still empty here,
  // so for a row with a server the list has no say in the outcome.
  ops->connectionTest(r1);
  EXPECT_EQ(cat->row(r1)->state, kStateActive);
}

TEST_F(ManagerOps, BackupWritesTheDescriptorThenTheRow) {
  const std::string bakFolder = freshFolder("bak");
  const int32_t r1 = rowOf("001").recNo;
  // Passed with a trailing slash, which is dropped: the file paths below contain one slash and the
  // row stores the bare folder.
  ASSERT_TRUE(ops->backup(r1, bakFolder + "/", kDay));
  // The name is the set name followed by the two-digit year, month and day: 总账 and 060315. The
  // descriptor shares it and differs in the extension.
  const std::string bak = bakFolder + "/总账060315.bak";
  EXPECT_EQ(state->calls.back(), "backup ZZ " + bak);
  const Descriptor d = readDescriptor(bakFolder + "/总账060315.dce");
  // The third line of the descriptor records the full path of the backup file.
  EXPECT_EQ(d.lines[2], "数据库文件名:[" + bak + "]");
  EXPECT_EQ(d.kind, "Microsoft SQL Server 2000");
  EXPECT_EQ(scope.boxes->last(), "备份成功完成。已生成备份文件:[" + bak + "]");
  EXPECT_EQ(cat->row(r1)->acctPath, bakFolder);

  // A failed backup leaves the row as it was.
  std::ofstream(bak) << "old";
  // Moves the stored path away from bakFolder; otherwise a row wrongly updated after the failure
  // would look the same as an untouched one.
  SetRow changed = *cat->row(r1);
  changed.acctPath = "/elsewhere";
  cat->update(changed);
  state->failures["backup"] = "no space";
  EXPECT_FALSE(ops->backup(r1, bakFolder, kDay));
  // Two boxes in order: the overwrite question, second from the end, then the backend's error.
  EXPECT_EQ(scope.boxes->shown[scope.boxes->shown.size() - 2].text, txt::kAskOverwriteBackup);
  EXPECT_EQ(scope.boxes->last(), "no space");
  EXPECT_EQ(cat->row(r1)->acctPath, "/elsewhere");
  // Answering No to the overwrite question does nothing.
  scope.boxes->answers = {com::kIdNo};
  state->calls.clear();
  EXPECT_FALSE(ops->backup(r1, bakFolder, kDay));
  // Looks for entries that begin with "backup" instead of an empty log, since other calls may come
  // before the question.
  EXPECT_TRUE(std::none_of(state->calls.begin(), state->calls.end(),
                           [](const std::string& c) { return c.rfind("backup", 0) == 0; }));
}

TEST_F(ManagerOps, BackupAsksForTheFolderOnlyOnceTheServerAnswered) {
  int asked = 0;
  // An empty folder name means the user cancelled, and prepareBackup then returns false.
  const auto chooser = [&](const SetRow& r) {
    ++asked;
    EXPECT_EQ(r.number, "001");
    return std::string();  // cancelled
  };
  state->failures["testServer"] = "unreachable";
  EXPECT_FALSE(ops->prepareBackup(rowOf("001").recNo, chooser, kDay));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(scope.boxes->last(), txt::kConnectFailedShort);
  // The failed connection shows two boxes: the long one with the backend's text first, the short
  // one last.
  EXPECT_EQ(scope.boxes->shown.front().text, std::string(txt::kConnectFailed) + "unreachable");
  state->failures.clear();
  EXPECT_FALSE(ops->prepareBackup(rowOf("001").recNo, chooser, kDay));
  // Still one call in total: none while the server was down, one once it answered.
  EXPECT_EQ(asked, 1);
}

TEST_F(ManagerOps, BackupWithoutADescriptorIsAnError) {
  const std::string bakFolder = freshFolder("bakro");
  // A directory at that path makes opening the file fail whatever rights the test runs with, which
  // a read-only folder would not do for root.
  fs::create_directories(bakFolder + "/总账060315.dce");  // a folder where the file should go
  EXPECT_FALSE(ops->backup(rowOf("001").recNo, bakFolder, kDay));
  EXPECT_NE(scope.boxes->last().find("总账060315.dce"), std::string::npos);
  // The row is written after the descriptor, so a failure there leaves the path empty although the
  // backend's own backup reported no error.
  EXPECT_EQ(rowOf("001").acctPath, "");
}

TEST_F(ManagerOps, RestoreChecks) {
  const std::string bakFolder = freshFolder("rst");
  const std::string dce = bakFolder + "/总账060315.dce";
  // A restore reads a descriptor and needs the .bak beside it, so the valid case gets both files.
  writeDescriptor(dce, descriptorLines("总账", "ZZ", bakFolder + "/总账060315.bak", kDay, "Microsoft SQL Server 2000"));
  std::ofstream(bakFolder + "/总账060315.bak") << "bak";
  const std::string fbDce = bakFolder + "/fb060315.dce";
  writeDescriptor(fbDce, descriptorLines("fb", "FB", bakFolder + "/fb060315.bak", kDay, kTypeFirebird));
  std::ofstream(bakFolder + "/fb060315.bak") << "bak";
  // Builds input that passes the checks against the SQL Server descriptor; the cases below spoil
  // one thing each.
  auto input = [&](const std::string& code, const std::string& db, bool overwrite = false) {
    RestoreInput in;
    in.descriptorPath = dce;
    in.code = code;
    in.name = "恢复";
    in.folder = "D:\\Data";
    in.databaseName = db;
    in.overwrite = overwrite;
    in.login = {kTypeSql2000, "srv", "sa", "pw", folder};
    return in;
  };
  RestoreInput noName = input("010", "NEW");
  noName.name = "";
  RestoreInput noFolder = input("010", "NEW");
  noFolder.folder = " ";
  RestoreInput missingBak = input("010", "NEW");
  missingBak.descriptorPath = bakFolder + "/none.dce";
  // A FireBird descriptor with a login for SQL Server: the backup file exists, so the kind is what
  // gets refused.
  RestoreInput otherKind = input("010", "NEW");
  otherKind.descriptorPath = fbDce;
  struct Case {
    const char* what;
    RestoreInput in;
    const char* message;
    Focus focus;
  } cases[] = {
      {"empty code", input(" ", "NEW"), txt::kRestoreCodeEmpty, Focus::Code},
      {"empty name", noName, txt::kRestoreNameEmpty, Focus::Name},
      {"empty folder", noFolder, txt::kRestoreFolderEmpty, Focus::Folder},
      {"empty database", input("010", ""), txt::kRestoreDbEmpty, Focus::DatabaseName},
      {"not a plain name", input("010", "a/b"), txt::kDbNameNotPlain, Focus::DatabaseName},
      {"duplicate code (last row)", input("005", "NEW"), txt::kRestoreCodeDuplicate, Focus::Code},
      {"database listed, no overwrite", input("010", "lx"), txt::kRestoreDbDuplicate, Focus::DatabaseName},
      {"backup file missing", missingBak, txt::kBakMissing, Focus::Folder},
      {"other kind of server", otherKind, txt::kOtherKind, Focus::Folder},
  };
  const auto rowsBefore = cat->allRows().size();
  for (const auto& c : cases) {
    EXPECT_EQ(ops->restore(c.in, kDay), c.focus) << c.what;
    EXPECT_EQ(scope.boxes->last(), c.message) << c.what;
  }
  // Checks run before the backend is called, so a refused restore cannot have touched a database.
  EXPECT_TRUE(state->calls.empty());
  EXPECT_EQ(cat->allRows().size(), rowsBefore);
}

TEST_F(ManagerOps, RestoreOverReplacesOnlyThatServersRowInPlace) {
  const std::string bakFolder = freshFolder("rst2");
  const std::string dce = bakFolder + "/总账060315.dce";
  writeDescriptor(dce, descriptorLines("总账", "ZZ", bakFolder + "/总账060315.bak", kDay, "Microsoft SQL Server 2000"));
  std::ofstream(bakFolder + "/总账060315.bak") << "bak";
  // The same database name on another server comes first in the table.
  SetRow other = makeRow("007", "别的", "LX", "other", kTypeSql2000);
  cat->append(other);
  RestoreInput in;
  in.descriptorPath = dce;
  in.code = "030";
  in.name = "新名";
  in.folder = "D:\\Data";
  in.databaseName = "LX";
  in.overwrite = true;
  // Written in capitals on purpose: the row to replace is found by database and server, and SRV
  // has to match the stored srv.
  in.login = {kTypeSql2000, "SRV", "sa", "pw", folder};
  // Taken before the restore, which gives this row the new code 030.
  const int32_t target = rowOf("002").recNo;
  ASSERT_EQ(ops->restore(in, kDay), Focus::None);
  EXPECT_EQ(scope.boxes->last(), txt::kRestoreDone);
  // The overwrite choice reaches the backend as the trailing "replace".
  EXPECT_EQ(state->calls.back(), "restore " + bakFolder + "/总账060315.bak LX D:\\Data replace");
  EXPECT_EQ(cat->row(target)->number, "030");
  EXPECT_EQ(cat->row(target)->set, "新名");
  EXPECT_EQ(cat->row(target)->acctPath, "D:\\Data");
  // Row 007 has the same database name but sits on another server. A match by name alone could
  // have overwritten it.
  EXPECT_EQ(rowOf("007").set, "别的");
  // Restoring the same set over itself keeps its code.
  in.code = "030";
  // Code 030 now belongs to the row being replaced, so the duplicate check must leave that row
  // out.
  EXPECT_EQ(ops->restore(in, kDay), Focus::None);
  // A failed restore changes no row.
  state->failures["restore"] = "in use";
  // A code not in use yet, so a row updated despite the failure would show up as 031.
  in.code = "031";
  EXPECT_EQ(ops->restore(in, kDay), Focus::DatabaseName);
  EXPECT_EQ(scope.boxes->last(), std::string(txt::kRestoreFailed) + "in use");
  EXPECT_EQ(cat->row(target)->number, "030");
}

TEST_F(ManagerOps, LinkConnectAndSave) {
  // The first field is the SQL login switch. It is off here, while a name and password are still
  // filled in to show that they are ignored.
  LinkInput in{false, "sa", "pw", " ", kTypeSql2000};
  EXPECT_FALSE(ops->linkConnect(in, false));
  EXPECT_EQ(scope.boxes->last(), txt::kNoServerTyped);
  in.server = "srv";
  EXPECT_TRUE(ops->linkConnect(in, false));
  EXPECT_EQ(scope.boxes->last(), txt::kLinkOk);
  EXPECT_EQ(state->logins.back().user, "");  // Windows authentication sends no login
  scope.boxes->shown.clear();
  // With the second argument true, success shows no box, and FireBird is accepted without a server
  // name.
  EXPECT_TRUE(ops->linkConnect({true, "sa", "pw", "", kTypeFirebird}, true));  // the embedded engine
  EXPECT_TRUE(scope.boxes->shown.empty());
  state->failures["testServer"] = "refused";
  EXPECT_FALSE(ops->linkConnect(in, true));
  // The same argument changes the error as well: the text starts with kInitFailed.
  EXPECT_EQ(scope.boxes->last(), std::string(txt::kInitFailed) + "refused");

  // Saving does not depend on a working connection; the failure set above is still in force.
  ops->linkSave(in);
  const auto l = cat->firstSystemLink();
  ASSERT_TRUE(l);
  // The type tells the login kind: 0 for Windows authentication, 1 for a SQL login. The fixture's
  // row had 1 with sa and pw, and all three are replaced.
  EXPECT_EQ(l->type, 0);
  EXPECT_EQ(l->userId, "");
  EXPECT_EQ(l->password, "");
  EXPECT_EQ(l->serverName, "srv");
  ops->linkSave({true, "u2", "p2", "s2", kTypeSql70});
  // The second save replaces the values in the first link row, so the reader gets the new ones
  // without choosing between rows.
  EXPECT_EQ(cat->firstSystemLink()->type, 1);
  EXPECT_EQ(cat->firstSystemLink()->userId, "u2");
  EXPECT_EQ(cat->firstSystemLink()->dbmsName, kTypeSql70);
}

TEST(ManagerOpsCatalogue, NoSystemRowKeepsNothing) {
  BoxScope scope;
  const std::string folder = freshFolder("nosys");
  writeCatalogue(folder, {}, {});
  ManagerCatalogue cat(ManagerCatalogue::pathIn(folder));
  EXPECT_FALSE(cat.firstSystemLink());
  // With no link row in the catalogue, the save returns 0.
  EXPECT_EQ(cat.saveSystemLink({"1", "x", "", "s", "", 0}), 0);
  const SystemLink inactive{"0", "x", "", "s", "", 0};
  writeCatalogue(freshFolder("nosys2"), {}, {}, &inactive);
}

}  // namespace
}  // namespace fis::manager::testing
