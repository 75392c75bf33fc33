// The Firebird backend: the embedded engine on files of this machine (an empty server), or a
// Firebird server at host[/port] with the typed login. Backups and restores go through the
// engine's services interface; a server receives the template and sends backups through it,
// so that backup files always lie on this machine.
#pragma once

#include "AcctAdmin.h"
#include "DbConnection.h"

namespace fis::manager {

class FirebirdAdmin : public AcctAdmin {
 public:
  explicit FirebirdAdmin(ServerLogin login);

  void testServer() override;
  void testDatabase(const std::string& dataEntry) override;
  std::vector<std::string> listDatabases() override;
  bool databaseExists(const std::string& dataEntry) override;
  std::string createFromTemplate(const std::string& templateFile, const std::string& name, const std::string& folder,
                                 const std::string& adminStoredPassword) override;
  void backup(const std::string& dataEntry, const std::string& backupFile, const ProgressSink& progress) override;
  std::string restore(const std::string& backupFile, const std::string& name, const std::string& folder,
                      bool overwrite, const ProgressSink& progress) override;
  void drop(const std::string& dataEntry) override;
  std::string backupKindText() const override { return kTypeFirebird; }

  // The database a catalogue entry names: a full path as it stands; for the embedded engine
  // a plain name is <catalogue folder>/DBlib/<name>.FDB; on a server a plain name is an alias.
  std::string databaseOf(const std::string& dataEntry) const;
  // The folder of the embedded account sets.
  std::string libraryFolder() const;
  // <folder>/<name>.FDB, with "/" between.
  static std::string fileIn(const std::string& folder, const std::string& name);

 private:
  bool embedded() const { return login_.server.empty(); }
  dbx::ConnectionParams paramsOf(const std::string& database) const;
  void writeAdminPassword(const std::string& database, const std::string& stored);

  ServerLogin login_;
};

}  // namespace fis::manager
