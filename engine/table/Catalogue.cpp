/*
 * Gives access to the account sets and backup records kept in one password-protected database. The
 * constructor opens the database and keeps it open until the destructor; each operation then opens
 * its own table through the database's name, usually with a filter, walks or changes it, and lets
 * it go on return. The backup operations all narrow the table to one database type first, so a
 * record number is looked up only within that type.
 */
#include "Catalogue.h"

#include <atomic>
#include <chrono>
#include <random>

#include "TableMessages.h"
#include "crypto/AlgorithmRegistry.h"
#include "filter/DateText.h"

namespace fis::engine::catalogue {
namespace {

// A database name of its own for every open catalogue: "DB" and a number.
std::string freshDatabaseName() {
  static std::atomic<uint32_t> counter{0};
  std::random_device rd;
  // Unsigned arithmetic wraps at 32 bits. On the first call the product is 0 and n is the random
  // number alone; with n = 123456789 the name becomes "DB1234567_1".
  uint32_t n = rd() ^ (counter.fetch_add(1) * 2654435761u);
  return "DB" + std::to_string(n / 100) + "_" + std::to_string(counter.load());
}

// Whole days since the zero date plus the part of the day gone by: at 18:00 the fraction is
// 64800000 / 86400000 = 0.75.
double nowOle() {
  return dates::todayDayNumber() - static_cast<double>(dates::kZeroDateDay) +
         static_cast<double>(dates::nowTimeMs()) / static_cast<double>(dates::kMsPerDay);
}

std::string backupFilter(int32_t dbType) { return kBackupFilterPrefix + std::to_string(dbType); }

}  // namespace

Catalogue::Catalogue(const std::string& path, const std::string& password)
    : db_(std::make_unique<TSmartDatabase>()) {
  registerStandardAlgorithms();
  db_->setDatabaseName(freshDatabaseName());
  db_->setFileName(path);
  db_->setKeepConnection(true);
  db_->setPassword(password);
  db_->open();
  // Open can return with the password refused, so this has to be asked afterwards. The close is
  // explicit because the destructor does not run when a constructor throws.
  if (!db_->passwordAccepted()) {
    db_->close();
    raiseTableError(tablemsg::kAccessDenied);
  }
}

Catalogue::~Catalogue() {
  try {
    db_->close();
  } catch (...) {
  }
}

// The table is tied to the database by name, not by pointer. The filter is set before open, and an
// empty one leaves the table unfiltered.
std::unique_ptr<TSmartTable> Catalogue::openTable(const std::string& name, const std::string& filter) {
  auto t = std::make_unique<TSmartTable>();
  t->setDatabaseName(db_->databaseName());
  t->setTableName(name);
  if (!filter.empty()) {
    t->setFilter(filter);
    t->setFiltered(true);
  }
  t->open();
  return t;
}

std::vector<AccountSetRow> Catalogue::activeAccountSets() {
  auto t = openTable(kSetManage, kActiveSetsFilter);
  std::vector<AccountSetRow> rows;
  for (t->first(); !t->eof(); t->next()) {
    // The values are matched to the row's members by position, and all are strings, so the
    // compiler would not notice two that are swapped.
    rows.push_back({t->fieldByName("FServer").asString(), t->fieldByName("FDataEntry").asString(),
                    t->fieldByName("FSysUser").asString(), t->fieldByName("FSysPsw").asString(),
                    t->fieldByName("Fset").asString(), t->fieldByName("Fnumber").asString(),
                    t->fieldByName("FDatabaseType").asString()});
  }
  return rows;
}

std::vector<BackupRecord> Catalogue::backups(int32_t dbType) {
  auto t = openTable(kDBBackInfo, backupFilter(dbType));
  std::vector<BackupRecord> rows;
  for (t->first(); !t->eof(); t->next()) {
    BackupRecord r;
    r.interId = static_cast<int32_t>(t->fieldByName("FinterID").asInteger());
    r.accountName = t->fieldByName("FAccountName").asString();
    r.fileName = t->fieldByName("FFileName").asString();
    r.path = t->fieldByName("FPath").asString();
    r.backDate = t->fieldByName("FBackDate").asDateTime();
    r.restoreNum = static_cast<int32_t>(t->fieldByName("FRestoreNum").asInteger());
    r.dbType = static_cast<int32_t>(t->fieldByName("FDBType").asInteger());
    rows.push_back(std::move(r));
  }
  return rows;
}

int32_t Catalogue::appendBackup(int32_t dbType, const std::string& accountName,
                                const std::string& fileName, const std::string& path) {
  auto t = openTable(kDBBackInfo, backupFilter(dbType));
  t->append();
  t->fieldByName("FAccountName").setAsString(accountName);
  t->fieldByName("FFileName").setAsString(fileName);
  t->fieldByName("FPath").setAsString(path);
  t->fieldByName("FBackDate").setAsDateTime(nowOle());
  t->fieldByName("FRestoreNum").setAsInteger(0);
  t->fieldByName("FDBType").setAsInteger(dbType);
  t->post();
  // FinterID is not among the fields set above; it is read back only after post, while the table
  // still stands on the new record.
  return static_cast<int32_t>(t->fieldByName("FinterID").asInteger());
}

// Looks through the records of this type for the number and acts on the first match: deletes it or
// raises its restore count by one. False means no record matched and nothing changed.
bool Catalogue::editBackup(int32_t dbType, int32_t interId, bool remove) {
  auto t = openTable(kDBBackInfo, backupFilter(dbType));
  for (t->first(); !t->eof(); t->next()) {
    if (t->fieldByName("FinterID").asInteger() != interId) continue;
    if (remove) {
      t->deleteRecord();
    } else {
      t->edit();
      TSmartField& n = t->fieldByName("FRestoreNum");
      n.setAsInteger(n.asInteger() + 1);
      t->post();
    }
    // Returns at once, so the loop does not step on from a record that was just deleted or posted.
    return true;
  }
  return false;
}

bool Catalogue::deleteBackup(int32_t dbType, int32_t interId) { return editBackup(dbType, interId, true); }
bool Catalogue::countRestore(int32_t dbType, int32_t interId) { return editBackup(dbType, interId, false); }

// Goes backwards from the last record and stops at the first one dated less than a day before
// oleDate. For 45000.5, a backup at 44999.75 is 0.75 days old and counts; one at 44999.5 is
// exactly 1.0 and does not. A backup dated later than oleDate gives a negative difference and
// counts as well.
bool Catalogue::hasRecentBackup(int32_t dbType, double oleDate) {
  auto t = openTable(kDBBackInfo, backupFilter(dbType));
  for (t->last(); !t->isEmpty(); t->prior()) {
    if (oleDate - t->fieldByName("FBackDate").asDateTime() < 1.0) return true;
    // Tested after the record has been looked at, so the first record is compared too before the
    // walk ends. The loop condition only covers an empty table.
    if (t->bof()) break;
  }
  return false;
}

}  // namespace fis::engine::catalogue
