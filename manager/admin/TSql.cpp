#include "TSql.h"

#include "Strings.h"

namespace fis::manager::tsql {

std::string bracket(const std::string& name) { return "[" + text::replaceAll(name, "]", "]]") + "]"; }

std::string literal(const std::string& text) { return "N'" + text::replaceAll(text, "'", "''") + "'"; }

std::string joinServerPath(const std::string& folder, const std::string& name) {
  std::string f = text::trim(folder);
  const bool unixStyle = f.find('\\') == std::string::npos && f.find('/') != std::string::npos;
  const char sep = unixStyle ? '/' : '\\';
  while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f + sep + name;
}

std::string listDatabases() { return "SELECT name FROM master.dbo.sysdatabases WHERE dbid>4 ORDER BY name"; }

std::string backupDatabase(const std::string& db, const std::string& file) {
  return "BACKUP DATABASE " + bracket(db) + " TO DISK=" + literal(file) + " WITH INIT";
}

std::string fileListOnly(const std::string& file) { return "RESTORE FILELISTONLY FROM DISK=" + literal(file); }

std::string restoreDatabase(const std::string& db, const std::string& file, const std::string& logicalData,
                            const std::string& dataFile, const std::string& logicalLog, const std::string& logFile,
                            bool replace) {
  return "RESTORE DATABASE " + bracket(db) + " FROM DISK=" + literal(file) + " WITH FILE=1, MOVE " +
         literal(logicalData) + " TO " + literal(dataFile) + ", MOVE " + literal(logicalLog) + " TO " +
         literal(logFile) + (replace ? ", REPLACE" : "");
}

std::string createDatabase(const std::string& db, const std::string& dataFile, const std::string& logFile) {
  return "CREATE DATABASE " + bracket(db) + " ON (NAME=" + literal(db + "_data") + ", FILENAME=" + literal(dataFile) +
         ") LOG ON (NAME=" + literal(db + "_log") + ", FILENAME=" + literal(logFile) + ")";
}

std::string dropDatabase(const std::string& db) { return "DROP DATABASE " + bracket(db); }

std::string useDatabase(const std::string& db) { return "USE " + bracket(db); }

std::string databaseExists(const std::string& db) {
  return "SELECT name FROM master.dbo.sysdatabases WHERE name=" + literal(db);
}

}  // namespace fis::manager::tsql
