/*
 * Builds T-SQL statements as text and runs none of them. bracket and literal are the base:
 * identifiers go through the first, file paths and compared names through the second, so a bracket
 * or quote inside a name cannot end it early. insertRow also uses valueLiteral, which picks the
 * notation from the variant's kind. No state is kept between calls.
 */
#include "TSql.h"

#include <cstdio>

#include "Strings.h"

namespace fis::manager::tsql {

std::string bracket(const std::string& name) { return "[" + text::replaceAll(name, "]", "]]") + "]"; }

std::string literal(const std::string& text) { return "N'" + text::replaceAll(text, "'", "''") + "'"; }

std::string joinServerPath(const std::string& folder, const std::string& name) {
  std::string f = text::trim(folder);
  // The separator is chosen before trailing ones are stripped, so the folder "/" still gives
  // "/a.bak". A folder with both kinds or with neither gets "\".
  const bool unixStyle = f.find('\\') == std::string::npos && f.find('/') != std::string::npos;
  const char sep = unixStyle ? '/' : '\\';
  while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f + sep + name;
}

std::string valueLiteral(const dbx::Variant& v) {
  using com::VarKind;
  char buf[64];
  switch (v.kind()) {
    case VarKind::Empty:
    case VarKind::Null: return "NULL";
    case VarKind::Bool: return v.toBool() ? "1" : "0";
    case VarKind::Int32:
    case VarKind::Int64: return std::to_string(v.toInt64());
    // Seventeen significant digits are enough to read back the same double.
    case VarKind::Double: std::snprintf(buf, sizeof buf, "%.17g", v.toDouble()); return buf;
    case VarKind::Currency: {
      const int64_t c = v.toCurrency().scaled;
      // Adding 1 before negating keeps the smallest int64 from overflowing. With c = -12345, a is
      // 12344 + 1 = 12345 and the text "-1.2345". The sign is printed apart because -5000 has the
      // whole part 0 and must still give "-0.5000".
      const uint64_t a = c < 0 ? uint64_t(-(c + 1)) + 1 : uint64_t(c);
      std::snprintf(buf, sizeof buf, "%s%llu.%04llu", c < 0 ? "-" : "", static_cast<unsigned long long>(a / 10000),
                    static_cast<unsigned long long>(a % 10000));
      return buf;
    }
    case VarKind::Date: {
      int y, mo, d, h, mi, s, ms;
      com::decodeDate(v.toDate().days, y, mo, d);
      com::decodeTime(v.toDate().days, h, mi, s, ms);
      // The form with "T" is read the same whatever the server's language or DATEFORMAT setting.
      std::snprintf(buf, sizeof buf, "'%04d-%02d-%02dT%02d:%02d:%02d.%03d'", y, mo, d, h, mi, s, ms);
      return buf;
    }
    case VarKind::Bytes: {
      std::string out = "0x";
      for (uint8_t b : v.toBytes()) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
      }
      return out == "0x" ? "0x00" : out;
    }
    default: return literal(v.toStringOr());
  }
}

std::string insertRow(const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<dbx::Variant>& values) {
  std::string cols, vals;
  // Columns and values pair by position; the surplus of the longer list is dropped.
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    cols += (i ? ", " : "") + bracket(columns[i]);
    vals += (i ? ", " : "") + valueLiteral(values[i]);
  }
  return "INSERT INTO " + bracket(table) + " (" + cols + ") VALUES (" + vals + ")";
}

// Ids 1 to 4 belong to master, tempdb, model and msdb.
std::string listDatabases() { return "SELECT name FROM master.dbo.sysdatabases WHERE dbid>4 ORDER BY name"; }

// INIT overwrites the backup sets already in the file, so the new one is the first, which
// restoreDatabase picks with FILE=1.
std::string backupDatabase(const std::string& db, const std::string& file) {
  return "BACKUP DATABASE " + bracket(db) + " TO DISK=" + literal(file) + " WITH INIT";
}

std::string fileListOnly(const std::string& file) { return "RESTORE FILELISTONLY FROM DISK=" + literal(file); }

// MOVE maps the logical names stored in the backup, which fileListOnly's statement lists, to new
// physical files. Without REPLACE the server refuses to overwrite a different existing database.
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
