// Sessions of the table engine: the process-wide session list with its default session
// "Default", and the sessions that own the databases by name.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DbStream.h"

namespace fis::engine {

class TSmartDatabase;
class TSmartSession;

// Raised to end an operation silently (no message is shown).
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void raiseTableError(const char* pattern, const std::string& arg = {});

class TSmartSessionList {
 public:
  static TSmartSessionList& instance();
  TSmartSession& defaultSession() { return *default_; }
  // The session of that name (case ignored); an empty name is the default session.
  TSmartSession* findSession(std::string_view name);
  // Guards the list and every session's list of databases; held re-entrantly while a
  // session opens a database for a table.
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  friend class TSmartSession;
  TSmartSessionList();
  ~TSmartSessionList();
  int takeNumber();
  void releaseNumber(int n);

  std::recursive_mutex mutex_;
  std::vector<TSmartSession*> sessions_;
  std::set<int> usedNumbers_;
  TSmartSession* default_ = nullptr;
};

class TSmartSession {
 public:
  // `componentName` names an automatic session name.
  explicit TSmartSession(std::string componentName = "SmartSession");
  ~TSmartSession();
  TSmartSession(const TSmartSession&) = delete;
  TSmartSession& operator=(const TSmartSession&) = delete;

  bool active() const { return active_; }
  void setActive(bool value);
  void open() { setActive(true); }
  void close() { setActive(false); }

  bool autoSessionName() const { return autoSessionName_; }
  void setAutoSessionName(bool value);
  bool keepConnections() const { return keepConnections_; }
  void setKeepConnections(bool value) { keepConnections_ = value; }
  const std::string& sessionName() const { return sessionName_; }
  void setSessionName(const std::string& name);
  bool sqlHourGlass() const { return sqlHourGlass_; }  // kept; no effect in the engine
  void setSqlHourGlass(bool value) { sqlHourGlass_ = value; }
  // File-lock retries and the wait between them; negative values become 0 (0 retries means
  // retry without limit).
  int lockRetryCount() const { return lockRetryCount_; }
  void setLockRetryCount(int value) { lockRetryCount_ = value < 0 ? 0 : value; }
  int lockWaitTime() const { return lockWaitTime_; }
  void setLockWaitTime(int value) { lockWaitTime_ = value < 0 ? 0 : value; }
  std::function<void(TSmartSession&)> onStartup;

  // Databases of this session.
  TSmartDatabase* findDatabase(std::string_view name) const;
  std::vector<TSmartDatabase*> databases() const { return databases_; }

  // For tables: find the database by name or make a temporary one (medium and name of the
  // table, KeepConnection of the session), connect it and count the table as a user.
  TSmartDatabase* openDatabase(const std::string& databaseName, TSmartDBMediumType medium);
  // Counts the user down; at 0 a database without KeepConnection disconnects and a
  // temporary one is freed.
  void closeDatabase(TSmartDatabase* db);

 private:
  friend class TSmartDatabase;
  friend class TSmartSessionList;
  friend class TSmartTable;
  struct DefaultTag {};
  TSmartSession(DefaultTag);
  void addDatabase(TSmartDatabase* db);
  void removeDatabase(TSmartDatabase* db);
  void freeTemporary(TSmartDatabase* db);

  std::string componentName_;
  std::string sessionName_;
  bool active_ = false;
  bool autoSessionName_ = false;
  int autoNumber_ = 0;
  bool keepConnections_ = false;
  bool sqlHourGlass_ = true;
  int lockRetryCount_ = 20;
  int lockWaitTime_ = 100;
  std::vector<TSmartDatabase*> databases_;
  std::vector<std::unique_ptr<TSmartDatabase>> temporaries_;
};

}  // namespace fis::engine
