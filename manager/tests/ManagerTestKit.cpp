/*
 * Lets the manager's tests run without a user at the screen and, where wanted, without a database:
 * message boxes are answered from a queue, a fake backend logs its calls, and a real catalogue
 * file is written from rows given in code. A test fills a FakeAdminState and passes it to
 * fakeAdmins(); each backend the factory makes shares that state, so calls through different
 * backends end up in one log. BoxScope sends the program's message boxes to a RecordedBoxes for as
 * long as it lives. The folder helpers take their places from the environment and treat an empty
 * variable as unset.
 */
#include "ManagerTestKit.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>

#include "Catalogue.h"
#include "CatalogueLayout.h"

namespace fis::manager::testing {

namespace fs = std::filesystem;

// The request is recorded before it is answered, so shown holds boxes that got the default as
// well. Answers are used up in order: with two queued, the third box gets its default button.
int RecordedBoxes::show(const com::MessageRequest& r) {
  shown.push_back(r);
  if (answers.empty()) return r.defaultButton;
  const int a = answers.front();
  answers.pop_front();
  return a;
}

std::vector<std::string> RecordedBoxes::texts() const {
  std::vector<std::string> t;
  for (const auto& r : shown) t.push_back(r.text);
  return t;
}

std::string freshFolder(const std::string& name) {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  static int counter = 0;
  // The counter is shared by all names, so no two calls in a process give the same folder. In
  // process 1234 a first call with "fb" gives /tmp/manager/fb_1234_1 when no other place is set.
  const fs::path p = fs::path(tmp && *tmp ? tmp : "/tmp") / "manager" /
                     (name + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
  // Process ids are reused, so a folder of an earlier run may have this very name.
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string binFolder() {
  const char* b = std::getenv("FISCANA_BIN");
  return b && *b ? b : ".";
}

void writeCatalogue(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& users,
                    const std::vector<SetRow>& rows, const SystemLink* link) {
  const std::string file = ManagerCatalogue::pathIn(folder);
  engine::catalogue::createCatalogue(file, engine::catalogue::buildPassword());
  {
    // This handle lives in a block of its own, so it is closed before ManagerCatalogue opens the
    // same file below.
    engine::catalogue::Catalogue cat(file);
    auto u = cat.openTable(engine::catalogue::kPasswordManage);
    for (const auto& [name, pw] : users) {
      u->append();
      u->fieldByName("Fuser").setAsString(name);
      u->fieldByName("Fpassword").setAsString(pw);
      u->post();
    }
    if (link) {
      auto s = cat.openTable(engine::catalogue::kSystem);
      s->append();
      s->fieldByName("FActMgr").setAsString(link->actMgr);
      s->fieldByName("FDBMSName").setAsString(link->dbmsName);
      s->fieldByName("FPassword").setAsString(link->password);
      s->fieldByName("FServerName").setAsString(link->serverName);
      s->fieldByName("FUserID").setAsString(link->userId);
      s->fieldByName("FType").setAsInteger(link->type);
      s->post();
    }
  }
  // Rows go in through the manager's own append(), so they have the form the manager writes
  // itself.
  ManagerCatalogue cat(file);
  for (const auto& r : rows) cat.append(r);
}

SetRow makeRow(const std::string& number, const std::string& set, const std::string& entry, const std::string& server,
               const std::string& type, int state) {
  SetRow r;
  r.number = number;
  r.set = set;
  r.dataEntry = entry;
  r.server = server;
  r.databaseType = type;
  r.state = state;
  r.backupDate = 38791;  // 2006-03-15
  return r;
}

namespace {

// Its operations pass through call() first, which logs them and may throw, and change the state
// only afterwards. A failure set by the test therefore leaves the list of databases as it was.
class FakeAdmin : public AcctAdmin {
 public:
  FakeAdmin(std::shared_ptr<FakeAdminState> s, ServerLogin l) : s_(std::move(s)), l_(std::move(l)) {}
  void testServer() override { call("testServer", l_.server); }
  void testDatabase(const std::string& e) override {
    call("testDatabase", e);
    if (!exists(e)) throw AdminError("no database " + e);
  }
  std::vector<std::string> listDatabases() override {
    call("listDatabases", l_.server);
    return s_->databases;
  }
  bool databaseExists(const std::string& e) override {
    call("databaseExists", e);
    return exists(e);
  }
  std::string createFromTemplate(const std::string&, const std::string& name, const std::string& folder,
                                 const std::string&) override {
    // The key is "create" and not the method's name, so a test that wants this step to fail has to
    // use that word in failures.
    call("create", folder + "/" + name);
    s_->existing.push_back(name);
    return name;
  }
  void backup(const std::string& e, const std::string& file, const ProgressSink&) override {
    call("backup", e + " " + file);
    // The call is already logged when the wait begins, so a test can see that a backup is running.
    if (s_->backupMs) std::this_thread::sleep_for(std::chrono::milliseconds(s_->backupMs));
  }
  std::string restore(const std::string& file, const std::string& name, const std::string& folder, bool overwrite,
                      const ProgressSink&) override {
    // An overwriting restore is logged with " replace" at the end. The name is not added to
    // existing, so databaseExists() depends on what the test put there.
    call("restore", file + " " + name + " " + folder + (overwrite ? " replace" : ""));
    return name;
  }
  void drop(const std::string& e) override {
    call("drop", e);
    s_->existing.erase(std::remove(s_->existing.begin(), s_->existing.end(), e), s_->existing.end());
  }
  std::string backupKindText() const override { return isFirebirdType(l_.databaseType) ? kTypeFirebird : "Microsoft SQL Server 2000"; }

 private:
  bool exists(const std::string& e) const {
    return std::find(s_->existing.begin(), s_->existing.end(), e) != s_->existing.end();
  }
  // Logs "drop ZZ" for a drop of ZZ, before looking for a failure, so refused calls are in the log
  // too. An entry in failures stays, and the call fails each time until the test removes it.
  void call(const std::string& name, const std::string& arg) {
    s_->calls.push_back(name + " " + arg);
    const auto it = s_->failures.find(name);
    if (it != s_->failures.end()) throw AdminError(it->second);
  }
  std::shared_ptr<FakeAdminState> s_;
  ServerLogin l_;
};

}  // namespace

// The returned function holds its own share of the state, which so outlives the caller's pointer.
// Each login is noted when a backend is made, before any call on it.
AdminFactory fakeAdmins(std::shared_ptr<FakeAdminState> state) {
  return [state](const ServerLogin& l) -> std::unique_ptr<AcctAdmin> {
    state->logins.push_back(l);
    return std::make_unique<FakeAdmin>(state, l);
  };
}

BoxScope::BoxScope() : boxes(std::make_shared<RecordedBoxes>()) { com::installMessageService(boxes); }
BoxScope::~BoxScope() { com::installMessageService(nullptr); }

}  // namespace fis::manager::testing
