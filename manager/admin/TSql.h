// The T-SQL the SQL Server backend sends. Names are put in brackets with "]" doubled, paths
// and names in N'...' with "'" doubled.
#pragma once

#include <string>
#include <vector>

#include "DbTypes.h"

namespace fis::manager::tsql {

std::string bracket(const std::string& name);
std::string literal(const std::string& text);
// <folder><sep><name>: "\" unless the folder is written with "/" only.
std::string joinServerPath(const std::string& folder, const std::string& name);

// A value as a T-SQL literal: NULL, numbers, N'text', 'yyyy-mm-ddThh:mm:ss.mmm', 0x bytes.
std::string valueLiteral(const dbx::Variant& v);
std::string insertRow(const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<dbx::Variant>& values);

std::string listDatabases();
std::string backupDatabase(const std::string& db, const std::string& file);
std::string fileListOnly(const std::string& file);
std::string restoreDatabase(const std::string& db, const std::string& file, const std::string& logicalData,
                            const std::string& dataFile, const std::string& logicalLog, const std::string& logFile,
                            bool replace);
std::string createDatabase(const std::string& db, const std::string& dataFile, const std::string& logFile);
std::string dropDatabase(const std::string& db);
std::string useDatabase(const std::string& db);
std::string databaseExists(const std::string& db);

}  // namespace fis::manager::tsql
