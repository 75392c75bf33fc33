// Report data backups: the companies, report headers and report cells of an account set in one
// dataset package, restored whole or not at all, and cleared; every operation is logged in
// zq_DataFileNote.
#pragma once

#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "DataSetPackage.h"

namespace fis::reports {

// The three tables of a report data backup, in package order.
struct BackupTable {
  const char* name;         // 表名称
  const char* readSql;      // 读取语句
  const char* deleteSql;    // 删除语句
  const char* idName;       // IDname: "-1" = the whole table in one file
  const char* keyFields;    // the key a restore deletes and inserts by
};
const std::vector<BackupTable>& backupTables();

inline constexpr const char* kDataTemplateKind = "数据模板";
inline constexpr const char* kReportDataKind = "报表数据";
inline constexpr const char* kWrongKindMessage = "模板数据选择不正确，该模板不是数据格式文件！,请重新选择";

// The id ranges (lower, lower + 200] that cover ids from `minId` to `maxId`: the first lower
// bound is the multiple of 200 below the smallest id (0 for positive ids).
std::vector<int64_t> chunkLowerBounds(int64_t minId, int64_t maxId);

class TDataFile {
 public:
  // Folder of the stored package of a backup.
  void SetWorkFolder(std::string folder) { workFolder_ = std::move(folder); }
  const std::string& WorkFolder() const { return workFolder_; }

  // Writes "<folder>/数据文件_<单位名称>_<date>.bak" from the account set and logs
  // "数据备份" with the work image's ".dat" path; answers the .bak's path. `date` is
  // "yyyy-MM-dd". Raises PackageError (or the data client's error) and then writes no file.
  std::string Backup(const std::string& date);

  // Reads and checks a stored package; raises PackageError.
  void OpenPackage(const std::string& fileName);
  std::string TemplateKind() const;
  std::string DataKind() const;
  std::string CompanyName() const;

  // Replaces the report data of the account set by the package's, in one transaction, and logs
  // "数据恢复". Raises PackageError before any change when the package is of another kind,
  // names other tables or statements than a report data backup's, holds rows that do not fit
  // the tables or repeats a key.
  void Restore(const std::string& date);

  // Deletes every report header and cell (companies stay) and logs "数据清除".
  static void ClearReportData(const std::string& date);
  static void DeleteLog();
  static std::string LogListSql() { return "select * from zq_dataFilenote order by fdate, fid"; }

  // Forgets the package read.
  void RemoveWorkFiles() { content_.reset(); }

 private:
  std::string workFolder_;
  std::optional<PackageContent> content_;
};

}  // namespace fis::reports
