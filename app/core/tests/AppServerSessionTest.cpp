// A remote session against the real fiscana-appserver on loopback, serving the demo account
// set: the session logs in, the server is restarted, and the next call reconnects and succeeds
// after the prompt is answered Yes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FakeData.h"
#include "MessageService.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

// Plays a server restart under a live session. The fixture creates a demo account set, starts the
// server as a child process and reads its port from the output. The test logs in, reads a table,
// restarts the server on the same port and reads again, with the answer to the reconnect question
// prepared beforehand.
constexpr const char* kAdminPassword = "e2e-Pass.1";

std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

class AppServerSessionTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session().factory = nullptr;
    folder = testing::freshFolder("appserver_demo");
    registry = folder + "/classes.reg";
    // Set before the server starts, because a child process takes over the environment as it is at
    // that moment.
    setenv("FISCANA_REGISTRY", registry.c_str(), 1);
    const int rc = QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                                     {QString::fromStdString(folder + "/demo"), "--admin-password", kAdminPassword});
    ASSERT_EQ(rc, 0) << "fiscana-demo failed";
  }
  void TearDown() override {
    // The session is closed while its server is still running, so closing does not meet a dead
    // connection.
    CloseSession();
    stopServer();
    unsetenv("FISCANA_REGISTRY");
    SessionTest::TearDown();
  }
  // Starts the server; answers its port (0 when it did not start).
  int startServer(int port) {
    server = std::make_unique<QProcess>();
    // Keeps errors out of the text searched for the port and leaves them readable for the
    // assertion message in the test.
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->start(QString::fromStdString(bin("fiscana-appserver")),
                  {"--listen", QString("127.0.0.1:%1").arg(port), "--config", QString::fromStdString(folder + "/demo")});
    if (!server->waitForStarted(5000)) return 0;
    QString out;
    // The line may arrive in pieces, so output is gathered until a line end, for at most 50 waits
    // of 200 ms, about 10 seconds.
    for (int i = 0; i < 50 && !out.contains('\n'); ++i) {
      server->waitForReadyRead(200);
      out += QString::fromUtf8(server->readAllStandardOutput());
    }
    const auto m = QRegularExpression("listening on [^:]+:(\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
  void stopServer() {
    if (!server) return;
    server->terminate();
    // A server that does not end within 5 seconds is killed, so that its port is free for the next
    // start.
    if (!server->waitForFinished(5000)) {
      server->kill();
      server->waitForFinished(2000);
    }
    server.reset();
  }
  // Answers the position in the list of account sets, which is what MakeDBToken takes, or -1 when
  // "001" is not there.
  int demoIndex(const Variant& sets) {
    for (int i = 0; sets.isArray() && i < sets.countedSize(); ++i)
      if (sets.at(i).at(5).toStringOr() == "001") return i;
    return -1;
  }
  std::string folder, registry;
  std::unique_ptr<QProcess> server;
};

TEST_F(AppServerSessionTest, LoginRestartReconnectAndRepeat) {
  // Port 0 lets the system pick a free one; the real number comes from the server's output.
  const int port = startServer(0);
  ASSERT_GT(port, 0) << QString::fromUtf8(server->readAllStandardError()).toStdString();
  UserInfo.IsRemote = true;
  UserInfo.Host = "127.0.0.1";
  UserInfo.ConPort = port;
  UserInfo.ConType = 1;
  UserInfo.UserCode = "ADMIN";
  UserInfo.UserPass = kAdminPassword;

  const Variant sets = GetDBConfig();
  const int index = demoIndex(sets);
  ASSERT_GE(index, 0) << sets.debugString();
  UserInfo.AcctSetIndex = index;
  MakeDBToken(index);
  ASSERT_TRUE(UserLogin()) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(UserInfo.UserCode, "ADMIN");
  // Sends a new request at each call, so the second use is what discovers the lost connection.
  auto rows = [] {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL("select FUserCode from S_UserInfo", -1));
    return ds.recordCount();
  };
  EXPECT_GE(rows(), 1);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());

  stopServer();
  // The session still holds the old port, so the new server has to listen on the same one.
  ASSERT_EQ(startServer(port), port);
  // The question comes up inside the next call, so the answer must be waiting before it.
  messages->answers = {IDYES_};
  EXPECT_GE(rows(), 1);
  ASSERT_EQ(messages->shown.size(), 1u) << ::testing::PrintToString(messages->texts());
  EXPECT_EQ(messages->shown[0].text, " 已被服务器断开链接！   \r 是否重新连接? ");
  // The counter is back at 0 after the successful reconnect.
  EXPECT_EQ(session().ReconnectCount, 0);
}

}  // namespace
}  // namespace fis::app
