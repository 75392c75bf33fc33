// An application server on a free loopback port whose data-access objects are stand-ins
// that record what reaches them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "AppServer.h"
#include "ClientSession.h"
#include "CntCore.h"
#include "OleError.h"

namespace fis::remote::testing {

// Both methods lock mu, but calls is public: code that reads it directly while calls may still
// arrive has to take mu itself.
struct Recorder {
  std::mutex mu;
  std::vector<std::string> calls;  // "Method(arg0|arg1...)"
  void add(const std::string& s) {
    std::lock_guard lock(mu);
    calls.push_back(s);
  }
  // Returns a copy, which stays valid after the lock is released; an empty string means nothing
  // was recorded.
  std::string last() {
    std::lock_guard lock(mu);
    return calls.empty() ? std::string() : calls.back();
  }
};

// The handlers keep a reference to rec, so the recorder must outlive the returned object.
inline com::DispatchPtr fakeCore(Recorder& rec) {
  using com::Variant;
  auto d = std::make_shared<com::LambdaDispatch>("FakeCore");
  // Each handler records before it changes an argument, so the text shows the values as they came
  // in.
  auto record = [&rec](const char* name, com::VariantList& a) {
    std::string s = std::string(name) + "(";
    for (size_t i = 0; i < a.size(); ++i) s += (i ? "|" : "") + a[i].debugString();
    rec.add(s + ")");
  };
  d->on("GetDBConfig", [record](com::VariantList& a) {
    record("GetDBConfig", a);
    return Variant::counted({Variant::arrayOf({"srv", "db1", "sa", "secret", "Demo", "001", "FireBird"})});
  });
  d->on("UserLogin", [record](com::VariantList& a) {
    record("UserLogin", a);
    Variant out = Variant::array(0, 8);
    out.atMut(0) = -1;
    // Element 1 is where loginRequest puts the password. A mismatch throws before a[2] is
    // assigned, so the caller's output argument stays untouched.
    if (a[1].at(1).toStringOr("") != "pw") throw com::MyError("密码错误或已过期，无法登录！", -1006);
    out.atMut(0) = 1;
    a[2] = out;
    return Variant();
  });
  d->on("GetDataBySQL", [record](com::VariantList& a) {
    record("GetDataBySQL", a);
    if (a[1].toStringOr("") == "big") return Variant(com::Bytes(2u << 20, 7));  // over the test's frame limit
    return Variant(com::Bytes{1, 2, 3});
  });
  d->on("GetLimitData", [record](com::VariantList& a) {
    record("GetLimitData", a);
    // Writes into the argument list itself, which lets a test check that changed arguments travel
    // back with the reply.
    a[3] = 7;
    a[4] = 25;
    return Variant(com::Bytes{9});
  });
  for (const char* name : {"SQLCmd", "SetManualTrans", "GetSrvTime", "GetDBBackInfo"})
    d->on(name, [record, name](com::VariantList& a) {
      record(name, a);
      return std::string(name) == "GetSrvTime" ? Variant::fromDate(46000) : Variant::null();
    });
  return d;
}

class FakeServer {
 public:
  explicit FakeServer(int port = 0) {
    AppServerOptions o;
    o.port = port;
    o.configDir = "/srv/fiscana/";
    // 1 MiB, half the 2 MiB that the "big" query returns.
    o.maxFrame = 1 << 20;
    // Every core the factory makes shares the one rec, so calls are collected across all of them.
    server_ = std::make_unique<AppServer>(o, [this] { return fakeCore(rec); }, [this](const std::string& l) {
      std::lock_guard lock(logMu);
      logLines.push_back(l);
    });
    server_->start();
  }
  int port() const { return server_->port(); }
  void stop() { server_->stop(); }
  AppServer& server() { return *server_; }
  Recorder rec;
  std::mutex logMu;
  std::vector<std::string> logLines;

 private:
  // Declared last and therefore destroyed first, while rec, logMu and logLines, which its
  // callbacks use, still exist.
  std::unique_ptr<AppServer> server_;
};

inline com::Variant loginRequest(const char* pw) {
  return com::Variant::arrayOf({"admin", pw, "", "", "", ""});
}

}  // namespace fis::remote::testing
