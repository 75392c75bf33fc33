/*
 * Carries out the manager's account-set operations by pairing two stores: the catalogue rows in
 * cat_ and the databases reached through an AcctAdmin that factory_ makes for a login. Input is
 * checked first, with a message and a focus on refusal; then the database work runs, and the
 * catalogue row is written or removed last, so a failed step leaves the row describing what is
 * really there. Backup and restore are cut into prepare, run and finish: prepare gathers what the
 * work needs in a plan, run uses only that plan and the factory, and finish reports and updates
 * the catalogue. Exceptions from the backends are turned into messages, except in the run steps,
 * whose callers catch them and pass the text to finish.
 */
#include "AccountSetOps.h"

#include <filesystem>

#include "FirebirdAdmin.h"
#include "ManagerMessages.h"
#include "ManagerTexts.h"
#include "StoredUserPass.h"
#include "Strings.h"
#include "com/MessageService.h"

namespace fis::manager {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplateFile = "acctTemplate.dat";

// Comparison key for codes, servers and database names: " a01" and "A01" count as the same.
std::string upperTrim(const std::string& s) { return text::upperAscii(text::trim(s)); }
bool blank(const std::string& s) { return text::trim(s).empty(); }

// The caption opens the failure messages of confirmRegistration; kModeEdit takes the default
// branch.
const char* captionOf(int mode) {
  switch (mode) {
    case kModeNew: return "帐套新建";
    case kModeRegister: return "帐套注册";
    default: return "帐套属性修改";
  }
}

std::string failedText(const char* caption, const std::string& error) {
  return std::string(caption) + txt::kFailed + "\r\n" + txt::kErrorHint + "\r\n" + error;
}

// Lets a check show its message and return the field to correct in a single statement.
Focus refuse(const char* message, Focus focus) {
  MsgError(message);
  return focus;
}

}  // namespace

// Without sqlAuth the user and password are ignored and Windows authentication is asked for. The
// callers store this SQLOLEDB form for rows of either database type.
std::string connectionText(bool sqlAuth, const std::string& server, const std::string& database,
                           const std::string& user, const std::string& password) {
  if (!sqlAuth)
    return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Data Source=" + server +
           ";Initial Catalog=" + database;
  return "Provider=SQLOLEDB.1;User ID=" + user + ";Password=" + password + ";Data Source=" + server +
         ";Initial Catalog=" + database;
}

AccountSetOps::AccountSetOps(ManagerCatalogue& catalogue, std::string programFolder, AdminFactory factory)
    : cat_(catalogue), programFolder_(std::move(programFolder)), factory_(std::move(factory)) {}

std::string AccountSetOps::templateFile() const { return (fs::path(programFolder_) / kTemplateFile).string(); }

// The catalogue's folder goes along in each login; resolvedFile hands the same folder to
// FirebirdAdmin to find the file behind an entry.
ServerLogin AccountSetOps::loginOf(const SetRow& row) const {
  return {text::trim(row.databaseType), text::trim(row.server), text::trim(row.sysUser), text::trim(row.sysPsw),
          cat_.folder()};
}

// With Windows authentication the user and password are sent empty, even if the input still holds
// some.
ServerLogin AccountSetOps::loginOf(const LinkInput& in) const {
  return {text::trim(in.databaseType), text::trim(in.server), in.sqlAuth ? in.user : std::string(),
          in.sqlAuth ? in.password : std::string(), cat_.folder()};
}

std::unique_ptr<AcctAdmin> AccountSetOps::admin(const ServerLogin& login) const { return factory_(login); }

// Gives a comparable path for a Firebird set without a server, and an empty text for any other
// set, which tells sameDatabase to compare names instead.
std::string AccountSetOps::resolvedFile(const std::string& type, const std::string& server,
                                        const std::string& entry) const {
  if (!isFirebirdType(type) || !blank(server)) return {};
  FirebirdAdmin fb({kTypeFirebird, "", "", "", cat_.folder()});
  std::error_code ec;
  // weakly_canonical resolves links and ".." in the part of the path that exists and accepts a
  // missing tail, so a database can be compared before its file is created. On an error the
  // unresolved path is used.
  const fs::path p = fs::weakly_canonical(fb.databaseOf(entry), ec);
  return ec ? fb.databaseOf(entry) : p.string();
}

bool AccountSetOps::sameDatabase(const SetRow& row, const std::string& type, const std::string& server,
                                 const std::string& entry) const {
  const std::string a = resolvedFile(row.databaseType, row.server, row.dataEntry);
  const std::string b = resolvedFile(type, server, entry);
  // If just one side is a local file, the other text is empty and they differ. Only when neither
  // is a file do entry and server names decide, ignoring case and outer blanks.
  if (!a.empty() || !b.empty()) return a == b;
  return upperTrim(row.dataEntry) == upperTrim(entry) && upperTrim(row.server) == upperTrim(server);
}

// ---- Registration -------------------------------------------------------------------

Focus AccountSetOps::confirmRegistration(const RegInput& in, double today) {
  // The mode decides which fields count: a new set needs newDatabase, folder and the administrator
  // password, the other modes databaseList. Nothing is created or written until all checks have
  // passed.
  const bool newSet = in.mode == kModeNew;
  if (blank(in.code) || blank(in.name)) return refuse(txt::kCodeNameEmpty, Focus::Code);
  if (!newSet && blank(in.databaseList)) return refuse(txt::kDbNameEmpty, Focus::DatabaseList);
  if (newSet && blank(in.newDatabase)) return refuse(txt::kDbNameEmpty, Focus::NewDatabase);
  if (newSet && blank(in.folder)) return refuse(txt::kFolderEmpty, Focus::Folder);
  const std::string database = newSet ? in.newDatabase : in.databaseList;
  if (newSet && !plainDatabaseName(text::trim(database))) return refuse(txt::kDbNameNotPlain, Focus::NewDatabase);
  if (newSet && in.adminPassword.empty()) return refuse(txt::kAdminPasswordEmpty, Focus::AdminPassword);
  if (newSet && in.adminPassword != in.adminPasswordAgain) return refuse(txt::kAdminPasswordDiffers, Focus::AdminPassword);

  // Every listed row is looked at: a later duplicate must not slip through.
  const std::string newEntry = newSet && isFirebirdType(in.databaseType)
                                   ? FirebirdAdmin::fileIn(in.folder, text::trim(database))
                                   : text::trim(database);
  // For a new Firebird set newEntry is the full file path, otherwise the bare name, so that it can
  // be compared with the entries stored in the rows. Both flags are gathered first and reported
  // after the loop, the duplicate code before the registered database.
  bool duplicateCode = false, registered = false;
  for (const SetRow& r : cat_.rows(true)) {
    // The row being edited may keep its own code; the same code in another row is still a
    // duplicate.
    if (upperTrim(r.number) == upperTrim(in.code) && !(in.mode == kModeEdit && r.recNo == in.editRecNo))
      duplicateCode = true;
    // An edit keeps its database, so it would always find its own row here; the test is left to
    // the other two modes.
    if (in.mode != kModeEdit && sameDatabase(r, in.databaseType, in.server, newEntry)) registered = true;
  }
  if (duplicateCode) return refuse(txt::kCodeDuplicate, Focus::Code);
  if (registered) return refuse(txt::kDbRegistered, newSet ? Focus::NewDatabase : Focus::DatabaseList);
  if (newSet && !fs::exists(templateFile())) return refuse(txt::kNoTemplate, Focus::Code);

  const char* caption = captionOf(in.mode);
  const LinkInput link{in.sqlAuth, in.user, in.password, in.server, in.databaseType};
  // Stays null unless a new set is made. The handler of a failed row write relies on this to know
  // whether there is a database to drop again.
  std::unique_ptr<AcctAdmin> made;
  std::string entry = database;
  try {
    if (newSet) {
      made = admin(loginOf(link));
      const auto day = static_cast<int32_t>(today);
      // The returned entry replaces the typed name and is what the row stores and what a later
      // drop is given. The password is passed on with the whole day, not as plain text.
      entry = made->createFromTemplate(templateFile(), text::trim(database), text::trim(in.folder),
                                       schema::StoredUserPass::make(in.adminPassword, day));
    }
  } catch (const std::exception& e) {
    MsgError(failedText(caption, e.what()));
    return Focus::Code;
  }

  SetRow row;
  if (in.mode == kModeEdit) {
    // The edit starts from the stored row, so recNo and the fields not assigned below survive. A
    // row removed in the meantime ends the operation instead of being appended anew.
    const auto old = cat_.row(in.editRecNo);
    if (!old) {
      MsgError(failedText(caption, "The row to edit is gone"));
      return Focus::Code;
    }
    row = *old;
    entry = old->dataEntry;  // server and database stay as they are
  }
  row.number = in.code;
  row.set = in.name;
  row.setType.clear();
  row.dataEntry = entry;
  row.level = 1;
  row.connectString = connectionText(in.sqlAuth, in.server, entry, in.user, in.password);
  // The detour through int32_t cuts off the time of day: 45000.75 becomes 45000.0.
  row.backupDate = static_cast<double>(static_cast<int32_t>(today));
  row.edition = "V";
  if (in.mode != kModeEdit) row.server = in.server;
  row.sysUser = in.sqlAuth ? in.user : std::string();
  row.sysPsw = in.sqlAuth ? in.password : std::string();
  row.databaseType = in.databaseType;
  row.state = kStateActive;
  row.acctPath.clear();
  try {
    if (in.mode == kModeEdit)
      cat_.update(row);
    else
      cat_.append(row);
  } catch (const std::exception& e) {
    std::string message = e.what();
    // Only a database created by this call is dropped; a registered or edited one existed before
    // and is left alone. If the drop fails too, its message is added to the first, since the
    // database then remains without a row.
    if (made) {
      // The new database is of no use without its row.
      try {
        made->drop(entry);
        message = std::string(txt::kCatalogueRowFailed) + "\r\n" + message;
      } catch (const std::exception& d) {
        message += "\r\n" + std::string(d.what());
      }
    }
    MsgError(failedText(caption, message));
    return Focus::Code;
  }
  return Focus::None;
}

// An empty list can mean a failure, already reported, as well as a server without databases.
std::vector<std::string> AccountSetOps::listDatabases(const LinkInput& in) {
  if (blank(in.server) && !isFirebirdType(in.databaseType)) {
    MsgError(txt::kNoServerTyped);
    return {};
  }
  try {
    return admin(loginOf(in))->listDatabases();
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kConnectFailed) + e.what());
    return {};
  }
}

// ---- Rows -----------------------------------------------------------------------------

bool AccountSetOps::setConnect(const SetRow& row) {
  // Firebird can work without a server, on a local file; any other type without one cannot be
  // reached, so the row is marked at once. When a connection attempt fails, the state is left for
  // the caller to set.
  const bool firebird = isFirebirdType(row.databaseType);
  if (blank(row.server) && !firebird) {
    MsgError(txt::kNoServer);
    cat_.setState(row.recNo, kStateUnreachable);
    return false;
  }
  try {
    auto a = admin(loginOf(row));
    // A Firebird set is tested by its own database. For SQL Server only the server is tested, so
    // true does not prove that the row's database exists.
    if (firebird)
      a->testDatabase(row.dataEntry);
    else
      a->testServer();
    return true;
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kConnectFailed) + e.what());
    return false;
  }
}

void AccountSetOps::connectionTest(int32_t recNo) {
  const auto row = cat_.row(recNo);
  if (!row) return;
  if (setConnect(*row)) {
    // Only an unreachable row becomes active again; a row in the recycle bin stays there even
    // though its server answers.
    if (row->state == kStateUnreachable) cat_.setState(recNo, kStateActive);
  } else {
    cat_.setState(recNo, kStateUnreachable);
  }
}

void AccountSetOps::deleteToBin(int32_t recNo) {
  const auto row = cat_.row(recNo);
  if (!row) return;
  if (MsgQuestion(txt::kAskDelete + row->number) == com::kIdNo) return;
  // Only the state changes. The row and its database remain, which is what lets undoDelete bring
  // the set back.
  if (row->state != kStateRecycled) cat_.setState(recNo, kStateRecycled);
  MsgInfo(txt::kDeleted);
}

void AccountSetOps::unregister(int32_t recNo) {
  const auto row = cat_.row(recNo);
  if (!row) return;
  if (MsgQuestion(txt::kAskUnregister + row->number) != com::kIdYes) return;
  // Removes the row and leaves the database in place, so it can be registered again later.
  cat_.remove(recNo);
}

void AccountSetOps::undoDelete(int32_t recNo) {
  const auto row = cat_.row(recNo);
  // Other states are left alone, so an unreachable row does not become active without a test.
  if (row && row->state == kStateRecycled) cat_.setState(recNo, kStateActive);
}

// Removes the database together with its row. Where there is no database to reach or find, only
// the row goes; where the drop itself fails, the row stays so that the user can try again.
void AccountSetOps::dropForever(int32_t recNo) {
  const auto row = cat_.row(recNo);
  if (!row) return;
  const std::string code = text::trim(row->number);
  const std::string question =
      std::string(txt::kAskDropPrefix) + (code.empty() ? "" : ": " + code + " ") + txt::kAskDropSuffix;
  if (MsgWarnQuestion(question) == com::kIdNo) return;
  // An unreachable set is not contacted at all: its row is removed, and a database that may still
  // exist is left where it is.
  if (row->state == kStateUnreachable) {
    cat_.remove(recNo);
    return;
  }
  if (blank(row->server) && !isFirebirdType(row->databaseType)) {
    MsgError(txt::kNoServer);
    cat_.remove(recNo);
    return;
  }
  try {
    auto a = admin(loginOf(*row));
    // Asked first so that a database already gone does not end as a failed drop, which would keep
    // its row in the list for good.
    if (!a->databaseExists(row->dataEntry)) {
      MsgError(txt::kSetMissing);
      cat_.remove(recNo);
      return;
    }
    a->drop(row->dataEntry);
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kDropFailed) + e.what());
    return;
  }
  MsgInfo(txt::kDropped);
  cat_.remove(recNo);
}

// ---- Backup -------------------------------------------------------------------------

std::optional<BackupPlan> AccountSetOps::prepareBackup(int32_t recNo, const std::string& folder, double today) {
  // Wraps the fixed folder in a chooser, so both overloads go through the same checks. The
  // reference is good because the chooser is called before this call returns.
  return prepareBackup(recNo, [&folder](const SetRow&) { return folder; }, today);
}

std::optional<BackupPlan> AccountSetOps::prepareBackup(int32_t recNo, const FolderChooser& chooseFolder, double today) {
  const auto row = cat_.row(recNo);
  if (!row) return std::nullopt;
  if (!setConnect(*row)) {
    MsgError(txt::kConnectFailedShort);
    return std::nullopt;
  }
  const std::string folder = chooseFolder(*row);
  if (blank(folder)) return std::nullopt;
  BackupPlan plan;
  plan.row = *row;
  plan.day = static_cast<double>(static_cast<int32_t>(today));
  std::string f = text::trim(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  plan.folder = f;
  // The name carries the day but no time, so a second backup of the set on one day gets the same
  // path and leads to the overwrite question below. Set "Demo" in "/bak/" on day 45000 gives
  // "/bak/Demo230315.bak" and the descriptor "/bak/Demo230315.dce".
  plan.backupFile = backupFilePath(f, row->set, plan.day);
  plan.descriptorFile = descriptorPathFor(plan.backupFile);
  // The login is taken here so that runBackup need not touch the catalogue, which matters when it
  // runs on another thread.
  plan.login = loginOf(*row);
  if (fs::exists(plan.backupFile) && MsgWarnQuestion(txt::kAskOverwriteBackup) == com::kIdNo) return std::nullopt;
  return plan;
}

void AccountSetOps::runBackup(const BackupPlan& plan, const ProgressSink& progress) const {
  // Failures leave as exceptions. The descriptor is written only after the backup has succeeded,
  // and its kind text comes from the same backend, since prepareRestore compares that kind.
  auto a = admin(plan.login);
  a->backup(plan.row.dataEntry, plan.backupFile, progress);
  // The descriptor is part of the backup: a backup without it cannot be restored.
  writeDescriptor(plan.descriptorFile, descriptorLines(plan.row.set, plan.row.dataEntry, plan.backupFile, plan.day,
                                                       a->backupKindText()));
}

void AccountSetOps::finishBackup(const BackupPlan& plan, const std::string& error) {
  if (!error.empty()) {
    MsgError(error);
    return;
  }
  // The row is read again because it may have changed while the backup ran; only the date and
  // folder are set on the fresh copy. If it is gone, the backup is still reported as done.
  if (auto row = cat_.row(plan.row.recNo)) {
    row->backupDate = plan.day;
    row->acctPath = plan.folder;
    cat_.update(*row);
  }
  MsgInfo(std::string(txt::kBackupDone) + "[" + plan.backupFile + "]");
}

// Runs the three steps in the calling thread. False means stopped by the checks or the user as
// well as failed.
bool AccountSetOps::backup(int32_t recNo, const std::string& folder, double today) {
  const auto plan = prepareBackup(recNo, folder, today);
  if (!plan) return false;
  std::string error;
  try {
    runBackup(*plan);
  } catch (const std::exception& e) {
    error = e.what();
  }
  finishBackup(*plan, error);
  return error.empty();
}

// ---- Restore ------------------------------------------------------------------------

std::pair<Focus, std::optional<RestorePlan>> AccountSetOps::prepareRestore(const RestoreInput& in, double today) {
  using R = std::pair<Focus, std::optional<RestorePlan>>;
  if (blank(in.code)) return R{refuse(txt::kRestoreCodeEmpty, Focus::Code), std::nullopt};
  if (blank(in.name)) return R{refuse(txt::kRestoreNameEmpty, Focus::Name), std::nullopt};
  if (blank(in.folder)) return R{refuse(txt::kRestoreFolderEmpty, Focus::Folder), std::nullopt};
  if (blank(in.databaseName)) return R{refuse(txt::kRestoreDbEmpty, Focus::DatabaseName), std::nullopt};
  const std::string db = text::trim(in.databaseName);
  if (!plainDatabaseName(db)) return R{refuse(txt::kDbNameNotPlain, Focus::DatabaseName), std::nullopt};
  if (blank(in.descriptorPath)) return R{refuse(txt::kNoDescriptor, Focus::Folder), std::nullopt};

  const bool firebird = isFirebirdType(in.login.databaseType);
  // Firebird rows are compared by file, so the target is the path the restored file will have; for
  // SQL Server the database name is enough.
  const std::string target = firebird ? FirebirdAdmin::fileIn(in.folder, db) : db;
  RestorePlan plan;
  plan.in = in;
  plan.day = static_cast<double>(static_cast<int32_t>(today));
  bool duplicateCode = false;
  std::vector<SetRow> rows = cat_.rows(true);
  // The first row that stands for the target database is the one to replace. This loop must finish
  // before the codes are compared, because the next loop exempts that row.
  for (const SetRow& r : rows)
    if (sameDatabase(r, in.login.databaseType, in.login.server, target) && !plan.replaced) plan.replaced = r;
  // When overwriting, the replaced row may keep its code. Restoring over row 7 with code "A01"
  // passes if only row 7 has "A01", and is refused if row 8 has it as well.
  for (const SetRow& r : rows)
    if (upperTrim(r.number) == upperTrim(in.code) && !(plan.replaced && in.overwrite && r.recNo == plan.replaced->recNo))
      duplicateCode = true;
  if (duplicateCode) return R{refuse(txt::kRestoreCodeDuplicate, Focus::Code), std::nullopt};
  if (plan.replaced && !in.overwrite) return R{refuse(txt::kRestoreDbDuplicate, Focus::DatabaseName), std::nullopt};
  if (!in.overwrite) plan.replaced.reset();

  // The backup is looked for beside the descriptor under the same name, not at the path written
  // inside it, so the pair can be moved to another folder together.
  plan.backupFile = backupFileFor(in.descriptorPath);
  if (!fs::exists(plan.backupFile)) return R{refuse(txt::kBakMissing, Focus::Folder), std::nullopt};
  try {
    const Descriptor d = readDescriptor(in.descriptorPath);
    // A Firebird backup cannot go to SQL Server or the other way round; the kind line is compared
    // with the chosen login before any work starts.
    if (isFirebirdType(d.kind) != firebird) return R{refuse(txt::kOtherKind, Focus::Folder), std::nullopt};
  } catch (const DescriptorError& e) {
    MsgError(std::string(txt::kBadDescriptor) + e.what());
    return R{Focus::Folder, std::nullopt};
  }
  return R{Focus::None, plan};
}

// Works from the plan alone, like runBackup. The returned entry must be passed to finishRestore,
// which stores it in the row.
std::string AccountSetOps::runRestore(const RestorePlan& plan, const ProgressSink& progress) const {
  auto a = admin(plan.in.login);
  return a->restore(plan.backupFile, text::trim(plan.in.databaseName), text::trim(plan.in.folder), plan.in.overwrite,
                    progress);
}

bool AccountSetOps::finishRestore(const RestorePlan& plan, const std::string& dataEntry, const std::string& error) {
  const RestoreInput& in = plan.in;
  std::string failure = error;
  if (failure.empty()) {
    // Starting from the replaced row keeps its recNo, so update hits that row; without one a fresh
    // row is appended.
    SetRow row = plan.replaced ? *plan.replaced : SetRow{};
    row.number = in.code;
    row.set = in.name;
    row.setType.clear();
    row.dataEntry = dataEntry;
    row.level = 1;
    row.connectString = connectionText(in.sqlAuth, in.login.server, dataEntry, in.login.user, in.login.password);
    row.backupDate = plan.day;
    row.edition = "V";
    row.server = in.login.server;
    row.sysUser = in.login.user;
    row.sysPsw = in.login.password;
    row.databaseType = in.login.databaseType;
    row.state = kStateActive;
    row.acctPath = in.folder;
    try {
      if (plan.replaced)
        cat_.update(row);
      else
        cat_.append(row);
    } catch (const std::exception& e) {
      // A failed row write is reported as a failed restore, but the restored database is not
      // dropped here, unlike in confirmRegistration: it may have taken the place of an earlier
      // one.
      failure = e.what();
    }
  }
  if (!failure.empty()) {
    MsgError(std::string(txt::kRestoreFailed) + failure);
    return false;
  }
  MsgInfo(txt::kRestoreDone);
  return true;
}

Focus AccountSetOps::restore(const RestoreInput& in, double today) {
  auto [focus, plan] = prepareRestore(in, today);
  if (!plan) return focus;
  std::string entry, error;
  try {
    entry = runRestore(*plan);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // A failure in the work or the row write puts the focus on the database name; a refused check
  // returns its own field.
  return finishRestore(*plan, entry, error) ? Focus::None : Focus::DatabaseName;
}

// ---- Link and password --------------------------------------------------------------

bool AccountSetOps::linkConnect(const LinkInput& in, bool restoreMode) {
  if (blank(in.server) && !isFirebirdType(in.databaseType)) {
    MsgError(txt::kNoServerTyped);
    return false;
  }
  try {
    admin(loginOf(in))->testServer();
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kInitFailed) + e.what());
    return false;
  }
  // In restore mode the dialog is one step on the way to a restore, so success is passed on
  // without a message.
  if (!restoreMode) MsgInfo(txt::kLinkOk);
  return true;
}

void AccountSetOps::linkSave(const LinkInput& in) {
  SystemLink l;
  l.dbmsName = in.databaseType;
  l.serverName = in.server;
  l.userId = in.sqlAuth ? in.user : std::string();
  l.password = in.sqlAuth ? in.password : std::string();
  // 1 stands for a SQL login, 0 for Windows authentication, for which no user or password is
  // stored.
  l.type = in.sqlAuth ? 1 : 0;
  cat_.saveSystemLink(l);
}

bool AccountSetOps::changePassword(const std::string& user, const std::string& oldPw, const std::string& newPw,
                                   const std::string& confirm) {
  if (newPw != confirm) {
    MsgError(txt::kNewPasswordWrong);
    return false;
  }
  try {
    // False means the old password did not match, and the dialog stays open. A failed save throws
    // instead; it is reported below and returns true, so the dialog closes although the password
    // was not saved.
    if (!cat_.changePassword(user, oldPw, newPw)) {
      MsgError(txt::kOldPasswordWrong);
      return false;
    }
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kPasswordSaveFailed) + e.what());
    return true;
  }
  MsgInfo(txt::kPasswordChanged);
  return true;
}

}  // namespace fis::manager
