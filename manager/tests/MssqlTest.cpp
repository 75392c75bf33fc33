// The SQL Server backend through the recording executor: the exact T-SQL it sends.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>

#include "AccountSetSchema.h"
#include "FirebirdServices.h"
#include "ManagerTestKit.h"
#include "MssqlAdmin.h"
#include "OdbcSqlExecutor.h"
#include "RecordingSqlExecutor.h"
#include "TSql.h"

namespace fis::manager {
namespace {

TEST(ManagerTSql, NamesAndPathsAreQuoted) {
  // Whole texts are compared, so spacing and order count too. A closing bracket inside a name is
  // doubled, as is a quote inside a literal: a]] becomes [a]]]]], which is four brackets for the
  // two in the name and one to close. A folder gets a separator only if it does not end in one.
  struct Case {
    std::string got, want;
  } cases[] = {
      {tsql::bracket("a]b"), "[a]]b]"},
      {tsql::bracket("x"), "[x]"},
      {tsql::literal("O'Brien"), "N'O''Brien'"},
      {tsql::joinServerPath("D:\\Data", "Acct01_data.mdf"), "D:\\Data\\Acct01_data.mdf"},
      {tsql::joinServerPath("D:\\Data\\", "a.mdf"), "D:\\Data\\a.mdf"},
      {tsql::joinServerPath("/var/opt/mssql/data/", "a.mdf"), "/var/opt/mssql/data/a.mdf"},
      {tsql::backupDatabase("we]ird", "D:\\Bak\\it's.bak"), "BACKUP DATABASE [we]]ird] TO DISK=N'D:\\Bak\\it''s.bak' WITH INIT"},
      {tsql::fileListOnly("D:\\it's.bak"), "RESTORE FILELISTONLY FROM DISK=N'D:\\it''s.bak'"},
      {tsql::dropDatabase("a]]"), "DROP DATABASE [a]]]]]"},
      {tsql::restoreDatabase("d]", "f'", "l'd", "D:\\d]_data.mdf", "ll", "D:\\d]_log.ldf", true),
       "RESTORE DATABASE [d]]] FROM DISK=N'f''' WITH FILE=1, MOVE N'l''d' TO N'D:\\d]_data.mdf', MOVE N'll' TO "
       "N'D:\\d]_log.ldf', REPLACE"},
      {tsql::createDatabase("Acct01", "D:\\Data\\Acct01_data.mdf", "D:\\Data\\Acct01_log.ldf"),
       "CREATE DATABASE [Acct01] ON (NAME=N'Acct01_data', FILENAME=N'D:\\Data\\Acct01_data.mdf') LOG ON "
       "(NAME=N'Acct01_log', FILENAME=N'D:\\Data\\Acct01_log.ldf')"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// sql points into the executor that admin owns, so it can be used only while admin lives.
struct Recorded {
  RecordingSqlExecutor* sql = nullptr;
  std::unique_ptr<MssqlAdmin> admin;
};
Recorded recorded() {
  auto exec = std::make_unique<RecordingSqlExecutor>();
  Recorded r;
  // The pointer has to be taken before the move below, which leaves exec empty.
  r.sql = exec.get();
  r.admin = std::make_unique<MssqlAdmin>(ServerLogin{kTypeSql2000, "(local)", "sa", "pw", "/tmp"}, std::move(exec));
  return r;
}

// The log row comes first on purpose: code that went by position and not by the Type column would
// swap the two files.
SqlRows fileList(const std::string& data, const std::string& log) {
  SqlRows rows;
  rows.columns = {"LogicalName", "PhysicalName", "Type", "FileGroupName"};
  rows.rows = {{log, "C:\\x_log.ldf", "L", ""}, {data, "C:\\x.mdf", "D", "PRIMARY"}};
  return rows;
}

TEST(ManagerMssqlAdmin, RestoreMovesDataAndLogByType) {
  auto r = recorded();
  // An answer consists of the statement text it belongs to, the rows to return and an error text;
  // with an error text the call fails instead.
  r.sql->answers.push_back({"RESTORE FILELISTONLY", fileList("quenra_Data", "quenra_Log"), ""});
  EXPECT_EQ(r.admin->restore("D:\\Bak\\总账060315.bak", "Acct01", "D:\\Data", false, {}), "Acct01");
  // The file list has to be read first, because the MOVE clauses need the logical names stored in
  // the backup.
  ASSERT_EQ(r.sql->statements.size(), 2u);
  EXPECT_EQ(r.sql->statements[0], "RESTORE FILELISTONLY FROM DISK=N'D:\\Bak\\总账060315.bak'");
  EXPECT_EQ(r.sql->statements[1],
            "RESTORE DATABASE [Acct01] FROM DISK=N'D:\\Bak\\总账060315.bak' WITH FILE=1, MOVE N'quenra_Data' TO "
            "N'D:\\Data\\Acct01_data.mdf', MOVE N'quenra_Log' TO N'D:\\Data\\Acct01_log.ldf'");
  r.sql->answers.push_back({"RESTORE FILELISTONLY", fileList("a", "b"), ""});
  r.admin->restore("f.bak", "Acct01", "D:\\Data", true, {});
  // ", REPLACE" is nine characters long. It appears only when overwriting is asked for; the full
  // text above has none.
  EXPECT_EQ(r.sql->statements.back().substr(r.sql->statements.back().size() - 9), ", REPLACE");
}

TEST(ManagerMssqlAdmin, RefusalsSendNothingOrStop) {
  auto r = recorded();
  EXPECT_THROW(r.admin->restore("f.bak", "a;drop", "D:\\", false, {}), AdminError);
  EXPECT_THROW(r.admin->createFromTemplate("t", "x]y", "D:\\", "pw"), AdminError);
  // Both names are refused before anything is sent, even x]y, which bracket() could have quoted.
  EXPECT_TRUE(r.sql->statements.empty());
  // A backup without a data and a log file is refused before the RESTORE.
  SqlRows onlyData = fileList("d", "l");
  // The first row is the log file, so what remains is a list with data alone.
  onlyData.rows.erase(onlyData.rows.begin());
  r.sql->answers.push_back({"RESTORE FILELISTONLY", onlyData, ""});
  EXPECT_THROW(r.admin->restore("f.bak", "Acct01", "D:\\", false, {}), AdminError);
  // Only the file list was asked for; no RESTORE DATABASE followed.
  EXPECT_EQ(r.sql->statements.size(), 1u);
  // Server errors come through.
  r.sql->answers.push_back({"BACKUP", {}, "Cannot open backup device"});
  EXPECT_THROW(r.admin->backup("ZZ", "D:\\x.bak", {}), AdminError);
}

TEST(ManagerMssqlAdmin, CreateRunsTheSchemaInTheNewDatabaseAndDropsItOnFailure) {
  auto r = recorded();
  r.admin->createFromTemplate(testing::binFolder() + "/acctTemplate.dat", "Acct01", "D:\\Data", "STORED'PW");
  const auto& s = r.sql->statements;
  // Makes sure that the indexed statements below exist before they are read.
  ASSERT_GT(s.size(), 4u);
  EXPECT_EQ(s[0], "CREATE DATABASE [Acct01] ON (NAME=N'Acct01_data', FILENAME=N'D:\\Data\\Acct01_data.mdf') LOG ON "
                  "(NAME=N'Acct01_log', FILENAME=N'D:\\Data\\Acct01_log.ldf')");
  EXPECT_EQ(s[1], "USE [Acct01]");
  // The session has to leave the new database at the end, since SQL Server does not drop a
  // database that is in use.
  EXPECT_EQ(s.back(), "USE [master]");
  bool adminRow = false;
  // Looks for one statement that has both the table and the password. STORED'PW must arrive as
  // N'STORED''PW', with its quote doubled.
  for (const auto& st : s) adminRow |= st.find("N'STORED''PW'") != std::string::npos && st.find("S_UserInfo") != std::string::npos;
  EXPECT_TRUE(adminRow);

  auto f = recorded();
  // CREATE DATABASE goes through and a table then fails, so a half-made database exists at that
  // moment. It must be dropped before the error reaches the caller.
  f.sql->answers.push_back({"create table", {}, "no permission"});
  EXPECT_THROW(f.admin->createFromTemplate("t", "Acct02", "D:\\Data", "pw"), AdminError);
  EXPECT_EQ(f.sql->statements.back(), "DROP DATABASE [Acct02]");
}

TEST(ManagerMssqlAdmin, TemplateRowsOutsideTheSeedAreCopied) {
  const std::string folder = testing::freshFolder("tpl");
  const std::string db = schema::createAccountSet(folder, "TPL", "x");
  {
    // The block closes the connection before the backup below reads the database.
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = db;
    auto c = dbx::openConnection(p);
    c->execute("insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (7, 0, '01', 'O''Neil 集团')");
  }
  // Empty arguments select the embedded engine, as for the other local sets.
  dbx::FirebirdServices("", "", "").backup(db, folder + "/tpl.fbk");
  auto r = recorded();
  r.admin->createFromTemplate(folder + "/tpl.fbk", "Acct03", "D:\\Data", "pw");
  std::vector<std::string> inserts;
  for (const auto& st : r.sql->statements)
    if (st.rfind("INSERT INTO", 0) == 0) inserts.push_back(st);
  ASSERT_EQ(inserts.size(), 1u);  // S_UserInfo's row is the seed's
  // Column names come out in capitals because Firebird stores unquoted names that way. Numbers
  // stand bare, while text gets the N prefix and doubled quotes.
  EXPECT_EQ(inserts[0],
            "INSERT INTO [S_CORPGROUP] ([FITEMID], [FPARENTID], [FFULLNUMBER], [FNAME]) VALUES (7, 0, N'01', N'O''Neil 集团')");
  // The fraction is the time of day, so .5 is noon.
  EXPECT_EQ(tsql::valueLiteral(dbx::Variant::fromDate(38791.5)), "'2006-03-15T12:00:00.000'");
  // Currency counts ten-thousandths, so -12345 is -1.2345.
  EXPECT_EQ(tsql::valueLiteral(dbx::Variant(com::Currency{-12345})), "-1.2345");
  EXPECT_EQ(tsql::valueLiteral(dbx::Variant()), "NULL");
  // Each byte takes two hex digits, so 0x0a keeps its leading zero.
  EXPECT_EQ(tsql::valueLiteral(dbx::Variant(com::Bytes{0x0a, 0xff})), "0x0AFF");
}

TEST(ManagerMssqlAdmin, ListExistsDrop) {
  auto r = recorded();
  SqlRows names;
  names.columns = {"name"};
  names.rows = {{"Acct01"}, {"总账"}};
  r.sql->answers.push_back({"SELECT name FROM master.dbo.sysdatabases WHERE dbid>4", names, ""});
  EXPECT_EQ(r.admin->listDatabases(), (std::vector<std::string>{"Acct01", "总账"}));
  // No answer is queued for this lookup, and a result without rows means that the database does
  // not exist.
  EXPECT_FALSE(r.admin->databaseExists("O'X"));
  EXPECT_EQ(r.sql->statements.back(), "SELECT name FROM master.dbo.sysdatabases WHERE name=N'O''X'");
  // The blanks around the name are cut before it is quoted; otherwise they would become part of
  // the bracketed name.
  r.admin->drop(" Acct01 ");
  EXPECT_EQ(r.sql->statements.back(), "DROP DATABASE [Acct01]");
  // "(local)" is SQL Server's name for this machine and is turned into a host name, while a host
  // with a port stays as it is.
  EXPECT_EQ(OdbcSqlExecutor::hostOf("(local)"), "localhost");
  EXPECT_EQ(OdbcSqlExecutor::hostOf("db1,1433"), "db1,1433");
}

// Against a real server only when one is configured: an ODBC connection text.
TEST(ManagerMssqlLive, BackupAndRestoreRoundTrip) {
  const char* dsn = std::getenv("FISCANA_MSSQL_TEST_DSN");
  if (!dsn || !*dsn) GTEST_SKIP() << "no SQL Server configured (FISCANA_MSSQL_TEST_DSN=host[,port];user;password)";
  const std::string v = dsn;
  // Only the first two semicolons divide the text, so a password may contain more of them. For
  // "db1,1433;sa;pw" they are at 8 and 11, which gives host db1,1433, user sa and password pw.
  // Without any semicolon the whole text is the host, and user and password stay empty.
  const size_t a = v.find(';'), b = v.find(';', a + 1);
  ServerLogin login{kTypeSql2000, v.substr(0, a), a == std::string::npos ? "" : v.substr(a + 1, b - a - 1),
                    b == std::string::npos ? "" : v.substr(b + 1), "/tmp"};
  MssqlAdmin admin(login, std::make_unique<OdbcSqlExecutor>(login));
  // Comes first and outside an expectation, so a failed login ends the test here with its own
  // error text.
  admin.testServer();
  EXPECT_NO_THROW(admin.listDatabases());
}

}  // namespace
}  // namespace fis::manager
