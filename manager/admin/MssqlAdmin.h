// The SQL Server backend ("SQL Server 2000", "SQL Server 7.0") over a SqlExecutor on the
// server's master database. Files named here are paths on the server.
#pragma once

#include <memory>

#include "AcctAdmin.h"
#include "SqlExecutor.h"

namespace fis::manager {

class MssqlAdmin : public AcctAdmin {
 public:
  MssqlAdmin(ServerLogin login, std::unique_ptr<SqlExecutor> executor);

  void testServer() override;
  void testDatabase(const std::string& dataEntry) override;
  std::vector<std::string> listDatabases() override;
  bool databaseExists(const std::string& dataEntry) override;
  // CREATE DATABASE with <name>_data.mdf and <name>_log.ldf in the folder, then the SQL
  // Server schema with ADMIN's password, then the template's rows of every table the seed
  // does not fill (the template is a Firebird backup, read through an embedded copy).
  std::string createFromTemplate(const std::string& templateFile, const std::string& name, const std::string& folder,
                                 const std::string& adminStoredPassword) override;
  void backup(const std::string& dataEntry, const std::string& backupFile, const ProgressSink& progress) override;
  std::string restore(const std::string& backupFile, const std::string& name, const std::string& folder,
                      bool overwrite, const ProgressSink& progress) override;
  void drop(const std::string& dataEntry) override;
  std::string backupKindText() const override { return "Microsoft SQL Server 2000"; }

  // Inserts the template's rows into the current database.
  void copyTemplateRows(const std::string& templateFile);
  // The logical data and log file names of a backup ("D" and "L" rows of FILELISTONLY).
  std::pair<std::string, std::string> logicalNames(const std::string& backupFile);

 private:
  ServerLogin login_;
  std::unique_ptr<SqlExecutor> sql_;
};

}  // namespace fis::manager
