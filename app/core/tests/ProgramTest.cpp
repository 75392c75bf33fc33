// The fiscana program's switches for tests and documentation: a picture of the login form,
// and (with the demo account set) a login and a picture of the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "FakeData.h"

namespace fis::app {
namespace {

std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

struct ProgramRun {
  int exitCode;
  std::string err;
};

ProgramRun runFiscana(const QStringList& args, const std::string& folder, const std::string& registry = "") {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("FISCANA_REGISTRY", QString::fromStdString(registry.empty() ? folder + "/classes.reg" : registry));
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(bin("fiscana")), args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(2000);
    return {-1, "timed out"};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardError()).toStdString()};
}

TEST(ProgramTest, CommandLine) {
  const std::string dir = testing::freshFolder("program_cmdline");
  EXPECT_EQ(runFiscana({"--bogus"}, dir).exitCode, 2);
  EXPECT_EQ(runFiscana({"--login", "nocolon"}, dir).exitCode, 2);
  EXPECT_EQ(runFiscana({"--config", QString::fromStdString(dir), "--screenshot", QString::fromStdString(dir + "/m.png")}, dir).exitCode, 2);
  EXPECT_EQ(runFiscana({"--help"}, dir).exitCode, 0);
}

TEST(ProgramTest, LoginFormPicture) {
  const std::string dir = testing::freshFolder("program_login");
  const std::string png = dir + "/login.png";
  const ProgramRun r = runFiscana({"--config", QString::fromStdString(dir), "--screenshot-login", QString::fromStdString(png)}, dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QImage img(QString::fromStdString(png));
  ASSERT_FALSE(img.isNull());
  EXPECT_GE(img.width(), 300);
  EXPECT_GE(img.height(), 200);
}

// An automated login that cannot log in ends with exit 1 and the reason on standard error,
// whatever the cause, and never waits for a person: a remote server that refuses or never
// answers, a class registry that cannot be read.
TEST(ProgramTest, AutomatedLoginThatCannotLogInEnds) {
  const std::string dir = testing::freshFolder("program_nologin");
  // A socket that listens and never accepts: the kernel completes the connection, nobody answers.
  auto listening = [](int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return -1;
    port = ntohs(a.sin_port);
    return fd;
  };
  int silentPort = 0, closedPort = 0;
  const int silent = listening(silentPort);
  ASSERT_GE(silent, 0);
  const int closed = listening(closedPort);
  ASSERT_GE(closed, 0);
  ::close(closed);
  const std::string fifo = dir + "/fifo.reg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    int remotePort;  // 0: local
    std::string registry;
    const char* errPart;
  };
  const Case cases[] = {
      {"server never answers", silentPort, "", "did not finish within 25 s"},
      {"server refuses", closedPort, "", "Connection refused"},
      {"registry name too long", 0, dir + "/" + std::string(300, 'r') + "/classes.reg", "File name too long"},
      {"registry is a FIFO", 0, fifo, "not a regular file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cfg = dir + "/c" + std::to_string(n++);
    std::filesystem::create_directories(cfg);
    if (c.remotePort)
      std::ofstream(cfg + "/fiscana.ini") << "[Client]\nRemote=1\nHost=127.0.0.1\nConType=1\nConPort=" << c.remotePort << "\n";
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun r = runFiscana({"--config", QString::fromStdString(cfg), "--login", "ADMIN:admin", "--screenshot",
                                     QString::fromStdString(cfg + "/main.png")},
                                    dir, c.registry);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(cfg + "/main.png"));
  }
  ::close(silent);
}

#ifdef FISCANA_HAVE_DEMO
TEST(ProgramTest, DemoLoginAndMainWindowPicture) {
  const std::string dir = testing::freshFolder("program_demo");
  ASSERT_EQ(QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                              {QString::fromStdString(dir), "--admin-password", "Demo-Pass.2"}),
            0);
  const std::string png = dir + "/main.png";
  const QString cfg = QString::fromStdString(dir);
  // A wrong password: the server's message, exit 1, no picture.
  ProgramRun r = runFiscana({"--config", cfg, "--login", "ADMIN:wrong", "--screenshot", QString::fromStdString(png)}, dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("密码错误或已过期，无法登录！"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(png));
  r = runFiscana({"--config", cfg, "--login", "ADMIN:Demo-Pass.2", "--screenshot", QString::fromStdString(png)}, dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  QImage img(QString::fromStdString(png));
  ASSERT_FALSE(img.isNull());
  EXPECT_GE(img.width(), 640);
  // The login wrote the settings back.
  EXPECT_TRUE(std::filesystem::exists(dir + "/fiscana.ini"));
  // The login form's default user "admin" is the demo's ADMIN: user codes match in any case.
  std::filesystem::remove(png);
  r = runFiscana({"--config", cfg, "--login", "admin:Demo-Pass.2", "--screenshot", QString::fromStdString(png)}, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(png));
}
#endif

}  // namespace
}  // namespace fis::app
