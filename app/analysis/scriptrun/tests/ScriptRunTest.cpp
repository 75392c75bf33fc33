// Background runs on a fresh demo account set (embedded Firebird) through the data-access
// server and the script host.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "../../../core/tests/FakeData.h"
#include "DataClient.h"
#include "MessageService.h"
#include "ScriptParams.h"
#include "ScriptRuns.h"
#include "UserInfo.h"
#include "com/OleError.h"
#include "com/ServerObjects.h"

namespace fis::analysis {
namespace {

using com::DispatchPtr;
using com::Variant;
using com::VariantList;
constexpr const char* kPassword = "run-Pass.1";

// Needs FISCANA_BIN to be set in the environment.
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

// Where each object was made, called and released.
struct ThreadLog {
  // Guards the containers below: workers append to them while the test's own thread may be using
  // them.
  std::mutex m;
  std::vector<std::pair<std::string, std::thread::id>> made, released;
  std::set<std::thread::id> calledFrom;
};

// Passes every call to the real object and notes the threads.
class Recording : public com::Dispatch {
 public:
  // The wrapper notes the thread that constructs it. The factory below creates the real object in
  // the same expression, so the noted thread is also the one that created the inner object.
  Recording(std::string name, DispatchPtr inner, std::shared_ptr<ThreadLog> log)
      : name_(std::move(name)), inner_(std::move(inner)), log_(std::move(log)) {
    std::lock_guard<std::mutex> l(log_->m);
    log_->made.emplace_back(name_, std::this_thread::get_id());
  }
  ~Recording() override {
    // Dropped first, so this wrapper's hold on the real object ends on the noted thread before the
    // release is logged.
    inner_.reset();
    std::lock_guard<std::mutex> l(log_->m);
    log_->released.emplace_back(name_, std::this_thread::get_id());
  }
  Variant invoke(std::string_view method, VariantList& args) override {
    {
      // The lock ends with this block, before the call is forwarded. ExecScript runs a whole
      // script, which calls the wrapped data object in turn; holding the non-recursive mutex
      // across it would deadlock.
      std::lock_guard<std::mutex> l(log_->m);
      log_->calledFrom.insert(std::this_thread::get_id());
    }
    return inner_->invoke(method, args);
  }
  bool hasMethod(std::string_view n) const override { return inner_->hasMethod(n); }
  std::string className() const override { return inner_->className(); }

 private:
  std::string name_;
  DispatchPtr inner_;
  std::shared_ptr<ThreadLog> log_;
};

// A window with a start button and its own run.
struct RunWindow : QWidget {
  // Declared before run, whose initializer reads it. On destruction run goes first and detaches
  // its thread, and the button is deleted later as a child of the widget.
  QPushButton* button = new QPushButton("报告", this);
  WindowScriptRun run{this, button};
};

// Gives each test its own copy of the demo account set, opened as the session, with real server
// objects behind it.
class ScriptRunTest : public app::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    app::testing::ensureQtApp();
    // Snapshots copy this factory; while it is empty, workers fall back to com::CreateServerObject
    // and so get the real servers.
    app::session().factory = nullptr;
    const std::string demo = app::testing::copyOfDemo(kPassword);
    folder = std::filesystem::path(demo).parent_path().string();
    std::string why;
    ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
  }
  void TearDown() override {
    // Threads still under way need this event loop to complete and may still be reading the
    // account set, so they are waited for before the session closes.
    waitFor([] { return TScriptThread::running().empty(); }, 20000);
    app::CloseSession();
    unsetenv("FISCANA_REGISTRY");
    SessionTest::TearDown();
  }
  // Waits by pumping events instead of blocking: completions are queued to this thread, and a
  // failing worker stays blocked until its error box has been handled here. Deferred deletes are
  // delivered explicitly so that finished thread objects go away during the wait.
  static bool waitFor(const std::function<bool()>& cond, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Evaluated once more, so a condition that came true in the last round before the deadline
    // still counts.
    return cond();
  }
  // Sets just the year and the output folder; the scripts find the folder as item 12.
  Variant params(const std::string& out) {
    ScriptParamValues v;
    v.year = 2006;
    v.outputFolder = out;
    return TScriptParams(v);
  }
  std::string folder;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string readFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Exercises both halves of what a run is given: the query goes through the run's data object,
// while items 9 and 12 come from the parameter vector. With a stored value of 41 and output folder
// /x, it writes "max=41" and "item9=0" to /x/out.txt.
constexpr const char* kReadAndWrite = R"(
var db: TDBCore; cds: TClientDataSet; sl: TStringList;
begin
  db := TDBCore.Create(Params);
  cds := TClientDataSet.Create(nil);
  cds.Data := db._GetDataBySQL('select fmaxinterid from zq_MaxInterid');
  sl := TStringList.Create;
  sl.Add('max=' + Trim(cds.FieldByName('fmaxinterid').AsString));
  sl.Add('item9=' + db.GetParamsToString(9));
  sl.SaveToFile(db.GetParamsToString(12) + '/out.txt');
end.)";

TEST_F(ScriptRunTest, ReadsThroughItsOwnObjectsOnTheWorker) {
  // A value chosen by the test proves that the script read this account set rather than a default.
  app::SQLCmd("update zq_MaxInterid set fmaxinterid=41");
  auto log = std::make_shared<ThreadLog>();
  // The session's own data object, wrapped: no worker may call it.
  app::session().DataObj = std::make_shared<Recording>("session", app::session().DataObj, log);
  const auto uiThread = std::this_thread::get_id();
  // Only calls made from here on count.
  log->calledFrom.clear();
  ScriptSessionSnapshot snap = ScriptSessionSnapshot::take();
  // Both objects of the run are wrapped as they are created, so the log shows which thread made,
  // called and released them.
  snap.factory = [log](const std::string& progId) -> DispatchPtr {
    return std::make_shared<Recording>(progId, com::CreateServerObject(progId), log);
  };
  const std::string out = folder + "/out";
  std::filesystem::create_directories(out);
  RunWindow w;
  // An empty string means success, so a separate marker is needed to tell that the handler has not
  // run yet.
  std::string error = "<none>";
  // The folder is passed with a trailing slash, which TScriptParams drops before the script
  // appends "/out.txt".
  ASSERT_TRUE(w.run.start(kReadAndWrite, params(out + "/"), [&](const std::string& e) { error = e; }, snap));
  EXPECT_FALSE(w.button->isEnabled());
  EXPECT_TRUE(w.property("fisBusy").toBool());
  ASSERT_TRUE(waitFor([&] { return error != "<none>"; }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(readFile(out + "/out.txt"), "max=41\r\nitem9=0\r\n");
  EXPECT_TRUE(w.button->isEnabled());
  EXPECT_FALSE(w.property("fisBusy").toBool());
  EXPECT_EQ(ScriptRunCount(), 0);
  EXPECT_TRUE(messages->shown.empty());
  std::lock_guard<std::mutex> l(log->m);
  EXPECT_EQ(log->calledFrom.count(uiThread), 0u) << "the session's object was called";
  // session object: made before the log started; the run's two objects: made and released on one
  // worker thread that is not the user-interface thread.
  std::vector<std::pair<std::string, std::thread::id>> made(log->made.begin() + 1, log->made.end());
  // Exactly one data object and one host. The size is asserted first because the lines below index
  // into the list.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].first, "Hallex.coDspCore");
  EXPECT_EQ(made[1].first, "Tessaly.ScriptCore");
  // The session's wrapper is still held by the session, so only the run's two objects can be here.
  // teardown() releases them before the thread finishes, hence before the handler that ended the
  // wait.
  ASSERT_EQ(log->released.size(), 2u);
  for (const auto& [name, id] : log->released) {
    EXPECT_NE(id, uiThread) << name;
    EXPECT_EQ(id, made[0].second) << name;
  }
  EXPECT_NE(made[0].second, uiThread);
  EXPECT_EQ(made[1].second, made[0].second);
}

// Covers a script that raises, one that does not compile and a host that cannot be created. Each
// must give one error box, then the handler with the same text, and leave the window ready for
// another run.
TEST_F(ScriptRunTest, FailuresAreShownBeforeTheHandler) {
  struct Case {
    const char* name;
    std::string script;
    bool missingHost;
    std::string box;
  };
  const std::vector<Case> cases = {
      {"raises at once", "raise Exception.Create('数据有误');", false, "数据有误"},
      {"syntax error", "begin x := ; end.", false, "Line 1"},
      {"host library missing", "begin end.", true, std::string("Tessaly.so") + com::kMissingLibrarySuffix},
  };
  for (const auto& c : cases) {
    messages->shown.clear();
    ScriptSessionSnapshot snap = ScriptSessionSnapshot::take();
    if (c.missingHost)
      snap.factory = [](const std::string& progId) -> DispatchPtr {
        // Only the host fails. The data object is created for real beforehand, so this case also
        // takes teardown() through a run that has data but no host.
        if (progId == app::progid::kScriptHost)
          throw com::OleError(com::E_UNEXPECTED_, com::serverLibraryFileName(progId) + com::kMissingLibrarySuffix);
        return com::CreateServerObject(progId);
      };
    RunWindow w;
    std::string error = "<none>";
    // Neither 0 nor 1, so a handler that never stored a count cannot pass for either order.
    size_t boxesAtHandler = 99;
    ASSERT_TRUE(w.run.start(c.script, params(folder), [&](const std::string& e) {
      error = e;
      // Counting the boxes inside the handler is what proves the order: 1 means the box had
      // already been shown, 0 that the handler came first.
      boxesAtHandler = messages->shown.size();
    }, snap)) << c.name;
    ASSERT_TRUE(waitFor([&] { return error != "<none>"; })) << c.name;
    EXPECT_NE(error.find(c.box), std::string::npos) << c.name << ": " << error;
    ASSERT_EQ(messages->shown.size(), 1u) << c.name;
    EXPECT_NE(messages->shown[0].text.find(c.box), std::string::npos) << c.name;
    EXPECT_EQ(messages->shown[0].icon, com::MsgIcon::Error) << c.name;
    EXPECT_EQ(boxesAtHandler, 1u) << c.name << ": the handler ran before the box";
    EXPECT_TRUE(w.button->isEnabled()) << c.name;
    EXPECT_EQ(ScriptRunCount(), 0) << c.name;
  }
}

TEST_F(ScriptRunTest, ParametersHoldingAnObjectAreRefused) {
  Variant p = params(folder);
  // The object sits one level down, in an array inside item 20, so holdsObject has to descend to
  // find it.
  p.arrMut().items[20] = Variant::arrayOf({Variant(app::session().DataObj)});
  RunWindow w;
  bool called = false;
  // The thread's constructor throws, and start() reports that before it touches the button, the
  // busy property, the run count or the stored handler; the checks below confirm each stayed as it
  // was.
  EXPECT_FALSE(w.run.start("begin end.", p, [&](const std::string&) { called = true; }));
  ASSERT_EQ(messages->texts().size(), 1u);
  EXPECT_NE(messages->texts()[0].find("对象"), std::string::npos);
  EXPECT_TRUE(w.button->isEnabled());
  EXPECT_FALSE(w.property("fisBusy").toBool());
  EXPECT_EQ(ScriptRunCount(), 0);
  EXPECT_TRUE(TScriptThread::running().empty());
  EXPECT_FALSE(called);
}

TEST_F(ScriptRunTest, AClosedWindowIsNotCalledButItsFailureIsShown) {
  auto* w = new RunWindow;
  bool called = false;
  // The script sleeps for 300 ms so that the window can be deleted while the run is still going.
  ASSERT_TRUE(w->run.start("begin Sleep(300); raise Exception.Create('晚了'); end.", params(folder),
                           [&](const std::string&) { called = true; }));
  delete w;  // the window closes mid-run
  // The window's destructor detaches the run but does not end it, and the count is tied to the
  // application rather than the window.
  EXPECT_EQ(ScriptRunCount(), 1);
  // Both are awaited because they change in separate queued calls: completed() empties the list,
  // and the lambda connected in start() lowers the count.
  ASSERT_TRUE(waitFor([] { return TScriptThread::running().empty() && ScriptRunCount() == 0; }));
  EXPECT_FALSE(called);
  // Detaching silences the handler, not the error box; only a quiet cancel suppresses that.
  ASSERT_EQ(messages->texts().size(), 1u);
  EXPECT_NE(messages->texts()[0].find("晚了"), std::string::npos);
}

TEST_F(ScriptRunTest, WindowsRunningAtOnceEachGetTheirButtonBack) {
  // Two windows by default; the variable raises the number for a heavier run.
  const int n = std::getenv("FISCANA_SCRIPTRUN_WINDOWS") ? std::atoi(std::getenv("FISCANA_SCRIPTRUN_WINDOWS")) : 2;
  std::vector<std::unique_ptr<RunWindow>> windows;
  // 0 while the run is pending, 1 after success, 2 after an error.
  std::vector<int> done(n, 0);
  for (int i = 0; i < n; ++i) {
    windows.push_back(std::make_unique<RunWindow>());
    const std::string out = folder + "/w" + std::to_string(i);
    std::filesystem::create_directories(out);
    // The sleeps grow by 150 ms per window (100, 250, 400 ...), so the runs end in order and the
    // first ends while the others are still busy.
    ASSERT_TRUE(windows[i]->run.start(std::string("begin Sleep(") + std::to_string(100 + 150 * i) + "); end.",
                                      params(out), [&, i](const std::string& e) { done[i] = e.empty() ? 1 : 2; }));
  }
  EXPECT_EQ(ScriptRunCount(), n);
  for (const auto& w : windows) EXPECT_FALSE(w->button->isEnabled());
  // The first window's run ends first: its button comes back while the others still run.
  ASSERT_TRUE(waitFor([&] { return done[0] != 0; }));
  EXPECT_TRUE(windows[0]->button->isEnabled());
  // With a single window the last is also the first, whose button is already enabled again.
  if (n > 1) {
    EXPECT_FALSE(windows[n - 1]->button->isEnabled());
  }
  ASSERT_TRUE(waitFor([&] { return std::all_of(done.begin(), done.end(), [](int d) { return d != 0; }); }));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(done[i], 1) << i;
    EXPECT_TRUE(windows[i]->button->isEnabled()) << i;
  }
  // The count is lowered by a queued call of its own, so it is awaited rather than read straight
  // after the handlers.
  ASSERT_TRUE(waitFor([] { return ScriptRunCount() == 0; }));
}

// Four workers open the same account set together, each through its own data object. Separate
// output folders keep their files apart, so every run can be checked for the full result.
TEST_F(ScriptRunTest, ManyRunsReadTheAccountSetAtOnce) {
  app::SQLCmd("update zq_MaxInterid set fmaxinterid=5");
  constexpr int kRuns = 4;
  std::vector<std::unique_ptr<RunWindow>> windows;
  std::vector<std::string> errors(kRuns, "<none>");
  for (int i = 0; i < kRuns; ++i) {
    windows.push_back(std::make_unique<RunWindow>());
    const std::string out = folder + "/r" + std::to_string(i);
    std::filesystem::create_directories(out);
    ASSERT_TRUE(windows[i]->run.start(kReadAndWrite, params(out), [&, i](const std::string& e) { errors[i] = e; }));
  }
  ASSERT_TRUE(waitFor([&] { return std::none_of(errors.begin(), errors.end(), [](auto& e) { return e == "<none>"; }); },
                      60000));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    EXPECT_EQ(readFile(folder + "/r" + std::to_string(i) + "/out.txt"), "max=5\r\nitem9=0\r\n") << i;
  }
}

// Runs FinishScriptRuns with both answers to its question, and with a cancel sent as early as
// possible. The endless scripts can end only through the cancel, so returning at all shows that it
// reached them.
TEST_F(ScriptRunTest, QuittingWithARunUnderWay) {
  struct Case {
    const char* name;
    int answer;
    std::string script;
    bool handlerCalled;
  };
  const std::vector<Case> cases = {
      {"wait", app::IDYES_, "begin Sleep(400); end.", true},
      {"cancel", app::IDNO_, "begin while True do Sleep(20); end.", true},
      {"cancel before the script runs", app::IDNO_, "begin while True do Sleep(20); end.", true},
  };
  for (const auto& c : cases) {
    messages->shown.clear();
    messages->answers = {c.answer};
    RunWindow w;
    std::string error = "<none>";
    ASSERT_TRUE(w.run.start(c.script, params(folder), [&](const std::string& e) { error = e; })) << c.name;
    // The pause gives the worker time to get its script going. The last case skips it, so the
    // first cancel may arrive before a host exists; the remembered flag and the repeats every 50
    // ms then have to make it take effect.
    if (std::string(c.name) != "cancel before the script runs")
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    QElapsedTimer t;
    t.start();
    // Returns only once no run is listed. It pumps events while waiting, so the completion handler
    // runs inside this call.
    FinishScriptRuns();
    EXPECT_LT(t.elapsed(), 10000) << c.name;
    EXPECT_TRUE(TScriptThread::running().empty()) << c.name;
    EXPECT_EQ(ScriptRunCount(), 0) << c.name;
    // The error a cancelled script ends with must stay out of sight, since the cancel is a quiet
    // one.
    ASSERT_EQ(messages->shown.size(), 1u) << c.name << ": only the question";
    EXPECT_EQ(messages->shown[0].buttons, com::MsgButtons::YesNo) << c.name;
    EXPECT_EQ(error != "<none>", c.handlerCalled) << c.name;
    if (c.answer == app::IDYES_) {
      // Only the awaited run has to end without an error; for a cancelled one the text is left
      // open.
      EXPECT_EQ(error, "") << c.name;
    }
  }
  // No run under way: no question.
  messages->shown.clear();
  FinishScriptRuns();
  EXPECT_TRUE(messages->shown.empty());
}

// Established connections on the server's side of `port` (the server's client sessions).
int serverConnections(int port) {
  std::ifstream f("/proc/net/tcp");
  std::string line;
  // Skips the column headings.
  std::getline(f, line);
  int n = 0;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state;
    in >> slot >> local >> remote >> state;
    // State 01 is an established connection, and the port follows the colon in hexadecimal:
    // ":1F90" is 8080. Matching the local column counts the server's end only, because the
    // client's end of the same connection has this port in the remote column.
    if (state == "01" && std::stoi(local.substr(local.find(':') + 1), nullptr, 16) == port) ++n;
  }
  return n;
}

TEST_F(ScriptRunTest, RemoteRunOpensAndClosesItsOwnConnector) {
  // The local session opened by SetUp is closed before the connection settings are switched to the
  // server.
  app::CloseSession();
  QProcess server;
  server.start(QString::fromStdString(bin("fiscana-appserver")),
               {"--listen", "127.0.0.1:0", "--config", QString::fromStdString(folder + "/demo")});
  ASSERT_TRUE(server.waitForStarted(5000));
  QString out;
  // Collects output until a whole line has arrived, for at most 50 waits of 200 ms, about ten
  // seconds. The port is known only from this line, because listening on port 0 lets the system
  // pick one.
  for (int i = 0; i < 50 && !out.contains('\n'); ++i) {
    server.waitForReadyRead(200);
    out += QString::fromUtf8(server.readAllStandardOutput());
  }
  const auto m = QRegularExpression("listening on [^:]+:(\\d+)").match(out);
  ASSERT_TRUE(m.hasMatch()) << out.toStdString();
  const int port = m.captured(1).toInt();
  // The run's snapshot copies these connection values, so the worker connects to the same server
  // as the session does.
  app::UserInfo.IsRemote = true;
  app::UserInfo.Host = "127.0.0.1";
  app::UserInfo.ConPort = port;
  app::UserInfo.ConType = 1;
  app::UserInfo.UserCode = "ADMIN";
  app::UserInfo.UserPass = kPassword;
  const Variant sets = app::GetDBConfig();
  ASSERT_TRUE(sets.isArray());
  app::MakeDBToken(0);
  ASSERT_TRUE(app::UserLogin()) << ::testing::PrintToString(messages->texts());
  app::SQLCmd("update zq_MaxInterid set fmaxinterid=17");
  // The baseline holds the session's own connections; the run's connector must add exactly one to
  // it.
  const int before = serverConnections(port);
  ASSERT_GE(before, 1);

  const std::string dir = folder + "/remote";
  std::filesystem::create_directories(dir);
  int during = 0;
  std::string script = std::string(kReadAndWrite);
  // Replaces the final "end." so that the script lingers for 500 ms after writing its file, which
  // leaves time to count connections while the run's connector is still open.
  script.replace(script.rfind("end."), 4, "Sleep(500); end.");
  RunWindow w;
  std::string error = "<none>";
  ASSERT_TRUE(w.run.start(script, params(dir), [&](const std::string& e) { error = e; }));
  // The file marks the moment when the script has read its data and begun its sleep.
  waitFor([&] { return std::filesystem::exists(dir + "/out.txt"); }, 10000);
  during = serverConnections(port);
  ASSERT_TRUE(waitFor([&] { return error != "<none>"; }));
  EXPECT_EQ(error, "");
  EXPECT_EQ(readFile(dir + "/out.txt"), "max=17\r\nitem9=0\r\n");
  EXPECT_EQ(during, before + 1) << "the run's own connector";
  // Polled because the server's end of the closed connection may leave the table a little after
  // the run has ended.
  EXPECT_TRUE(waitFor([&] { return serverConnections(port) == before; }, 5000)) << serverConnections(port);
  // The session's connector still answers.
  EXPECT_EQ(app::GetDataBySQL("select fmaxinterid from zq_MaxInterid").isEmpty(), false);
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  // The session disconnects before its server is stopped.
  app::CloseSession();
  server.terminate();
  server.waitForFinished(5000);
}

}  // namespace
}  // namespace fis::analysis
