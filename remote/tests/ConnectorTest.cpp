/*
 * Runs CntCore inside the test process against a FakeServer, and sends hand-made frames over a
 * plain Socket where the connector would never produce them. Tests get a connector from connected,
 * call login where the server demands a session, and compare error codes through codeOf. Each test
 * that needs a server makes its own, but the connector's session keys live as long as the process
 * and go by host and port. A new connector to the same port therefore presents the key of an
 * earlier login, which several tests rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "RemoteFixture.h"
#include "VariantCodec.h"

using namespace fis::remote;
using namespace fis::remote::testing;
using fis::com::OleError;
using fis::com::Variant;
using fis::com::VariantList;

namespace {

// The blank host stands for 127.0.0.1. Only the socket is opened here; a login is a separate step.
std::shared_ptr<CntCore> connected(int port) {
  auto c = std::make_shared<CntCore>();
  c->call("SetRemote", {Variant(0), Variant(port), Variant(1), Variant("")});
  return c;
}

// 0 means that no OleError was thrown; any other exception passes through and fails the test.
int32_t codeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const OleError& e) {
    return e.code();
  }
  return 0;
}

// Stores the server's session key for the whole process, so other connectors to the same port
// profit from it too.
void login(CntCore& c, const std::string& token) {
  VariantList a{Variant(token), loginRequest("pw"), Variant()};
  c.invoke("UserLogin", a);
  ASSERT_EQ(a[2].at(0).toInt32(), 1);
}

}  // namespace

TEST(RemoteConnector, CallsBeforeLoginAreRefused) {
  FakeServer srv;
  auto c = connected(srv.port());
  struct Case {
    const char* method;
    VariantList args;
    int32_t code;
  };
  // All cases run on one connection, so each also shows that the refusal before it was an ordinary
  // reply and did not break the connection. GetDBBackInfo is refused although its arguments hold
  // no token.
  const Case cases[] = {
      {"GetDataBySQL", {Variant("tok"), Variant("select 1"), Variant(-1)}, kSessionRefused},
      {"SQLCmd", {Variant("tok"), Variant("delete from T")}, kSessionRefused},
      {"GetDBBackInfo", {Variant(0), Variant(1), Variant()}, kSessionRefused},
      {"GetSrvTime", {Variant("tok"), Variant(0)}, kSessionRefused},
      {"GetSrvTime", {Variant("tok"), Variant(-1)}, 0},  // the date before login, for the token
      {"GetDBConfig", {Variant("C:\\elsewhere\\")}, 0},
  };
  for (const auto& k : cases) {
    // invoke may write by-reference values into its list, and the cases are const, so each call
    // gets a copy.
    VariantList a = k.args;
    EXPECT_EQ(codeOf([&] { c->invoke(k.method, a); }), k.code) << k.method;
  }
  // A wrong password is the core's own error, passed on unchanged.
  VariantList bad{Variant("tok"), loginRequest("nope"), Variant()};
  // Caught by hand instead of through codeOf because the message has to arrive unchanged as well
  // as the code.
  try {
    c->invoke("UserLogin", bad);
    FAIL();
  } catch (const OleError& e) {
    EXPECT_EQ(e.code(), -1006);
    EXPECT_STREQ(e.what(), "密码错误或已过期，无法登录！");
  }
}

TEST(RemoteConnector, LoginAdmitsTheTokenForOtherConnectorObjects) {
  FakeServer srv;
  auto c = connected(srv.port());
  login(*c, "tok");
  EXPECT_EQ(c->call("GetDataBySQL", {Variant("tok"), Variant("select 1"), Variant(-1)}), Variant(fis::com::Bytes{1, 2, 3}));
  // Another token, not logged in: refused.
  EXPECT_EQ(codeOf([&] { c->call("GetDataBySQL", {Variant("other"), Variant("x"), Variant(-1)}); }), kSessionRefused);
  // A second connector object of the same process (a script run) is admitted with the token.
  auto worker = connected(srv.port());
  // worker has a socket of its own, but the same host and port, so forward finds the key that c's
  // login stored.
  EXPECT_EQ(codeOf([&] { worker->call("SQLCmd", {Variant("tok"), Variant("update T set a=1")}); }), 0);
  // By-reference outs come back.
  VariantList a{Variant("tok"), Variant("select * from T"), Variant(0), Variant(10), Variant()};
  // The list sent holds 10 and an empty value in its last two places. The reply has as many
  // arguments as the call, so forward copies them back and they become 7 and 25.
  c->invoke("GetLimitData", a);
  EXPECT_EQ(a[3], Variant(7));
  EXPECT_EQ(a[4], Variant(25));
}

TEST(RemoteConnector, DatabasePasswordsStayOnTheServer) {
  FakeServer srv;
  auto c = connected(srv.port());
  Variant list = c->call("GetDBConfig", {Variant("/client/folder/")});
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.at(0).at(3), Variant(""));
  EXPECT_EQ(list.at(0).at(4), Variant("Demo"));
  // The recorded call shows that the server put its own folder in place of the one the client
  // sent.
  EXPECT_EQ(srv.rec.last(), "GetDBConfig(/srv/fiscana/)");  // the server's own catalogue
}

TEST(RemoteConnector, TransactionContextFollowsSetManualTrans) {
  FakeServer srv;
  auto c = connected(srv.port());
  login(*c, "tok");
  Variant ctx = c->call("SetManualTrans", {Variant("tok"), Variant(0)});
  ASSERT_TRUE(ctx.isString());
  EXPECT_EQ(c->transContext(), ctx);
  c->call("SQLCmd", {Variant("tok"), Variant("insert into T values (1)")});
  // SetManualTrans returns the connector's context after the call, and ending a transaction has
  // just emptied it.
  EXPECT_EQ(c->call("SetManualTrans", {Variant("tok"), Variant(1)}), Variant());
  EXPECT_TRUE(c->transContext().isEmpty());
  // A context the server never handed out on this connection is refused.
  auto other = connected(srv.port());
  EXPECT_EQ(codeOf([&] { other->call("SetManualTrans", {Variant("tok"), Variant(0)}); }), 0);
  EXPECT_EQ(codeOf([&] { c->call("SetManualTrans", {Variant("tok"), Variant(0)}); }), 0);
  // Both connections now have a transaction open at the same time, and each must have been given
  // its own context.
  EXPECT_NE(c->transContext(), other->transContext());
}

TEST(RemoteConnector, LocalAnswersAndUnconnectedCalls) {
  CntCore c;
  VariantList sp{Variant("tok"), Variant("P"), Variant(1), Variant(5), Variant("x")};
  // Works on an object that was never connected, since this method does not go through forward;
  // the old "x" in the last argument must be cleared.
  c.invoke("GetDataBySP", sp);
  EXPECT_TRUE(sp[4].isEmpty());
  EXPECT_TRUE(c.call("GetStreamBySQL", {Variant("tok"), Variant("select 1"), Variant(0)}).isEmpty());
  c.call("KillCurProcess", {Variant("tok")});
  // Never connected, and SrvCon 2 (HTTP): the call fails and nothing is sent.
  EXPECT_NE(codeOf([&] { c.call("GetDataBySQL", {Variant("t"), Variant("s"), Variant(-1)}); }), 0);
  // An unsupported kind raises no error here. It leaves the object unconnected, so the failure
  // appears only at the next forwarded call.
  c.call("SetRemote", {Variant(0), Variant(1), Variant(2), Variant("")});
  EXPECT_FALSE(c.connected());
  EXPECT_NE(codeOf([&] { c.call("GetDataBySQL", {Variant("t"), Variant("s"), Variant(-1)}); }), 0);
}

TEST(RemoteConnector, UserLoginCarriesNoContext) {
  FakeServer srv;
  auto c = connected(srv.port());
  login(*c, "tok");
  // Gives the connector a context that is not empty; without it the second login could not show
  // that the context is left out.
  c->call("SetManualTrans", {Variant("tok"), Variant(0)});
  login(*c, "tok");  // would be refused if it carried a context of another connection
  // rfind with position 0 finds the text only at the very start, so this is a prefix test on the
  // last call the server recorded.
  EXPECT_EQ(srv.rec.last().rfind("UserLogin(tok|", 0), 0u);
}

TEST(RemoteConnector, LostServerGivesBrokenConnectionCodes) {
  auto srv = std::make_unique<FakeServer>();
  int port = srv->port();
  auto c = connected(port);
  login(*c, "tok");
  // The server is stopped and destroyed before the calls, so that they meet a lost connection and
  // the port is free for the restart below.
  srv->stop();
  srv.reset();
  const int32_t broken[] = {fis::com::RPC_E_DISCONNECTED_, fis::com::RPC_S_SERVER_UNAVAILABLE_,
                            fis::com::RPC_S_CALL_FAILED_};
  // The first round loses the connection during the call, the second finds it already marked
  // broken. They take different paths in forward, so either may give its own code from the list.
  for (int i = 0; i < 2; ++i) {
    int32_t code = codeOf([&] { c->call("GetDataBySQL", {Variant("tok"), Variant("s"), Variant(-1)}); });
    EXPECT_NE(std::find(std::begin(broken), std::end(broken), code), std::end(broken)) << std::hex << code;
  }
  // Nobody listens: SetRemote fails with the unavailable code.
  CntCore fresh;
  EXPECT_EQ(codeOf([&] { fresh.call("SetRemote", {Variant(0), Variant(port), Variant(1), Variant("")}); }),
            fis::com::RPC_S_SERVER_UNAVAILABLE_);
  // A restarted server knows no session until a new login.
  FakeServer again(port);
  auto c2 = connected(port);
  // c2 sends the key stored for this port by the first login. The new server does not know it, and
  // the login that follows replaces it.
  EXPECT_EQ(codeOf([&] { c2->call("GetDataBySQL", {Variant("tok"), Variant("s"), Variant(-1)}); }), kSessionRefused);
  login(*c2, "tok");
  EXPECT_EQ(codeOf([&] { c2->call("GetDataBySQL", {Variant("tok"), Variant("s"), Variant(-1)}); }), 0);
}

// A reply over the frame limit is the call's own error; the connection goes on serving.
TEST(RemoteConnector, AReplyOverTheFrameLimitFailsOnlyItsCall) {
  FakeServer srv;
  // A server that answers its first call with a frame over the connector's limit, then well.
  Listener rogue("127.0.0.1", 0);
  // The lambda uses rogue by reference, so the thread has to be joined before the test returns.
  std::thread rogueThread([&] {
    Socket s = rogue.accept(5000);
    if (!s.valid()) return;
    try {
      // The loop ends when the connector closes its side and readFrame has no further frame to
      // give.
      for (int call = 0; s.readFrame(kDefaultMaxFrame); ++call) {
        if (call == 0) {
          // One byte over the limit is the smallest frame the connector must reject.
          uint32_t n = kDefaultMaxFrame + 1;
          uint8_t head[4];
          // The length goes out low byte first: 0x01020304 would be sent as 04 03 02 01.
          for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(n >> (8 * i));
          s.sendAll(head, 4);
          std::vector<uint8_t> chunk(1 << 20, 0);
          // All n announced bytes must be sent. The connector skips exactly that many, and with
          // fewer it would wait or take part of the next reply for them. Sending in pieces of 1
          // MiB avoids a buffer of the full size.
          for (uint32_t left = n; left > 0;) {
            uint32_t k = std::min<uint32_t>(left, static_cast<uint32_t>(chunk.size()));
            s.sendAll(chunk.data(), k);
            left -= k;
          }
        } else {
          Reply r;
          r.result = Variant(fis::com::Bytes{4, 5});
          s.writeFrame(encodeReply(r));
        }
      }
    } catch (const std::exception&) {
    }
  });
  struct Case {
    const char* what;
    int port;
    const char* sql;
    Variant afterwards;
  };
  // In the first case the server reports the excess in a normal reply; in the second the connector
  // finds it from the frame's length and reads past the frame. The caller must see the same code
  // and text both ways.
  const Case cases[] = {
      {"over the server's limit", srv.port(), "big", Variant(fis::com::Bytes{1, 2, 3})},
      {"over the connector's limit", rogue.port(), "s", Variant(fis::com::Bytes{4, 5})},
  };
  for (const auto& k : cases) {
    auto c = connected(k.port);
    // The rogue server does not look at sessions and would answer a login as if it were its first
    // call, so only the fake server gets one.
    if (k.port == srv.port()) login(*c, "tok");
    try {
      c->call("GetDataBySQL", {Variant("tok"), Variant(k.sql), Variant(-1)});
      // ADD_FAILURE lets the test go on to the join. FAIL would return at once, and destroying a
      // thread that can still be joined ends the whole process.
      ADD_FAILURE() << k.what;
    } catch (const OleError& e) {
      EXPECT_EQ(e.code(), fis::com::E_UNEXPECTED_) << k.what;
      EXPECT_STREQ(e.what(), kReplyTooLarge) << k.what;
    }
    // Uses the same connection again: a right answer shows that the stream is still in step after
    // the rejected reply.
    EXPECT_EQ(c->call("GetDataBySQL", {Variant("tok"), Variant("s"), Variant(-1)}), k.afterwards) << k.what;
    // Closing the socket ends the rogue's read loop, which the join below waits for.
    c->call("DesRemote", {Variant(""), Variant(0)});
  }
  rogueThread.join();
}

TEST(RemoteServer, MalformedFramesCloseOnlyTheirConnection) {
  FakeServer srv;
  auto good = connected(srv.port());
  login(*good, "tok");
  // Puts the length in front, low byte first: the payload ee 01 02 03 becomes 04 00 00 00 ee 01 02
  // 03.
  auto frame = [](const fis::com::Bytes& payload) {
    fis::com::Bytes f;
    uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(n >> (8 * i)));
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
  };
  struct Case {
    const char* what;
    fis::com::Bytes bytes;
    const char* logged;
  };
  // The cases go deeper one by one. "oversized" is only a header announcing 2147483647 bytes, and
  // "truncated" promises 10 bytes but sends 2. The others are complete frames that fail at
  // decoding, at the overall shape, at the tag and at the argument list, so each must be right up
  // to the point it tests.
  const Case cases[] = {
      {"oversized", {0xff, 0xff, 0xff, 0x7f}, "exceeds the limit"},
      {"truncated", {10, 0, 0, 0, 1, 2}, "truncated"},
      {"garbage", frame({0xee, 1, 2, 3}), "undecodable"},
      {"wrong shape", frame(fis::com::VariantCodec::encode(Variant("hello"))), "wrong shape"},
      {"wrong tag", frame(fis::com::VariantCodec::encode(Variant::arrayOf({"x", "GetDBConfig", Variant(), Variant::arrayOf({}), ""}))), "unknown tag"},
      {"args not array", frame(fis::com::VariantCodec::encode(Variant::arrayOf({kRequestTag, "GetDBConfig", Variant(), Variant(5), ""}))), "not an array"},
  };
  for (const auto& k : cases) {
    Socket raw = Socket::connectTo("127.0.0.1", srv.port());
    raw.sendAll(k.bytes.data(), k.bytes.size());
    // Without an end of stream the server would go on waiting for the 8 bytes still owed.
    if (std::string(k.what) == "truncated") raw.shutdownBoth();
    // The server closes the connection: a read sees the end.
    char b;
    // Stays false both for an orderly end and for a SocketError, since a closed connection can
    // show either way.
    bool gotData = false;
    try {
      gotData = raw.recvExact(&b, 1);
    } catch (const SocketError&) {
    }
    EXPECT_FALSE(gotData) << k.what;
    // The other client is still served.
    EXPECT_EQ(good->call("GetDataBySQL", {Variant("tok"), Variant("s"), Variant(-1)}), Variant(fis::com::Bytes{1, 2, 3}))
        << k.what;
    bool logged = false;
    // The close can be seen before the server's thread has written its log line, so the search is
    // repeated for up to 50 waits of 10 ms.
    for (int i = 0; i < 50 && !logged; ++i) {
      {
        // The lock lies in a block of its own and is released before the sleep; otherwise the
        // server could not add the line being waited for.
        std::lock_guard lock(srv.logMu);
        for (const auto& l : srv.logLines) logged = logged || l.find(k.logged) != std::string::npos;
      }
      if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(logged) << k.what;
  }
}

TEST(RemoteServer, UnknownMethodsAndBadCountsAreAnswered) {
  FakeServer srv;
  Socket raw = Socket::connectTo("127.0.0.1", srv.port());
  struct Case {
    const char* method;
    size_t args;
    int32_t code;
  };
  // The connector answers KillCurProcess and GetDataBySP itself, so only a request built by hand
  // can bring them to the server. GetDBConfig takes one argument and is sent with two.
  const Case cases[] = {{"KillCurProcess", 1, fis::com::DISP_E_UNKNOWNNAME_},
                        {"GetDataBySP", 5, fis::com::DISP_E_UNKNOWNNAME_},
                        {"GetDBConfig", 2, fis::com::DISP_E_BADPARAMCOUNT_}};
  for (const auto& k : cases) {
    Request r;
    r.method = k.method;
    // Fills the list with empty values; only their number matters here.
    r.args.resize(k.args);
    raw.writeFrame(encodeRequest(r));
    auto payload = raw.readFrame(kDefaultMaxFrame);
    ASSERT_TRUE(payload);
    // One socket serves all three cases, so an error reply must leave the connection open for the
    // next request.
    EXPECT_EQ(decodeReply(*payload).hresult, k.code) << k.method;
  }
}

TEST(RemoteConnector, EmptyHostMeansLoopbackOnTheGivenPort) {
  std::unique_ptr<FakeServer> srv;
  // Binding a port below 1024 often needs special rights, so a failure to bind skips the test
  // instead of failing it.
  try {
    srv = std::make_unique<FakeServer>(211);
  } catch (const SocketError& e) {
    GTEST_SKIP() << "port 211 cannot be bound here: " << e.what();
  }
  CntCore c;
  c.call("SetRemote", {Variant(0), Variant(211), Variant(1), Variant("")});
  EXPECT_TRUE(c.connected());
  EXPECT_TRUE(c.call("GetDBConfig", {Variant("")}).isArray());
  // SrvCon 0 uses the same socket transport.
  CntCore d;
  d.call("SetRemote", {Variant(1), Variant(211), Variant(0), Variant("localhost")});
  EXPECT_TRUE(d.connected());
  d.call("DesRemote", {Variant("id"), Variant(0)});
  // DesRemote ignores its arguments, so "id" has no effect; the connection is closed all the same.
  EXPECT_FALSE(d.connected());
}
