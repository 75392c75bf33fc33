// The account-set operations of the manager's windows, without widgets: registration (new,
// register, edit), delete to the recycle bin, unregister, the recycle bin, the connection
// test, backup and restore, the default link and the password change. Every message goes
// through the message service; the windows only collect input, show rows and move focus.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AcctAdmin.h"
#include "BackupFiles.h"
#include "ManagerCatalogue.h"

namespace fis::manager {

using AdminFactory = std::function<std::unique_ptr<AcctAdmin>(const ServerLogin&)>;

// Registration dialog modes.
inline constexpr int kModeRegister = 1, kModeEdit = 2, kModeNew = 3;

// The field a refusal puts the focus on.
enum class Focus { None, Code, Name, DatabaseList, NewDatabase, Folder, AdminPassword, DatabaseName, Server };

struct RegInput {
  int mode = kModeNew;
  bool sqlAuth = true;
  std::string user, password, server, databaseType;
  std::string code, name;
  std::string databaseList;  // modes 1 and 2
  std::string newDatabase, folder;  // mode 3
  std::string adminPassword, adminPasswordAgain;  // mode 3
  int32_t editRecNo = -1;  // mode 2
};

struct RestoreInput {
  std::string descriptorPath;
  std::string code, name, folder, databaseName;
  bool overwrite = false;
  ServerLogin login;  // the link dialog's choice
  bool sqlAuth = true;
};

// A backup ready to run: the row, its files and the backend.
struct BackupPlan {
  SetRow row;
  std::string backupFile, descriptorFile, folder;
  double day = 0;
  ServerLogin login;
};

struct RestorePlan {
  RestoreInput in;
  std::string backupFile;
  std::optional<SetRow> replaced;  // the row of that database on that server, when overwriting
  double day = 0;
};

struct LinkInput {
  bool sqlAuth = true;
  std::string user, password, server, databaseType;
};

class AccountSetOps {
 public:
  AccountSetOps(ManagerCatalogue& catalogue, std::string programFolder, AdminFactory factory = makeAdmin);

  ManagerCatalogue& catalogue() { return cat_; }
  std::string templateFile() const;
  ServerLogin loginOf(const SetRow& row) const;
  ServerLogin loginOf(const LinkInput& in) const;
  std::unique_ptr<AcctAdmin> admin(const ServerLogin& login) const;

  // "确定" of the registration dialog; Focus::None when the row is written (the dialog closes).
  Focus confirmRegistration(const RegInput& in, double today = todayOle());
  // The database list of the registration dialog.
  std::vector<std::string> listDatabases(const LinkInput& in);

  // Connects to the row's server (a FireBird row without a server: attaches its file).
  bool setConnect(const SetRow& row);
  // Double click: state 2 -> 0 on success, -> 2 on failure.
  void connectionTest(int32_t recNo);
  void deleteToBin(int32_t recNo);
  void unregister(int32_t recNo);
  void undoDelete(int32_t recNo);
  void dropForever(int32_t recNo);

  // Backup in three steps: checks and questions (UI), the work (any thread), the result (UI).
  // The folder is asked for once the row's server answered; an empty answer stops.
  using FolderChooser = std::function<std::string(const SetRow&)>;
  std::optional<BackupPlan> prepareBackup(int32_t recNo, const FolderChooser& chooseFolder, double today = todayOle());
  std::optional<BackupPlan> prepareBackup(int32_t recNo, const std::string& folder, double today = todayOle());
  void runBackup(const BackupPlan& plan, const ProgressSink& progress = {}) const;
  void finishBackup(const BackupPlan& plan, const std::string& error);
  bool backup(int32_t recNo, const std::string& folder, double today = todayOle());

  // Restore in the same three steps; Focus::None from prepare means "go on".
  std::pair<Focus, std::optional<RestorePlan>> prepareRestore(const RestoreInput& in, double today = todayOle());
  std::string runRestore(const RestorePlan& plan, const ProgressSink& progress = {}) const;  // the FDataEntry
  bool finishRestore(const RestorePlan& plan, const std::string& dataEntry, const std::string& error);
  Focus restore(const RestoreInput& in, double today = todayOle());

  // "连接" of the link dialog: true when connected.
  bool linkConnect(const LinkInput& in, bool restoreMode);
  void linkSave(const LinkInput& in);
  // "确定" of the password dialog: true when the dialog closes.
  bool changePassword(const std::string& user, const std::string& oldPw, const std::string& newPw,
                      const std::string& confirm);

  // Is `row` the database `entry` on `server` of type `type`? Embedded Firebird sets compare
  // their files.
  bool sameDatabase(const SetRow& row, const std::string& type, const std::string& server,
                    const std::string& entry) const;

 private:
  std::string resolvedFile(const std::string& type, const std::string& server, const std::string& entry) const;

  ManagerCatalogue& cat_;
  std::string programFolder_;
  AdminFactory factory_;
};

// The OLE DB connection text written to FConnectString.
std::string connectionText(bool sqlAuth, const std::string& server, const std::string& database,
                           const std::string& user, const std::string& password);

}  // namespace fis::manager
