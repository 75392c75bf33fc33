// Byte-range locks on a database file. Open-file-description locks: they belong to the
// open file, not the process, so closing another descriptor of the file never drops them,
// and two connections in one process exclude each other as two processes do.
#pragma once

#include <cstdint>

namespace fis::engine {

struct LockPolicy {
  int retryCount = 20;  // 0: retry without limit
  int waitTimeMs = 100;
};

namespace lockbytes {
inline constexpr int64_t kOperationByte = 1;
// Far past any data: held for the connection's life, shared normally, exclusive for an
// exclusive open.
inline constexpr int64_t kConnectionByte = int64_t(1) << 62;
}  // namespace lockbytes

// One attempt: true when the lock was taken. `exclusive` false takes a shared lock.
bool tryLockByte(int fd, int64_t at, bool exclusive);
void unlockByte(int fd, int64_t at);
// Tries, then waits and retries by the policy; raises "Wait for unlock time out".
void lockByteWaiting(int fd, int64_t at, bool exclusive, const LockPolicy& policy);

}  // namespace fis::engine
