/*
 * Checks the behaviour expected of a Connection against whichever backend backendUnderTest()
 * supplies. The fixture opens a connection before each test, and the backend brings its own table
 * statements and expected field types, so the tests themselves hold almost no database-specific
 * code. Tests run statements through the connection, then read the outcome back through queries,
 * cursors or a cloned session.
 */
#include "ConnectionSuite.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "DbPacket.h"
#include "Strings.h"

namespace fis::dbx::testing {

// Deletes whatever an earlier run left under this name, so two users of the same name would wipe
// each other's files. An unset or empty variable falls back to the system's temporary folder.
std::string testFolder(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  std::filesystem::path p = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  p /= "dbx";
  p /= name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

namespace {

class ConnectionSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = backendUnderTest();
    // Skipping here returns before open() is called and keeps the test body from running, so conn_
    // stays null for a skipped backend.
    if (!backend_.skipReason.empty()) GTEST_SKIP() << backend_.skipReason;
    conn_ = backend_.open();
    ASSERT_TRUE(conn_->isOpen());
  }
  // Declared before conn_, so the connection is destroyed first and the backend outlives it.
  Backend backend_;
  std::unique_ptr<Connection> conn_;
};

TEST_F(ConnectionSuite, QueryColumnsMapToFieldTypes) {
  conn_->execute(backend_.typesTable);
  const auto rs = conn_->query("select * from T_TYPES");
  // Must be an ASSERT: the loop indexes both lists by the same i. The backend's types therefore
  // have to follow the column order of T_TYPES.
  ASSERT_EQ(rs.columns.size(), backend_.types.size());
  for (size_t i = 0; i < backend_.types.size(); ++i) {
    SCOPED_TRACE(backend_.types[i].column);
    EXPECT_TRUE(text::sameText(rs.columns[i].name, backend_.types[i].column)) << rs.columns[i].name;
    // Compared as integers so that a failure prints readable numbers.
    EXPECT_EQ(static_cast<int>(rs.columns[i].type), static_cast<int>(backend_.types[i].expected));
  }
  // describe() gives the same types without reading rows.
  const auto described = conn_->describe("select * from T_TYPES");
  ASSERT_EQ(described.size(), rs.columns.size());
  for (size_t i = 0; i < described.size(); ++i) EXPECT_EQ(described[i].type, rs.columns[i].type);
}

// Each text is inserted and then used as the search argument, so quoting or encoding errors show
// up on the way in, in the comparison and on the way out. The texts differ from each other, which
// is why exactly one row must match.
TEST_F(ConnectionSuite, TextParametersRoundTrip) {
  conn_->execute(backend_.textTable);
  // Makes the memo value longer than 20000 characters, to catch a driver path that cuts long texts
  // at a buffer size.
  const std::string longText(20000, 'x');
  const std::vector<std::string> texts = {
      "O'Brien", "''", "a'' or ''1''=''1", "会计科目", "它's 中文, \"quoted\" ; --", "", "tab\there", "末尾 "};
  int id = 0;
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    ++id;
    EXPECT_EQ(conn_->execute("insert into T_TEXT (ID, S, M) values (?, ?, ?)", {Variant(id), Variant(t), Variant(t + longText)}), 1);
    const auto rs = conn_->query("select ID, S, M from T_TEXT where S = ?", {Variant(t)});
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toInt32(), id);
    EXPECT_EQ(rs.rows[0][1].toString(), t);
    EXPECT_EQ(rs.rows[0][2].toString(), t + longText);
  }
  // Null goes in and comes out as Null.
  conn_->execute("insert into T_TEXT (ID, S, M) values (?, ?, ?)", {Variant(99), Variant::null(), Variant()});
  // Looked up by ID, since S = ? with a Null argument matches no row in SQL. The explicit null and
  // the default Variant must both read back as Null.
  const auto rs = conn_->query("select S, M from T_TEXT where ID = ?", {Variant(99)});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_TRUE(rs.rows[0][0].isNull());
  EXPECT_TRUE(rs.rows[0][1].isNull());
}

// Runs the same two inserts under both endings, one with literal values and one with parameters,
// so both ways of executing must join the open transaction.
TEST_F(ConnectionSuite, RolledBackTransactionLeavesNothing) {
  conn_->execute(backend_.textTable);
  struct Case {
    const char* name;
    bool commit;
    int64_t rowsAfter;
  };
  const Case cases[] = {{"rollback", false, 0}, {"commit", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the rows of the previous case; it runs before begin() and so isn't undone by the
    // rollback.
    conn_->execute("delete from T_TEXT");
    EXPECT_FALSE(conn_->inTransaction());
    conn_->begin();
    EXPECT_TRUE(conn_->inTransaction());
    conn_->execute("insert into T_TEXT (ID, S) values (1, 'a')");
    conn_->execute("insert into T_TEXT (ID, S) values (?, ?)", {Variant(2), Variant("b")});
    EXPECT_EQ(conn_->scalar("select count(*) from T_TEXT").toInt64(), 2);  // seen inside
    if (c.commit) conn_->commit();
    else conn_->rollback();
    EXPECT_FALSE(conn_->inTransaction());
    EXPECT_EQ(conn_->scalar("select count(*) from T_TEXT").toInt64(), c.rowsAfter);
    // A second session proves that the outcome reached the database and isn't just the first
    // session's own view.
    auto other = conn_->clone();
    EXPECT_EQ(other->scalar("select count(*) from T_TEXT").toInt64(), c.rowsAfter);
  }
}

TEST_F(ConnectionSuite, UncommittedRowsAreInvisibleToASecondSession) {
  conn_->execute(backend_.textTable);
  // Opened before begin(), so the same session sees the table both before and after the commit.
  auto other = conn_->clone();
  conn_->begin();
  conn_->execute("insert into T_TEXT (ID, S) values (1, 'a')");
  if (conn_->dialect().id() != SqlDialect::Sqlite) {  // SQLite locks the file instead
    EXPECT_EQ(other->scalar("select count(*) from T_TEXT").toInt64(), 0);
  }
  conn_->commit();
  EXPECT_EQ(other->scalar("select count(*) from T_TEXT").toInt64(), 1);
}

TEST_F(ConnectionSuite, AffectedRowCounts) {
  conn_->execute(backend_.textTable);
  for (int i = 1; i <= 3; ++i) conn_->execute("insert into T_TEXT (ID, S) values (?, 'x')", {Variant(i)});
  struct Case {
    const char* sql;
    int64_t affected;
  };
  // The order matters, as the cases work on the same three rows. The last one removes IDs 2 and 3,
  // and the ID 42 case shows that matching nothing gives 0 rather than an error.
  const Case cases[] = {{"update T_TEXT set S = 'y'", 3},
                        {"update T_TEXT set S = 'z' where ID = 2", 1},
                        {"delete from T_TEXT where ID = 42", 0},
                        {"delete from T_TEXT where ID > 1", 2}};
  for (const Case& c : cases) EXPECT_EQ(conn_->execute(c.sql), c.affected) << c.sql;
}

TEST_F(ConnectionSuite, ErrorsCarryTheDriverMessageAndLeaveTheConnectionUsable) {
  conn_->execute(backend_.textTable);
  struct Case {
    const char* sql;
    std::vector<Variant> args;
  };
  // Covers a syntax error, an unknown table and a statement with two markers but one argument.
  const Case cases[] = {{"selec nonsense", {}},
                        {"select * from NO_SUCH_TABLE", {}},
                        {"insert into T_TEXT (ID, S) values (?, ?)", {Variant(1)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      conn_->query(c.sql, c.args);
      ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
      EXPECT_STRNE(e.what(), "");
    }
  }
  // Shows two things at once: the connection still answers after three errors, and the failed
  // insert left no row.
  EXPECT_EQ(conn_->scalar("select count(*) from T_TEXT").toInt64(), 0);
}

// Results are read by position, so T_TYPES must declare its columns in the order of the insert
// list. The Currency 12345678 is scaled by 10000 and reads back as 1234.5678. The timestamp falls
// on a leap day.
TEST_F(ConnectionSuite, NumbersAndDatesRoundTrip) {
  conn_->execute(backend_.typesTable);
  const double when = com::encodeDate(2024, 2, 29) + com::encodeTime(13, 45, 30, 0);
  conn_->execute("insert into T_TYPES (F_INT, F_FLOAT, F_NUM, F_TEXT, F_DATE, F_STAMP, F_MEMO) values (?,?,?,?,?,?,?)",
                 {Variant(-42), Variant(3.25), Variant(com::Currency{12345678}), Variant("借方"),
                  Variant::fromDate(com::encodeDate(1999, 12, 31)), Variant::fromDate(when), Variant("备注")});
  const auto rs = conn_->query("select * from T_TYPES");
  ASSERT_EQ(rs.rows.size(), 1u);
  const Row& r = rs.rows[0];
  EXPECT_EQ(r[0].toInt32(), -42);
  EXPECT_DOUBLE_EQ(r[1].toDouble(), 3.25);
  EXPECT_NEAR(r[2].toDouble(), 1234.5678, 1e-9);
  EXPECT_EQ(r[3].toString(), "借方");
  EXPECT_NEAR(r[4].toDate().days, com::encodeDate(1999, 12, 31), 1e-9);
  // Dates count in days, so 1e-6 allows about 0.09 seconds of rounding in the time part.
  EXPECT_NEAR(r[5].toDate().days, when, 1e-6);
  EXPECT_EQ(r[6].toString(), "备注");
}

TEST_F(ConnectionSuite, ServerTimeIsNow) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm counts years from 1900 and months from 0, hence the two corrections.
  const double now = com::encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                     com::encodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
  const double server = conn_->serverTime();
  // A day has 1440 minutes, so the server's clock may differ from local time by up to five
  // minutes.
  EXPECT_NEAR(server, now, 5.0 / 1440) << com::dateTimeToString(server);
  EXPECT_DOUBLE_EQ(server * 86400, std::round(server * 86400));  // whole seconds
}

TEST_F(ConnectionSuite, ResultsBecomeDataPackets) {
  conn_->execute(backend_.textTable);
  for (int i = 1; i <= 5; ++i)
    conn_->execute("insert into T_TEXT (ID, S) values (?, ?)", {Variant(i), Variant("行" + std::to_string(i))});
  struct Case {
    int64_t skip, max, expected, firstId;
  };
  // With five rows, a max of -1 or 0 means no limit. Skipping 3 leaves IDs 4 and 5, fewer than the
  // 10 allowed; skipping 7 runs past the end and must give an empty packet, not an error.
  const Case cases[] = {{0, -1, 5, 1}, {0, 0, 5, 1}, {0, 3, 3, 1}, {3, 10, 2, 4}, {7, 10, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "skip " << c.skip << " max " << c.max);
    auto cur = conn_->openCursor("select ID, S from T_TEXT order by ID");
    cur->skip(c.skip);
    // Starts at a value no case expects, so a count that readPacket never sets fails the test.
    int64_t n = -1;
    const auto bytes = readPacket(*cur, c.max, &n);
    cur->close();
    EXPECT_EQ(n, c.expected);
    const auto p = dataset::DataPacket::decode(bytes);
    // Holds for the empty packet too: the fields are described even when no rows follow.
    ASSERT_EQ(p.fields.size(), 2u);
    EXPECT_EQ(p.fields[1].type, FieldType::String);
    EXPECT_EQ(p.rows.size(), static_cast<size_t>(c.expected));
    if (c.expected > 0) {
      EXPECT_EQ(p.rows[0][0].toInt32(), c.firstId);
    }
  }
}

}  // namespace
}  // namespace fis::dbx::testing
