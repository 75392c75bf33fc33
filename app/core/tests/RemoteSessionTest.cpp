// A remote session through the real connector library and application server on loopback:
// it logs in, the server is restarted, and the next call reconnects and succeeds once the
// prompt is answered Yes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "AppServer.h"
#include "DataClient.h"
#include "DBToken.h"
#include "FakeData.h"
#include "MessageService.h"
#include "UserInfo.h"
#include "com/ServerObjects.h"

namespace fis::app {
namespace {

using com::Variant;
using com::VariantList;

// The server side's data-access objects: one per client connection, as the server makes them.
struct ServerSide {
  std::mutex mu;
  std::vector<std::string> calls;
  void add(const std::string& c) {
    std::lock_guard l(mu);
    calls.push_back(c);
  }
  int count(const std::string& c) {
    std::lock_guard l(mu);
    return static_cast<int>(std::count(calls.begin(), calls.end(), c));
  }
  com::DispatchPtr core() {
    auto d = std::make_shared<com::LambdaDispatch>("ServerCore");
    d->on("GetDBConfig", [this](VariantList&) {
      add("GetDBConfig");
      return Variant::counted({Variant::arrayOf({"", "/data/demo.fdb", "SYSDBA", "pw", "Demo", "12", "FireBird"})});
    });
    d->on("GetSrvTime", [this](VariantList& a) {
      add("GetSrvTime");
      return Variant::fromDate(a[1].toInt32() < 0 ? 46000.0 : 46000.25);
    });
    d->on("UserLogin", [this](VariantList& a) {
      add("UserLogin");
      if (a[1].at(1).toStringOr() != "secret") throw com::MyError("密码错误或已过期，无法登录！", -1006);
      Variant r = Variant::array(0, 8);
      r.atMut(0) = 1;
      r.atMut(1) = 1;
      r.atMut(2) = "ADMIN";
      r.atMut(3) = "Administrator";
      r.atMut(4) = 0;
      r.atMut(7) = 0;
      a[2] = r;
      return Variant();
    });
    d->on("GetDataBySQL", [this](VariantList&) {
      add("GetDataBySQL");
      return Variant(com::Bytes{4, 5, 6});
    });
    return d;
  }
};

class RemoteSessionTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session().factory = nullptr;  // the real creation rule: Sandrel.so from the program folder
    registry = testing::freshFolder("remote_registry") + "/classes.reg";
    setenv("FISCANA_REGISTRY", registry.c_str(), 1);
  }
  void TearDown() override {
    CloseSession();
    if (server) server->stop();
    unsetenv("FISCANA_REGISTRY");
    SessionTest::TearDown();
  }
  void startServer(int port) {
    remote::AppServerOptions o;
    o.port = port;
    o.configDir = "/srv/fiscana/";
    server = std::make_unique<remote::AppServer>(o, [this] { return side.core(); });
    server->start();
  }
  std::string registry;
  ServerSide side;
  std::unique_ptr<remote::AppServer> server;
};

TEST_F(RemoteSessionTest, ServerRestartPromptsReconnectsAndRepeats) {
  startServer(0);
  const int port = server->port();
  ASSERT_GT(port, 0);
  UserInfo.IsRemote = true;
  UserInfo.Host = "127.0.0.1";
  UserInfo.ConPort = port;
  UserInfo.ConType = 1;
  UserInfo.UserCode = "admin";
  UserInfo.UserPass = "secret";

  // The login as the login form runs it.
  const Variant sets = GetDBConfig();
  ASSERT_TRUE(sets.isArray());
  ASSERT_EQ(sets.countedSize(), 1);
  ASSERT_TRUE(session().DataObj);
  EXPECT_EQ(session().DataObj->className().find("Lambda"), std::string::npos);  // the real connector
  MakeDBToken(0);
  EXPECT_EQ(dsp::decipherText(UserInfo.DBToken, dsp::tokenKey()), "46000");
  ASSERT_TRUE(UserLogin());
  EXPECT_EQ(UserInfo.UserName, "Administrator");
  EXPECT_EQ(GetDataBySQL("select * from T", -1), Variant(com::Bytes{4, 5, 6}));
  EXPECT_TRUE(messages->shown.empty());

  // The server goes away and comes back on the same port.
  server->stop();
  server.reset();
  ServerSide before;
  std::swap(before.calls, side.calls);
  startServer(port);

  messages->answers = {IDYES_};
  EXPECT_EQ(GetDataBySQL("select * from T", -1), Variant(com::Bytes{4, 5, 6}));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, " 已被服务器断开链接！   \r 是否重新连接? ");
  EXPECT_EQ(messages->shown[0].timeoutMs, 0);
  EXPECT_EQ(side.count("UserLogin"), 1);
  EXPECT_EQ(side.count("GetDataBySQL"), 1);
  EXPECT_EQ(session().ReconnectCount, 0);
}

TEST_F(RemoteSessionTest, TestRemoteAnswersWhetherTheServerIsReachable) {
  startServer(0);
  const int port = server->port();
  server->stop();
  server.reset();
  EXPECT_FALSE(TestRemote("127.0.0.1", port, 1));
  startServer(port);
  EXPECT_TRUE(TestRemote("127.0.0.1", port, 1));
}

}  // namespace
}  // namespace fis::app
