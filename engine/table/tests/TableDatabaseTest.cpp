// Sessions and databases: names, the default session, connect and disconnect, passwords,
// temporary databases, KeepConnection and AutoFlush.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TableFixture.h"
#include "table/TableMessages.h"

namespace fis::engine::test {
namespace {

// Drives sessions, databases and tables through their public calls and checks the resulting state
// or the exact error text. Tests that need a file build one from this schema in a directory of
// their own, then open a database on it, directly or through a table. Database names are resolved
// within a session, so a table finds its database by the session and database names set before it
// opens. errorOf turns an engine error into its message and gives an empty string for success.
const char* kSchema = R"(
table Items
  field FCode string 10
  field FState integer
)";

TEST(TableDatabase, SessionsAndNames) {
  auto& list = TSmartSessionList::instance();
  EXPECT_EQ(list.defaultSession().sessionName(), "Default");
  // An empty name stands for the default session, and lookup ignores case: "default" finds
  // "Default".
  EXPECT_EQ(list.findSession(""), &list.defaultSession());
  EXPECT_EQ(list.findSession("default"), &list.defaultSession());

  TSmartDatabase loose;
  EXPECT_EQ(loose.session(), &list.defaultSession());

  // The constructor text is not the session name: open still fails until setSessionName is called.
  TSmartSession s("Work");
  EXPECT_EQ(errorOf([&] { s.open(); }), tablemsg::kSessionNameMissing);
  s.setSessionName("Work1");
  TSmartSession s2("Work");
  // Names must be unique without regard to case. The message quotes the rejected spelling, WORK1,
  // not the Work1 already in use.
  EXPECT_EQ(errorOf([&] { s2.setSessionName("WORK1"); }), "Duplicate session name 'WORK1'");
  bool started = false;
  s.onStartup = [&](TSmartSession&) { started = true; };
  s.open();
  EXPECT_TRUE(started);
  EXPECT_TRUE(list.defaultSession().active());
  EXPECT_EQ(errorOf([&] { s.setSessionName("Other"); }), tablemsg::kSessionActive);
  s.close();
  // Negative retry counts and wait times are accepted and stored as 0 rather than raising an
  // error.
  s.setLockRetryCount(-5);
  EXPECT_EQ(s.lockRetryCount(), 0);
  s.setLockWaitTime(-1);
  EXPECT_EQ(s.lockWaitTime(), 0);

  // Automatic names add an underscore and a number to the constructor text, so two sessions built
  // from "Form" become Form_1 and Form_2. While the option is on, setting a name by hand is
  // refused.
  TSmartSession a("Form"), b("Form");
  a.setAutoSessionName(true);
  b.setAutoSessionName(true);
  EXPECT_EQ(a.sessionName(), "Form_1");
  EXPECT_EQ(b.sessionName(), "Form_2");
  EXPECT_EQ(errorOf([&] { a.setSessionName("x"); }), tablemsg::kAutoSessionName);

  TSmartDatabase d1(&s), d2(&s);
  EXPECT_EQ(d1.session(), &s);
  d1.setDatabaseName("Cat");
  EXPECT_EQ(errorOf([&] { d2.setDatabaseName("cat"); }), "Duplicate database name 'cat'");
  EXPECT_EQ(s.findDatabase("CAT"), &d1);
}

TEST(TableDatabase, ConnectRules) {
  auto dir = tableTestDir("ConnectRules");
  std::string path = makeDatabase(dir, kSchema);
  struct Case {
    const char* what;
    // Prepares a freshly constructed database; the loop calls open only afterwards.
    std::function<void(TSmartDatabase&)> setup;
    // Expected message. Empty means the open must succeed, and the loop also derives the expected
    // connected state from it.
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no database name", [&](TSmartDatabase& d) { d.setFileName(path); }, tablemsg::kDatabaseNameMissing},
      {"missing file", [&](TSmartDatabase& d) { d.setDatabaseName("X1"); d.setFileName(path + ".no"); },
       "Cannot open file " + path + ".no"},
      {"no session", [&](TSmartDatabase& d) { d.setDatabaseName("X2"); d.setFileName(path); d.setSessionName("Nowhere"); },
       "Invalid session name Nowhere"},
      {"file name from the database name", [&](TSmartDatabase& d) { d.setDatabaseName(path); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSmartDatabase d;
    c.setup(d);
    EXPECT_EQ(errorOf([&] { d.open(); }), c.error);
    EXPECT_EQ(d.connected(), c.error.empty());
    if (d.connected()) {
      EXPECT_EQ(d.tableNames(), std::vector<std::string>{"Items"});
      // File name and read-only mode are fixed while connected; changing either raises
      // kDatabaseOpen.
      EXPECT_EQ(errorOf([&] { d.setFileName("other"); }), tablemsg::kDatabaseOpen);
      EXPECT_EQ(errorOf([&] { d.setReadOnly(true); }), tablemsg::kDatabaseOpen);
    }
  }
  TSmartDatabase closed;
  EXPECT_EQ(errorOf([&] { closed.fileIO(); }), tablemsg::kDatabaseClosed);
}

TEST(TableDatabase, EventsAroundConnectAndDisconnect) {
  auto dir = tableTestDir("Events");
  std::string path = makeDatabase(dir, kSchema);
  // The handlers append in call order, so comparing the whole list checks both the order and that
  // the second open fires nothing: four entries, not six.
  std::vector<std::string> seen;
  TSmartDatabase d;
  d.setDatabaseName("Ev");
  d.setFileName(path);
  d.beforeConnect = [&](TSmartDatabase&) { seen.push_back("beforeConnect"); };
  d.afterConnect = [&](TSmartDatabase&) { seen.push_back("afterConnect"); };
  d.beforeDisconnect = [&](TSmartDatabase&) { seen.push_back("beforeDisconnect"); };
  d.afterDisconnect = [&](TSmartDatabase&) { seen.push_back("afterDisconnect"); };
  d.open();
  d.open();  // already connected: nothing
  d.close();
  EXPECT_EQ(seen, (std::vector<std::string>{"beforeConnect", "afterConnect", "beforeDisconnect", "afterDisconnect"}));
}

TEST(TableDatabase, PasswordsOfAnEncryptedFile) {
  auto dir = tableTestDir("Passwords");
  std::string path = makeDatabase(dir, kSchema, "secret");
  // The table is local to the lambda, so it is gone when the call returns. With KeepConnection
  // off, that makes each call open and release the database's last table.
  auto openTable = [&](TSmartDatabase& d) {
    TSmartTable t;
    t.setDatabaseName(d.databaseName());
    t.setTableName("Items");
    t.open();
    return t.active();
  };
  TSmartDatabase d;
  d.setDatabaseName("Enc");
  d.setFileName(path);
  // Keeps the database connected between the openTable calls below, although no table stays open.
  d.setKeepConnection(true);
  d.open();
  // No password and no handler: the open ends silently.
  EXPECT_THROW(openTable(d), EAbort);
  int asked = 0;
  // The handler supplies the password by reference and returns true to submit it; returning false
  // means none was given. This wrong answer raises asked to 1.
  d.onLoginDialog = [&](std::string& pw) { ++asked; pw = "wrong"; return true; };
  EXPECT_EQ(errorOf([&] { openTable(d); }), tablemsg::kAccessDenied);
  d.onLoginDialog = [&](std::string&) { ++asked; return false; };
  // A password set beforehand is tried without calling the handler: after "secret2" fails and
  // "secret" succeeds, asked is still 1.
  d.setPassword("secret2");
  EXPECT_EQ(errorOf([&] { openTable(d); }), tablemsg::kAccessDenied);
  d.setPassword("secret");
  EXPECT_TRUE(d.passwordAccepted());
  EXPECT_TRUE(openTable(d));
  EXPECT_EQ(asked, 1);

  // KeepConnection off: closing the last table disconnects and forgets the password, so
  // the next open asks again.
  d.setKeepConnection(false);
  // No table is open at this point, so switching KeepConnection off disconnects at once.
  EXPECT_FALSE(d.connected());
  d.onLoginDialog = [&](std::string& pw) { ++asked; pw = "secret"; return true; };
  EXPECT_TRUE(openTable(d));
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(d.connected());
  d.onLoginDialog = nullptr;
  // The password from the previous open is gone and no handler is left, so the open aborts, and
  // the connection made for the attempt is not left behind.
  EXPECT_THROW(openTable(d), EAbort);
  EXPECT_FALSE(d.connected());
}

TEST(TableDatabase, UnencryptedFileOpensWithAnyPassword) {
  auto dir = tableTestDir("AnyPassword");
  std::string path = makeDatabase(dir, kSchema);
  // The file was made without a password, so "whatever" is accepted instead of being refused as
  // wrong.
  Db db(path, "Plain", "whatever");
  EXPECT_TRUE(db.db.passwordAccepted());
  EXPECT_TRUE(db.table("Items")->active());
}

TEST(TableDatabase, TemporaryDatabaseForATable) {
  auto dir = tableTestDir("Temporary");
  std::string path = makeDatabase(dir, kSchema);
  TSmartSession& def = TSmartSessionList::instance().defaultSession();
  {
    TSmartTable t;
    t.setDatabaseName(path);  // names no database: a temporary one opens the file of that name
    t.setTableName("Items");
    t.open();
    TSmartDatabase* temp = def.findDatabase(path);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->temporary());
    EXPECT_EQ(temp->userCount(), 1);
    addRow(t, {{"FCode", "x"}});
    t.close();
    EXPECT_EQ(def.findDatabase(path), nullptr);  // freed with its last table
  }
  {
    // Declared before the table so that it is destroyed after it; the table finds this session by
    // name.
    TSmartSession s("Keep");
    s.setSessionName("KeepSession");
    s.setKeepConnections(true);
    TSmartTable t;
    t.setSessionName("KeepSession");
    t.setDatabaseName(path);
    t.setTableName("Items");
    t.open();
    // The row added in the first block was written to the file, so a new temporary database in
    // another session reads it back.
    EXPECT_EQ(t.recordCount(), 1);
    t.close();
    TSmartDatabase* temp = s.findDatabase(path);
    ASSERT_NE(temp, nullptr);  // KeepConnections: kept and still connected
    EXPECT_TRUE(temp->connected());
  }
}

TEST(TableDatabase, DatabaseWithoutOwnerMovesToTheSessionItNames) {
  auto dir = tableTestDir("Moves");
  std::string path = makeDatabase(dir, kSchema);
  TSmartSession s("S");
  s.setSessionName("Mover");
  TSmartDatabase d;
  d.setDatabaseName("MovedDB");
  d.setFileName(path);
  d.setSessionName("Mover");
  // Naming a session does not move the database yet. The move happens when a table of that session
  // opens and asks for MovedDB.
  EXPECT_EQ(d.session(), &TSmartSessionList::instance().defaultSession());
  TSmartTable t;
  t.setSessionName("Mover");
  t.setDatabaseName("MovedDB");
  t.setTableName("Items");
  t.open();
  EXPECT_EQ(d.session(), &s);
  EXPECT_EQ(t.database(), &d);
}

TEST(TableDatabase, AutoFlushFlushesWrittenData) {
  auto dir = tableTestDir("AutoFlush");
  std::string path = makeDatabase(dir, kSchema);
  Db db(path, "Flushing");
  auto t = db.table("Items");
  db.db.setAutoFlushInterval(20);
  db.db.setAutoFlush(true);
  addRow(*t, {{"FCode", "a"}});
  bool flushed = false;
  // Polls instead of relying on one fixed delay: it stops at the first flushed state and gives up
  // after 100 sleeps of 10 ms, about a second.
  for (int i = 0; i < 100 && !flushed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken anew on each pass and released at its end, so the lock is not held during the sleep,
    // when the flush has to get its turn.
    auto lock = db.db.ioLock();
    flushed = db.db.fileIO().isFlushed();
  }
  EXPECT_TRUE(flushed);
  db.db.setAutoFlush(false);
  addRow(*t, {{"FCode", "b"}});
  // Leaves time for a flush that might still be pending; the second row must remain unflushed with
  // AutoFlush off.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  auto lock = db.db.ioLock();
  EXPECT_FALSE(db.db.fileIO().isFlushed());
}

TEST(TableDatabase, MemoryMediumDatabase) {
  registerStandardAlgorithms(true);
  auto stream = std::make_shared<TMemoryDBStream>(buildDatabaseImage(parseSchemaText(kSchema), {}));
  // The registry hands out the name under which the stream is found. The database uses it as its
  // file name together with the memory medium.
  std::string name = MemoryStreamRegistry::instance().add(stream);
  {
    TSmartDatabase d;
    d.setDatabaseName("Mem");
    d.setFileName(name);
    d.setMediumType(mtMemory);
    d.setKeepConnection(true);
    d.open();
    TSmartTable t;
    t.setDatabaseName("Mem");
    t.setTableName("Items");
    t.open();
    addRow(t, {{"FCode", "in memory"}});
    EXPECT_EQ(column(t, "FCode"), std::vector<std::string>{"in memory"});
  }
  TSmartDatabase bad;
  bad.setDatabaseName("BadMem");
  // No stream is registered under this name, so the open fails on the name itself.
  bad.setFileName(":zz");
  bad.setMediumType(mtMemory);
  EXPECT_EQ(errorOf([&] { bad.open(); }), "Invalid database name ':zz'");
  // The database and table using the stream ended with the block above, so nothing has it open
  // when the name is withdrawn.
  MemoryStreamRegistry::instance().remove(name);
}

// Counts read from the file are checked: more tables or fields than the format allows give
// "General error", never a read past the data.
TEST(TableDatabase, MalformedCountsGiveGeneralError) {
  auto dir = tableTestDir("Malformed");
  struct Case {
    const char* what;
    long offset;  // from the start of the file; the table header starts at 2285
    int32_t value;
    bool atOpen;  // the database open fails, else the table open
  };
  const Case cases[] = {
      {"table count", 1765, 129, true},
      {"negative table count", 1765, -1, true},
      {"field count", 2285 + 77, 97, false},
      {"zero fields", 2285 + 77, 0, false},
      {"index count", 2285 + 4209, 9, false},
      {"record count", 2285 + 69, -3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case patches its own file, such as "field count.dat", so no damage carries over to the
    // next.
    std::string path = makeDatabase(dir, kSchema, {}, std::string(c.what) + ".dat");
    {
      // Opened for update without truncating, so only four bytes change. The file is closed again
      // before the engine opens it.
      FILE* f = fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      fseek(f, c.offset, SEEK_SET);
      // Stores the value low byte first: 129 becomes 81 00 00 00 and -3 becomes FD FF FF FF in
      // hex.
      uint8_t le[4] = {uint8_t(c.value), uint8_t(c.value >> 8), uint8_t(c.value >> 16), uint8_t(c.value >> 24)};
      fwrite(le, 1, 4, f);
      fclose(f);
    }
    TSmartDatabase d;
    d.setDatabaseName(std::string("M") + c.what);
    d.setFileName(path);
    d.setKeepConnection(true);
    std::string openError = errorOf([&] { d.open(); });
    if (c.atOpen) {
      EXPECT_EQ(openError, tablemsg::kGeneralError);
      continue;
    }
    // Damage inside the table header must not stop the database from opening; otherwise the table
    // check below would fail for another reason.
    ASSERT_EQ(openError, "");
    TSmartTable t;
    t.setDatabaseName(d.databaseName());
    t.setTableName("Items");
    EXPECT_EQ(errorOf([&] { t.open(); }), tablemsg::kGeneralError);
    EXPECT_FALSE(t.active());
  }
}

}  // namespace
}  // namespace fis::engine::test
