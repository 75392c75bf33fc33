// coDspCore: method table, catalogue, token and connections.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DBToken.h"
#include "DspErrors.h"
#include "DspSettings.h"
#include "Strings.h"
#include "TokenBook.h"
#include "coDspCore.h"

namespace fis::dsp {

using com::Variant;
using com::VariantList;
namespace fs = std::filesystem;

// Publishes the methods of coDspCore and settles which database they work on. GetDBConfig reads
// the catalogue into accountSets_; selectConnection decodes a token to an index into that list and
// points main_ at the account set found there, while selectSecondConnection sets up second_ from a
// connection text. Both open through setUpConnection, which completes the data and turns failures
// into one kind of error. An index means something only for the list now loaded, so the catalogue
// has to be read before a token is decoded.
const char* const kDspProgId = "Hallex.coDspCore";

namespace {

const char* const kCatalogueFile = "AccountManage.dat";

// The folder of the file this code was loaded from (the server library or the program).
std::string serverFolder() {
  // dladdr finds the file that holds this very function, so inside a shared library the answer is
  // the library's folder, not the program's. canonical resolves symbolic links; if either step
  // fails, the current directory is used.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&serverFolder), &info) && info.dli_fname) {
    std::error_code ec;
    fs::path p = fs::canonical(info.dli_fname, ec);
    if (!ec) return p.parent_path().string() + "/";
  }
  return "./";
}

// A folder as the object keeps it: with a trailing "/"; a Windows "\" at the end counts too.
std::string asFolder(std::string path) {
  // An empty path stays empty; adding a slash would turn it into the root folder.
  if (path.empty()) return path;
  if (path.back() == '\\') path.back() = '/';
  if (path.back() != '/') path.push_back('/');
  return path;
}

bool fileExists(const std::string& p) {
  // With an error code, a path that cannot be examined answers false and does not raise.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Reads the number in 64 bits and checks the range before narrowing. Without the check 4294967296
// would be cut to 0, which is a valid kind.
int parseKindLine(const std::string& line) {
  int64_t v = 0;
  std::string t = text::trim(line);
  if (!com::parseInt64(t, v) || v < INT32_MIN || v > INT32_MAX)
    throw std::invalid_argument("'" + line + "' is not a valid integer value");
  return static_cast<int>(v);
}

}  // namespace

bool isKnownKind(int kind) { return kind == 0 || kind == 1 || (kind >= 100 && kind <= 102); }

// With duplicate column names the first one wins.
int RowSet::columnIndex(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (text::sameText(columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Built once, on the first call, and shared by all objects. The number beside a name goes with the
// positions its handler reads: GetDBConfig has 1 and reads a[0].
const com::MethodTable<coDspCore>& coDspCore::methods() {
  static const com::MethodTable<coDspCore> t = {
      {"GetDBConfig", 1, &coDspCore::GetDBConfig},
      {"GetFieldsType", 2, &coDspCore::GetFieldsType},
      {"GetMaxID", 4, &coDspCore::GetMaxID},
      {"AlterMultiData", 2, &coDspCore::AlterMultiData},
      {"GetDataBySQL", 3, &coDspCore::GetDataBySQL},
      {"GetSPFieldsType", 2, &coDspCore::GetSPFieldsType},
      {"UpdateData", 3, &coDspCore::UpdateData},
      {"SQLCmd", 2, &coDspCore::SQLCmd},
      {"ExecMultiSQL", 2, &coDspCore::ExecMultiSQL},
      {"GetDataBySP", 5, &coDspCore::GetDataBySP},
      {"UpdateWithCmd", 3, &coDspCore::UpdateWithCmd},
      {"GetStreamBySQL", 3, &coDspCore::GetStreamBySQL},
      {"GetStreamBySP", 5, &coDspCore::GetStreamBySP},
      {"GetK3Info", 1, &coDspCore::GetK3Info},
      {"GetDataWithCnn", 3, &coDspCore::GetDataWithCnn},
      {"CheckCnt", 2, &coDspCore::CheckCnt},
      {"KillCurProcess", 1, &coDspCore::KillCurProcess},
      {"GetSrvTime", 2, &coDspCore::GetSrvTime},
      {"UserLogin", 3, &coDspCore::UserLogin},
      {"SetRemote", 4, &coDspCore::SetRemote},
      {"DesRemote", 2, &coDspCore::DesRemote},
      {"SetManualTrans", 2, &coDspCore::SetManualTrans},
      {"GetMaxIDWithCnn", 5, &coDspCore::GetMaxIDWithCnn},
      {"GetDocCode", 4, &coDspCore::GetDocCode},
      {"GetLimitData", 5, &coDspCore::GetLimitData},
      {"GetDataList", 4, &coDspCore::GetDataList},
      {"GetDBBackInfo", 3, &coDspCore::GetDBBackInfo},
  };
  return t;
}

coDspCore::coDspCore() = default;

coDspCore::~coDspCore() {
  // Each link has its own try block, so trouble with one does not keep the others from being
  // closed, and no exception leaves the destructor. An open transaction is rolled back, not
  // committed.
  for (SqlLinkPtr* l : {&main_, &numbers_, &second_}) {
    if (!*l) continue;
    try {
      if ((*l)->inTransaction()) (*l)->rollback();
      (*l)->close();
    } catch (...) {
    }
  }
}

com::DispatchPtr createDspCore() { return std::make_shared<coDspCore>(); }

std::string coDspCore::folder() const { return configFolder_.empty() ? serverFolder() : configFolder_; }

// ---- catalogue ----

Variant coDspCore::GetDBConfig(VariantList& a) { return loadDBConfig(a[0].toStringOr("")); }

// Uses the given folder if the catalogue file is there, else the server's own folder, and keeps
// the choice in configFolder_ even when neither has the file. Connections opened later take their
// driver folder from the same place.
Variant coDspCore::loadDBConfig(const std::string& path) {
  std::string p = asFolder(path);
  configFolder_ = fileExists(p + kCatalogueFile) ? p : serverFolder();
  std::string catalogue = configFolder_ + kCatalogueFile;
  std::vector<AccountSetRec> rows;
  if (fileExists(catalogue)) {
    try {
      rows = dspBackend().activeAccountSets(catalogue);
    } catch (const std::exception&) {
      rows.clear();  // an unreadable catalogue answers Null like a missing one
    }
  }
  accountSets_ = rows;
  // An empty result does not count as loaded, so the next selectConnection that needs the list
  // reads the catalogue again.
  accountSetsLoaded_ = !rows.empty();
  return accountSetList(rows);
}

// ---- token ----

int coDspCore::tokenIndex(const std::string& token) {
  double number = tokenNumber(token, tokenKey());
  if (auto known = TokenBook::instance().find(token)) {
    for (int i = 0; i < accountSetCount(); ++i)
      if (accountSets_[static_cast<size_t>(i)].number == *known) return i;
    return -1;
  }
  int index = tokenIndexAt(number, oleNow());
  if (index >= 0 && index < accountSetCount())
    TokenBook::instance().remember(token, accountSets_[static_cast<size_t>(index)].number);
  return index;
}

int coDspCore::decodeDBToken(const std::string& token) {
  int index = tokenIndex(token);
  // Waits as many milliseconds as the index, 3 for index 3; index 0 and indexes outside the list
  // do not wait.
  if (index > 0 && index < accountSetCount()) std::this_thread::sleep_for(std::chrono::milliseconds(index));
  return index;
}

void coDspCore::selectConnection(const std::string& token) {
  // A repeat of the last token changes nothing, so manualTrans_ and a transaction begun by an
  // earlier call carry over to this one.
  if (main_ && token == lastToken_) return;
  manualTrans_ = false;
  if (!accountSetsLoaded_) loadDBConfig(configFolder_);
  if (accountSets_.empty()) raise(DspCode::ConnectionSet);
  int index = decodeDBToken(token);
  if (index < 0 || index >= accountSetCount()) raise(DspCode::ConnectionSet);
  const AccountSetRec& row = accountSets_[static_cast<size_t>(index)];
  ConnectionSpec spec;
  spec.kind = row.isFirebird() ? 1 : 0;
  spec.host = row.server;
  spec.database = row.dataEntry;
  spec.user = row.sysUser;
  spec.password = row.sysPsw;
  // The same account set keeps its open connection (and any transaction on it).
  if (!(main_ && main_->connected() && mainSpec_ && mainSpec_->kind == spec.kind &&
        mainSpec_->host == spec.host && mainSpec_->database == spec.database && mainSpec_->user == spec.user)) {
    setUpConnection(main_, spec);
    // Keeps the values as the catalogue gives them, not as setUpConnection completes them. The
    // comparison above needs that: a database "demo" would never equal the full file path made
    // from it.
    mainSpec_ = spec;
    ++mainConnects_;
  }
  lastToken_ = token;
}

// Opens `link` for the given data, creating it if it is null and closing it first if it is
// connected. The caller's data stays as it was, because paths and logins are filled in on a copy.
void coDspCore::setUpConnection(SqlLinkPtr& link, const ConnectionSpec& given) {
  try {
    if (!link) link = dspBackend().newLink();
    if (link->connected()) {
      link->close();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!isKnownKind(given.kind)) throw std::runtime_error("Unknown connection kind " + std::to_string(given.kind));
    ConnectionSpec spec = given;
    // The folder ends in a slash, which the paths below rely on: "/srv/fis/" and database "demo"
    // give "/srv/fis/DBlib/demo.FDB".
    spec.configFolder = folder();
    if (spec.kind == 1) {
      // A full path names the file itself; a plain name lies in the driver folder.
      if (given.database.empty() || given.database.front() != '/')
        spec.database = spec.configFolder + "DBlib/" + given.database + ".FDB";
      // The row's own login when it has one, else SYSDBA with the configured passwords.
      if (text::trim(given.user).empty()) {
        spec.user = "sysdba";
        spec.password = DspSettings::get().firebirdPassword;
        spec.fallbackPassword = DspSettings::get().firebirdFallback;
      }
    } else if (spec.kind == 101) {
      // Kind 101 has a fixed system database; kind 102 keeps the one the caller gave.
      spec.systemDb = spec.configFolder + "DBlib/System.mda";
    }
    link->open(spec);
  } catch (const com::MyError&) {
    // Passed on as it is, so that the handler below does not wrap it a second time.
    throw;
  } catch (const std::exception& e) {
    raiseConnectFailed(e.what());
  }
}

// The text holds host, database, system database, user, password and kind, one to a line; further
// lines are ignored. A text that is too short or has no valid number as its kind raises, whereas a
// connection that cannot be opened only gives false.
bool coDspCore::selectSecondConnection(const std::string& cnnText, bool reopen) {
  std::vector<std::string> lines = text::splitLines(cnnText);
  // A line break after the last line leaves an empty entry, which must not count towards the six.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() < 6) raise(DspCode::ConnectionText);
  if (!second_) second_ = dspBackend().newLink();
  // Read before lastCnnText_ changes, so a bad kind line leaves the present connection and its
  // text alone.
  int kind = parseKindLine(lines[5]);
  // The same text keeps its connection; a query call sets a closed or failed one up again,
  // so a ledger database that was away is reached once it is back.
  if (cnnText == lastCnnText_ && (second_->connected() || !reopen)) return second_->connected();
  // Noted before the attempt, so after a failure the same text is tried again only when `reopen`
  // is set.
  lastCnnText_ = cnnText;
  ConnectionSpec spec;
  spec.kind = kind;
  spec.host = lines[0];
  spec.database = lines[1];
  spec.systemDb = lines[2];
  spec.user = lines[3];
  spec.password = lines[4];
  try {
    setUpConnection(second_, spec);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- methods without data ----

Variant coDspCore::SetRemote(VariantList&) { return {}; }
Variant coDspCore::DesRemote(VariantList&) { return {}; }

// Answers at once and ends the whole process 500 seconds later, with exit code 1; an empty
// argument does nothing. _exit runs no destructors or exit handlers, so open transactions are not
// rolled back by this code. The detached thread captures nothing, so the object may be gone by
// then.
Variant coDspCore::KillCurProcess(VariantList& a) {
  if (a[0].toStringOr("").empty()) return {};
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500000));
    _exit(1);
  }).detach();
  return {};
}

}  // namespace fis::dsp
