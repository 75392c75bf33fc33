// One database file of the table engine as programs see it: connect and disconnect, the
// password, the tables' storage objects, and the periodic flush.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FlushTimer.h"
#include "SmartSession.h"
#include "storage/SmartDBFileIO.h"
#include "storage/SmartTableIO.h"

namespace fis::engine {

class TSmartTable;

struct TSmartTableDef {
  std::string name;
  int index = 0;  // in the table directory
};
using TSmartTableDefs = std::vector<TSmartTableDef>;

class TSmartDatabase {
 public:
  using NotifyEvent = std::function<void(TSmartDatabase&)>;
  using ProgressEvent = std::function<void(TSmartDatabase&, int percent)>;
  // True: use the password put into the argument.
  using LoginDialogEvent = std::function<bool(std::string& password)>;

  // Joins `owner`, or the default session when there is none.
  explicit TSmartDatabase(TSmartSession* owner = nullptr);
  ~TSmartDatabase();
  TSmartDatabase(const TSmartDatabase&) = delete;
  TSmartDatabase& operator=(const TSmartDatabase&) = delete;

  const std::string& fileName() const { return fileName_; }
  void setFileName(const std::string& value);
  const std::string& databaseName() const { return databaseName_; }
  void setDatabaseName(const std::string& value);
  TSmartDBMediumType mediumType() const { return mediumType_; }
  void setMediumType(TSmartDBMediumType value);
  bool exclusive() const { return exclusive_; }
  void setExclusive(bool value);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool value);
  bool keepConnection() const { return keepConnection_; }
  void setKeepConnection(bool value);
  const std::string& sessionName() const { return sessionName_; }
  void setSessionName(const std::string& value);
  bool autoFlush() const { return autoFlush_; }
  void setAutoFlush(bool value);
  int autoFlushInterval() const { return autoFlushInterval_; }
  void setAutoFlushInterval(int value);

  bool connected() const { return fileIO_ != nullptr; }
  void setConnected(bool value);
  void open() { setConnected(true); }
  void close() { setConnected(false); }

  // Remembers the password; when connected, checks it at once and keeps the answer.
  void setPassword(const std::string& password);
  // True once the password is accepted (always for a file that is not encrypted).
  bool passwordAccepted() const { return passwordAccepted_; }

  NotifyEvent beforeConnect, afterConnect, beforeDisconnect, afterDisconnect;
  // Progress of blob compression and encryption, 0 to 100.
  ProgressEvent onCompressProgress, onUncompressProgress, onEncryptProgress, onDecryptProgress;
  LoginDialogEvent onLoginDialog;

  TSmartSession* session() const { return session_; }
  bool temporary() const { return temporary_; }
  int userCount() const { return refCount_; }
  bool disconnecting() const { return disconnecting_; }
  const TSmartTableDefs& tableDefs() const { return tableDefs_; }
  std::vector<std::string> tableNames() const;

  // For tables.
  TSmartDBFileIO& fileIO();  // "Cannot perform this operation on a closed database"
  TSmartTableIO* tableIO(const std::string& tableName);  // "Table '%s' not found"
  // Password check before a table opens: the set password, else OnLoginDialog; no handler
  // or a refusal ends silently (EAbort); a wrong password gives "Access denied".
  void checkPassword();
  // Refuses changes through a read-only database or file.
  void checkCanModify();
  bool canModify() const;
  // Held around every file write and by the flush timer.
  std::unique_lock<std::mutex> ioLock() { return std::unique_lock(ioMutex_); }
  // Flushes the operating system's buffers when something was written since the last flush.
  void flushIfWritten();

  int datasetCount() const { return static_cast<int>(datasets_.size()); }
  TSmartTable* dataset(int i) const { return datasets_.at(static_cast<size_t>(i)); }
  void registerDataset(TSmartTable* t);
  void unregisterDataset(TSmartTable* t);

 private:
  friend class TSmartSession;
  void connect();
  void disconnect();
  void checkInactive() const;
  void restartFlushTimer();
  void reportProgress(const ProgressEvent& ev, int percent);

  std::string fileName_, databaseName_, sessionName_;
  TSmartDBMediumType mediumType_ = mtDisk;
  bool exclusive_ = false, readOnly_ = false, keepConnection_ = false;
  bool autoFlush_ = false;
  int autoFlushInterval_ = 60000;
  TSmartSession* session_ = nullptr;
  bool temporary_ = false;
  bool disconnecting_ = false;
  int refCount_ = 0;
  bool passwordGiven_ = false, passwordAccepted_ = false;
  std::string password_;
  std::unique_ptr<TSmartDBFileIO> fileIO_;
  TSmartTableDefs tableDefs_;
  std::vector<std::unique_ptr<TSmartTableIO>> tableIOs_;
  std::vector<TSmartTable*> datasets_;
  std::mutex ioMutex_;
  FlushTimer flushTimer_;
};

}  // namespace fis::engine
