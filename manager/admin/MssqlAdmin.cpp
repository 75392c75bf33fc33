/*
 * Manages account-set databases on SQL Server by sending statements built by the tsql helpers to
 * one executor. Creating a set runs the schema scripts and then copies rows out of the Firebird
 * template, which is restored into a temporary embedded database for reading. The steps of a
 * creation share the executor's session: USE picks the database that later statements work on, and
 * master must be current again at the end. Names are checked before they go into statements and
 * file names.
 */
#include "MssqlAdmin.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include "AccountSetSchema.h"
#include "FirebirdServices.h"
#include "SqlScript.h"
#include "Strings.h"
#include "TSql.h"

namespace fis::manager {

namespace {

constexpr const char* kDataSuffix = "_data.mdf";
constexpr const char* kLogSuffix = "_log.ldf";

void requirePlain(const std::string& name) {
  if (!plainDatabaseName(name)) throw AdminError("Not a plain database name: \"" + name + "\"");
}

// A statement of a schema script with its placeholders written as N'...' literals.
std::string inlineParams(const schema::ScriptStatement& st, const std::map<std::string, dbx::Variant>& values) {
  std::string out;
  size_t next = 0;
  for (char c : st.sql) {
    // Statements go to the executor as bare text without bound values, so each placeholder takes
    // the next parameter name in order: "set P = ?" with ADMIN_PASSWORD as "abc" becomes "set P =
    // N'abc'". A name with no value becomes an empty literal.
    if (c == '?' && next < st.params.size()) {
      const auto it = values.find(st.params[next++]);
      out += tsql::literal(it == values.end() ? std::string() : it->second.toStringOr());
    } else {
      out += c;
    }
  }
  return out;
}

// The tables the schema's seed fills: the template's rows of those are the seed's already.
std::set<std::string> seededTables() {
  std::set<std::string> out;
  for (const auto& script : schema::schemaScripts(dbx::SqlDialect::SqlServer))
    for (const auto& st : schema::splitScript(script.text)) {
      // Line breaks become blanks first, so a statement that wraps after "insert into" still
      // splits into words. "insert into T1 values (1)" adds "T1".
      const auto words = text::split(text::trim(text::replaceAll(st.sql, "\n", " ")), " ");
      if (words.size() >= 3 && text::sameText(words[0], "insert") && text::sameText(words[1], "into"))
        out.insert(text::upperAscii(words[2]));
    }
  return out;
}

}  // namespace

std::string SqlRows::value(size_t r, const std::string& column) const {
  // A row or column that does not exist gives an empty string, so callers test for empty instead
  // of catching an error.
  if (r >= rows.size()) return {};
  for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c)
    if (text::sameText(columns[c], column)) return rows[r][c];
  return {};
}

MssqlAdmin::MssqlAdmin(ServerLogin login, std::unique_ptr<SqlExecutor> executor)
    : login_(std::move(login)), sql_(std::move(executor)) {}

// The ODBC executor connects at its first statement, so this trivial query is what proves the
// login.
void MssqlAdmin::testServer() { sql_->query("SELECT 1"); }

void MssqlAdmin::testDatabase(const std::string& dataEntry) {
  if (!databaseExists(dataEntry)) throw AdminError("No database " + text::trim(dataEntry) + " on the server");
}

std::vector<std::string> MssqlAdmin::listDatabases() {
  const SqlRows r = sql_->query(tsql::listDatabases());
  std::vector<std::string> names;
  for (const auto& row : r.rows)
    if (!row.empty()) names.push_back(row[0]);
  return names;
}

bool MssqlAdmin::databaseExists(const std::string& dataEntry) {
  return !sql_->query(tsql::databaseExists(text::trim(dataEntry))).rows.empty();
}

void MssqlAdmin::copyTemplateRows(const std::string& templateFile) {
  namespace fs = std::filesystem;
  // The template is a Firebird backup: it is read through a copy on the embedded engine.
  const fs::path work = fs::temp_directory_path() / ("fiscana-template-" + std::to_string(getpid()));
  std::error_code ec;
  // Clears what an earlier process with the same id may have left, since the restore needs a free
  // file name.
  fs::remove_all(work, ec);
  fs::create_directories(work);
  const std::string copy = (work / "T.FDB").string();
  // The connection is declared inside this block, so on an exception it is destroyed before the
  // handler deletes the files under it.
  try {
    // Empty server and login select the embedded engine; no Firebird server is needed.
    dbx::FirebirdServices("", "", "").restoreFromLocalFile(templateFile, copy, false);
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = copy;
    auto fb = dbx::openConnection(p);
    const std::set<std::string> seeded = seededTables();
    // Tables of the user only: system relations carry a flag, and views have a view definition in
    // rdb$view_blr.
    const auto tables = fb->query(
        "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
        "and rdb$view_blr is null order by 1");
    for (const auto& t : tables.rows) {
      const std::string table = t[0].toStringOr();
      // The schema scripts have already filled these tables; copying them too would insert their
      // rows a second time.
      if (seeded.count(text::upperAscii(table))) continue;
      const auto rows = fb->query("select * from \"" + text::replaceAll(table, "\"", "\"\"") + "\"");
      std::vector<std::string> columns;
      for (const auto& c : rows.columns) columns.push_back(c.name);
      // Rows go into whichever database is current, so the caller must have issued USE for the new
      // one.
      for (const auto& r : rows.rows) sql_->execute(tsql::insertRow(table, columns, r));
    }
    fb->close();
  } catch (...) {
    fs::remove_all(work, ec);
    throw;
  }
  fs::remove_all(work, ec);
}

std::string MssqlAdmin::createFromTemplate(const std::string& templateFile, const std::string& name, const std::string& folder,
                                           const std::string& adminStoredPassword) {
  requirePlain(name);
  // Stands before the try block: if the name is taken, this statement fails and the existing
  // database must not reach the drop below.
  sql_->execute(tsql::createDatabase(name, tsql::joinServerPath(folder, name + kDataSuffix),
                                     tsql::joinServerPath(folder, name + kLogSuffix)));
  try {
    sql_->execute(tsql::useDatabase(name));
    std::map<std::string, dbx::Variant> values{{"ADMIN_PASSWORD", dbx::Variant(adminStoredPassword)}};
    for (const auto& script : schema::schemaScripts(dbx::SqlDialect::SqlServer))
      for (const auto& st : schema::splitScript(script.text)) sql_->execute(inlineParams(st, values));
    // Must follow the scripts, which create the tables these rows go into.
    copyTemplateRows(templateFile);
    sql_->execute(tsql::useDatabase("master"));
  } catch (...) {
    try {
      // SQL Server does not drop a database that is in use, and this session is still in the new
      // one, so it moves to master first. Errors of the cleanup are swallowed to keep the original
      // one for the rethrow.
      sql_->execute(tsql::useDatabase("master"));
      sql_->execute(tsql::dropDatabase(name));
    } catch (...) {
    }
    throw;
  }
  return name;
}

void MssqlAdmin::backup(const std::string& dataEntry, const std::string& backupFile, const ProgressSink&) {
  sql_->execute(tsql::backupDatabase(text::trim(dataEntry), backupFile));
}

std::pair<std::string, std::string> MssqlAdmin::logicalNames(const std::string& backupFile) {
  const SqlRows r = sql_->query(tsql::fileListOnly(backupFile));
  std::string data, log;
  for (size_t i = 0; i < r.rows.size(); ++i) {
    const std::string type = text::upperAscii(text::trim(r.value(i, "Type")));
    // The first file of each type wins: rows D "Main", D "Extra" and L "Trail" give the pair
    // "Main" and "Trail". Without both, restore stops before it changes anything on the server.
    if (type == "D" && data.empty()) data = r.value(i, "LogicalName");
    if (type == "L" && log.empty()) log = r.value(i, "LogicalName");
  }
  if (data.empty() || log.empty()) throw AdminError("The backup names no data file and log file: " + backupFile);
  return {data, log};
}

std::string MssqlAdmin::restore(const std::string& backupFile, const std::string& name, const std::string& folder,
                                bool overwrite, const ProgressSink&) {
  requirePlain(name);
  // The backup keeps the logical names of the database it came from, which need not resemble the
  // new name, so they are read from the file and paired with the new paths.
  const auto [data, log] = logicalNames(backupFile);
  sql_->execute(tsql::restoreDatabase(name, backupFile, data, tsql::joinServerPath(folder, name + kDataSuffix), log,
                                      tsql::joinServerPath(folder, name + kLogSuffix), overwrite));
  return name;
}

void MssqlAdmin::drop(const std::string& dataEntry) { sql_->execute(tsql::dropDatabase(text::trim(dataEntry))); }

}  // namespace fis::manager
