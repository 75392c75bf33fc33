/*
 * Ties a database object to its file, to the storage objects of the tables and to the datasets
 * using them. setConnected() leads to connect(), which joins the session, opens the file, builds
 * the table objects and then tells the datasets, or to disconnect(), which closes the tables
 * before the file goes. The existence of the file object is the connected state. Session
 * membership changes under the session list's mutex, and the file object is swapped under the I/O
 * mutex that the flush timer also takes.
 */
#include "SmartDatabase.h"

#include <algorithm>

#include "SmartTable.h"
#include "TableMessages.h"
#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"

namespace fis::engine {

TSmartDatabase::TSmartDatabase(TSmartSession* owner) {
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  TSmartSession* s = owner ? owner : &list.defaultSession();
  s->addDatabase(this);
  // The default session is kept as an empty name, which connect() later passes to findSession().
  sessionName_ = s == &list.defaultSession() ? std::string() : s->sessionName();
}

TSmartDatabase::~TSmartDatabase() {
  try {
    close();
  } catch (...) {
  }
  // Loops over a copy, so a table may unregister itself during the call.
  for (TSmartTable* t : std::vector<TSmartTable*>(datasets_)) t->databaseFreed(this);
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (session_) session_->removeDatabase(this);
}

void TSmartDatabase::checkInactive() const {
  if (connected()) raiseTableError(tablemsg::kDatabaseOpen);
}

void TSmartDatabase::setFileName(const std::string& value) {
  checkInactive();
  fileName_ = value;
}

void TSmartDatabase::setDatabaseName(const std::string& value) {
  checkInactive();
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (session_ && !value.empty()) {
    TSmartDatabase* other = session_->findDatabase(value);
    if (other && other != this) {
      // An unused temporary database gives up its name; any other holder of the name makes this a
      // duplicate.
      if (other->temporary_ && other->refCount_ == 0)
        session_->freeTemporary(other);
      else
        raiseTableError(tablemsg::kDuplicateDatabase, value);
    }
  }
  databaseName_ = value;
}

void TSmartDatabase::setMediumType(TSmartDBMediumType value) {
  checkInactive();
  mediumType_ = value;
}

void TSmartDatabase::setExclusive(bool value) {
  checkInactive();
  exclusive_ = value;
}

void TSmartDatabase::setReadOnly(bool value) {
  checkInactive();
  readOnly_ = value;
}

void TSmartDatabase::setSessionName(const std::string& value) {
  checkInactive();
  sessionName_ = value;
}

void TSmartDatabase::setKeepConnection(bool value) {
  keepConnection_ = value;
  // Switching this off closes the database at once when nothing is using it.
  if (!value && connected() && refCount_ == 0) close();
}

void TSmartDatabase::setAutoFlush(bool value) {
  autoFlush_ = value;
  restartFlushTimer();
}

void TSmartDatabase::setAutoFlushInterval(int value) {
  autoFlushInterval_ = value;
  // A timer that is not running picks up the new interval at its next start.
  if (flushTimer_.running()) restartFlushTimer();
}

// Must not be called with ioLock() held: stop() joins the timer thread, whose tick takes that same
// lock, so both could wait forever.
void TSmartDatabase::restartFlushTimer() {
  flushTimer_.stop();
  if (autoFlush_ && connected()) flushTimer_.start(autoFlushInterval_, [this] { flushIfWritten(); });
}

void TSmartDatabase::flushIfWritten() {
  // Locked before the test, because disconnect() resets fileIO_ under the same lock.
  auto lock = ioLock();
  if (fileIO_ && !fileIO_->isFlushed()) fileIO_->flush();
}

void TSmartDatabase::setConnected(bool value) {
  // Ignoring calls while disconnecting_ is set keeps a table or handler from re-entering
  // disconnect().
  if (value == connected() || disconnecting_) return;
  if (value)
    connect();
  else
    disconnect();
}

void TSmartDatabase::connect() {
  // Runs before the name check, so the handler can still supply the names.
  if (beforeConnect) beforeConnect(*this);
  if (databaseName_.empty() && !temporary_) raiseTableError(tablemsg::kDatabaseNameMissing);
  auto& list = TSmartSessionList::instance();
  std::unique_lock listLock(list.mutex());
  TSmartSession* s = list.findSession(sessionName_);
  if (!s) raiseTableError(tablemsg::kInvalidSession, sessionName_);
  // setSessionName() only records a name; the move from one session to another happens here.
  if (s != session_) {
    if (session_) session_->removeDatabase(this);
    s->addDatabase(this);
  }
  s->setActive(true);
  LockPolicy policy{s->lockRetryCount(), s->lockWaitTime()};
  // The lock settings have been copied, so the session list is not held while the file opens.
  listLock.unlock();

  auto io = std::make_unique<TSmartDBFileIO>();
  OpenOptions options;
  options.medium = mediumType_;
  options.readOnly = readOnly_;
  options.exclusive = exclusive_;
  options.lock = policy;
  io->open(fileName_.empty() ? databaseName_ : fileName_, options);  // a failure frees `io`
  // A wrong password does not fail the connection. It leaves passwordAccepted_ false, and
  // checkPassword() raises the error when a table needs access.
  if (!io->encrypted())
    passwordAccepted_ = true;
  else if (passwordGiven_)
    passwordAccepted_ = io->checkPassword(password_);

  // The handlers are read when progress is reported, so one assigned after connecting still takes
  // effect.
  io->compressMgr().onEncodeProgress = [this](int p) { reportProgress(onCompressProgress, p); };
  io->compressMgr().onDecodeProgress = [this](int p) { reportProgress(onUncompressProgress, p); };
  io->encryptMgr().onEncodeProgress = [this](int p) { reportProgress(onEncryptProgress, p); };
  io->encryptMgr().onDecodeProgress = [this](int p) { reportProgress(onDecryptProgress, p); };

  // Built in locals first, so an exception here leaves the database closed.
  TSmartTableDefs defs;
  std::vector<std::unique_ptr<TSmartTableIO>> ios;
  std::vector<std::string> names = io->tableNames();
  for (size_t i = 0; i < names.size(); ++i) {
    defs.push_back({names[i], static_cast<int>(i)});
    // The storage object is given the file object itself. Moving the unique_ptr below does not
    // change that object's address, so the link holds.
    ios.push_back(std::make_unique<TSmartTableIO>(*io, names[i]));
  }
  {
    auto lock = ioLock();
    fileIO_ = std::move(io);
  }
  tableDefs_ = std::move(defs);
  tableIOs_ = std::move(ios);
  for (TSmartTable* t : std::vector<TSmartTable*>(datasets_)) t->connectionChanged();
  restartFlushTimer();
  if (afterConnect) afterConnect(*this);
}

void TSmartDatabase::disconnect() {
  if (beforeDisconnect) beforeDisconnect(*this);
  disconnecting_ = true;
  for (TSmartTable* t : std::vector<TSmartTable*>(datasets_)) t->connectionChanged();
  // Stopped before ioLock() is taken further down, since a tick may be waiting for that lock.
  flushTimer_.stop();
  // The tables close while their storage objects still exist; they skip the session step.
  for (TSmartTable* t : std::vector<TSmartTable*>(datasets_)) t->close();
  refCount_ = 0;
  // The password is forgotten here, so an encrypted file needs it again after a reconnect.
  passwordGiven_ = false;
  password_.clear();
  passwordAccepted_ = false;
  // The table objects were built on the file object, so they are destroyed before it.
  tableIOs_.clear();
  tableDefs_.clear();
  {
    auto lock = ioLock();
    if (fileIO_) fileIO_->close();
    fileIO_.reset();
  }
  disconnecting_ = false;
  if (afterDisconnect) afterDisconnect(*this);
}

void TSmartDatabase::reportProgress(const ProgressEvent& ev, int percent) {
  if (ev) ev(*this, percent);
}

void TSmartDatabase::setPassword(const std::string& password) {
  password_ = password;
  passwordGiven_ = true;
  if (connected()) passwordAccepted_ = fileIO_->checkPassword(password);
}

// An accepted password is not tested again. A typed one is kept like a set one, so a later call
// tests it without the dialog until setPassword() or a disconnect changes that.
void TSmartDatabase::checkPassword() {
  if (passwordAccepted_) return;
  TSmartDBFileIO& io = fileIO();
  if (passwordGiven_) {
    passwordAccepted_ = io.checkPassword(password_);
  } else {
    std::string typed;
    if (!onLoginDialog || !onLoginDialog(typed)) throw EAbort();
    password_ = typed;
    passwordGiven_ = true;
    passwordAccepted_ = io.checkPassword(typed);
  }
  if (!passwordAccepted_) raiseTableError(tablemsg::kAccessDenied);
}

bool TSmartDatabase::canModify() const {
  return connected() && !readOnly_ && !fileIO_->readOnly();
}

void TSmartDatabase::checkCanModify() {
  if (!canModify()) raiseTableError(tablemsg::kReadOnlyDataset);
}

TSmartDBFileIO& TSmartDatabase::fileIO() {
  if (!fileIO_) raiseTableError(tablemsg::kDatabaseClosed);
  return *fileIO_;
}

TSmartTableIO* TSmartDatabase::tableIO(const std::string& tableName) {
  fileIO();
  int n = fileIO_->findTable(tableName);
  // The position found in the file selects the object connect() built for it, so tableIOs_ has to
  // keep the order of the names.
  if (n < 0 || n >= static_cast<int>(tableIOs_.size())) raiseTableError(tablemsg::kTableNotFound, tableName);
  return tableIOs_[static_cast<size_t>(n)].get();
}

std::vector<std::string> TSmartDatabase::tableNames() const {
  std::vector<std::string> out;
  for (const auto& d : tableDefs_) out.push_back(d.name);
  return out;
}

// Registering the same table twice has no further effect.
void TSmartDatabase::registerDataset(TSmartTable* t) {
  if (std::find(datasets_.begin(), datasets_.end(), t) == datasets_.end()) datasets_.push_back(t);
}

void TSmartDatabase::unregisterDataset(TSmartTable* t) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), t), datasets_.end());
}

}  // namespace fis::engine
