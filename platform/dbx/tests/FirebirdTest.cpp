// Firebird through the embedded engine: a fresh database file per test, no server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ConnectionSuite.h"
#include "DatabaseError.h"
#include "DbPacket.h"
#include "FirebirdConnection.h"
#include "FirebirdEnv.h"

namespace fis::dbx::testing {

namespace {
int databaseCounter = 0;

// Creates the database file as well as its parameters, so the caller can open it at once.
// GoogleTest has no current test info outside a running test, hence the "db" fallback. The counter
// keeps folders apart when one test asks for several databases, as in fb_AttachTargets_1 and
// fb_AttachTargets_2.
ConnectionParams freshDatabase() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string folder = testFolder(std::string("fb_") + (info ? info->name() : "db") + "_" +
                                        std::to_string(++databaseCounter));
  ConnectionParams p;
  p.kind = kind::Firebird;
  p.database = folder + "/TEST.FDB";
  FirebirdConnection::createDatabase(p);
  return p;
}
}  // namespace

Backend backendUnderTest() {
  Backend b;
  b.name = "firebird";
  // Each call creates another database file, so connections opened through it never see each
  // other's tables.
  b.open = [] { return openConnection(freshDatabase()); };
  b.typesTable =
      "create table T_TYPES (F_INT integer, F_FLOAT double precision, F_NUM numeric(18,4), F_TEXT varchar(40), "
      "F_DATE date, F_STAMP timestamp, F_MEMO blob sub_type text)";
  // F_NUM is BCD because numeric(18,4) stays within four decimals; a numeric(18,6) column is
  // reported as FMTBcd instead.
  b.types = {{"F_INT", FieldType::Integer},  {"F_FLOAT", FieldType::Float}, {"F_NUM", FieldType::BCD},
             {"F_TEXT", FieldType::String},  {"F_DATE", FieldType::Date},   {"F_STAMP", FieldType::DateTime},
             {"F_MEMO", FieldType::Memo}};
  b.textTable = "create table T_TEXT (ID integer, S varchar(200), M blob sub_type text)";
  return b;
}

namespace {

// Gives each test an open connection to its own new database. The parameters are kept beside it so
// that a test can address the same file again: to create over it, to derive a missing path or to
// hand it to another process.
class Firebird : public ::testing::Test {
 protected:
  void SetUp() override {
    params_ = freshDatabase();
    conn_ = openConnection(params_);
  }
  ConnectionParams params_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(Firebird, MoreColumnTypesMapToFieldTypes) {
  conn_->execute(
      "create table T_MORE (A smallint, B bigint, C numeric(9,2), D numeric(18,6), E char(5), F float, "
      "G time, H blob sub_type binary, I boolean, J varchar(10) character set octets, K decimal(4,1))");
  const auto cols = conn_->describe("select * from T_MORE");
  struct Case {
    FieldType type;
    int size, precision, scale;
  };
  // One row per column of T_MORE, in declaration order. Sizes are set for the fixed text and the
  // octets column only, while precision and scale belong to the scaled numbers. The precision is
  // that of the storage type, not the declared one.
  const Case cases[] = {{FieldType::SmallInt, 0, 0, 0}, {FieldType::LargeInt, 0, 0, 0}, {FieldType::BCD, 0, 9, 2},
                        {FieldType::FMTBcd, 0, 18, 6},  {FieldType::FixedChar, 5, 0, 0}, {FieldType::Float, 0, 0, 0},
                        {FieldType::Time, 0, 0, 0},     {FieldType::Blob, 0, 0, 0},      {FieldType::Boolean, 0, 0, 0},
                        {FieldType::VarBytes, 10, 0, 0}, {FieldType::BCD, 0, 9, 1}};  // decimal(4,1) is kept in an integer
  // Must stop the test on a mismatch, since the loop below indexes `cases` by the number of
  // described columns.
  ASSERT_EQ(cols.size(), std::size(cases));
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    EXPECT_EQ(static_cast<int>(cols[i].type), static_cast<int>(cases[i].type));
    EXPECT_EQ(cols[i].size, cases[i].size);
    EXPECT_EQ(cols[i].precision, cases[i].precision);
    EXPECT_EQ(cols[i].scale, cases[i].scale);
  }
}

TEST_F(Firebird, ValuesOfMoreTypes) {
  conn_->execute("create table T_V (A smallint, B bigint, C numeric(9,2), D numeric(18,6), E char(5), I boolean, "
                 "H blob sub_type binary, G time)");
  const com::Bytes blob = {0, 1, 2, 255, 0};
  // The values are bound in kinds that differ from some columns on purpose: a text goes into
  // numeric(9,2) and a double into numeric(18,6), so the binding has to convert them. The day
  // fraction 0.5 is noon.
  conn_->execute("insert into T_V values (?,?,?,?,?,?,?,?)",
                 {Variant(-7), Variant(int64_t{9000000000}), Variant("12.34"), Variant(1.5), Variant("ab"), Variant(true),
                  Variant(blob), Variant::fromDate(0.5)});
  const auto rs = conn_->query("select * from T_V");
  ASSERT_EQ(rs.rows.size(), 1u);
  const Row& r = rs.rows[0];
  EXPECT_EQ(r[0], Variant(-7));
  EXPECT_EQ(r[1], Variant(int64_t{9000000000}));
  // Currency counts ten-thousandths, so 12.34 read from a column with two decimals becomes 12.34 *
  // 10000 = 123400.
  EXPECT_EQ(r[2], Variant(com::Currency{123400}));
  // Six decimals do not fit Currency's four, so this column is compared as a floating-point
  // number.
  EXPECT_DOUBLE_EQ(r[3].toDouble(), 1.5);
  EXPECT_EQ(r[4], Variant("ab"));  // trailing blanks of a char column dropped
  EXPECT_EQ(r[5], Variant(true));
  EXPECT_EQ(r[6], Variant(blob));
  // The tolerance of 1e-9 day is about 0.09 milliseconds, just under the engine's time step of 0.1
  // millisecond.
  EXPECT_NEAR(r[7].toDate().days, 0.5, 1e-9);
}

// Rows go from the message buffer straight into the packet; the packet must be the one the
// rows as values give, for every column type, Null, padded and empty texts and blobs.
TEST_F(Firebird, PacketStraightFromTheMessageIsThePacketOfTheRows) {
  conn_->execute("create table T_P (A smallint, B bigint, C numeric(9,2), D numeric(18,6), E char(5), I boolean, "
                 "H blob sub_type binary, G time, N integer, F float, X double precision, T date, S timestamp, "
                 "V varchar(20), O varchar(6) character set octets, Q char(4) character set octets, "
                 "M blob sub_type text, Y numeric(18,4))");
  const com::Bytes blob = {0, 1, 2, 255, 0};
  // The first row holds values that a direct copy could easily get wrong: a leap day, a time on
  // day zero of the OLE calendar, multi-byte texts, octets with a zero byte inside, a char value
  // shorter than its column, and a negative amount that needs far more than 32 bits
  // (-92233720368.5477).
  conn_->execute("insert into T_P values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {Variant(-7), Variant(int64_t{9000000000}), Variant("12.34"), Variant(1.5), Variant("ab"),
                  Variant(true), Variant(blob), Variant::fromDate(0.5), Variant(42), Variant(0.25), Variant(-1e300),
                  Variant::fromDate(com::encodeDate(2024, 2, 29)),
                  Variant::fromDate(com::encodeDate(1899, 12, 30) + com::encodeTime(23, 59, 59, 999)),
                  Variant("科目 "), Variant(com::Bytes{' ', 0, 'x'}), Variant(com::Bytes{'a', ' '}), Variant("备注\n"),
                  Variant(com::Currency{-922337203685477})});
  // One Null for each of the 18 columns; the count must follow the table when a column is added.
  std::vector<Variant> nulls(18, Variant::null());
  conn_->execute("insert into T_P values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", nulls);
  // Empty values beside columns left out, which become Null: the packet has to keep an empty text
  // or blob apart from a Null.
  conn_->execute("insert into T_P (E, V, O, M, H) values ('', '', ?, '', ?)", {Variant(com::Bytes{}), Variant(com::Bytes{})});
  // With blobs the values go one by one; without, the rows are laid out in the packet.
  for (const char* sql : {"select * from T_P", "select A, B, C, D, E, I, G, N, F, X, T, S, V, O, Q, Y from T_P"}) {
    SCOPED_TRACE(sql);
    const auto rs = conn_->query(sql);
    ASSERT_EQ(rs.rows.size(), 3u);
    // The reference packet, built from the rows as values through addRow. The packet read through
    // the cursor must equal it byte for byte.
    dataset::DataPacketWriter rows(fieldDefsOf(rs.columns));
    for (const Row& r : rs.rows) rows.addRow(r);
    // -1 reads to the end, 2 stops after two of the three rows. Each pass opens its own cursor,
    // because reading moves it forward.
    for (int64_t max : {-1, 2}) {
      SCOPED_TRACE(max);
      auto cur = conn_->openCursor(sql);
      int64_t n = 0;
      const com::Bytes straight = readPacket(*cur, max, &n);
      cur->close();
      if (max < 0) {
        EXPECT_EQ(n, 3);
        // The shared writer is finished in this branch only, which runs once per statement; the
        // limited pass below fills a writer of its own with the first two rows.
        EXPECT_EQ(straight, rows.finish());
      } else {
        dataset::DataPacketWriter two(fieldDefsOf(rs.columns));
        two.addRow(rs.rows[0]);
        two.addRow(rs.rows[1]);
        EXPECT_EQ(straight, two.finish());
      }
    }
  }
}

// Rows read into a packet of other field kinds convert as addRow converts them; a value the
// packet's field refuses raises, and the rows before it stay.
TEST_F(Firebird, RowsReadIntoFieldsOfOtherKindsConvert) {
  conn_->execute("create table T_K (N integer, V varchar(10), T date, Y numeric(18,4))");
  conn_->execute("insert into T_K values (1, '25', date '2024-03-01', 1.5)");
  conn_->execute("insert into T_K values (2, 'x', null, null)");
  // Each field differs in kind from its column: integer to text, text to integer, date to text and
  // numeric to float. This keeps the read from being a plain copy of the message buffer.
  dataset::FieldDefs fields = {{.name = "N", .type = dataset::FieldType::String, .size = 5},
                               {.name = "V", .type = dataset::FieldType::Integer},
                               {.name = "T", .type = dataset::FieldType::String, .size = 30},
                               {.name = "Y", .type = dataset::FieldType::Float}};
  const auto rs = conn_->query("select * from T_K");
  dataset::DataPacketWriter expected(fields);
  expected.addRow(rs.rows[0]);
  dataset::DataPacketWriter w(fields);
  auto cur = conn_->openCursor("select * from T_K");
  // With a limit of 1 the cursor hands over one row and stays on its place, so the next call on
  // the same writer continues with the second row.
  EXPECT_EQ(cur->readInto(w, 1), 1);
  EXPECT_THROW(cur->readInto(w, 1), dataset::DatabaseError);  // "x" is no integer
  cur->close();
  // In the failing row N = 2 comes before the bad V, so part of that row may already have been
  // converted when the error is raised. None of it may remain: the row count is still 1 and the
  // finished bytes equal a packet of the first row alone.
  EXPECT_EQ(w.rowCount(), 1u);
  EXPECT_EQ(w.finish(), expected.finish());
}

TEST_F(Firebird, StoredProcedureParametersAreListed) {
  // P_SUM suspends twice, so it yields two rows that differ in N. P_EXEC below has no suspend and
  // returns its output once. callProcedure must serve both forms and give the results as rows.
  conn_->execute(
      "create procedure P_SUM (A integer, B double precision, C numeric(18,4), D varchar(20)) "
      "returns (R varchar(60), N integer) as begin R = D || '=' || cast(A + C as varchar(30)); N = 1; suspend; "
      "N = 2; suspend; end");
  conn_->execute("create procedure P_EXEC (A integer) returns (R integer) as begin R = A * 2; end");
  struct Case {
    const char* name;
    FieldType type;
    ParamDirection dir;
  };
  // Inputs come first and outputs after them, each group in declaration order. The same list is
  // expected for the lower-case name.
  const Case cases[] = {{"A", FieldType::Integer, ParamDirection::In},
                        {"B", FieldType::Float, ParamDirection::In},
                        {"C", FieldType::BCD, ParamDirection::In},
                        {"D", FieldType::String, ParamDirection::In},
                        {"R", FieldType::String, ParamDirection::Out},
                        {"N", FieldType::Integer, ParamDirection::Out}};
  for (const char* name : {"P_SUM", "p_sum"}) {
    const auto params = conn_->procedureParams(name);
    ASSERT_EQ(params.size(), std::size(cases)) << name;
    for (size_t i = 0; i < params.size(); ++i) {
      EXPECT_EQ(params[i].name, cases[i].name);
      EXPECT_EQ(static_cast<int>(params[i].type), static_cast<int>(cases[i].type)) << params[i].name;
      EXPECT_EQ(params[i].direction, cases[i].dir) << params[i].name;
    }
  }
  EXPECT_EQ(conn_->procedureParams("P_SUM")[3].size, 20);
  // Asking for the parameters of an unknown procedure gives an empty list, whereas calling it,
  // further down, raises DbError. Callers cannot take an empty list as proof that the procedure
  // exists.
  EXPECT_TRUE(conn_->procedureParams("NO_SUCH_PROC").empty());

  // Currency{5000} is 0.5, so A + C is 1.5, and the four decimals of C make the text "1.5000". The
  // quote in "x'y" must arrive unchanged as a parameter value.
  const auto rows = conn_->callProcedure("p_sum", {Variant(1), Variant(2.0), Variant(com::Currency{5000}), Variant("x'y")});
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][0].toString(), "x'y=1.5000");
  EXPECT_EQ(rows.rows[1][1].toInt32(), 2);
  // A procedure without suspend still gives a result set, here of one row: 21 * 2 = 42.
  const auto one = conn_->callProcedure("P_EXEC", {Variant(21)});
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0][0].toInt32(), 42);
  EXPECT_THROW(conn_->callProcedure("NO_SUCH_PROC", {}), DbError);
  // The dialect's call text reads a selectable procedure.
  const auto viaDialect = conn_->query(conn_->dialect().procedureCall("P_SUM", "1, 2, 3, 'k'"));
  EXPECT_EQ(viaDialect.rows.size(), 2u);
}

TEST_F(Firebird, TrailingSemicolonIsAccepted) {
  conn_->execute("create table T_S (A integer);");
  // The result is the number of rows affected. Blanks before the semicolon and blanks or a line
  // feed after it must not disturb the statement.
  EXPECT_EQ(conn_->execute("insert into T_S values (1) ;  \n"), 1);
  EXPECT_EQ(conn_->query("select * from T_S;").rows.size(), 1u);
}

TEST_F(Firebird, SecondProcessOpensTheSameFile) {
  conn_->execute("create table T_P (A integer)");
  conn_->execute("insert into T_P values (7)");
  // isql-fb runs the embedded engine in its own process while this one holds the file.
  const std::string out = params_.database + ".out";
  // FIREBIRD points the child process at the same root folder, so both engines read the same
  // configuration. Errors are sent to the same file as the output, which lets the checks below see
  // and print them.
  const std::string cmd = "echo 'select A from T_P;' | FIREBIRD='" + prepareFirebirdRoot() + "' isql-fb -q -u SYSDBA '" +
                          params_.database + "' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find('7'), std::string::npos) << text;
  EXPECT_EQ(text.find("incompatible"), std::string::npos) << text;
}

// SuperClassic is the mode in which several processes may hold one database file open through the
// embedded engine; SecondProcessOpensTheSameFile depends on it.
TEST_F(Firebird, RootFolderSetsSharedServerMode) {
  const std::string root = prepareFirebirdRoot();
  std::ifstream conf(root + "/firebird.conf");
  const std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ServerMode = SuperClassic"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(root + "/plugins"));
  // The engine finds its root through this variable, so it must name the very folder whose
  // configuration was just read.
  EXPECT_STREQ(std::getenv("FIREBIRD"), root.c_str());
}

TEST_F(Firebird, CreatingOverAnExistingFileFails) {
  // SetUp has already created this file, and creation must refuse to replace it.
  EXPECT_THROW(FirebirdConnection::createDatabase(params_), DbError);
  ConnectionParams missing = params_;
  missing.database += ".missing";
  // Opening must not create a missing file quietly; only createDatabase makes one.
  EXPECT_THROW(openConnection(missing), DbError);
}

TEST_F(Firebird, AttachTargets) {
  struct Case {
    const char* host;
    const char* database;
    const char* target;
  };
  // An empty or blank host leaves the bare path, which the embedded engine opens. Otherwise the
  // host goes before the path with a colon, and a port stays attached to it by its slash:
  // "dbhost/3051" gives "dbhost/3051:/data/A.FDB".
  const Case cases[] = {{"", "/data/A.FDB", "/data/A.FDB"},
                        {"  ", "/data/A.FDB", "/data/A.FDB"},
                        {"dbhost", "/data/A.FDB", "dbhost:/data/A.FDB"},
                        {"dbhost/3051", "/data/A.FDB", "dbhost/3051:/data/A.FDB"}};
  for (const Case& c : cases) {
    ConnectionParams p;
    p.host = c.host;
    p.database = c.database;
    EXPECT_EQ(FirebirdConnection::attachTarget(p), c.target);
  }
}

TEST_F(Firebird, ClosedConnectionRefusesWork) {
  // The object stays alive after close, so further work has to fail with DbError instead of
  // touching a session that has ended.
  conn_->close();
  EXPECT_FALSE(conn_->isOpen());
  EXPECT_THROW(conn_->query("select 1 from rdb$database"), DbError);
  EXPECT_THROW(conn_->execute("select 1 from rdb$database"), DbError);
}

TEST_F(Firebird, CursorKeepsTheSessionAfterTheConnectionObjectIsGone) {
  conn_->execute("create table T_C (A integer)");
  for (int i = 0; i < 3; ++i) conn_->execute("insert into T_C values (?)", {Variant(i)});
  auto cur = conn_->openCursor("select A from T_C order by A");
  // Destroys the connection object while the cursor is still open. The cursor must keep what it
  // needs of the session alive until the last row is read.
  conn_.reset();
  Row row;
  int n = 0;
  while (cur->fetch(row)) EXPECT_EQ(row[0].toInt32(), n++);
  // Without this count the test would pass even if the first fetch found nothing.
  EXPECT_EQ(n, 3);
}

// A Firebird server is used only when FISCANA_FB_SERVER names one ("localhost" or
// "host/port"), with FISCANA_FB_SERVER_PATH a database path on it and FISCANA_FB_SERVER_USER
// and FISCANA_FB_SERVER_PASSWORD its login.
TEST(FirebirdServer, OpensThroughAServer) {
  const char* host = std::getenv("FISCANA_FB_SERVER");
  const char* path = std::getenv("FISCANA_FB_SERVER_PATH");
  if (!host || !path) GTEST_SKIP() << "no Firebird server configured";
  ConnectionParams p;
  p.host = host;
  p.database = path;
  if (const char* u = std::getenv("FISCANA_FB_SERVER_USER")) p.user = u;
  if (const char* pw = std::getenv("FISCANA_FB_SERVER_PASSWORD")) p.password = pw;
  auto c = openConnection(p);
  // rdb$database is a system table with exactly one row, so the query proves the login and a round
  // trip without any table of the test's own.
  EXPECT_EQ(c->scalar("select 1 from rdb$database").toInt32(), 1);
}

}  // namespace
}  // namespace fis::dbx::testing
