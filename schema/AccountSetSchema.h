// The account-set database: the schema scripts of each dialect (Firebird first, SQL Server
// beside it), applying them with the seed rows, and creating an embedded Firebird account set.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "DbConnection.h"

namespace fis::schema {

struct SchemaScript {
  std::string_view name;
  std::string_view text;
};

// The scripts of a dialect in the order they run; raises for a dialect without a schema.
std::vector<SchemaScript> schemaScripts(dbx::SqlDialect dialect);

// The placeholder values of the seed rows: ADMIN_PASSWORD, the stored form of the password;
// FIELD_TYPE_DAT, the bytes of fieldTypeFile().
// FieldType.dat as the account set keeps it: the report designer's column attributes, one a
// line (CR LF), in GBK.
std::string fieldTypeFile();

std::map<std::string, dbx::Variant> seedValues(std::string_view adminPassword, int32_t today);

// Runs the scripts of the connection's dialect on an empty database.
void applySchema(dbx::Connection& conn, const std::map<std::string, dbx::Variant>& values);

// Today's day number (days since 1899-12-30, local time).
int32_t todayDayNumber();

// An account-set name usable as a file name: letters, digits, "_" and "-" (other scripts'
// letters too), at most 64 bytes, not empty.
bool validAccountSetName(std::string_view name);

// The database file of an embedded account set: <folder>/<name>.FDB.
std::string accountSetFile(const std::string& folder, const std::string& name);

// Creates <folder>/<name>.FDB (the folder too when missing) with the schema and the seed
// rows; ADMIN gets `adminPassword`. Refuses an existing file; a failure leaves no file.
// Returns the file's path.
std::string createAccountSet(const std::string& folder, const std::string& name, std::string_view adminPassword);

}  // namespace fis::schema
