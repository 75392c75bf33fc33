// Which account set a token selects, and when the object connects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "DBToken.h"
#include "FakeBackend.h"
#include "TokenBook.h"
#include "coDspCore.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::OleError;
using fis::com::Variant;

namespace {

// Checks which account set a token leads to and when the object opens a connection, with an
// in-memory backend that records the opens instead of making them. Setup fills four catalogue
// rows, installs the backend for the whole process and clears the token book. The book is shared
// as well: a token made on the same day for the same index is the same text, so its meaning could
// carry over from one test to the next. The tests drive new objects and then read the recorded
// opens, statements and transaction steps.
class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(std::getenv("FISCANA_TEST_TMP") ? std::getenv("FISCANA_TEST_TMP") : "/tmp") + "/dsp_selection/";
    std::filesystem::create_directories(dir_);
    // The text in the file does not matter: the rows come from world_.sets, and the fake backend
    // ignores the path it is given.
    std::ofstream(dir_ + "AccountManage.dat") << "catalogue";
    // Rows 0 to 2 are SQL Server and row 3 is Firebird, so one list covers both kinds of
    // connection.
    for (int i = 0; i < 4; ++i)
      world_.sets.push_back({"host" + std::to_string(i), "db" + std::to_string(i), "sa", "pw" + std::to_string(i),
                             "Set " + std::to_string(i), "00" + std::to_string(i), i == 3 ? "firebird" : "SQL Server 2000"});
    setDspBackend(std::make_unique<FakeBackend>(world_));
    TokenBook::instance().clearForTests();
  }
  // The backend refers to world_, so it is taken out before the fixture and its world are
  // destroyed.
  void TearDown() override { setDspBackend(nullptr); }

  std::shared_ptr<coDspCore> object() {
    auto o = std::make_shared<coDspCore>();
    // Gives the object its folder before a token is used. Firebird entries with a bare name are
    // later looked for below that folder.
    o->call("GetDBConfig", {Variant(dir_)});
    return o;
  }
  static std::string token(int index) { return makeDBToken(static_cast<long long>(oleToday()), index); }
  // Returns 0 when nothing is thrown. Other exception types than OleError pass through and fail
  // the test.
  static int32_t codeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const OleError& e) {
      return e.code();
    }
    return 0;
  }

  std::string dir_;
  FakeWorld world_;
};

}  // namespace

TEST_F(Selection, TokenNamesTheRowOfItsIndexOnEveryObject) {
  struct Case {
    int index;
    std::string database;
    int kind;
  };
  // The indexes are out of order, so a mere count of objects or calls could not give the right
  // rows.
  const Case cases[] = {{2, "db2", 0}, {0, "db0", 0}, {3, "DBlib/db3.FDB", 1}};
  for (const auto& c : cases) {
    // The second object meets a token that has been used before and still has to open a connection
    // of its own.
    for (int obj = 0; obj < 2; ++obj) {
      world_.opened.clear();
      auto o = object();
      o->call("GetDataBySQL", {Variant(token(c.index)), Variant("select 1"), Variant(-1)});
      ASSERT_EQ(world_.opened.size(), 1u);
      // Searched for, not compared, because the Firebird path has the folder in front of it.
      EXPECT_NE(world_.opened[0].database.find(c.database), std::string::npos) << c.index;
      EXPECT_EQ(world_.opened[0].kind, c.kind);
    }
  }
}

TEST_F(Selection, TheSameTokenConnectsOnce) {
  auto o = object();
  std::string t = token(1);
  for (int i = 0; i < 3; ++i) o->call("GetDataBySQL", {Variant(t), Variant("select 1"), Variant(-1)});
  // Three calls with one token share the first connection.
  EXPECT_EQ(o->mainConnects(), 1);
  // A token with extra characters that are not key characters is another text: it selects
  // again, but the same account set keeps its connection.
  o->call("SQLCmd", {Variant(t + "-"), Variant("update T set a=1")});
  EXPECT_EQ(o->mainConnects(), 1);
}

TEST_F(Selection, NoActiveRowOrAnIndexOutsideTheList) {
  struct Case {
    const char* what;
    std::function<void(FakeWorld&)> prepare;
    int index;
    bool configNull;
  };
  // Without readable or active rows GetDBConfig itself answers Null. With a bad index the list is
  // fine and Null is not expected, but the token fails all the same: valid indexes are 0 to 3, so
  // 4 and -1 give -1001.
  const Case cases[] = {
      {"all rows inactive", [](FakeWorld& w) { w.sets.clear(); }, 0, true},
      {"unreadable catalogue", [](FakeWorld& w) { w.catalogueFails = true; }, 0, true},
      {"index past the end", [](FakeWorld&) {}, 4, false},
      {"negative index", [](FakeWorld&) {}, -1, false},
  };
  for (const auto& c : cases) {
    // The backend refers to world_, so the changes take effect at once, and assigning the copy
    // back restores the rows for the next case without a new backend.
    FakeWorld saved = world_;
    c.prepare(world_);
    // Made by hand, not with object(), because the answer of GetDBConfig is checked here.
    auto o = std::make_shared<coDspCore>();
    EXPECT_EQ(o->call("GetDBConfig", {Variant(dir_)}).isNull(), c.configNull) << c.what;
    EXPECT_EQ(codeOf([&] { o->call("GetDataBySQL", {Variant(token(c.index)), Variant("select 1"), Variant(-1)}); }), -1001)
        << c.what;
    world_ = saved;
  }
  // A token that does not decipher to a number: the conversion error, E_UNEXPECTED.
  auto o = object();
  EXPECT_EQ(codeOf([&] { o->call("GetDataBySQL", {Variant("zz"), Variant("select 1"), Variant(-1)}); }),
            fis::com::E_UNEXPECTED_);
}

TEST_F(Selection, ATokenKeepsItsAccountSetWhenTheListChanges) {
  std::string t = token(2);
  // This first use ties the token to the account set at index 2.
  object()->call("SQLCmd", {Variant(t), Variant("x")});
  // The catalogue drops row 0: the same token still names "Set 2", now at index 1.
  world_.sets.erase(world_.sets.begin());
  world_.opened.clear();
  // The list is now db1, db2, db3. By index alone the token would open db3.
  object()->call("SQLCmd", {Variant(t), Variant("x")});
  ASSERT_EQ(world_.opened.size(), 1u);
  EXPECT_EQ(world_.opened[0].database, "db2");
  // Its account set gone: -1001, no connection to another database.
  world_.sets.erase(world_.sets.begin() + 1);
  // Of db1, db2, db3 the middle one is gone. Index 2 is now outside the list, and the remembered
  // set is no longer in it.
  world_.opened.clear();
  EXPECT_EQ(codeOf([&] { object()->call("SQLCmd", {Variant(t), Variant("x")}); }), -1001);
  EXPECT_TRUE(world_.opened.empty());
}

// A failed connection must not be remembered as done: the same token on the same object connects
// once the database accepts it.
TEST_F(Selection, AFailedConnectionIsTriedAgain) {
  world_.refusedDatabases.insert("db1");
  auto o = object();
  std::string t = token(1);
  try {
    o->call("GetDataBySQL", {Variant(t), Variant("select 1"), Variant(-1)});
    FAIL();
  } catch (const OleError& e) {
    EXPECT_EQ(e.code(), -1001);
    // The last line of the message is the backend's own error text, so the user sees the cause.
    EXPECT_EQ(std::string(e.what()), "数据库连接失败。\r\n错误提示：\r\ncannot reach db1");
  }
  world_.refusedDatabases.clear();
  o->call("GetDataBySQL", {Variant(t), Variant("select 1"), Variant(-1)});
  // The refused attempt is not counted; the value is 1 after two calls.
  EXPECT_EQ(o->mainConnects(), 1);
}

TEST_F(Selection, SecondConnectionTexts) {
  auto o = object();
  std::string t = token(0);
  struct Case {
    std::string text;
    int32_t code;   // of CheckCnt
    Variant result;
  };
  // The text needs at least six lines, and a seventh is ignored. The sixth is the kind: a text
  // that is no integer is an error, while an unknown number such as 7 just gives 0, like a
  // database that cannot be reached.
  const Case cases[] = {
      {"h\r\ndb\r\n\r\nsa\r\npw", -1003, Variant()},             // five lines
      {"h\r\nbad\r\n\r\nsa\r\npw\r\n0", 0, Variant(0)},          // cannot connect
      {"h\r\nbad\r\n\r\nsa\r\npw\r\n0", 0, Variant(0)},          // the same text again: still 0
      {"h\r\ngood\r\n\r\nsa\r\npw\r\n0\r\nextra", 0, Variant(1)},
      {"h\r\ngood\r\n\r\nsa\r\npw\r\nx", fis::com::E_UNEXPECTED_, Variant()},  // kind is no integer
      {"h\r\nother\r\n\r\nsa\r\npw\r\n7", 0, Variant(0)},        // unknown kind
  };
  world_.refusedDatabases.insert("bad");
  for (const auto& c : cases) {
    Variant r;
    EXPECT_EQ(codeOf([&] { r = o->call("CheckCnt", {Variant(c.text), Variant(t)}); }), c.code) << c.text;
    // After an error r keeps its empty start value, so the result is compared only when the call
    // came back.
    if (c.code == 0) {
      EXPECT_EQ(r, c.result) << c.text;
    }
  }
  EXPECT_EQ(codeOf([&] { o->call("GetDataWithCnn", {Variant("a\r\nb"), Variant(t), Variant("select 1")}); }), -1003);
}

TEST_F(Selection, MethodsWithoutTokenOrDatabase) {
  // No GetDBConfig here: these calls must work on an object that has no folder and no catalogue.
  auto o = std::make_shared<coDspCore>();
  // With the flag -1 the date is given without the token being deciphered, so any text will do.
  Variant today = o->call("GetSrvTime", {Variant("not a token"), Variant(-1)});
  EXPECT_DOUBLE_EQ(today.toDate().days, oleToday());
  EXPECT_TRUE(o->call("SetRemote", {Variant(1), Variant(211), Variant(1), Variant("")}).isEmpty());
  EXPECT_TRUE(o->call("DesRemote", {Variant(""), Variant(1)}).isEmpty());
  EXPECT_TRUE(o->call("KillCurProcess", {Variant("")}).isEmpty());
  EXPECT_TRUE(o->call("SetManualTrans", {Variant("t"), Variant(0)}).isNull());  // no connection yet
  // An empty statement list ends the call before the token is looked at; otherwise this token
  // would raise an error.
  EXPECT_TRUE(o->call("ExecMultiSQL", {Variant("bad token"), Variant()}).isEmpty());
  EXPECT_EQ(codeOf([&] { o->call("NoSuchMethod", {}); }), fis::com::DISP_E_UNKNOWNNAME_);
  // SQLCmd takes a token and a statement. One argument is refused by its count, before the token
  // is read.
  EXPECT_EQ(codeOf([&] { o->call("SQLCmd", {Variant("t")}); }), fis::com::DISP_E_BADPARAMCOUNT_);
}

TEST_F(Selection, AManualTransactionThatCannotCommitIsNotLeftOpen) {
  auto o = object();
  std::string t = token(0);
  // Connects without touching the transaction log, so the first "begin" in it belongs to
  // SetManualTrans.
  o->call("GetSrvTime", {Variant(t), Variant(1)});
  o->call("SetManualTrans", {Variant(t), Variant(0)});
  o->call("SQLCmd", {Variant(t), Variant("insert into T values (1)")});
  world_.failCommit = true;
  // The fake throws with its transaction still open. The object has to roll back itself and still
  // report the failure to the caller.
  EXPECT_EQ(codeOf([&] { o->call("SetManualTrans", {Variant(t), Variant(1)}); }), fis::com::E_UNEXPECTED_);
  world_.failCommit = false;
  EXPECT_EQ(world_.txLog, (std::vector<std::string>{"begin", "rollback"}));
  // The next call works in a transaction of its own; nothing of the old one is committed with it.
  o->call("SQLCmd", {Variant(t), Variant("insert into T values (2)")});
  // Outside manual mode a statement has a begin and a commit of its own, which adds two entries to
  // the log.
  EXPECT_EQ(world_.txLog, (std::vector<std::string>{"begin", "rollback", "begin", "commit"}));
  EXPECT_FALSE(o->manualTrans());
}

TEST_F(Selection, FirebirdRowsByFullPathAndWithTheirOwnLogin) {
  struct Case {
    std::string entry, user, password;
    std::string database, wantUser, wantPassword;
  };
  // An entry with a full path is used as it stands; a bare name such as B becomes DBlib/B.FDB
  // below the folder. A row without a user connects as sysdba, while a row with a user keeps its
  // own name and password.
  const Case cases[] = {
      {"/srv/sets/A.FDB", "", "", "/srv/sets/A.FDB", "sysdba", ""},
      {"B", "", "", "DBlib/B.FDB", "sysdba", ""},
      {"/srv/sets/C.FDB", "CLERK", "pw", "/srv/sets/C.FDB", "CLERK", "pw"},
  };
  for (const auto& c : cases) {
    // Replaces the four rows of the setup, which leaves index 0 as the one valid index.
    world_.sets = {{"", c.entry, c.user, c.password, "Set", "001", "FireBird"}};
    world_.opened.clear();
    auto o = object();
    o->call("GetDataBySQL", {Variant(token(0)), Variant("select 1"), Variant(-1)});
    ASSERT_EQ(world_.opened.size(), 1u);
    const auto& spec = world_.opened[0];
    EXPECT_EQ(spec.database, c.database.front() == '/' ? c.database : dir_ + c.database);
    EXPECT_EQ(spec.user, c.wantUser);
    // An empty expected password means no comparison: for the first two rows the test checks path
    // and user, but not which password was used.
    if (!c.wantPassword.empty()) {
      EXPECT_EQ(spec.password, c.wantPassword);
    }
  }
}
