// The fiscadmin program: switches, single instance, pictures on the demo folder, and the
// data-access server reading a catalogue the manager holds open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLockFile>
#include <QSysInfo>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AccountSetOps.h"
#include "FiscAdmin.h"
#include "ManagerTestKit.h"

namespace fis::manager::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the command could not be started or did not end by a normal exit, so it matches
  // neither 0 nor 1 in the checks.
  int rc = -1;
  std::string out;
};

// Runs the command through the shell and collects its error output together with its normal
// output, so a test can search messages from either stream.
Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Called after the output has been read to its end. Closing the pipe earlier could cut off a
  // program that is still writing.
  const int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Single quotes keep blanks and other shell characters in a path literal. The text itself must not
// contain a single quote.
std::string sq(const std::string& s) { return "'" + s + "'"; }

// fiscadmin with a lock folder of its own.
std::string admin(const std::string& runtime, const std::string& args) {
  // The offscreen platform lets the program run without a display, and timeout ends a hung run
  // after 60 seconds with a nonzero code. args is inserted as it stands, so callers quote their
  // own paths.
  return "XDG_RUNTIME_DIR=" + sq(runtime) + " QT_QPA_PLATFORM=offscreen timeout 60 " + sq(binFolder() + "/fiscadmin") +
         " " + args;
}

TEST(ManagerProgramSwitches, Parse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{"--config", "/d", "--login", "SYSTEM:pw", "--open", "restore", "--open-arg", "/d/backup"}, true},
      {{"--open", "nowhere"}, false},
      {{"--open-arg", "x"}, false},
      {{"--open", "edit", "--open-arg", "code=001;folder=/x"}, true},
      {{"--open", "edit", "--open-arg", "colour=red"}, false},
      {{"--login", "nopassword"}, false},
      {{"--login", ":pw"}, false},
      {{"--screenshot"}, false},
      {{"--bogus"}, false},
  };
  // --open-arg needs --open beside it, and for edit it is a list of key=value pairs in which an
  // unknown key such as colour is refused. --login needs a name before the colon.
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_NO_THROW(parseAdminOptions(c.args));
    } else {
      EXPECT_THROW(parseAdminOptions(c.args), std::invalid_argument) << c.args[0];
    }
  }
  // The split is at the first colon: SYSTEM is the name and a:b the password, so a password may
  // contain colons.
  const AdminOptions o = parseAdminOptions({"--login", "SYSTEM:a:b"});
  EXPECT_EQ(*o.loginPass, "a:b");
}

class ManagerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child folder that fiscana-demo is left to create and fill.
    demo = freshFolder("demo") + "/d";
    runtime = freshFolder("runtime");
    // A fatal check: if the demo data cannot be made, the test body does not run.
    ASSERT_EQ(run(sq(binFolder() + "/fiscana-demo") + " " + sq(demo) + " --admin-password dpw").rc, 0);
  }
  std::string demo, runtime;
};

TEST_F(ManagerProgram, PicturesOfEveryWindow) {
  const std::string shots = freshFolder("shots");
  // Takes the names from the program's own list, so a window added there is covered without a
  // change here.
  for (const std::string& w : openableWindows()) {
    // The restore window is given the folder with the demo backups; the others open without an
    // argument.
    const std::string arg = w == "restore" ? " --open-arg " + sq(demo + "/backup") : "";
    const Outcome r = run(admin(runtime, "--config " + sq(demo) + " --login SYSTEM:dpw --open " + w + arg +
                                         " --screenshot " + sq(shots + "/" + w + ".png")));
    EXPECT_EQ(r.rc, 0) << w << "\n" << r.out;
    // Existence is tested first because file_size throws for a missing file. The lower bound of
    // 1000 bytes catches an empty picture.
    EXPECT_GT(fs::exists(shots + "/" + w + ".png") ? fs::file_size(shots + "/" + w + ".png") : 0u, 1000u) << w;
  }
  EXPECT_EQ(run(admin(runtime, "--config " + sq(demo) + " --screenshot-login " + sq(shots + "/login.png"))).rc, 0);
  EXPECT_TRUE(fs::exists(shots + "/login.png"));
}

TEST_F(ManagerProgram, RefusedStarts) {
  // A wrong password, a password differing in case, a folder without a catalogue.
  EXPECT_EQ(run(admin(runtime, "--config " + sq(demo) + " --login SYSTEM:DPW --open main")).rc, 1);
  const Outcome missing = run(admin(runtime, "--config " + sq(freshFolder("empty")) + " --login SYSTEM:dpw"));
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.out.find("未发现有效的账套管理文件."), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(freshFolder("empty2") + "/AccountManage.dat"));

  // A second instance: the lock is held by a running process.
  {
    // Has to be the same file the program locks in its runtime folder. The lock is released at the
    // end of this block, before the next start is tried.
    QLockFile held(QString::fromStdString(runtime + "/Fiscadmin"));
    ASSERT_TRUE(held.tryLock(0));
    const Outcome second = run(admin(runtime, "--config " + sq(demo) + " --login SYSTEM:dpw --open about --screenshot " +
                                              sq(runtime + "/x.png")));
    EXPECT_EQ(second.rc, 1);
    EXPECT_NE(second.out.find("系统进程中存在同名的应用程序!"), std::string::npos) << second.out;
  }
  // The lock of a process that is gone is taken over.
  std::ofstream(runtime + "/Fiscadmin") << "999999\nfiscadmin\n" << QSysInfo::machineHostName().toStdString() << "\n";
  // The file above follows QLockFile's layout of process id, program name and host name. The host
  // must be this machine, because Qt checks whether the process still runs just for locks made on
  // the same host.
  EXPECT_EQ(run(admin(runtime, "--config " + sq(demo) + " --login SYSTEM:dpw --open about --screenshot " +
                                   sq(runtime + "/y.png")))
                .rc,
            0);
}

TEST_F(ManagerProgram, TheDataServerSeesTheNewSetWhileTheManagerHoldsTheCatalogue) {
  BoxScope scope;
  // Stays open until the end of the test, so the separate dspcall processes below read the file
  // while it is in use.
  ManagerCatalogue cat(ManagerCatalogue::pathIn(demo));
  // No fake backend is passed, so a real database file is made, with binFolder() as the program
  // folder.
  AccountSetOps ops(cat, binFolder());
  RegInput in;
  in.mode = kModeNew;
  in.databaseType = kTypeFirebird;
  in.sqlAuth = true;
  in.user = "SYSDBA";
  in.code = "010";
  in.name = "新建的";
  in.newDatabase = "NEWSET";
  in.folder = freshFolder("sets");
  in.adminPassword = in.adminPasswordAgain = "New Admin";
  ASSERT_EQ(ops.confirmRegistration(in), Focus::None) << scope.boxes->last();

  const std::string dspcall = sq(binFolder() + "/dspcall") + " --config " + sq(demo);
  const Outcome list = run(dspcall + " GetDBConfig " + sq(demo));
  ASSERT_EQ(list.rc, 0) << list.out;
  // The typed name NEWSET becomes a file NEWSET.FDB in the chosen folder, and the server lists it
  // by its full path.
  EXPECT_NE(list.out.find(in.folder + "/NEWSET.FDB"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("010"), std::string::npos) << list.out;
  // The demo set is token 0, the new one token 1.
  const Outcome login = run(dspcall + " --token 1 UserLogin @token \"[ADMIN,New Admin,x,x,x,x]\" null");
  EXPECT_EQ(login.rc, 0) << login.out;
  // dpw is the ADMIN password of the demo set. Its refusal here, after New Admin was accepted,
  // shows that token 1 reaches the new set with its own password.
  const Outcome wrong = run(dspcall + " --token 1 UserLogin @token \"[ADMIN,dpw,x,x,x,x]\" null");
  EXPECT_EQ(wrong.rc, 1) << wrong.out;
}

}  // namespace
}  // namespace fis::manager::testing
