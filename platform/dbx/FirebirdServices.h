// Backup and restore of Firebird databases through libfbclient's services interface: on the
// embedded engine (no host) or on a server ("host" or "host/port"). File names travel in
// UTF-8; the verbose lines of the engine go to a callback as they come.
#pragma once

#include <functional>
#include <string>

#include "DbConnection.h"

namespace fis::dbx {

class FirebirdServices {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  // host empty: the embedded engine. user empty: SYSDBA.
  FirebirdServices(std::string host, std::string user, std::string password);

  // Attaches to the service manager with the login and detaches: raises when it is refused.
  void check() const;

  // Backs `database` up into `backupFile`, a file on the machine that runs the engine
  // (for a server: on the server).
  void backup(const std::string& database, const std::string& backupFile, const LineSink& onLine = {}) const;
  // Backs a server's database up into a file on this machine (the backup streams through
  // the services interface).
  void backupToLocalFile(const std::string& database, const std::string& localFile) const;

  // Restores `backupFile` (on the engine's machine) into `database`; `replace` overwrites an
  // existing database, otherwise an existing one is an error.
  void restore(const std::string& backupFile, const std::string& database, bool replace,
               const LineSink& onLine = {}) const;
  // Restores a backup file of this machine into a database of the engine (the backup is
  // sent through the services interface, so a server needs no access to the file).
  void restoreFromLocalFile(const std::string& localFile, const std::string& database, bool replace,
                            const LineSink& onLine = {}) const;

  const std::string& host() const { return host_; }

 private:
  std::string host_, user_, password_;
};

}  // namespace fis::dbx
