/*
 * Takes and releases one-byte locks through fcntl without blocking in the kernel; waiting is done
 * by sleeping between attempts. False means that another holder is in the way, while other
 * failures raise.
 */
#include "FileLock.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "StorageMessages.h"
#include "crypto/EngineError.h"

namespace fis::engine {

namespace {
bool setLock(int fd, int64_t at, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  fl.l_pid = 0;  // required for open-file-description locks
  // A signal may interrupt the call, which is then simply repeated.
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw EDatabaseError(msg::kGeneralError);
  }
  return true;
}
}  // namespace

bool tryLockByte(int fd, int64_t at, bool exclusive) { return setLock(fd, at, exclusive ? F_WRLCK : F_RDLCK); }

void unlockByte(int fd, int64_t at) { setLock(fd, at, F_UNLCK); }

// A negative retryCount becomes 0 and so also retries without limit. With 20 retries and 100 ms
// there are 21 attempts and 20 sleeps, about 2 seconds, before the timeout is raised.
void lockByteWaiting(int fd, int64_t at, bool exclusive, const LockPolicy& policy) {
  int retries = policy.retryCount < 0 ? 0 : policy.retryCount;
  int wait = policy.waitTimeMs < 0 ? 0 : policy.waitTimeMs;
  for (int failed = 0;; ++failed) {
    if (tryLockByte(fd, at, exclusive)) return;
    if (retries != 0 && failed >= retries) throw EDatabaseError(msg::kLockTimeout);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

}  // namespace fis::engine
