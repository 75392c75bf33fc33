// Test doubles: a data-access object whose methods are lambdas and whose failures are queued,
// a message service that answers from a script and records every box, and a fixture that
// gives every test a fresh session.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataClient.h"
#include "UserInfo.h"
#include "com/Dispatch.h"
#include "com/MessageService.h"

namespace fis::app::testing {

struct Call {
  std::string method;
  com::VariantList args;
};

// A data-access object: handlers by method name (case-insensitive), a queue of errors that
// the next calls raise (any method, or one method), and the log of calls.
class FakeDataObj : public com::Dispatch {
 public:
  using Fn = std::function<com::Variant(com::VariantList&)>;
  explicit FakeDataObj(std::string name = "FakeDataObj") : name_(std::move(name)) {}

  FakeDataObj& on(const std::string& method, Fn fn);
  // The next call of `method` ("" = any method) raises OleError(code, message).
  FakeDataObj& failNext(int32_t code, const std::string& message, const std::string& method = "");
  // Every call of `method` ("" = any) raises from now on.
  FakeDataObj& failAlways(int32_t code, const std::string& message, const std::string& method = "");

  com::Variant invoke(std::string_view method, com::VariantList& args) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return name_; }

  std::vector<Call> calls;
  int count(const std::string& method) const;

 private:
  struct Failure {
    std::string method;
    int32_t code;
    std::string message;
  };
  std::string name_;
  std::map<std::string, Fn> fns_;
  std::deque<Failure> next_;
  std::vector<Failure> always_;
};

// A data-access object that serves a demo session: GetSrvTime, GetDBConfig (two account sets),
// UserLogin (ADMIN / secret, and "clerk" / "pw" with user id 7), GetDataList (empty).
std::shared_ptr<FakeDataObj> makeDemoDataObj(const std::string& name = "FakeDataObj");
constexpr double kServerDay = 46000;  // 2025-12-09

// Message boxes answered from a script; `kDefault` answers the box's default (a timed box
// that nobody answers).
class ScriptedMessages : public com::MessageService {
 public:
  static constexpr int kDefault = -100;
  int show(const com::MessageRequest& r) override;
  std::deque<int> answers;
  std::vector<com::MessageRequest> shown;
  std::vector<std::string> texts() const;
};

// Gives each test a fresh session and user record, a recording message service and an
// object factory that hands out the objects queued by ProgID.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The next creation of `progId` answers `obj` (nullptr: the creation fails as if the
  // library file were missing).
  void queueObject(const std::string& progId, std::shared_ptr<com::Dispatch> obj);
  std::shared_ptr<ScriptedMessages> messages;
  std::map<std::string, std::deque<std::shared_ptr<com::Dispatch>>> objects;
  std::vector<std::string> created;
};

}  // namespace fis::app::testing

namespace fis::app::testing {
// The one QApplication of a widget test program (offscreen platform).
void ensureQtApp();
// A fresh, empty folder under the test temporary folder.
std::string freshFolder(const std::string& name);
// The test program's own demo folder, made by fiscana-demo (its class registry beside it) the
// first time it is asked for with that administrator password; raises when the tool fails.
const std::string& demoTemplate(const std::string& adminPassword);
// A copy of that demo in a fresh folder named after the running test: answers the demo folder
// and sets the class registry beside it.
std::string copyOfDemo(const std::string& adminPassword);
// Points the session (and the class registry) at the demo folder `demo` and makes the token of the account set of
// company `company` ("" = the first). False, with the catalogue in `why`, when there is none.
bool useDemo(const std::string& demo, const std::string& company = "", std::string* why = nullptr);
// The rows a query answers as texts, fields trimmed and joined by " "; no rows when it fails.
std::vector<std::string> queryRows(const std::string& sql);
// The first of those rows, "<none>" without one.
std::string queryScalar(const std::string& sql);
// useDemo and a login as `user`.
bool logInToDemo(const std::string& demo, const std::string& user, const std::string& password,
                 const std::string& company = "");
}  // namespace fis::app::testing
