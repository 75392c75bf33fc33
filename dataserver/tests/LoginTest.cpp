// UserLogin against an account set made with the schema.
#include <gtest/gtest.h>

#include "AccountSetSchema.h"
#include "DbFixture.h"
#include "StoredUserPass.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::Variant;
using fis::com::VariantList;
using fis::schema::StoredUserPass;

namespace {

// Runs UserLogin against an account set created with the schema and compares the reply code, the
// returned array and the password column. The fixture creates the set, appends it to the catalogue
// list and makes the token from its position there. Users are inserted directly in the table, so a
// test can choose between a clear password, a stored form and a second password with a day. After
// the login the column is read back to see whether the call rewrote it.
class Login : public DbFixture {
 protected:
  std::string schemaSet(const std::string& name) {
    fis::schema::createAccountSet(dir_ + "DBlib", name, "admin-pw");
    // The set number is built from the size before the push, so the first set gets "01". The token
    // below uses the position after it, which is index 0 for that same set.
    sets_.push_back({"", name, "", "", "Set " + name, "0" + std::to_string(sets_.size() + 1), "FireBird"});
    return token(static_cast<int>(sets_.size()) - 1);
  }
  // FCorpID 3 and FGroupID 5 are fixed here; the login reply is expected to carry them in slots 4
  // and 7.
  void addUser(const std::string& db, int id, const std::string& code, const std::string& pass,
               const std::string& newPass = "", int active = 1) {
    direct(db)->execute(
        "insert into S_UserInfo (FUserID, FUserCode, FUserName, FCorpID, FUserPass, FNewPass, FGroupID, FActived) "
        "values (?, ?, ?, 3, ?, ?, 5, ?)",
        {Variant(id), Variant(code), Variant("name " + code), Variant(pass), Variant(newPass), Variant(active)});
  }
  std::string storedOf(const std::string& db, const std::string& code) {
    return direct(db)->scalar("select FUserPass from S_UserInfo where FUserCode = ?", {Variant(code)}).toStringOr("");
  }
  // The login's code (0 for success) and its reply.
  int32_t login(coDspCore& o, const std::string& t, const Variant& in, Variant* out = nullptr) {
    // The reply comes back through the third argument. It goes in as "stale", so a login that
    // leaves it unwritten shows up in the checks.
    VariantList a{Variant(t), in, Variant("stale")};
    int32_t code = codeOf([&] { o.invoke("UserLogin", a); });
    // Copied after a refusal too; the caller then sees whatever the failed call left in the slot.
    if (out) *out = a[2];
    return code;
  }
  static Variant request(const std::string& code, const std::string& pw) {
    // A request has six elements. The method reads code and password from the first two, yet an
    // array of five is refused with -1008.
    return Variant::arrayOf({Variant(code), Variant(pw), Variant(), Variant(), Variant(), Variant()});
  }
};

}  // namespace

TEST_F(Login, ClearPasswordThenStoredForm) {
  std::string t = schemaSet("l1");
  addUser("l1", 10, "U1", "abc");
  auto o = object();
  Variant out;
  ASSERT_EQ(login(*o, t, request("u1", "abc"), &out), 0);  // the code in another case
  // The first login with a clear password replaces it in the table by the stored form, so this
  // value is read after the login and used as the reference for the cases below.
  std::string stored = storedOf("l1", "U1");
  EXPECT_NE(stored, "abc");
  EXPECT_TRUE(StoredUserPass::isStoredForm(stored));
  EXPECT_EQ(out.lowBound(), 0);
  EXPECT_EQ(out.highBound(), 8);
  EXPECT_EQ(out.at(0), Variant(1));
  EXPECT_EQ(out.at(1), Variant(10));
  EXPECT_EQ(out.at(2), Variant("U1"));
  EXPECT_EQ(out.at(3), Variant("name U1"));
  EXPECT_EQ(out.at(4), Variant(3));
  EXPECT_EQ(out.at(5), Variant(stored));
  EXPECT_EQ(out.at(7), Variant(5));
  EXPECT_TRUE(out.at(8).isEmpty());

  struct Case {
    std::string typed;
    int32_t code;
  };
  const Case cases[] = {
      {"abc", 0},        // the same password against the stored form
      {stored, -1006},   // typing the stored value is no password
      {"", -1006},
      {"abcd", -1006},
      {"abc", 0},
  };
  for (const auto& c : cases) {
    // A new object for each attempt, so no state of an earlier login can decide the result.
    EXPECT_EQ(login(*object(), t, request("U1", c.typed)), c.code) << c.typed;
    EXPECT_EQ(storedOf("l1", "U1"), stored) << "the stored value never changes after the first login";
  }
}

TEST_F(Login, RefusedLogins) {
  std::string t = schemaSet("l2");
  addUser("l2", 20, "CLEAR", "abc");
  addUser("l2", 21, "OFF", "abc", "", 0);
  auto o = object();
  struct Case {
    const char* what;
    Variant in;
    int32_t code;
  };
  // Three kinds of refusal: -1005 when no active user has the code, -1006 when the password does
  // not match, -1008 when the request has the wrong shape. An inactive user gets the same code as
  // an unknown one, even with the right password.
  const Case cases[] = {
      {"empty typed against a clear password", request("CLEAR", ""), -1006},
      {"inactive user", request("OFF", "abc"), -1005},
      {"unknown user", request("NOBODY", "abc"), -1005},
      {"quote in the code", request("x' or '1'='1", "abc"), -1005},
      {"request too short", Variant::arrayOf({Variant("CLEAR"), Variant("abc"), Variant(), Variant(), Variant()}), -1008},
      {"no request", Variant::null(), -1008},
      {"empty request", Variant(), -1008},
  };
  for (const auto& c : cases) {
    Variant out;
    EXPECT_EQ(login(*o, t, c.in, &out), c.code) << c.what;
  }
  EXPECT_EQ(storedOf("l2", "CLEAR"), "abc");  // nothing rewritten by the refusals
  // The seeded administrator logs in with the password the account set was made with, the
  // code in any case.
  EXPECT_EQ(login(*o, t, request("ADMIN", "admin-pw")), 0);
  for (const char* code : {"admin", "Admin", "aDmIn"}) {
    Variant out;
    EXPECT_EQ(login(*o, t, request(code, "admin-pw"), &out), 0) << code;
    EXPECT_EQ(out.at(2), Variant("ADMIN")) << code;
  }
}

TEST_F(Login, SecondPasswordUntilItsDay) {
  std::string t = schemaSet("l3");
  int32_t today = static_cast<int32_t>(oleToday());
  struct Case {
    int dayOffset;
    int32_t code;
  };
  // The offset sets the day carried by the second password. It is accepted while that day lies
  // after today: tomorrow (1) works, but today itself (0) is already too late.
  const Case cases[] = {{1, 0}, {30, 0}, {0, -1006}, {-1, -1006}};
  int id = 30;
  for (const auto& c : cases) {
    std::string code = "N" + std::to_string(id);
    // The code was built before id++ runs, so the first user is N30 with FUserID 30. A user of its
    // own for each case keeps a login from changing the passwords of the next case.
    addUser("l3", id++, code, StoredUserPass::make("old", today - 100), StoredUserPass::make("new", today + c.dayOffset));
    EXPECT_EQ(login(*object(), t, request(code, "new")), c.code) << c.dayOffset;
    // The old password still works after a login with the new one, and although its own day is 100
    // days back: that day does not limit the first password.
    EXPECT_EQ(login(*object(), t, request(code, "old")), 0) << c.dayOffset;
  }
}
