/*
 * Manages account-set databases as Firebird files, either through the embedded engine or on a
 * server, the choice resting on whether the trimmed server name is empty. Catalogue entries pass
 * through databaseOf to become paths or aliases, and paramsOf adds the login for a connection.
 * Backup and restore build their result under a temporary name first where something could be
 * overwritten, and swap it in at the end. On a server this code cannot list or rename files, so
 * several methods take a different path there.
 */
#include "FirebirdAdmin.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "FirebirdConnection.h"
#include "FirebirdServices.h"
#include "Strings.h"

namespace fis::manager {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFolder = "DBlib";
constexpr const char* kExtension = ".FDB";
constexpr const char* kSetAdminPassword =
    "update S_UserInfo set FUserPass = ?, FNewPass = '' where upper(FUserCode) = 'ADMIN'";

// A name of its own beside `path`, for work that must not touch `path` until it is complete.
std::string besideName(const std::string& path, const char* what) {
  // The process id and clock keep two runs apart: "/b/x.bak" with "part", process 412 and a count
  // of 5123456789 gives "/b/x.bak.part412_123456789".
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return path + "." + what + std::to_string(getpid()) + "_" + std::to_string(stamp % 1000000000);
}

std::string stampText() {
  // Digits only, at most eleven, so that a plain database name followed by "_" and this text is
  // still a plain name.
  return std::to_string(std::chrono::system_clock::now().time_since_epoch().count() % 100000000000LL);
}

bool isFullPath(const std::string& entry) { return !entry.empty() && entry.front() == '/'; }

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

FirebirdAdmin::FirebirdAdmin(ServerLogin login) : login_(std::move(login)) {
  // Trimmed once here, because embedded() tests for an empty server: a name of blanks alone must
  // also mean the embedded engine.
  login_.server = text::trim(login_.server);
}

std::string FirebirdAdmin::libraryFolder() const {
  return (fs::path(login_.catalogueFolder) / kLibraryFolder).string();
}

std::string FirebirdAdmin::fileIn(const std::string& folder, const std::string& name) {
  // Trailing slashes go before the join: folder " /srv/sets// " with name "A1" gives
  // "/srv/sets/A1.FDB".
  std::string f = text::trim(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f + "/" + name + kExtension;
}

std::string FirebirdAdmin::databaseOf(const std::string& dataEntry) const {
  const std::string entry = text::trim(dataEntry);
  // A full path comes back unchanged, so restore can hand its finished target path to
  // databaseExists. On a server every entry is left for the server to resolve.
  if (isFullPath(entry) || !embedded()) return entry;
  return fileIn(libraryFolder(), entry);
}

dbx::ConnectionParams FirebirdAdmin::paramsOf(const std::string& database) const {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.host = login_.server;
  p.database = database;
  p.user = login_.user;
  p.password = login_.password;
  return p;
}

void FirebirdAdmin::testServer() {
  // The service manager checks the login without touching a database.
  dbx::FirebirdServices(login_.server, login_.user, login_.password).check();
}

void FirebirdAdmin::testDatabase(const std::string& dataEntry) {
  dbx::FirebirdConnection conn(paramsOf(databaseOf(dataEntry)));
  conn.close();
}

std::vector<std::string> FirebirdAdmin::listDatabases() {
  std::vector<std::string> names;
  if (!embedded()) return names;  // a server's files cannot be listed from here
  std::error_code ec;
  // With the error code a missing DBlib folder yields no entries, and so an empty list, instead of
  // an exception.
  for (const auto& e : fs::directory_iterator(libraryFolder(), ec)) {
    if (!e.is_regular_file()) continue;
    const fs::path p = e.path();
    // The stem is what databaseOf expects back: "A1.FDB" is listed as "A1", which it turns into
    // the path in DBlib again.
    if (text::sameText(p.extension().string(), kExtension)) names.push_back(p.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool FirebirdAdmin::databaseExists(const std::string& dataEntry) {
  const std::string db = databaseOf(dataEntry);
  if (embedded()) return fs::exists(db);
  // The server's disk is out of reach, so existence is tested by connecting. A DbError counts as
  // false; other exceptions pass on to the caller.
  try {
    testDatabase(dataEntry);
    return true;
  } catch (const dbx::DbError&) {
    return false;
  }
}

void FirebirdAdmin::writeAdminPassword(const std::string& database, const std::string& stored) {
  dbx::FirebirdConnection conn(paramsOf(database));
  // The statement must hit at least one row. Zero means that no user code reads ADMIN in upper
  // case, and the new account set would have no known administrator login.
  if (conn.execute(kSetAdminPassword, {dbx::Variant(stored)}) < 1)
    throw AdminError("The template has no user ADMIN");
  conn.close();
}

std::string FirebirdAdmin::createFromTemplate(const std::string& templateFile, const std::string& name,
                                              const std::string& folder, const std::string& adminStoredPassword) {
  if (!plainDatabaseName(name)) throw AdminError("Not a plain database name: \"" + name + "\"");
  if (!fs::exists(templateFile)) throw AdminError("Missing template " + templateFile);
  const std::string db = fileIn(folder, name);
  // Only embedded files can be checked up front; for a server the restore itself has to report a
  // conflict.
  if (embedded()) {
    std::error_code ec;
    fs::create_directories(text::trim(folder), ec);
    if (fs::exists(db)) throw AdminError("The database exists already: " + db);
  }
  dbx::FirebirdServices svc(login_.server, login_.user, login_.password);
  // Kept outside the try block: if the restore fails, nothing is dropped, as db could be a
  // database that was there before.
  svc.restoreFromLocalFile(templateFile, db, false);
  try {
    writeAdminPassword(db, adminStoredPassword);
  } catch (...) {
    // From here on db is this call's own work, so it is dropped again. A failure of the drop is
    // swallowed so that the caller sees the first error.
    try {
      dbx::FirebirdConnection::dropDatabase(paramsOf(db));
    } catch (...) {
    }
    throw;
  }
  return db;
}

void FirebirdAdmin::backup(const std::string& dataEntry, const std::string& backupFile, const ProgressSink& progress) {
  // The partial file lies in the same folder as the final one, so the rename stays within one file
  // system and replaces an older backup in one step.
  const std::string partial = besideName(backupFile, "part");
  dbx::FirebirdServices svc(login_.server, login_.user, login_.password);
  try {
    if (embedded())
      svc.backup(databaseOf(dataEntry), partial, progress);
    else
      svc.backupToLocalFile(databaseOf(dataEntry), partial);
    fs::rename(partial, backupFile);
  } catch (...) {
    removeQuietly(partial);
    throw;
  }
}

std::string FirebirdAdmin::restore(const std::string& backupFile, const std::string& name, const std::string& folder,
                                   bool overwrite, const ProgressSink& progress) {
  if (!plainDatabaseName(name)) throw AdminError("Not a plain database name: \"" + name + "\"");
  const std::string target = fileIn(folder, name);
  dbx::FirebirdServices svc(login_.server, login_.user, login_.password);
  // Looked up before anything is written, as the answer decides between a direct restore and the
  // detour through a second database.
  const bool exists = databaseExists(target);
  if (exists && !overwrite) throw AdminError("The database exists already: " + target);
  if (embedded()) {
    std::error_code ec;
    fs::create_directories(text::trim(folder), ec);
  }
  if (!exists) {
    svc.restoreFromLocalFile(backupFile, target, false, progress);
    return target;
  }
  // Beside the old database first; the old one goes only once the new one is whole.
  const std::string beside = embedded() ? besideName(target, "new") : fileIn(folder, name + "_" + stampText());
  // If this fails, the old database has not been touched yet.
  svc.restoreFromLocalFile(backupFile, beside, false, progress);
  try {
    dbx::FirebirdConnection::dropDatabase(paramsOf(target));
  } catch (...) {
    // The old database could not be dropped, for instance because it is in use, so it stays and
    // the new copy goes. For the embedded engine, deleting the file is the fallback when the
    // engine refuses.
    try {
      dbx::FirebirdConnection::dropDatabase(paramsOf(beside));
    } catch (...) {
      if (embedded()) removeQuietly(beside);
    }
    throw;
  }
  // The entry returned then differs from the requested name, such as "A1_123456789.FDB" for "A1",
  // so callers must register the returned text and not the name they passed.
  if (!embedded()) return beside;  // a server's files cannot be renamed from here
  fs::rename(beside, target);
  return target;
}

void FirebirdAdmin::drop(const std::string& dataEntry) {
  dbx::FirebirdConnection::dropDatabase(paramsOf(databaseOf(dataEntry)));
}

}  // namespace fis::manager
