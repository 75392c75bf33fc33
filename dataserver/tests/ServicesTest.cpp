// Document numbers, server time without a database, and the backup records.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "DbFixture.h"

using namespace fis::dsp;
using namespace fis::dsp::testing;
using fis::com::Variant;

namespace {

// Checks document numbers, the server date without a database, and two calls that must end early.
// The counter table below goes into the account set; GetDocCode reserves numbers from its row for
// a form and type, and creates that row on first use. Its reply holds the numbers in slot 0, their
// texts in slot 1 and the counter row in slot 2. Reserving takes place outside the object's own
// transaction, which the tests with two threads and with a rollback rely on.
const char* const kCounterTable =
    "create table S_UNCenter (FormID integer not null, FType integer not null, FCodeFlag varchar(20), "
    "FCurCode integer, FStep integer, FBegin integer, FCodeLen integer, FCtrlType integer default 0, "
    "primary key (FormID, FType))";

class Services : public DbFixture {};

std::vector<int64_t> numbersOf(const Variant& r) {
  std::vector<int64_t> out;
  const Variant& nums = r.at(0);
  // Stops below highBound, because the bound equals the number of documents asked for: for 3
  // numbers it is 3 and they stand at 0 to 2. A request for 0 gives an empty list.
  for (int32_t i = 0; i < nums.highBound(); ++i) out.push_back(nums.at(i).toInt64());
  return out;
}

}  // namespace

TEST_F(Services, DocumentNumbersOfANewCounter) {
  std::string t = addAccountSet("s1", {kCounterTable});
  auto o = object();
  struct Case {
    int num;
    std::vector<int64_t> numbers;
    std::vector<std::string> codes;
  };
  // The cases run on one counter, so their order matters: the second goes on at 1000000004 after
  // the first took three, and a request for 0 takes nothing.
  const Case cases[] = {
      {3, {1000000001, 1000000002, 1000000003}, {"1000000001", "1000000002", "1000000003"}},
      {2, {1000000004, 1000000005}, {"1000000004", "1000000005"}},
      {0, {}, {}},
  };
  for (const auto& c : cases) {
    Variant r = o->call("GetDocCode", {Variant(t), Variant(7), Variant(1), Variant(c.num)});
    EXPECT_EQ(r.highBound(), 3);
    EXPECT_EQ(r.at(0).highBound(), c.num);
    EXPECT_EQ(numbersOf(r), c.numbers) << c.num;
    for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(r.at(1).at(static_cast<int32_t>(i)), Variant(c.codes[i]));
    EXPECT_EQ(r.at(2).at(6), Variant(1));  // FType of the counter row
  }
  // A prefix, a width and a step of their own; a counter that is not generated gives empty slots.
  auto c = direct("s1");
  c->execute("insert into S_UNCenter (FormID, FType, FCodeFlag, FCurCode, FStep, FBegin, FCodeLen, FCtrlType) "
             "values (8, 0, 'PO-  ', 10, 5, 0, 6, 0)");
  c->execute("insert into S_UNCenter (FormID, FType, FCodeFlag, FCurCode, FStep, FBegin, FCodeLen, FCtrlType) "
             "values (9, 0, 'X', 0, 1, 0, 4, 1)");
  // The row stands at 10 with step 5, so the next numbers are 15 and 20. The text is the prefix
  // followed by the number filled with zeros to six digits.
  Variant po = o->call("GetDocCode", {Variant(t), Variant(8), Variant(0), Variant(2)});
  EXPECT_EQ(numbersOf(po), (std::vector<int64_t>{15, 20}));
  EXPECT_EQ(po.at(1).at(0), Variant("PO-000015"));
  EXPECT_EQ(po.at(2).at(0), Variant("PO-"));  // the prefix trimmed
  Variant manual = o->call("GetDocCode", {Variant(t), Variant(9), Variant(0), Variant(2)});
  EXPECT_TRUE(manual.at(0).at(0).isEmpty());
  EXPECT_TRUE(manual.at(1).at(1).isEmpty());
}

TEST_F(Services, TwoObjectsReservingAtOnceNeverShareANumber) {
  std::string t = addAccountSet("s2", {kCounterTable});
  // This call also takes 1000000001, so the threads start with the next number and compete for a
  // row that already exists.
  object()->call("GetDocCode", {Variant(t), Variant(1), Variant(0), Variant(1)});  // creates the row
  constexpr int kCalls = 40;
  // One list per thread, so the threads can write without a lock; they are read after both have
  // been joined.
  std::vector<int64_t> got[2];
  std::vector<std::thread> threads;
  for (int k = 0; k < 2; ++k)
    threads.emplace_back([&, k] {
      // An exception leaving a thread function would end the whole process; here it becomes a test
      // failure.
      try {
        auto o = object();
        for (int i = 0; i < kCalls; ++i)
          for (int64_t n : numbersOf(o->call("GetDocCode", {Variant(t), Variant(1), Variant(0), Variant(2)})))
            got[k].push_back(n);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  for (auto& th : threads) th.join();
  std::set<int64_t> all(got[0].begin(), got[0].end());
  all.insert(got[1].begin(), got[1].end());
  // Two threads with 40 calls of 2 numbers make 160. A set drops duplicates, so a number given
  // twice would make it smaller.
  EXPECT_EQ(all.size(), 4u * kCalls);
  EXPECT_EQ(*all.begin(), 1000000002);
  // From 1000000002 to 1000000161 there are exactly 160 values. Together with the size this shows
  // that no number was skipped either.
  EXPECT_EQ(*all.rbegin(), 1000000001 + 4 * kCalls);
}

TEST_F(Services, NumbersAreReservedOutsideTheObjectsTransaction) {
  std::string t = addAccountSet("s3", {kCounterTable});
  auto o = object();
  // The object must be connected before the manual transaction begins; otherwise the number would
  // not be taken inside one and the test would prove nothing.
  o->call("GetSrvTime", {Variant(t), Variant(1)});
  o->call("SetManualTrans", {Variant(t), Variant(0)});
  Variant r = o->call("GetDocCode", {Variant(t), Variant(3), Variant(0), Variant(1)});
  o->call("SetManualTrans", {Variant(t), Variant(-1)});
  // The rollback of the caller's transaction does not give the number back.
  Variant again = object()->call("GetDocCode", {Variant(t), Variant(3), Variant(0), Variant(1)});
  EXPECT_EQ(numbersOf(again)[0], numbersOf(r)[0] + 1);
}

TEST_F(Services, ServerDateWithoutADatabase) {
  // With the backend taken away the date has to come from the machine's own clock, whatever the
  // token text is.
  setDspBackend(nullptr);
  auto o = std::make_shared<coDspCore>();
  for (const char* token : {"", "garbage", "12345"}) {
    Variant d = o->call("GetSrvTime", {Variant(token), Variant(-1)});
    EXPECT_EQ(d.kind(), fis::com::VarKind::Date);
    EXPECT_DOUBLE_EQ(d.toDate().days, oleToday());
  }
}

namespace {
// The K/3 account-control file is looked for below this folder (set before the settings are read).
const bool kK3FolderSet = [] {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  static std::string dir = std::string(tmp ? tmp : "/tmp") + "/dsp_k3_system";
  std::filesystem::create_directories(dir);
  // The last argument replaces a value already set in the environment, so the test does not depend
  // on the machine's settings.
  setenv("FISCANA_K3_FOLDER", dir.c_str(), 1);
  return true;
}();
}  // namespace

TEST_F(Services, MissingK3FileAndKillWithoutToken) {
  ASSERT_TRUE(kK3FolderSet);
  auto o = object();
  try {
    o->call("GetK3Info", {Variant(token(0))});
    FAIL();
  } catch (const fis::com::OleError& e) {
    // No control file is put in the folder, and the failure is reported with the method's own code
    // and text.
    EXPECT_EQ(e.code(), -1002);
    EXPECT_STREQ(e.what(), "无法获取K3账套信息.");
  }
  EXPECT_TRUE(o->call("KillCurProcess", {Variant("")}).isEmpty());  // an empty token starts nothing
}
