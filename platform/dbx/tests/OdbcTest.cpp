// The ODBC code on the SQLite ODBC driver (no SQL Server or Access here), plus the connection
// texts of the SQL Server and Access kinds.
#include <gtest/gtest.h>

#include "ConnectionSuite.h"
#include "OdbcConnection.h"

namespace fis::dbx::testing {

namespace {
int databaseCounter = 0;

// Unlike the Firebird tests, nothing creates the database beforehand: SQLite makes the file itself
// when it is first used, so only the folder has to exist. The counter gives each call another
// folder, even within one test.
ConnectionParams freshDatabase() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder = testFolder(std::string("odbc_") + (info ? info->name() : "db") + "_" +
                                        std::to_string(++databaseCounter));
  ConnectionParams p;
  p.kind = kind::Odbc;
  p.odbcConnectString = "DRIVER={SQLite3};Database=" + folder + "/test.db;Timeout=2000;";
  return p;
}
}  // namespace

Backend backendUnderTest() {
  Backend b;
  b.name = "sqlite-odbc";
  b.open = [] { return openConnection(freshDatabase()); };
  b.typesTable =
      "create table T_TYPES (F_INT integer, F_FLOAT double, F_NUM numeric(18,4), F_TEXT varchar(40), "
      "F_DATE date, F_STAMP timestamp, F_MEMO text)";
  // The driver reports numeric columns as SQL_DOUBLE and "text" as a long text.
  b.types = {{"F_INT", FieldType::Integer},  {"F_FLOAT", FieldType::Float}, {"F_NUM", FieldType::Float},
             {"F_TEXT", FieldType::String},  {"F_DATE", FieldType::Date},   {"F_STAMP", FieldType::DateTime},
             {"F_MEMO", FieldType::Memo}};
  b.textTable = "create table T_TEXT (ID integer, S varchar(200), M text)";
  return b;
}

namespace {

TEST(Odbc, DialectFollowsTheDriver) {
  auto c = openConnection(freshDatabase());
  // The parameters say only that the kind is ODBC, so the dialect must come from the driver
  // actually connected.
  EXPECT_EQ(c->dialect().id(), SqlDialect::Sqlite);
}

TEST(Odbc, ProceduresOnADatabaseWithoutThem) {
  auto c = openConnection(freshDatabase());
  // The listing stays empty without raising, while the call on the next line fails, which is how
  // the Firebird connection treats an unknown procedure too.
  EXPECT_TRUE(c->procedureParams("P_ANY").empty());
  EXPECT_THROW(c->callProcedure("P_ANY", {Variant(1)}), DbError);
  EXPECT_THROW(c->callProcedure("P; drop table X", {}), DbError);  // never written into a call
}

TEST(Odbc, ConnectionTextsOfTheKinds) {
  struct Case {
    int kind;
    const char* host;
    const char* database;
    const char* user;
    const char* password;
    const char* expected;
  };
  // A port after a comma in the host moves to PORT, without its blank. An empty user asks for a
  // trusted connection in place of UID and PWD. Values with special characters are put in braces
  // and a closing brace is doubled, so "p}w;x" becomes "{p}}w;x}". For Access, the user "admin"
  // with an empty password leaves no trace in the text.
  const Case cases[] = {
      {kind::SqlServer, "db1", "acct", "sa", "pw", "DRIVER={FreeTDS};SERVER=db1;DATABASE=acct;UID=sa;PWD=pw;ClientCharset=UTF-8;"},
      {kind::SqlServer, "db1, 1433", "acct", "", "", "DRIVER={FreeTDS};SERVER=db1;PORT=1433;DATABASE=acct;Trusted_Connection=Yes;ClientCharset=UTF-8;"},
      {kind::SqlServer, "db1", "a;b", "sa", "p}w;x", "DRIVER={FreeTDS};SERVER=db1;DATABASE={a;b};UID=sa;PWD={p}}w;x};ClientCharset=UTF-8;"},
      {kind::Access, "", "/data/k3.mdb", "admin", "", "DRIVER={FreeTDS};DBQ=/data/k3.mdb;"},
  };
  for (const Case& c : cases) {
    ConnectionParams p;
    p.kind = c.kind;
    p.host = c.host;
    p.database = c.database;
    p.user = c.user;
    p.password = c.password;
    EXPECT_EQ(OdbcConnection::connectString(p, "FreeTDS"), c.expected);
  }
  ConnectionParams p;
  p.kind = kind::Access;
  p.database = "/x.mdb";
  // A driver given as a library path is written bare, whereas a driver name stands in braces.
  EXPECT_EQ(OdbcConnection::connectString(p, "/usr/lib/odbc/libmdbodbc.so"), "DRIVER=/usr/lib/odbc/libmdbodbc.so;DBQ=/x.mdb;");
}

TEST(Odbc, UnreachableDatabasesFailWithTheDriverMessage) {
  struct Case {
    const char* name;
    ConnectionParams params;
  };
  ConnectionParams sqlServer;
  sqlServer.kind = kind::SqlServer;
  sqlServer.host = "127.0.0.1,1";  // nothing listens there
  sqlServer.database = "acct";
  sqlServer.user = "sa";
  ConnectionParams access;
  access.kind = kind::Access;
  // The folder is real but the file is not, so the failure concerns the database file itself.
  access.database = testFolder("odbc_missing") + "/missing.mdb";
  ConnectionParams noDriver;
  noDriver.kind = kind::Odbc;
  noDriver.odbcConnectString = "DRIVER={No Such Driver};Database=x;";
  ConnectionParams badKind;
  // No kind has this number; it must be refused with DbError like a failed connection, and not
  // fall back to some backend.
  badKind.kind = 7;
  const Case cases[] = {{"sql server", sqlServer}, {"access", access}, {"no driver", noDriver}, {"kind 7", badKind}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      openConnection(c.params);
      // Reached only when no error was raised. It records a failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
      // Wording varies with the driver, so only the presence of a message is checked.
      EXPECT_STRNE(e.what(), "");
    }
  }
}

}  // namespace
}  // namespace fis::dbx::testing
