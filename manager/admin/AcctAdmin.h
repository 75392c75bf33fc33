// The database work of the account-set manager, one backend per database type of the
// catalogue ("FireBird", "SQL Server 2000", "SQL Server 7.0"): test a login, list, create
// from the template, back up, restore and drop account-set databases.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fis::manager {

// The database types as the catalogue writes them.
inline constexpr const char* kTypeFirebird = "FireBird";
inline constexpr const char* kTypeSql2000 = "SQL Server 2000";
inline constexpr const char* kTypeSql70 = "SQL Server 7.0";

bool isFirebirdType(const std::string& databaseType);

// Where and as whom the backend works.
struct ServerLogin {
  std::string databaseType;     // one of the three texts
  std::string server;           // Firebird: empty for the embedded engine, else host[/port]
  std::string user, password;   // empty user: SYSDBA on Firebird, integrated security on SQL Server
  std::string catalogueFolder;  // folder of AccountManage.dat: embedded sets live in its DBlib
};

// Refusals of the backend that are not engine errors (bad names, missing files).
class AdminError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ProgressSink = std::function<void(const std::string& line)>;

class AcctAdmin {
 public:
  virtual ~AcctAdmin() = default;

  // Logs in to the server (Firebird: the service manager of the engine); raises on failure.
  virtual void testServer() = 0;
  // Opens the account-set database `dataEntry` and closes it again; raises on failure.
  virtual void testDatabase(const std::string& dataEntry) = 0;
  // The databases that may be registered.
  virtual std::vector<std::string> listDatabases() = 0;
  // True when the database `dataEntry` exists.
  virtual bool databaseExists(const std::string& dataEntry) = 0;

  // A new database `name` in `folder` made from the template backup; returns the catalogue's
  // FDataEntry for it. `adminStoredPassword` is ADMIN's password in the account set's stored
  // form, written into the new database.
  virtual std::string createFromTemplate(const std::string& templateFile, const std::string& name,
                                         const std::string& folder, const std::string& adminStoredPassword) = 0;
  // Backs `dataEntry` up into `backupFile`; an earlier file of that name is replaced only by
  // a complete backup.
  virtual void backup(const std::string& dataEntry, const std::string& backupFile, const ProgressSink& progress) = 0;
  // Restores `backupFile` as database `name` in `folder`; with `overwrite` an existing
  // database of that name is replaced, and only once the restore is complete. Returns the
  // catalogue's FDataEntry for it.
  virtual std::string restore(const std::string& backupFile, const std::string& name, const std::string& folder,
                              bool overwrite, const ProgressSink& progress) = 0;
  // Drops the database.
  virtual void drop(const std::string& dataEntry) = 0;
  // The kind a backup descriptor names for this backend's backups.
  virtual std::string backupKindText() const = 0;
};

// The backend for a login's database type; raises AdminError for an unknown type.
std::unique_ptr<AcctAdmin> makeAdmin(const ServerLogin& login);

// A database name for a new or restored account set: a plain name (letters, digits, "_"
// and "-", letters of other scripts too), no path.
bool plainDatabaseName(const std::string& name);

}  // namespace fis::manager
