// Account sets on embedded Firebird files made for one test, served by the platform backend
// with the account-set list given by the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "DBToken.h"
#include "DataPacket.h"
#include "DbConnection.h"
#include "FirebirdConnection.h"
#include "OleError.h"
#include "PlatformBackend.h"
#include "TokenBook.h"
#include "coDspCore.h"

namespace fis::com {
// Test failures then show the variant's debug text. It has to sit in the namespace of Variant,
// where the test library finds it by argument-dependent lookup.
inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.debugString(); }
}  // namespace fis::com

namespace fis::dsp::testing {

// The platform backend, with the catalogue rows given by the test.
class ListedBackend : public PlatformBackend {
 public:
  explicit ListedBackend(std::vector<AccountSetRec>& sets) : sets_(sets) {}
  std::vector<AccountSetRec> activeAccountSets(const std::string&) override { return sets_; }

 private:
  // A reference, so account sets added after the backend was installed appear in the next call.
  // The vector must outlive the backend.
  std::vector<AccountSetRec>& sets_;
};

inline const char* const kItemTable =
    "create table T_ITEM (FID integer not null primary key, FName varchar(40), FAmount numeric(18,4), "
    "FMemo blob sub_type text)";

class DbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    // Suite and test name make the folder unique, so tests do not share files.
    dir_ = std::string(tmp ? tmp : "/tmp") + "/dsp_" + info->test_suite_name() + "_" + info->name() + "/";
    // TearDown leaves the folder in place for inspection; leftovers of an earlier run are removed
    // here.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "DBlib");
    // Not a real catalogue: ListedBackend answers from sets_ and ignores the folder it is given.
    std::ofstream(dir_ + "AccountManage.dat") << "listed by the test";
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    installBackend();
    // The book lives as long as the process. Tokens depend only on day and index, so without this
    // a token could still name the account set of an earlier test.
    TokenBook::instance().clearForTests();
  }
  // Drops the backend while sets_, which it may refer to, still exists.
  void TearDown() override { setDspBackend(nullptr); }
  virtual void installBackend() { setDspBackend(std::make_unique<ListedBackend>(sets_)); }

  // A new account set: its database file under DBlib, made with the given statements.
  std::string addAccountSet(const std::string& name, const std::vector<std::string>& ddl) {
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = dir_ + "DBlib/" + name + ".FDB";
    dbx::FirebirdConnection::createDatabase(p);
    auto c = dbx::openConnection(p);
    for (const auto& s : ddl) c->execute(s);
    c->close();
    // The size is read before the row is added, so the first set gets the code "01" and, below,
    // the token for index 0.
    sets_.push_back({"", name, "", "", "Set " + name, "0" + std::to_string(sets_.size() + 1), "FireBird"});
    return token(static_cast<int>(sets_.size()) - 1);
  }
  std::unique_ptr<dbx::Connection> direct(const std::string& name) {
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = dir_ + "DBlib/" + name + ".FDB";
    return dbx::openConnection(p);
  }
  static std::string token(int index) { return makeDBToken(static_cast<long long>(oleToday()), index); }
  std::shared_ptr<coDspCore> object() {
    auto o = std::make_shared<coDspCore>();
    o->call("GetDBConfig", {com::Variant(dir_)});
    return o;
  }
  static dataset::DataPacket packet(const com::Variant& v) { return dataset::DataPacket::fromVariant(v); }
  static int32_t codeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const com::OleError& e) {
      return e.code();
    }
    // 0 means no OleError was raised. Other exception types pass through and fail the test.
    return 0;
  }
  // Inserts rows FID 1..n into T_ITEM.
  void fillItems(const std::string& name, int n) {
    auto c = direct(name);
    c->begin();
    // Row 2 becomes "item 2" with the amount 3; FMemo stays null.
    for (int i = 1; i <= n; ++i)
      c->execute("insert into T_ITEM (FID, FName, FAmount) values (?, ?, ?)",
                 {com::Variant(i), com::Variant("item " + std::to_string(i)), com::Variant(i * 1.5)});
    c->commit();
  }
  int64_t count(const std::string& name, const std::string& where = "1=1") {
    // Opens its own connection for the count, so it sees only what others have committed.
    return direct(name)->scalar("select count(*) from T_ITEM where " + where).toInt64();
  }

  // Ends in "/", so file names are appended directly.
  std::string dir_;
  std::vector<AccountSetRec> sets_;
};

}  // namespace fis::dsp::testing
