// Through "Sandrel.CntCore" against a fiscana-appserver process serving an embedded account set.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppServerProcess.h"
#include "DBToken.h"
#include "DataPacket.h"
#include "DeltaPacket.h"
#include "DemoFolder.h"
#include "OleError.h"
#include "ServerObjects.h"
#include "Socket.h"

using namespace fis::remote;
using namespace fis::remote::testing;
using fis::com::OleError;
using fis::com::Variant;
using fis::com::VariantList;

namespace {

// Each test starts its own server process, but the demo folder is made once for the suite. Rows
// changed by one test are therefore still there for the next, which is why later tests ask for low
// FIDs or compare with a count taken first.
class AppServerRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = makeDemoFolder("remote_appserver", 30); }
  static fis::com::DispatchPtr connector(int port) {
    auto c = fis::com::CreateServerObject("Sandrel.CntCore");
    c->call("SetRemote", {Variant(0), Variant(port), Variant(1), Variant("")});
    return c;
  }
  // The session's token, made once like the main program makes it at login.
  static std::string token() {
    // Built from the day's date and kept in a static, so a run that passes midnight goes on using
    // the token it logged in with.
    static const std::string t = fis::dsp::makeDBToken(static_cast<long long>(fis::dsp::oleToday()), 0);
    return t;
  }
  // The answer arrives in the third argument, so the list needs a name to be read after the call.
  // A failed ASSERT leaves only this helper, not the test that called it.
  static void login(fis::com::DispatchPtr c) {
    VariantList a{Variant(token()), Variant::arrayOf({"ADMIN", kAdminPassword, "", "", "", ""}), Variant()};
    c->invoke("UserLogin", a);
    ASSERT_EQ(a[2].at(0), Variant(1));
  }
  static size_t rows(fis::com::DispatchPtr c, const std::string& sql) {
    return fis::dataset::DataPacket::fromVariant(c->call("GetDataBySQL", {Variant(token()), Variant(sql), Variant(-1)})).rows.size();
  }
  // Gives 0 when nothing is thrown. Exceptions other than OleError pass through and fail the test.
  static int32_t codeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const OleError& e) {
      return e.code();
    }
    return 0;
  }
  static std::string dir_;
};
std::string AppServerRun::dir_;

// A call that loses the connection gives RPC_S_CALL_FAILED_, later calls on that object
// RPC_E_DISCONNECTED_, and a failed connect RPC_S_SERVER_UNAVAILABLE_.
bool isBroken(int32_t code) {
  return code == fis::com::RPC_E_DISCONNECTED_ || code == fis::com::RPC_S_SERVER_UNAVAILABLE_ ||
         code == fis::com::RPC_S_CALL_FAILED_;
}

}  // namespace

TEST_F(AppServerRun, LoginQueryUpdateAndTransactions) {
  AppServerProcess srv(dir_);
  auto c = connector(srv.port());
  Variant list = c->call("GetDBConfig", {Variant("/somewhere/else/")});
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.at(0).at(4), Variant("Demo"));
  EXPECT_EQ(list.at(0).at(3), Variant(""));  // no database password leaves the server
  // Refused because no login has been made; the same query returns its 30 rows once login has run.
  EXPECT_EQ(codeOf([&] { rows(c, "select * from T_ITEM"); }), -301);
  login(c);
  EXPECT_EQ(rows(c, "select * from T_ITEM"), 30u);

  // A delta: FName of FID 1 changed.
  auto p = fis::dataset::DataPacket::fromVariant(
      c->call("GetDataBySQL", {Variant(token()), Variant("select * from T_ITEM where FID = 1"), Variant(-1)}));
  fis::dataset::DeltaPacket d;
  d.fields = p.fields;
  fis::dataset::DeltaRecord r;
  r.oldValues = p.rows[0];
  // Start with every new value empty, then fill only column 1, FName, so the record carries a
  // single change.
  r.newValues.assign(r.oldValues.size(), Variant());
  r.newValues[1] = "renamed";
  d.records.push_back(r);
  // The condition 1=2 matches no row: the statement names the table, while the change itself
  // travels in the delta.
  c->call("UpdateData", {Variant(token()), Variant("select * from T_ITEM where 1=2"), d.toVariant()});
  EXPECT_EQ(rows(c, "select * from T_ITEM where FName = 'renamed'"), 1u);

  // Manual transactions: roll back, then commit; another client sees only the committed rows.
  auto other = connector(srv.port());
  struct Case {
    int end;
    size_t seen;
  };
  // The rollback comes first because committed rows stay: the query for FID > 1000 must find 0
  // rows, then 2.
  for (const auto& k : {Case{-1, 0}, Case{1, 2}}) {
    Variant ctx = c->call("SetManualTrans", {Variant(token()), Variant(0)});
    EXPECT_TRUE(ctx.isString());
    // End -1 inserts 2001 and 2002, end 1 inserts 1001 and 1002, so a row left behind by the first
    // case could not collide with the second.
    std::string base = std::to_string(k.end == 1 ? 100 : 200);
    c->call("SQLCmd", {Variant(token()), Variant("insert into T_ITEM (FID) values (" + base + "1)")});
    c->call("SQLCmd", {Variant(token()), Variant("insert into T_ITEM (FID) values (" + base + "2)")});
    c->call("SetManualTrans", {Variant(token()), Variant(k.end)});
    // `other` never logs in itself; it is admitted by the session key that c's login stored for
    // the same host and port.
    EXPECT_EQ(rows(other, "select * from T_ITEM where FID > 1000"), k.seen) << k.end;
  }
}

TEST_F(AppServerRun, AKilledServerBreaksTheConnectionAndARestartNeedsANewLogin) {
  auto srv = std::make_unique<AppServerProcess>(dir_);
  int port = srv->port();
  auto c = connector(port);
  login(c);
  EXPECT_EQ(rows(c, "select * from T_ITEM where FID <= 3"), 3u);
  // The default signal is SIGKILL, so the server gets no chance to close its connections in order;
  // kill also waits for the process to end, which frees the port for the restart below.
  srv->kill();
  int32_t code = codeOf([&] { rows(c, "select * from T_ITEM"); });
  EXPECT_TRUE(isBroken(code)) << std::hex << code;
  // This second call fails without touching the network, because the first one closed the socket
  // and set the broken mark.
  code = codeOf([&] { rows(c, "select * from T_ITEM"); });
  EXPECT_TRUE(isBroken(code)) << std::hex << code;

  // With the same port the endpoint text is the same, so c2 presents the old session key and the
  // new process has to turn it down.
  AppServerProcess again(dir_, port);
  auto c2 = connector(port);
  EXPECT_EQ(codeOf([&] { rows(c2, "select * from T_ITEM"); }), -301);  // the old login is gone
  login(c2);
  EXPECT_EQ(rows(c2, "select * from T_ITEM where FID <= 3"), 3u);
}

TEST_F(AppServerRun, AMalformedFrameLeavesOtherClientsServed) {
  AppServerProcess srv(dir_);
  auto c = connector(srv.port());
  login(c);
  Socket raw = Socket::connectTo("127.0.0.1", srv.port());
  // The first four bytes are the length, low byte first: 8. Eight bytes follow, so the frame is
  // complete and it is the content that cannot be decoded.
  const uint8_t junk[] = {8, 0, 0, 0, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
  raw.sendAll(junk, sizeof junk);
  char b;
  bool more = true;
  // The closed connection can show as an orderly end, where recvExact gives false, or as a
  // SocketError; both count.
  try {
    more = raw.recvExact(&b, 1);
  } catch (const SocketError&) {
    more = false;
  }
  EXPECT_FALSE(more);
  EXPECT_EQ(rows(c, "select * from T_ITEM where FID <= 2"), 2u);
}

// Lists whose bounds reach the top of the range, sent by a client: the caller gets the clear
// error, nothing changes, and the server goes on serving it and the other clients.
TEST_F(AppServerRun, CountsFromAFrameAreCheckedAndTheServerGoesOn) {
  AppServerProcess srv(dir_);
  auto c = connector(srv.port());
  auto other = connector(srv.port());
  login(c);
  const size_t before = rows(c, "select * from T_ITEM");
  const Variant insert("insert into T_ITEM (FID) values (5001)");
  struct Case {
    const char* method;
    Variant list;
    int32_t code;
  };
  // The second argument of arrayOf is the lower bound. One element at 2147483647, or two from
  // 2147483646, puts the last index at the largest int32, so a 32-bit counter could not step past
  // the end and a count taken as last index plus one would overflow.
  const Case cases[] = {
      {"AlterMultiData", Variant::arrayOf({Variant()}, INT32_MAX), -1008},
      {"AlterMultiData", Variant::arrayOf({Variant(), Variant()}, INT32_MAX - 1), -1008},
      {"ExecMultiSQL", Variant::arrayOf({insert}, INT32_MAX), fis::com::E_UNEXPECTED_},
      {"ExecMultiSQL", Variant::arrayOf({insert, insert}, INT32_MAX - 1), fis::com::E_UNEXPECTED_},
      {"UpdateWithCmd", Variant::arrayOf({insert}, INT32_MAX), fis::com::E_UNEXPECTED_},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    VariantList args{Variant(token()), k.list};
    // The method table lists UpdateWithCmd with three arguments, the other two with two; without
    // the extra one the call would test the argument count instead.
    if (std::string(k.method) == "UpdateWithCmd") args.push_back(Variant());
    EXPECT_EQ(codeOf([&] { c->invoke(k.method, args); }), k.code);
    // An unchanged count shows that the insert of FID 5001 was not carried out before the list was
    // refused.
    EXPECT_EQ(rows(c, "select * from T_ITEM"), before);
  }
  EXPECT_EQ(rows(other, "select * from T_ITEM where FID <= 2"), 2u);
}
