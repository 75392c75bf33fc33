/*
 * Keeps the process-wide registry of sessions and connects tables to databases through it. A table
 * asks its session for a database by name; the session reuses one it holds or builds a temporary
 * one, and counts users until closeDatabase brings the count back to zero. Named sessions enter
 * the registry on construction and leave it on destruction, when surviving databases pass to the
 * default session. Opening, closing and renaming take the list's one recursive mutex, because
 * these calls nest, for example when activating a session first activates the default one.
 */
#include "SmartSession.h"

#include <algorithm>

#include "SmartDatabase.h"
#include "TableMessages.h"
#include "crypto/EngineError.h"
#include "filter/GbkText.h"

namespace fis::engine {
namespace {

bool sameName(std::string_view a, std::string_view b) { return gbk::upper(a) == gbk::upper(b); }

}  // namespace

void raiseTableError(const char* pattern, const std::string& arg) {
  throw EDatabaseError(formatMessage(pattern, arg));
}

// ---- TSmartSessionList ----

TSmartSessionList& TSmartSessionList::instance() {
  static TSmartSessionList list;
  return list;
}

TSmartSessionList::TSmartSessionList() {
  // The tag constructor is needed here: the ordinary one calls instance(), which would re-enter
  // the initialization of the static list while it is still being built.
  default_ = new TSmartSession(TSmartSession::DefaultTag{});
  sessions_.push_back(default_);
}

TSmartSessionList::~TSmartSessionList() {
  // Sessions still alive at shutdown are left to their owners; only the default one is ours.
  auto* d = default_;
  // Cleared before the delete, so the session's destructor finds no default session to hand
  // databases to and leaves them with a null session.
  default_ = nullptr;
  delete d;
}

TSmartSession* TSmartSessionList::findSession(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (name.empty()) return default_;
  for (TSmartSession* s : sessions_)
    if (sameName(s->sessionName(), name)) return s;
  return nullptr;
}

int TSmartSessionList::takeNumber() {
  // Takes the smallest free number: with 1 and 3 in use the result is 2.
  int n = 1;
  while (usedNumbers_.count(n)) ++n;
  usedNumbers_.insert(n);
  return n;
}

void TSmartSessionList::releaseNumber(int n) { usedNumbers_.erase(n); }

// ---- TSmartSession ----

TSmartSession::TSmartSession(DefaultTag) : componentName_("Session"), sessionName_(tablemsg::kDefaultSessionName) {}

TSmartSession::TSmartSession(std::string componentName) : componentName_(std::move(componentName)) {
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  list.sessions_.push_back(this);
}

TSmartSession::~TSmartSession() {
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  try {
    setActive(false);
  } catch (...) {
  }
  // An inactive session returned early from setActive, so its temporaries are freed here, before
  // the loop could hand them to the default session.
  temporaries_.clear();
  // Databases that outlive their session fall back to the default one.
  for (TSmartDatabase* db : std::vector<TSmartDatabase*>(databases_)) {
    db->session_ = nullptr;
    if (list.default_ && this != list.default_) {
      // An empty session name resolves to the default session in findSession, which matches the
      // new owner.
      db->sessionName_.clear();
      list.default_->addDatabase(db);
    }
  }
  databases_.clear();
  if (autoSessionName_) list.releaseNumber(autoNumber_);
  auto& v = list.sessions_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TSmartSession::setActive(bool value) {
  if (value == active_) return;
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (value) {
    if (sessionName_.empty()) raiseTableError(tablemsg::kSessionNameMissing);
    if (this != list.default_) list.default_->setActive(true);
    // Set before onStartup runs, so a handler that calls open() again returns at once.
    active_ = true;
    if (onStartup) onStartup(*this);
  } else {
    temporaries_.clear();  // their destructors disconnect and leave the session
    for (TSmartDatabase* db : std::vector<TSmartDatabase*>(databases_)) db->close();
    active_ = false;
  }
}

void TSmartSession::setAutoSessionName(bool value) {
  if (value == autoSessionName_) return;
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (active_) raiseTableError(tablemsg::kSessionActive);
  if (value) {
    autoNumber_ = list.takeNumber();
    // With component name "SmartSession" and number 1 taken, this gives "SmartSession_2".
    // Switching the option off later keeps the generated text as an ordinary name.
    sessionName_ = componentName_ + "_" + std::to_string(autoNumber_);
  } else {
    list.releaseNumber(autoNumber_);
    autoNumber_ = 0;
  }
  autoSessionName_ = value;
}

void TSmartSession::setSessionName(const std::string& name) {
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (autoSessionName_) raiseTableError(tablemsg::kAutoSessionName);
  if (active_) raiseTableError(tablemsg::kSessionActive);
  // Duplicates are compared without case, but several sessions may have an empty name.
  for (TSmartSession* s : list.sessions_)
    if (s != this && sameName(s->sessionName(), name) && !name.empty())
      raiseTableError(tablemsg::kDuplicateSession, name);
  sessionName_ = name;
  for (TSmartDatabase* db : databases_) db->sessionName_ = name;
}

TSmartDatabase* TSmartSession::findDatabase(std::string_view name) const {
  for (TSmartDatabase* db : databases_)
    if (sameName(db->databaseName(), name)) return db;
  return nullptr;
}

void TSmartSession::addDatabase(TSmartDatabase* db) {
  if (std::find(databases_.begin(), databases_.end(), db) == databases_.end())
    databases_.push_back(db);
  db->session_ = this;
}

void TSmartSession::removeDatabase(TSmartDatabase* db) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
  // A database already attached to another session keeps that link.
  if (db->session_ == this) db->session_ = nullptr;
}

void TSmartSession::freeTemporary(TSmartDatabase* db) {
  auto it = std::find_if(temporaries_.begin(), temporaries_.end(),
                         [db](const auto& p) { return p.get() == db; });
  // Erasing the entry destroys the database, so the caller's pointer is dead afterwards. A
  // database that isn't temporary is left alone.
  if (it != temporaries_.end()) temporaries_.erase(it);
}

TSmartDatabase* TSmartSession::openDatabase(const std::string& databaseName,
                                            TSmartDBMediumType medium) {
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  TSmartDatabase* db = findDatabase(databaseName);
  if (!db) {
    auto temp = std::make_unique<TSmartDatabase>(this);
    temp->temporary_ = true;
    temp->setMediumType(medium);
    temp->setDatabaseName(databaseName);
    temp->setKeepConnection(keepConnections_);
    db = temp.get();
    temporaries_.push_back(std::move(temp));
    try {
      db->open();
    } catch (...) {
      freeTemporary(db);
      throw;
    }
  } else {
    db->open();
  }
  // Counted only after the open succeeded, so a failed call owes no closeDatabase.
  ++db->refCount_;
  return db;
}

void TSmartSession::closeDatabase(TSmartDatabase* db) {
  if (!db) return;
  auto& list = TSmartSessionList::instance();
  std::lock_guard lock(list.mutex());
  if (db->refCount_ > 0) --db->refCount_;
  // With two tables on one database, the first close takes the count from 2 to 1 and stops here;
  // the second reaches 0 and goes on.
  if (db->refCount_ > 0) return;
  if (!db->keepConnection()) {
    db->close();
    if (db->temporary_) freeTemporary(db);
  }
}

}  // namespace fis::engine
