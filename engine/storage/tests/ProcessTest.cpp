// Several processes on one file: the lock on byte 1, appends in turn, and a writer killed
// in the middle of its work.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "StorageFixture.h"

using namespace fis::engine;
using namespace fis::engine::test;

namespace {

const char* kSchema = R"(
table Log
  field FWriter integer
  field FSeq integer
  field FText string 40
  field FNote memo
  index ws FWriter,FSeq unique
)";

std::string textFor(int writer, int seq) { return "w" + std::to_string(writer) + "-" + std::to_string(seq); }

TEST(FileLockAcrossProcesses, HeldLockTimesOutAfterAboutTwoSeconds) {
  std::string path = makeFile(testDir("lock"), kSchema);
  OpenTable t(path, "Log");  // loaded before the other process takes the lock
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = spawn([&] {
    TSmartDBFileIO db;
    db.open(path);
    db.lock();
    char c = 'x';
    if (write(ready[1], &c, 1) != 1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    db.unlock();
    return true;
  });
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  auto start = std::chrono::steady_clock::now();
  try {
    t.append({{"FWriter", "1"}, {"FSeq", "1"}});
    ADD_FAILURE() << "append passed a held lock";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Wait for unlock time out");
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(secs, 1.8);
  EXPECT_LT(secs, 3.5);
  EXPECT_EQ(t.table->recordCount(), 0);
  EXPECT_EQ(waitExit(holder), 0);
  // Released: the append goes through now.
  EXPECT_EQ(t.append({{"FWriter", "1"}, {"FSeq", "1"}}), 0);
}

TEST(FileLockAcrossProcesses, TwoWritersAppendInTurnWithoutReusingRecordNumbers) {
  std::string path = makeFile(testDir("turns"), kSchema);
  constexpr int kEach = 150;
  auto writer = [&](int w) {
    return [&, w] {
      OpenTable t(path, "Log");
      for (int i = 0; i < kEach; ++i) t.append({{"FWriter", std::to_string(w)}, {"FSeq", std::to_string(i)},
                                                {"FText", textFor(w, i)}, {"FNote", std::string(size_t(i), 'n')}});
      // Wait for the other writer, then check that this process sees everything.
      for (int tries = 0; tries < 400; ++tries) {
        t.table->refresh();
        if (t.table->list(0).size() == 2 * kEach) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      return t.table->list(0).size() == 2 * kEach && t.table->list(1).size() == 2 * kEach;
    };
  };
  pid_t a = spawn(writer(1));
  pid_t b = spawn(writer(2));
  EXPECT_EQ(waitExit(a), 0);
  EXPECT_EQ(waitExit(b), 0);
  OpenTable t(path, "Log");
  ASSERT_EQ(t.table->recordCount(), 2 * kEach);
  std::set<std::string> seen;
  std::set<int32_t> positions;
  for (int32_t r = 0; r < 2 * kEach; ++r) {
    int w = std::stoi(t.value(r, "FWriter")), i = std::stoi(t.value(r, "FSeq"));
    EXPECT_EQ(t.value(r, "FText"), textFor(w, i)) << r;
    EXPECT_EQ(t.value(r, "FNote"), std::string(size_t(i), 'n')) << r;
    seen.insert(textFor(w, i));
    positions.insert(t.table->recordItems()[size_t(r)].position);
  }
  EXPECT_EQ(seen.size(), size_t(2 * kEach));       // nobody overwrote anybody
  EXPECT_EQ(positions.size(), size_t(2 * kEach));  // every record has its own data
}

// A writer that holds the lock through its appends lets the file grow ahead of its data; killed,
// it leaves that room behind as zero bytes past the data, which the next writer appends after.
TEST(FileLockAcrossProcesses, KilledWriterLeavesNoGhostRecord) {
  struct Case {
    const char* name;
    bool oneLock;  // the writer holds the file lock through all its appends
  } cases[] = {{"each append locks", false}, {"one lock for all appends", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = makeFile(testDir("crash"), kSchema);
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t child = spawn([&] {
      OpenTable t(path, "Log");
      if (c.oneLock) t.db.lock();
      for (int i = 0;; ++i) {
        int32_t r = t.append({{"FWriter", "7"}, {"FSeq", std::to_string(i)}, {"FText", textFor(7, i)},
                              {"FNote", std::string(size_t(i % 300), 'z')}});
        if (write(done[1], &r, sizeof r) != sizeof r) return false;
      }
    });
    close(done[1]);
    std::vector<int32_t> returned;
    int32_t r;
    while (returned.size() < 1500 && read(done[0], &r, sizeof r) == sizeof r) returned.push_back(r);
    kill(child, SIGKILL);
    waitExit(child);
    while (read(done[0], &r, sizeof r) == sizeof r) returned.push_back(r);
    close(done[0]);
    ASSERT_GE(returned.size(), 1500u);

    OpenTable t(path, "Log");
    const int32_t count = t.table->recordCount();
    EXPECT_GE(count, int32_t(returned.size()));
    EXPECT_LE(count, int32_t(returned.size()) + 1);
    for (size_t i = 0; i < returned.size(); ++i) ASSERT_EQ(returned[i], int32_t(i));
    for (int32_t k = 0; k < count; ++k) {
      // Every record is whole: no zero-filled ghost.
      ASSERT_EQ(t.value(k, "FWriter"), "7") << k;
      ASSERT_EQ(t.value(k, "FText"), textFor(7, k)) << k;
      ASSERT_EQ(t.value(k, "FNote"), std::string(size_t(k % 300), 'z')) << k;
    }
    EXPECT_EQ(t.table->list(1).size(), size_t(count));
    // The file goes on working.
    EXPECT_EQ(t.append({{"FWriter", "8"}, {"FSeq", "0"}, {"FNote", "after"}}), count);
    t.table->release();
    t.table->load();
    EXPECT_EQ(t.value(count, "FNote"), "after");
    EXPECT_EQ(t.table->list(1).size(), size_t(count + 1));
  }
}

}  // namespace

namespace {

TEST(FileLock, RetryPolicy) {
  std::string path = makeFile(testDir("policy"), kSchema);
  TSmartDBFileStream holder(path, true), waiter(path, true);
  ASSERT_TRUE(tryLockByte(holder.fd(), lockbytes::kOperationByte, true));
  EXPECT_FALSE(tryLockByte(waiter.fd(), lockbytes::kOperationByte, true));  // one process, two opens
  struct C {
    LockPolicy policy;
    bool timesOut;
  } cases[] = {{{2, 10}, true}, {{-5, 10}, false}, {{0, 10}, false}, {{3, -1}, true}};
  for (const C& c : cases) {
    std::thread release;
    if (!c.timesOut)
      release = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unlockByte(holder.fd(), lockbytes::kOperationByte);
      });
    auto start = std::chrono::steady_clock::now();
    if (c.timesOut) {
      EXPECT_THROW(lockByteWaiting(waiter.fd(), lockbytes::kOperationByte, true, c.policy), EDatabaseError);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    } else {
      // 0 (and a negative count, read as 0) retries without limit: it waits for the release.
      EXPECT_NO_THROW(lockByteWaiting(waiter.fd(), lockbytes::kOperationByte, true, c.policy));
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
      release.join();
      unlockByte(waiter.fd(), lockbytes::kOperationByte);
      ASSERT_TRUE(tryLockByte(holder.fd(), lockbytes::kOperationByte, true));
    }
  }
}

}  // namespace
