// The fiscana program's switches for tests and documentation: a picture of the login form,
// and (with the demo account set) a login and a picture of the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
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

ProgramRun runFiscana(const QStringList& args, const std::string& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("FISCANA_REGISTRY", QString::fromStdString(folder + "/classes.reg"));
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
