// Header ids on a real account set: concurrent savers, a counter that lags, the unique keys.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "DataClient.h"
#include "InterIdCounter.h"
#include "ReportStore.h"
#include "SilentAbort.h"
#include "StoreFixture.h"
#include "UserInfo.h"
#include "com/ServerObjects.h"

namespace fis::reports {
namespace {

using testing::StoreTest;

// Two savers that take ids back to back collide all the time. However often a take is refused
// (five refusals end it with the error, and the saver takes again as a user saves again), no
// id is handed out twice and the counter moves by exactly the ids handed out.
TEST_F(StoreTest, TwoDataObjectsOnTwoThreadsNeverShareAnId) {
  constexpr int kEach = 200;
  const int before = counter();
  std::vector<int> ids[2];
  int refused[2] = {0, 0};
  std::string errors[2];
  std::vector<std::thread> workers;
  std::vector<com::DispatchPtr> objects;
  for (int t = 0; t < 2; ++t) {
    com::DispatchPtr obj = com::CreateServerObject(app::progid::kLocalData);
    com::VariantList args{com::Variant(app::session().ConfigFolder + "/")};
    obj->invoke("GetDBConfig", args);
    objects.push_back(obj);
  }
  for (int t = 0; t < 2; ++t) {
    workers.emplace_back([&, t] {
      DataObjIdSource source(objects[size_t(t)], app::UserInfo.DBToken);
      while (ids[t].size() < size_t(kEach) && refused[t] < 10 * kEach) {
        try {
          ids[t].push_back(TakeInterId(source));
        } catch (const std::exception& e) {
          ++refused[t];
          errors[t] = e.what();
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  ASSERT_EQ(ids[0].size(), size_t(kEach)) << errors[0];
  ASSERT_EQ(ids[1].size(), size_t(kEach)) << errors[1];
  std::set<int> all(ids[0].begin(), ids[0].end());
  all.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(all.size(), size_t(2 * kEach));
  EXPECT_EQ(counter(), before + 2 * kEach);
  EXPECT_EQ(*all.begin(), before);
  EXPECT_EQ(*all.rbegin(), before + 2 * kEach - 1);
  RecordProperty("takes_refused_five_times", refused[0] + refused[1]);
  // A refusal is the other saver's change: found moved, or met while it was being committed.
  for (int t = 0; t < 2; ++t)
    if (refused[t])
      EXPECT_TRUE(errors[t].find("another user") != std::string::npos ||
                  errors[t].find("concurrent update") != std::string::npos)
          << errors[t];
}

TEST_F(StoreTest, ACounterBehindItsHeadersGivesTheIdAfterThem) {
  struct Case {
    const char* header;
    int counter;
    int next;
  };
  for (const Case& c : {Case{"insert into zq_FinanceData values (2005, 1, 'OLD', '001', 9)", 5, 10},
                        Case{"insert into zq_LibStandard values ('0101', 'A', 'OLD', 'S', 14, '全国')", 5, 15},
                        Case{nullptr, 20, 20}}) {
    if (c.header) exec(c.header);
    exec("update zq_MaxInterid set fmaxinterid=" + std::to_string(c.counter));
    EXPECT_EQ(NextInterId(), c.next) << (c.header ? c.header : "");
    EXPECT_EQ(counter(), c.next + 1);
  }
  exec("delete from zq_FinanceData");
  exec("delete from zq_LibStandard");
  exec("update zq_MaxInterid set fmaxinterid=5");
  exec("insert into zq_FinanceData values (2005, 1, 'OLD', '001', 9)");
  auto g = grid();
  ASSERT_TRUE(SaveReportData(2006, 12, "BALANCE", "001", *g));
  EXPECT_EQ(GetReportDataId(2006, 12, "BALANCE", "001"), 10);
}

TEST_F(StoreTest, TheDatabaseRefusesASecondHeaderForOneKey) {
  exec("insert into zq_FinanceData values (2006, 12, 'BALANCE', '001', 1)");
  EXPECT_THROW(exec("insert into zq_FinanceData values (2006, 12, 'balance', '001', 2)"), app::SilentAbort);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].text.find("ZQ_FINANCEDATA_KEY"), std::string::npos) << messages->shown[0].text;
  EXPECT_EQ(scalar("select count(*) from zq_FinanceData"), "1");
}

TEST_F(StoreTest, ALostCounterRowStartsAgainAboveTheHeaders) {
  exec("delete from zq_MaxInterid");
  exec("insert into zq_FinanceData values (2005, 1, 'OLD', '001', 3)");
  EXPECT_EQ(NextInterId(), 4);
  EXPECT_EQ(rows("select fmaxinterid from zq_MaxInterid"), std::vector<std::string>{"5"});
}

}  // namespace
}  // namespace fis::reports
