// The attachments the application server's clients share: calls outside a transaction reuse
// them, a transaction keeps one to itself, and what a transaction leaves open never reaches
// another client.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AttachmentPool.h"
#include "FirebirdConnection.h"

using namespace fis;
using fis::remote::AttachmentPool;
using fis::remote::PooledLink;

namespace {

class PoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/remote_pool/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    spec_.kind = 1;
    spec_.database = dir + "POOL.FDB";
    dbx::ConnectionParams p;
    p.kind = 1;
    p.database = spec_.database;
    dbx::FirebirdConnection::createDatabase(p);
    auto c = dbx::openConnection(p);
    c->execute("create table T (ID integer not null primary key)");
    c->close();
  }
  void SetUp() override {
    PooledLink cleaner(pool_);
    cleaner.open(spec_);
    cleaner.execute("delete from T", {});
  }
  std::unique_ptr<PooledLink> link() {
    auto l = std::make_unique<PooledLink>(pool_);
    l->open(spec_);
    return l;
  }
  static int64_t attachment(PooledLink& l) {
    return l.query("select current_connection from rdb$database", {}, 0, -1).rows.at(0).at(0).toInt64();
  }
  static size_t count(PooledLink& l) { return l.query("select ID from T", {}, 0, -1).rows.size(); }

  static inline dsp::ConnectionSpec spec_;
  std::shared_ptr<AttachmentPool> pool_ = std::make_shared<AttachmentPool>(2);
};

TEST_F(PoolTest, CallsOutsideTransactionsShareOneAttachment) {
  auto a = link(), b = link();
  const int64_t first = attachment(*a);
  EXPECT_EQ(attachment(*b), first);
  EXPECT_EQ(attachment(*a), first);
  EXPECT_EQ(pool_->openCount(spec_), 1u);
  EXPECT_TRUE(a->connected());
  EXPECT_TRUE(a->isFirebird());
}

TEST_F(PoolTest, TransactionsKeepAttachmentsOfTheirOwn) {
  auto a = link(), b = link(), c = link();
  a->begin();
  b->begin();
  EXPECT_NE(attachment(*a), attachment(*b));
  a->execute("insert into T values (1)", {});
  b->execute("insert into T values (2)", {});
  // Neither sees the other's work, nor does a call outside both.
  EXPECT_EQ(count(*a), 1u);
  EXPECT_EQ(count(*b), 1u);
  EXPECT_EQ(count(*c), 0u);
  EXPECT_TRUE(a->inTransaction());
  EXPECT_FALSE(c->inTransaction());
  // Transactions do not use up the attachments single calls share: with two kept, c's call
  // ran on a third.
  EXPECT_EQ(pool_->openCount(spec_), 3u);
  a->commit();
  EXPECT_FALSE(a->inTransaction());
  EXPECT_EQ(count(*c), 1u);
  b->rollback();
  EXPECT_EQ(count(*c), 1u);
  EXPECT_EQ(pool_->idleCount(spec_), 2u);  // no more kept idle than single calls share
}

TEST_F(PoolTest, WhatATransactionLeavesOpenNeverReachesTheNextUser) {
  struct Case {
    const char* name;
    std::function<void(PooledLink&)> end;
  } cases[] = {
      {"closed", [](PooledLink& l) { l.close(); }},
      {"destroyed", [](PooledLink&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto a = link();
      a->begin();
      a->execute("insert into T values (5)", {});
      c.end(*a);
    }
    auto b = link();
    EXPECT_EQ(count(*b), 0u);
    b->begin();  // an attachment from the pool starts clean
    EXPECT_EQ(count(*b), 0u);
    b->rollback();
    EXPECT_EQ(pool_->openCount(spec_), pool_->idleCount(spec_));
  }
}

// A call that finds every shared attachment lent out waits for one to come back; when none
// comes back in time it opens one more.
TEST_F(PoolTest, ACallWaitsForALentAttachmentThenOpensAnother) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    int giveBackAfterMs;  // -1: not during the wait
    size_t open;          // attachments open once the waiting call has one
    int minMs, maxMs;     // how long the call waited
  } cases[] = {
      {"one comes back", 50, 1, 40, 150},
      {"none comes back", -1, 2, 180, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pool = std::make_shared<AttachmentPool>(1, milliseconds(200));
    auto lent = pool->take(spec_);
    std::thread giver;
    if (c.giveBackAfterMs >= 0)
      giver = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(c.giveBackAfterMs));
        pool->give(spec_, std::move(lent));
      });
    auto t0 = steady_clock::now();
    auto got = pool->take(spec_);
    auto waited = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    if (giver.joinable()) giver.join();
    EXPECT_GE(waited, c.minMs);
    EXPECT_LE(waited, c.maxMs);
    EXPECT_EQ(pool->openCount(spec_), c.open);
    pool->give(spec_, std::move(got));
    if (lent) pool->give(spec_, std::move(lent));
    EXPECT_EQ(pool->idleCount(spec_), 1u);  // the extra one is closed again
    EXPECT_EQ(pool->openCount(spec_), 1u);
  }
}

TEST_F(PoolTest, ErrorsAreThoseOfTheConnection) {
  dsp::ConnectionSpec missing = spec_;
  missing.database = spec_.database + ".missing";
  PooledLink l(pool_);
  EXPECT_ANY_THROW(l.open(missing));
  EXPECT_FALSE(l.connected());
  EXPECT_EQ(pool_->openCount(missing), 0u);
  EXPECT_THROW(l.query("select 1 from rdb$database", {}, 0, -1), std::runtime_error);
  auto a = link();
  EXPECT_ANY_THROW(a->execute("insert into NO_SUCH_TABLE values (1)", {}));
  EXPECT_EQ(count(*a), 0u);  // the attachment went back and serves the next call
  EXPECT_EQ(pool_->openCount(spec_), 1u);
}

}  // namespace
