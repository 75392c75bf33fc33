// The account-set catalogue as the data-access server and the account-set manager use it:
// open it with its password, read the active account sets, and read and write the backup
// records of "S_DBBackInfo".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CatalogueLayout.h"
#include "SmartDatabase.h"
#include "SmartTable.h"

namespace fis::engine::catalogue {

// One row of "SetManage" in the order the server hands account sets on (texts, UTF-8).
struct AccountSetRow {
  std::string server, dataEntry, sysUser, sysPsw, set, number, databaseType;
};

// One row of "S_DBBackInfo".
struct BackupRecord {
  int32_t interId = 0;
  std::string accountName, fileName, path;
  double backDate = 0;  // OLE day number
  int32_t restoreNum = 0;
  int32_t dbType = 0;
};

class Catalogue {
 public:
  // Opens the file with the password (the build's catalogue password by default). Raises
  // "Cannot open file %s" when it is missing and "Access denied" for a wrong password.
  explicit Catalogue(const std::string& path, const std::string& password = buildPassword());
  ~Catalogue();
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  TSmartDatabase& database() { return *db_; }
  // A table of the catalogue, open, with `filter` switched on when not empty.
  std::unique_ptr<TSmartTable> openTable(const std::string& name, const std::string& filter = {});

  // "SetManage" rows with "FState=0", in table order.
  std::vector<AccountSetRow> activeAccountSets();

  // "S_DBBackInfo" rows with "FDBType=" dbType, in table order.
  std::vector<BackupRecord> backups(int32_t dbType);
  // A new record dated now with no restores; returns its id.
  int32_t appendBackup(int32_t dbType, const std::string& accountName, const std::string& fileName,
                       const std::string& path);
  // The first record of that kind with that id is deleted; false when there is none.
  bool deleteBackup(int32_t dbType, int32_t interId);
  // The first record of that kind with that id counts one more restore; false when none.
  bool countRestore(int32_t dbType, int32_t interId);
  // From the last record backwards: is there one less than a day before `oleDate`?
  bool hasRecentBackup(int32_t dbType, double oleDate);

 private:
  bool editBackup(int32_t dbType, int32_t interId, bool remove);

  std::unique_ptr<TSmartDatabase> db_;
};

}  // namespace fis::engine::catalogue
