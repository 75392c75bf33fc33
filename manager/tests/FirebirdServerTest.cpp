// The Firebird backend against a Firebird server: the one FISCANA_FB_SERVER names (with
// FISCANA_FB_SERVER_DIR, FISCANA_FB_SERVER_USER, FISCANA_FB_SERVER_PASSWORD), or else a server
// of Debian's firebird3.0-server started for the suite on a free loopback port with a root,
// lock folder and security database of its own. Without either the suite skips and says why.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BackupFiles.h"
#include "FirebirdAdmin.h"
#include "FirebirdConnection.h"
#include "ManagerTestKit.h"
#include "ManagerTexts.h"
#include "StoredUserPass.h"

namespace fis::manager::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServerBinary = "/usr/sbin/firebird";
constexpr const char* kIsql = "/usr/bin/isql-fb";
constexpr const char* kEngineHome = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// An empty variable counts as unset, so FISCANA_FB_SERVER="" gives null and start() goes on to a
// server of its own.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Binding to port 0 makes the kernel choose an unused port, which getsockname() then reads back.
// The socket is closed before returning so that the server can bind the same number. Gives -1 when
// a step fails, which start() turns into a skip.
int freeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// A connection to loopback succeeds once something listens on the port, so start() polls this to
// learn that the server is up.
bool portAnswers(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// The server of the suite.
struct Server {
  // An empty skip means that the server can be used. Otherwise it holds the reason, which the
  // fixture hands to GTEST_SKIP.
  std::string host, dir, user, password, skip;
  // Above zero only while a server forked by start() is running. With a server named by the
  // environment it stays -1, and stop() then leaves that server alone.
  pid_t pid = -1;
  std::string root;

  // Every return either sets skip or leaves host, dir, user and password ready for the tests.
  void start() {
    if (env("FISCANA_FB_SERVER")) {
      host = env("FISCANA_FB_SERVER");
      if (!env("FISCANA_FB_SERVER_DIR")) {
        skip = "FISCANA_FB_SERVER is set without FISCANA_FB_SERVER_DIR";
        return;
      }
      dir = env("FISCANA_FB_SERVER_DIR");
      user = env("FISCANA_FB_SERVER_USER") ? env("FISCANA_FB_SERVER_USER") : "SYSDBA";
      password = env("FISCANA_FB_SERVER_PASSWORD") ? env("FISCANA_FB_SERVER_PASSWORD") : "";
      return;
    }
    if (!fs::exists(kServerBinary) || !fs::exists(kIsql)) {
      skip = std::string("no Firebird server: neither FISCANA_FB_SERVER nor ") + kServerBinary + " (firebird3.0-server)";
      return;
    }
    const int port = freeLoopbackPort();
    if (port <= 0) {
      skip = "no free loopback port";
      return;
    }
    root = freshFolder("fbserver");
    dir = root + "/data";
    fs::create_directories(dir);
    fs::create_directories(root + "/lock");
    // The root acts as the server's Firebird home: the engine's own parts are links to the
    // installed ones, while the configuration files written below belong to this run.
    for (const char* e : {"intl", "plugins", "lib", "UDF", "firebird.msg", "plugins.conf"})
      fs::create_symlink(fs::path(kEngineHome) / e, fs::path(root) / e);
    // The port in IpcName keeps servers of parallel runs apart, and the SecurityDatabase path
    // keeps this server's users separate from those of an installed one.
    std::ofstream(root + "/firebird.conf") << "RemoteServicePort = " << port << "\nRemoteBindAddress = 127.0.0.1\n"
                                           << "SecurityDatabase = " << root << "/security3.fdb\nServerMode = Super\n"
                                           << "IpcName = fiscana_test_" << port << "\n";
    std::ofstream(root + "/databases.conf");
    user = "SYSDBA";
    password = "fx" + std::to_string(getpid()) + std::to_string(port);
    // The path in the script has no host, so isql works through the embedded engine and needs no
    // running server. The SYSDBA user must exist before the server starts, because logins over the
    // network are checked against this database.
    std::ofstream(root + "/init.sql") << "create database '" << root << "/security3.fdb' user SYSDBA;\n"
                                      << "create user SYSDBA password '" << password << "';\ncommit;\nexit;\n";
    const std::string envs = "FIREBIRD='" + root + "' FIREBIRD_LOCK='" + root + "/lock' ";
    // The variables are set in front of the command, so they reach isql alone and not the test
    // process. Both output streams go to init.log, which the skip text names.
    if (std::system((envs + kIsql + " -q -i '" + root + "/init.sql' > '" + root + "/init.log' 2>&1").c_str()) != 0) {
      skip = "the security database of the test server could not be made (see " + root + "/init.log)";
      return;
    }
    pid = fork();
    if (pid == 0) {
      // Set after the fork, so the environment of the test process, which the embedded tests may
      // share, stays as it was.
      setenv("FIREBIRD", root.c_str(), 1);
      setenv("FIREBIRD_LOCK", (root + "/lock").c_str(), 1);
      const std::string log = root + "/server.log";
      freopen(log.c_str(), "w", stdout);
      freopen(log.c_str(), "a", stderr);
      execl(kServerBinary, kServerBinary, static_cast<char*>(nullptr));
      // Reached only when execl() fails. _exit() ends the child without running the exit handlers
      // or flushing the stdio buffers it copied from the test process.
      _exit(127);
    }
    // Waits at most 100 times 50 ms, about five seconds, and stops at the first connection that
    // succeeds.
    for (int i = 0; i < 100 && !portAnswers(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!portAnswers(port)) {
      skip = "the test server did not start (see " + root + "/server.log)";
      // Also collects a child that has already ended, for example with status 127 after a failed
      // execl().
      stop();
      return;
    }
    host = "127.0.0.1/" + std::to_string(port);
  }

  // Asks with SIGTERM, waits about five seconds, then forces the end. The check of pid matters
  // beyond saving work: kill() with -1 would signal every process this user may signal.
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Zero means that the child still runs. If the loop has already collected it, this call gives
    // -1 and the SIGKILL is left out.
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }
};

Server& server() {
  // Built on first use and shared by the environment, serverParams() and the fixture, so they all
  // see the same host and skip text.
  static Server s;
  return s;
}

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { server().start(); }
  void TearDown() override { server().stop(); }
};
// The initializer runs before main(), so the environment is registered by the time the tests
// start. GoogleTest owns the object and deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

dbx::ConnectionParams serverParams(const std::string& database) {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.host = server().host;
  p.database = database;
  p.user = server().user;
  p.password = server().password;
  return p;
}

class ManagerFirebirdServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server().skip.empty()) GTEST_SKIP() << server().skip;
    local = freshFolder("srvlocal");
    login = {kTypeFirebird, server().host, server().user, server().password, local};
    // The process id and the counter keep tests and repeated runs apart on a server whose folder
    // outlives them. In process 1234 the second test gets "/s1234_2".
    sets = server().dir + "/s" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // The folder is made here only for the suite's own server, whose files are on this machine. A
    // named server's folder may be on another one.
    if (server().pid > 0) fs::create_directories(sets);
  }
  static inline int counter = 0;
  std::string local, sets;
  ServerLogin login;
};

TEST_F(ManagerFirebirdServer, LoginIsChecked) {
  // The correct login goes first: it shows that the server answers, so the later exception comes
  // from the changed password.
  FirebirdAdmin good(login);
  EXPECT_NO_THROW(good.testServer());
  ServerLogin bad = login;
  bad.password += "x";
  EXPECT_THROW(FirebirdAdmin(bad).testServer(), std::exception);
}

TEST_F(ManagerFirebirdServer, TemplateSentFromTheClientBackupAndRestoreOver) {
  FirebirdAdmin a(login);
  const std::string tpl = binFolder() + "/acctTemplate.dat";
  const std::string stored = schema::StoredUserPass::make("Srv 1", 38791);
  const std::string entry = a.createFromTemplate(tpl, "Acct01", sets, stored);
  EXPECT_EQ(entry, sets + "/Acct01.FDB");
  EXPECT_TRUE(a.databaseExists(entry));
  const dbx::ConnectionParams p = serverParams(entry);
  {
    // The block closes this connection before the set is restored over, since a set in use is
    // refused.
    auto c = dbx::openConnection(p);
    EXPECT_TRUE(schema::StoredUserPass::matches(
        c->scalar("select FUserPass from S_UserInfo where FUserCode = 'ADMIN'").toStringOr(), "Srv 1"));
  }
  // The backup comes back to this machine, under its own name until it is whole.
  const std::string bak = local + "/总账060315.bak";
  a.backup(entry, bak, {});
  ASSERT_TRUE(fs::exists(bak));
  EXPECT_GT(fs::file_size(bak), 1000u);
  size_t files = 0;
  // A single entry shows that no partly written file is left beside the finished backup.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(local)) ++files;
  EXPECT_EQ(files, 1u);
  // Restore as a second database, then over the first one.
  EXPECT_EQ(a.restore(bak, "Acct02", sets, false, {}), sets + "/Acct02.FDB");
  EXPECT_THROW(a.restore(bak, "Acct02", sets, false, {}), std::exception);
  // Callers have to keep the path that restore() returns, because the old entry no longer exists
  // afterwards.
  const std::string over = a.restore(bak, "Acct01", sets, true, {});
  EXPECT_NE(over, entry);  // a server's files are not renamed: the row names the new one
  EXPECT_TRUE(a.databaseExists(over));
  EXPECT_FALSE(a.databaseExists(entry));
  a.drop(over);
  EXPECT_FALSE(a.databaseExists(over));
  // Not a backup: an error, nothing made.
  std::ofstream(local + "/junk.bak") << "no backup";
  EXPECT_THROW(a.restore(local + "/junk.bak", "Junk", sets, false, {}), std::exception);
  EXPECT_FALSE(a.databaseExists(sets + "/Junk.FDB"));
}

TEST_F(ManagerFirebirdServer, RestoreOverASetInUseKeepsIt) {
  FirebirdAdmin a(login);
  const std::string entry = a.createFromTemplate(binFolder() + "/acctTemplate.dat", "Held", sets, "x");
  const std::string bak = local + "/held.bak";
  a.backup(entry, bak, {});
  const dbx::ConnectionParams p = serverParams(entry);
  // This open connection is what must make the restore fail. The query after it shows that the
  // holder can still read its data.
  auto holder = dbx::openConnection(p);
  EXPECT_THROW(a.restore(bak, "Held", sets, true, {}), std::exception);
  EXPECT_EQ(holder->scalar("select count(*) from S_UserInfo").toInt32(), 1);
  holder->close();
  EXPECT_TRUE(a.databaseExists(entry));
}

}  // namespace
}  // namespace fis::manager::testing
