/*
 * Supplies what the client tests run on: a scripted server object, scripted message boxes, a
 * fixture that wires both into the global session, and helpers that work on a real demo database.
 * In the scripted part, the session's factory hands out queued objects, and each object records a
 * call before it fails or answers. In the database part, demoTemplate has the fiscana-demo program
 * build a database once, copyOfDemo gives a test its own copy, and useDemo and logInToDemo point
 * the session at it. The session, UserInfo and the environment are shared by the whole process, so
 * these helpers affect everything that runs after them.
 */
#include "FakeData.h"

#include "com/ServerObjects.h"
#include "text/Strings.h"

namespace fis::app::testing {

using com::Variant;
using com::VariantList;

// Names are stored in lower case, so lookups ignore case. A second handler for the same method
// replaces the first, and the returned reference allows chaining.
FakeDataObj& FakeDataObj::on(const std::string& method, Fn fn) {
  fns_[text::lowerAscii(method)] = std::move(fn);
  return *this;
}

// Each entry is used once. An empty method name matches any call, while a named entry waits in the
// list until that method is called and lets other calls pass.
FakeDataObj& FakeDataObj::failNext(int32_t code, const std::string& message, const std::string& method) {
  next_.push_back({text::lowerAscii(method), code, message});
  return *this;
}

// Unlike failNext, these entries are never used up.
FakeDataObj& FakeDataObj::failAlways(int32_t code, const std::string& message, const std::string& method) {
  always_.push_back({text::lowerAscii(method), code, message});
  return *this;
}

// Goes through lasting failures, then single ones, then the handlers. A lasting failure that
// matches therefore leaves the single ones untouched.
Variant FakeDataObj::invoke(std::string_view method, VariantList& args) {
  const std::string m = text::lowerAscii(method);
  // Recorded first, so failed calls count too, and before a handler can write its out-parameters
  // into the list.
  calls.push_back({std::string(method), args});
  for (const auto& f : always_)
    if (f.method.empty() || f.method == m) throw com::OleError(f.code, f.message);
  for (auto it = next_.begin(); it != next_.end(); ++it)
    if (it->method.empty() || it->method == m) {
      // A copy is needed because erase destroys the entry before its code and message are thrown.
      const Failure f = *it;
      next_.erase(it);
      throw com::OleError(f.code, f.message);
    }
  auto fn = fns_.find(m);
  if (fn == fns_.end()) throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
  return fn->second(args);
}

// Looks only at handlers. A method that merely has a scripted failure is reported as absent.
bool FakeDataObj::hasMethod(std::string_view name) const { return fns_.count(text::lowerAscii(name)) > 0; }

int FakeDataObj::count(const std::string& method) const {
  int n = 0;
  for (const auto& c : calls) n += text::sameText(c.method, method) ? 1 : 0;
  return n;
}

// Answers the common calls with fixed data. UpdateData, UpdateWithCmd and GetDocCode have no
// handler here, so a test that lets them run has to add one.
std::shared_ptr<FakeDataObj> makeDemoDataObj(const std::string& name) {
  auto d = std::make_shared<FakeDataObj>(name);
  d->on("GetSrvTime", [](VariantList& a) {
    // A negative argument gives the plain day, anything else noon of that day (half a day is 0.5).
    return a[1].toInt32() < 0 ? Variant::fromDate(kServerDay) : Variant::fromDate(kServerDay + 0.5);
  });
  d->on("GetDBConfig", [](VariantList&) {
    // The slots are read by position elsewhere: useDemo takes the company code from slot 5 and the
    // database type from slot 6.
    auto set = [](const char* server, const char* db, const char* name, const char* code, const char* type) {
      return Variant::arrayOf({Variant(server), Variant(db), Variant("SYSDBA"), Variant("masterkey"), Variant(name),
                               Variant(code), Variant(type)});
    };
    return Variant::counted({set("", "/data/demo.fdb", "Demo", "12", "FireBird"),
                             set("srv", "acct2", "Second", "0123456789", "SQL Server 2000")});
  });
  d->on("UserLogin", [](VariantList& a) {
    const std::string code = a[1].at(0).toStringOr(), pass = a[1].at(1).toStringOr();
    // The name admin is accepted in any case and answered as ADMIN. The clerk's name and both
    // passwords must match exactly.
    const bool admin = text::sameText(code, "admin") && pass == "secret";
    const bool clerk = code == "clerk" && pass == "pw";
    if (!admin && !clerk) throw com::OleError(-1006, "密码错误或已过期，无法登录！");
    // Slots 1 to 4 carry the user ID, code, name and corporation, and slot 7 the group. A group of
    // 0 leaves the user without one.
    Variant reply = Variant::array(0, 8);
    auto& r = reply.arrMut().items;
    r[0] = Variant(1);
    r[1] = Variant(admin ? 1 : 7);
    r[2] = Variant(admin ? "ADMIN" : "clerk");
    r[3] = Variant(admin ? "Administrator" : "Clerk");
    r[4] = Variant(3);
    r[7] = Variant(0);
    a[2] = reply;
    return Variant();
  });
  d->on("GetDataList", [](VariantList&) { return Variant(); });
  d->on("SetRemote", [](VariantList&) { return Variant(); });
  d->on("DesRemote", [](VariantList&) { return Variant(); });
  d->on("SQLCmd", [](VariantList&) { return Variant(); });
  d->on("ExecMultiSQL", [](VariantList&) { return Variant(); });
  d->on("AlterMultiData", [](VariantList&) { return Variant(); });
  d->on("GetDataBySQL", [](VariantList&) { return Variant(com::Bytes{1, 2, 3}); });
  return d;
}

// Never blocks. The request is stored first, then the next answer is taken; with no answer left,
// or with kDefault, the box's default button is returned.
int ScriptedMessages::show(const com::MessageRequest& r) {
  shown.push_back(r);
  int a = kDefault;
  if (!answers.empty()) {
    a = answers.front();
    answers.pop_front();
  }
  return a == kDefault ? r.defaultButton : a;
}

std::vector<std::string> ScriptedMessages::texts() const {
  std::vector<std::string> t;
  for (const auto& r : shown) t.push_back(r.text);
  return t;
}

// Also called by hand between the rows of table tests, so it clears everything itself and does not
// count on a new fixture object.
void SessionTest::SetUp() {
  objects.clear();
  created.clear();
  session().reset();
  UserInfo.reset();
  // Set after the reset, so that the tests get the Chinese texts unless they choose another
  // language.
  UserInfo.LangID = 2052;
  messages = std::make_shared<ScriptedMessages>();
  com::installMessageService(messages);
  // Captures the fixture, so the session must not keep it beyond the fixture's life.
  session().factory = [this](const std::string& progId) -> com::DispatchPtr {
    // Noted before anything can fail, so requests that yield no object are counted as well.
    created.push_back(progId);
    auto& q = objects[progId];
    if (q.empty()) throw com::OleError(com::REGDB_E_CLASSNOTREG_, "Class not registered: " + progId);
    auto obj = q.front();
    q.pop_front();
    // A null entry is a deliberate script for a missing library file, as opposed to an empty
    // queue, which means the class is not registered.
    if (!obj)
      throw com::OleError(com::E_UNEXPECTED_, com::serverLibraryFileName(progId) + com::kMissingLibrarySuffix);
    return obj;
  };
}

// Takes the scripted message service out and resets the session while the fixture still exists.
void SessionTest::TearDown() {
  com::installMessageService(nullptr);
  session().reset();
  UserInfo.reset();
}

void SessionTest::queueObject(const std::string& progId, std::shared_ptr<com::Dispatch> obj) {
  objects[progId].push_back(std::move(obj));
}

}  // namespace fis::app::testing

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "UserInfo.h"

namespace fis::app::testing {

// Qt allows one application object per process, so further calls do nothing.
void ensureQtApp() {
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv for its whole life, so they must be static and
  // not locals.
  static int argc = 1;
  static char name[] = "fiscana-test";
  static char* argv[] = {name, nullptr};
  // Lets tests run without a display, but a platform already set in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QApplication(argc, argv);
}

// Deletes whatever is in the folder of that name, so two users of one name would destroy each
// other's files.
std::string freshFolder(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  QString dir = QString::fromUtf8(base ? base : "/tmp") + "/app_" + QString::fromStdString(name);
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir.toStdString();
}

namespace {
// The test program's name (without an application object too): programs side by side stay apart.
std::string programName() { return program_invocation_short_name; }
// Outside a running test gtest has no current test, and the name falls back to "suite".
std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "_" + info->name() : std::string("suite");
}
}  // namespace

// Building a database is slow, so the result is kept per password for the life of the process. The
// returned reference stays valid because a map does not move its entries on insertion. Callers
// should copy the folder and not change it.
const std::string& demoTemplate(const std::string& adminPassword) {
  static std::map<std::string, std::string> made;
  auto it = made.find(adminPassword);
  if (it != made.end()) return it->second;
  // One per test program and password: programs run side by side.
  const std::string base = freshFolder("demo_template_" + programName() + "_" + std::to_string(made.size()));
  const std::string demo = base + "/demo";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Applies to the child process only. The file lies beside the demo folder, where copyOfDemo
  // looks for it.
  env.insert("FISCANA_REGISTRY", QString::fromStdString(base + "/classes.reg"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(std::string(std::getenv("FISCANA_BIN")) + "/fiscana-demo"),
          {QString::fromStdString(demo), "--admin-password", QString::fromStdString(adminPassword)});
  // Waits up to two minutes. A program that does not start, crashes or returns a non-zero code
  // ends here as an exception carrying its error output.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    throw std::runtime_error("fiscana-demo failed: " + p.readAllStandardError().toStdString());
  // Stored only after success, so a failed build is tried again on the next call.
  return made.emplace(adminPassword, demo).first->second;
}

// The folder is named after the program and the test. A second call within the same test therefore
// deletes the first copy.
std::string copyOfDemo(const std::string& adminPassword) {
  const std::string& from = demoTemplate(adminPassword);
  const std::string base = freshFolder(programName() + "_" + testName());
  const std::string demo = base + "/demo";
  std::filesystem::copy(from, demo, std::filesystem::copy_options::recursive);
  if (std::filesystem::exists(from + "/../classes.reg"))
    std::filesystem::copy_file(from + "/../classes.reg", base + "/classes.reg");
  // Stays set for the process after the test, until another call changes it.
  setenv("FISCANA_REGISTRY", (base + "/classes.reg").c_str(), 1);
  return demo;
}

// Returns false when no account set matches, and puts the reason in why if the caller passed one.
// The folder and the local mode must be set before GetDBConfig, and the index is needed before the
// token is made.
bool useDemo(const std::string& demo, const std::string& company, std::string* why) {
  setenv("FISCANA_REGISTRY", (std::filesystem::path(demo).parent_path() / "classes.reg").c_str(), 1);
  session().ConfigFolder = demo;
  UserInfo.IsRemote = false;
  const com::Variant sets = GetDBConfig();
  int index = -1;
  // The index test in the condition stops at the first match, and an empty company accepts the
  // first set.
  for (int i = 0; sets.isArray() && i < sets.countedSize() && index < 0; ++i)
    if (company.empty() || sets.at(i).at(5).toStringOr() == company) index = i;
  if (index < 0) {
    if (why) *why = "no account set of company \"" + company + "\" in " + demo + ": " + sets.debugString();
    return false;
  }
  UserInfo.AcctSetIndex = index;
  MakeDBToken(index);
  SetFireBirdFlag(sets.at(index).at(6).toStringOr());
  return true;
}

// Turns each row into one string of trimmed fields joined by spaces, so ("1", "cash") becomes "1
// cash". A result that does not open the dataset gives an empty list.
std::vector<std::string> queryRows(const std::string& sql) {
  dataset::ClientDataSet ds;
  ds.setData(GetDataBySQL(sql, -1));
  std::vector<std::string> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::vector<std::string> f;
    for (int i = 0; i < ds.fieldCount(); ++i) f.push_back(text::trim(ds.field(i).asString()));
    out.push_back(text::join(f, " "));
  }
  return out;
}

std::string queryScalar(const std::string& sql) {
  const auto r = queryRows(sql);
  return r.empty() ? std::string("<none>") : r[0];
}

// A false from useDemo is passed on without its reason. A refused login does not come back as
// false but as SilentAbort from UserLogin.
bool logInToDemo(const std::string& demo, const std::string& user, const std::string& password,
                 const std::string& company) {
  if (!useDemo(demo, company)) return false;
  UserInfo.UserCode = user;
  UserInfo.UserPass = password;
  return UserLogin();
}

}  // namespace fis::app::testing
