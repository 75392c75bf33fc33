/*
 * Creates a new account-set database: it makes the Firebird file, runs the schema scripts of the
 * connection's dialect with their seed values, and returns the file's path. createAccountSet
 * drives the whole sequence, while the smaller functions supply the scripts, the values, the day
 * number and the name check. A failure while the schema is being filled in removes the half-made
 * file.
 */
#include "AccountSetSchema.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "FirebirdConnection.h"
#include "DisplaySeed.h"
#include "Gbk.h"
#include "SqlScript.h"
#include "StoredUserPass.h"

namespace fis::schema {

namespace detail {
extern const SchemaScript k_firebird[];
// Goes with the array above, whose length cannot be seen from its declaration.
extern const size_t k_firebird_count;
extern const SchemaScript k_sqlserver[];
extern const size_t k_sqlserver_count;
}  // namespace detail

namespace {
// These keys name the values handed to runScript, so they must match the names the scripts use.
constexpr const char* kAdminPasswordKey = "ADMIN_PASSWORD";
constexpr const char* kFieldTypeKey = "FIELD_TYPE_DAT";
// The column attributes the report designer offers, one per line (a GBK file).
constexpr const char* kFieldTypes[] = {"报表项目", "项目数据", "行次", "其它"};
// Counts bytes, not characters: a name of three-byte UTF-8 characters can hold 21 of them.
constexpr size_t kMaxNameBytes = 64;
}  // namespace

std::vector<SchemaScript> schemaScripts(dbx::SqlDialect dialect) {
  switch (dialect) {
    case dbx::SqlDialect::Firebird:
      return {detail::k_firebird, detail::k_firebird + detail::k_firebird_count};
    case dbx::SqlDialect::SqlServer:
      return {detail::k_sqlserver, detail::k_sqlserver + detail::k_sqlserver_count};
    default:
      throw std::invalid_argument(std::string("No account-set schema for ") + dbx::Dialect::get(dialect).name());
  }
}

std::string fieldTypeFile() {
  std::string utf8;
  // Each entry ends in CR LF, the last one included.
  for (const char* t : kFieldTypes) utf8 += std::string(t) + "\r\n";
  return text::utf8ToGbk(utf8);
}

// The day is a parameter, so the caller decides which date goes into the stored password. The
// field types go in as bytes because the GBK text is not valid UTF-8.
std::map<std::string, dbx::Variant> seedValues(std::string_view adminPassword, int32_t today) {
  const std::string file = fieldTypeFile();
  std::map<std::string, dbx::Variant> values{{kAdminPasswordKey, dbx::Variant(StoredUserPass::make(adminPassword, today))},
                                             {kFieldTypeKey, dbx::Variant(com::Bytes(file.begin(), file.end()))}};
  addDisplaySeedValues(values);
  return values;
}

// Runs the scripts in table order and undoes nothing itself when one throws; createAccountSet
// handles that by deleting the file.
void applySchema(dbx::Connection& conn, const std::map<std::string, dbx::Variant>& values) {
  for (const SchemaScript& s : schemaScripts(conn.dialect().id())) runScript(conn, s.name, s.text, values);
}

int32_t todayDayNumber() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024. The date is that
  // of the local time zone.
  return static_cast<int32_t>(com::encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
}

// Dots and slashes are refused, so "../x" fails at its first character and the file stays directly
// in the given folder. Bytes from 0x80 up pass, which admits non-ASCII names.
bool validAccountSetName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || u >= 0x80;
    if (!ok) return false;
  }
  return true;
}

std::string accountSetFile(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / (name + ".FDB")).string();
}

std::string createAccountSet(const std::string& folder, const std::string& name, std::string_view adminPassword) {
  if (!validAccountSetName(name))
    throw std::invalid_argument("Not a usable account-set name: \"" + name + "\" (letters, digits, _ and -)");
  if (adminPassword.empty()) throw std::invalid_argument("The ADMIN password must not be empty");
  std::filesystem::create_directories(folder);
  const std::string file = std::filesystem::absolute(accountSetFile(folder, name)).string();
  // Must come before the try block, whose handler deletes the file and would otherwise destroy an
  // existing account set.
  if (std::filesystem::exists(file)) throw std::runtime_error("The account set exists already: " + file);
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = file;
  dbx::FirebirdConnection::createDatabase(p, false);
  try {
    auto conn = dbx::openConnection(p);
    applySchema(*conn, seedValues(adminPassword, todayDayNumber()));
    // Closed before the forced-writes setting is changed, which happens only once the schema is
    // complete.
    conn->close();
    dbx::FirebirdConnection::setForcedWrites(p, true);
  } catch (...) {
    std::error_code ec;
    // The error_code form does not throw when removal fails, so the original exception is the one
    // that reaches the caller.
    std::filesystem::remove(file, ec);
    throw;
  }
  return file;
}

}  // namespace fis::schema
