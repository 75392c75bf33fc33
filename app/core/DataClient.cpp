/*
 * Sends data and script calls to the session's server objects and recovers from failed ones. The
 * read and write wrappers hand callData() a lambda that builds the arguments; it invokes the
 * method on DataObj and, after a failure, asks HandleDataError() whether to repeat. That handler
 * may reconnect and log in, which makes server calls of its own, so a session counter, a count per
 * call and a nesting depth limit the attempts. RunScript() has a similar loop around ScriptObj.
 * DataObj has to be created before the first data call.
 */
#include "DataClient.h"

#include <cmath>
#include <stdexcept>

#include "AppTexts.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "XorScramble.h"
#include "com/ServerObjects.h"
#include "text/Strings.h"

namespace fis::app {

using com::OleError;

namespace {

// These codes mean that the server can't be reached, so HandleDataError() has to connect again
// before it logs in.
bool isBrokenConnection(int32_t code) {
  return code == com::RPC_E_DISCONNECTED_ || code == com::RPC_S_SERVER_UNAVAILABLE_ ||
         code == com::RPC_S_CALL_FAILED_;
}
constexpr int32_t kSessionRefused = -301;
// Limits three separate things: failures in a row for the session, repeats of one call, and
// reconnects nested in each other.
constexpr int kMaxFailuresInARow = 3;
constexpr int kRelogonPromptMs = 5000;

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// What a declined repeat does: ReturnDefault gives the caller an empty result, Abort ends the
// operation.
enum class OnDecline { ReturnDefault, Abort };

// The wrapper pattern: builds the arguments afresh for every attempt (a new login changes the
// token), calls, resets the counter on success, hands failures to HandleDataError. Answers
// false when the repeat was declined; `args` then keeps what the last attempt wrote.
bool callData(std::string_view method, const std::function<VariantList()>& build, OnDecline onDecline,
              Variant& result, VariantList* outArgs = nullptr) {
  // Counts the repeats of this call alone. The first attempt and three repeats make four; a fourth
  // failure finds repeats at 3 and gives up.
  int repeats = 0;
  for (;;) {
    VariantList args = build();
    try {
      Session& s = session();
      // Caught below like a failed call. As it is no OleError, HandleDataError() shows the text
      // and ends the operation without a reconnect.
      if (!s.DataObj) throw std::runtime_error(texts::kNoDataObject);
      result = s.DataObj->invoke(method, args);
      s.ReconnectCount = 0;
      if (outArgs) *outArgs = std::move(args);
      // Stands before the general handler so that an operation already ended passes straight
      // through, without a second message or a repeat.
      return true;
    } catch (const SilentAbort&) {
      throw;
    } catch (const std::exception& e) {
      // A call repeated three times and failing again gives up, whatever the counter says
      // (a reconnect that succeeds resets it, and the -301 prompt answers itself).
      if (repeats >= kMaxFailuresInARow) {
        ++session().ReconnectCount;
        ShowErrorMsg(e.what());
        abortOperation();
      }
      if (HandleDataError(e)) {
        ++repeats;
        continue;
      }
      if (onDecline == OnDecline::Abort) abortOperation();
      result = Variant();
      return false;
    }
  }
}

Variant token() { return Variant(UserInfo.DBToken); }

// A declined repeat and an empty answer look the same to the caller: both give an empty Variant.
Variant callRead(std::string_view method, const std::function<VariantList()>& build) {
  Variant r;
  callData(method, build, OnDecline::ReturnDefault, r);
  return r;
}

// Returns after a successful call and in no other case, because a declined repeat aborts; the
// wrappers can therefore answer true without a check.
void callWrite(std::string_view method, const std::function<VariantList()>& build, Variant* result = nullptr) {
  Variant r;
  callData(method, build, OnDecline::Abort, r);
  if (result) *result = std::move(r);
}

PasswordStorer& passwordStorer() {
  static PasswordStorer s;
  return s;
}

}  // namespace

// Replaces the whole record, so the factory, ConfigFolder and window handle go back to their
// defaults along with the server objects and have to be set again.
void Session::reset() { *this = Session{}; }

Session& session() {
  static Session s;
  return s;
}

// Keeps an object that already exists unless recreate is set, in which case the old reference is
// let go before the new one is made. An error that ends in the missing-library suffix is shown and
// ends the operation; other errors, and a null result, reach the caller as exceptions.
void CreateServerObject(DispatchPtr& v, const std::string& progId, bool recreate) {
  if (recreate) v.reset();
  if (v) return;
  try {
    v = session().factory ? session().factory(progId) : com::CreateServerObject(progId);
  } catch (const OleError& e) {
    if (endsWith(e.what(), com::kMissingLibrarySuffix)) {
      ShowErrorMsg(e.what());
      abortOperation();
    }
    throw;
  }
  if (!v) throw std::runtime_error("Cannot create " + progId);
}

void CreateDataObj(bool recreate, const std::string& progId) { CreateServerObject(session().DataObj, progId, recreate); }

// Answers true after a successful reconnect or login. The counter rises first: failures 1 to 3 in
// a row may be recovered, the fourth ends the operation. Local mode and exceptions other than
// OleError are not recovered at all.
bool HandleDataError(const std::exception& e) {
  Session& s = session();
  ++s.ReconnectCount;
  const auto* ole = dynamic_cast<const OleError*>(&e);
  if (s.ReconnectCount > kMaxFailuresInARow || !UserInfo.IsRemote || !ole) {
    ShowErrorMsg(e.what());
    abortOperation();
  }
  const std::string prompt =
      UserInfo.LangID == texts::kLangEnglish ? texts::kBrokenConnectionEn : texts::kBrokenConnectionZh;
  // Reconnecting calls the server again, and a failure inside it reconnects from within this
  // one. A connection that opens and then fails every call resets the counter each time, so
  // the nesting itself is bounded too.
  static thread_local int reconnecting = 0;
  if (reconnecting >= kMaxFailuresInARow) {
    ShowErrorMsg(e.what());
    abortOperation();
  }
  // Counts down in the destructor, so the depth is also right again when an abort leaves through
  // the calls below.
  struct Nesting {
    Nesting() { ++reconnecting; }
    ~Nesting() { --reconnecting; }
  } nesting;
  if (isBrokenConnection(ole->code())) {
    if (AskWarnYesNo(prompt, 0) != IDYES_) abortOperation();
    // The connection comes first because the configuration and the login are fetched over it.
    // After true, callData() builds its arguments again and so sends the token as it stands after
    // the login.
    ConnectRemote(0);
    GetDBConfig();
    UserLogin();
    return true;
  }
  if (ole->code() == kSessionRefused) {
    // Unlike a lost connection, declining here returns false, which lets the caller's OnDecline
    // choose between a default and an abort.
    if (AskWarnYesNo(prompt, kRelogonPromptMs) != IDYES_) return false;
    GetDBConfig();
    // The token is made anew for the selected account set before the login, whose request carries
    // it.
    MakeDBToken(UserInfo.AcctSetIndex);
    UserLogin();
    return true;
  }
  ShowErrorMsg(e.what());
  abortOperation();
}

namespace {
// The token is held by reference, so a repeat for GetSrvTime() sends the value that a new login
// put into UserInfo.DBToken. An empty answer becomes 0.
double srvTime(const std::string& tok, int mode, OnDecline onDecline) {
  Variant r;
  callData("GetSrvTime", [&] { return VariantList{Variant(tok), Variant(static_cast<int32_t>(mode))}; },
           onDecline, r);
  return r.isEmptyOrNull() ? 0.0 : r.toDouble();
}
}  // namespace

// A server time of 0 (1899-12-30) is never a usable answer: a declined repeat ends the
// operation instead of handing that date to the caller.
double GetSrvTime(int mode) { return srvTime(UserInfo.DBToken, mode, OnDecline::Abort); }

Variant GetDataBySQL(const std::string& sql, int count) {
  return callRead("GetDataBySQL", [&] { return VariantList{token(), Variant(sql), Variant(static_cast<int32_t>(count))}; });
}

bool SQLCmd(const std::string& sql) {
  callWrite("SQLCmd", [&] { return VariantList{token(), Variant(sql)}; });
  return true;
}

// Gives 0 for an empty answer as well as for a declined repeat, so 0 can't be told apart from a
// failed read.
int64_t GetMaxID(const std::string& table, const std::string& field, const std::string& condition) {
  const Variant r = callRead("GetMaxID", [&] {
    return VariantList{token(), Variant(table), Variant(field), Variant(condition)};
  });
  return r.isEmptyOrNull() ? 0 : r.toInt64();
}

int64_t MaxIDOf(const std::string& table, const std::string& field, const std::string& condition) {
  return GetMaxID(table, field, condition);
}

Variant GetFieldsType(const std::string& sql) {
  return callRead("GetFieldsType", [&] { return VariantList{token(), Variant(sql)}; });
}

Variant GetSPFieldsType(const std::string& procName) {
  return callRead("GetSPFieldsType", [&] { return VariantList{token(), Variant(procName)}; });
}

void AlterMultiData(const Variant& data) {
  callWrite("AlterMultiData", [&] { return VariantList{token(), data}; });
}

// False means that there was nothing to send; a failed call doesn't return here but ends the
// operation.
bool UpdateDataDelta(const std::string& targetSql, const Variant& delta) {
  if (delta.isEmptyOrNull()) return false;
  callWrite("UpdateData", [&] { return VariantList{token(), Variant(targetSql), delta}; });
  return true;
}

bool UpdateWithCmdDelta(const Variant& commands, const Variant& delta) {
  if (delta.isEmptyOrNull()) return false;
  callWrite("UpdateWithCmd", [&] { return VariantList{token(), commands, delta}; });
  return true;
}

bool ExecMultiSQL(const Variant& statements) {
  callWrite("ExecMultiSQL", [&] { return VariantList{token(), statements}; });
  return true;
}

// The connection text goes before the token here, as in GetDataWithCnn. Just the answer 1 counts
// as success; an empty one, as after a declined repeat, gives false.
bool CheckCnt(const std::string& cnnText) {
  const Variant r = callRead("CheckCnt", [&] { return VariantList{Variant(cnnText), token()}; });
  return !r.isEmptyOrNull() && r.toInt32() == 1;
}

Variant GetDataWithCnn(const std::string& cnnText, const std::string& sql) {
  return callRead("GetDataWithCnn", [&] {
    // An empty text stands for the session's current connection, which is looked up for each
    // attempt and not once beforehand.
    return VariantList{Variant(cnnText.empty() ? session().CurCnnStr : cnnText), token(), Variant(sql)};
  });
}

Variant GetDataByCurCnn(const std::string& sql) {
  return callRead("GetDataWithCnn", [&] { return VariantList{Variant(session().CurCnnStr), token(), Variant(sql)}; });
}

Variant GetK3Info() {
  return callRead("GetK3Info", [&] { return VariantList{token()}; });
}

// Taking document numbers writes the counters: a declined repeat ends the operation.
Variant GetDocCode(int formId, int codeType, int count) {
  Variant r;
  callWrite("GetDocCode", [&] {
    return VariantList{token(), Variant(static_cast<int32_t>(formId)), Variant(static_cast<int32_t>(codeType)),
                       Variant(static_cast<int32_t>(count))};
  }, &r);
  return r;
}

Variant GetDataList(const std::string& sql, int limit, const std::string& fields) {
  // The field list travels as an array: "FItemID,FName" becomes two items, and an empty list is
  // sent as Null. It doesn't depend on the login, so it is built once for all attempts.
  Variant fieldArg = Variant::null();
  if (!fields.empty()) {
    std::vector<Variant> items;
    for (auto& f : text::split(fields, ",")) items.emplace_back(f);
    fieldArg = Variant::arrayOf(std::move(items));
  }
  return callRead("GetDataList", [&] {
    return VariantList{token(), Variant(sql), Variant(static_cast<int32_t>(limit)), fieldArg};
  });
}

// The script host finds each value by its position, so the order and the types have to stay. Item
// 4 carries the remote flag as the number 1 or 0, whereas items 0 and 10 are passed as booleans; a
// missing data object is sent as Empty.
Variant MakeScriptContext(const ScriptContextValues& v) {
  Variant ctx = Variant::array(0, 14);
  auto& a = ctx.arrMut().items;
  a[0] = Variant(v.createOwn);
  a[1] = v.dataObj ? Variant(v.dataObj) : Variant();
  a[2] = Variant(v.token);
  a[3] = Variant(v.host);
  a[4] = Variant(static_cast<int32_t>(v.remote ? 1 : 0));
  a[5] = Variant(static_cast<int32_t>(v.conType));
  a[6] = Variant(static_cast<int32_t>(v.conPort));
  a[7] = Variant(v.cnnText);
  a[8] = Variant(v.scriptDB);
  a[9] = Variant(v.caption);
  a[10] = Variant(v.debug);
  a[11] = Variant(static_cast<int32_t>(v.isFireBird));
  a[12] = Variant(v.programFolder);
  a[13] = Variant(v.windowHandle);
  return ctx;
}

// Takes a snapshot of the session at the moment of the call. The caller's data object goes before
// the session's own, and a context made before a new login keeps the old token.
Variant BuildScriptContext(const DispatchPtr& caller, bool createOwn, bool debug) {
  Session& s = session();
  ScriptContextValues v;
  v.createOwn = createOwn;
  v.dataObj = caller ? caller : s.DataObj;
  v.token = UserInfo.DBToken;
  v.host = UserInfo.Host;
  v.remote = UserInfo.IsRemote;
  v.conType = UserInfo.ConType;
  v.conPort = UserInfo.ConPort;
  v.cnnText = s.CurCnnStr;
  v.scriptDB = UserInfo.ScriptDB;
  v.caption = GetMsgCaption();
  v.debug = debug;
  v.isFireBird = UserInfo.IsFireBird;
  v.programFolder = com::programFolder() + "/";
  v.windowHandle = s.AppWindowHandle;
  return MakeScriptContext(v);
}

Variant InvokeExecScript(const std::string& scriptText, const Variant& params, int scriptType) {
  Session& s = session();
  if (!s.ScriptObj) throw std::runtime_error(texts::kNoDataObject);
  VariantList args{Variant(UserInfo.ScriptDB), Variant(static_cast<int32_t>(scriptType)), Variant(scriptText),
                   params, Variant()};
  s.ScriptObj->invoke("ExecScript", args);
  return args[4];
}

// Follows the pattern of callData(), with the context rebuilt for every attempt so that it carries
// the token and data object left by a reconnect. A declined repeat always gives an empty Variant,
// even if the script was meant to write.
Variant RunScript(const DispatchPtr& caller, const std::string& scriptText, const Variant& userParams,
                  bool createOwn, bool recreateHost, int scriptType) {
  int repeats = 0;
  for (;;) {
    // Stands outside the try block, so a host that can't be created is reported to the caller and
    // doesn't start a reconnect.
    CreateServerObject(session().ScriptObj, progid::kScriptHost, recreateHost);
    Variant params = Variant::array(0, 2);
    params.arrMut().items[0] = BuildScriptContext(caller, createOwn, false);
    params.arrMut().items[1] = userParams;
    try {
      Variant r = InvokeExecScript(scriptText, params, scriptType);
      session().ReconnectCount = 0;
      return r;
    } catch (const SilentAbort&) {
      throw;
    } catch (const std::exception& e) {
      if (repeats >= kMaxFailuresInARow) {
        ShowErrorMsg(e.what());
        abortOperation();
      }
      if (!HandleDataError(e)) return Variant();
      ++repeats;
      // The host was already made afresh for the first attempt; repeats keep it.
      recreateHost = false;
    }
  }
}

// ---- login wrappers -------------------------------------------------------------------

void MakeDBToken(int index);  // in LoginCalls.cpp

// Spaces around the name and its case don't matter: " firebird " sets the flag to 1, any other
// type to 0.
void SetFireBirdFlag(const std::string& databaseType) {
  UserInfo.IsFireBird = text::sameText(text::trim(databaseType), "FireBird") ? 1 : 0;
}

void setPasswordStorer(PasswordStorer storer) { passwordStorer() = std::move(storer); }

// Quotes in both values are doubled so that they stay inside their SQL literals: O'Neil becomes
// O''Neil. A coder has to be set with setPasswordStorer() first, or this throws.
std::string ChangePasswordSql(const std::string& userCode, const std::string& newPassword) {
  const PasswordStorer& storer = passwordStorer();
  if (!storer) throw std::runtime_error("No password coder");
  std::string sql = texts::kChangePasswordSql;
  const std::string stored = text::replaceAll(storer(newPassword), "'", "''");
  const std::string code = text::replaceAll(userCode, "'", "''");
  const size_t p1 = sql.find("%s");
  sql.replace(p1, 2, stored);
  // The search starts behind the inserted password, so a "%s" within its stored form isn't
  // mistaken for the place of the user code.
  const size_t p2 = sql.find("%s", p1 + stored.size());
  sql.replace(p2, 2, code);
  return sql;
}

bool ChangePassword(const std::string& userCode, const std::string& newPassword) {
  return SQLCmd(ChangePasswordSql(userCode, newPassword));
}

// Item 5 gives the code and item 4 the name, counted from the array's low bound; an item out of
// range reads as empty. The code "001" with the name "Main" gives "001", five spaces, "|" and
// "Main".
std::string AccountSetEntry(const Variant& rec) {
  auto item = [&](int i) -> std::string {
    if (!rec.isArray() || static_cast<int64_t>(rec.lowBound()) + i > rec.highBound()) return {};
    return rec.at(rec.lowBound() + i).toStringOr();
  };
  // The code is cut or padded by characters, so that a Chinese code stays whole.
  std::string code = item(5);
  std::string padded;
  size_t chars = 0, i = 0;
  while (i < code.size() && chars < 8) {
    const auto c = static_cast<unsigned char>(code[i]);
    // The first byte of a UTF-8 character tells its length. A Chinese character usually takes 3
    // bytes but counts as one, so a code of ten of them is cut to 8 characters, or 24 bytes.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    padded += code.substr(i, len);
    i += len;
    ++chars;
  }
  padded.append(8 - chars, ' ');
  return padded + "|" + item(4);
}

// Internal to the login wrappers.
namespace detail {
double serverDate(const std::string& tok) { return srvTime(tok, -1, OnDecline::Abort); }
// The server writes its reply into the third argument, which is why the arguments of the
// successful attempt are fetched back. After a declined repeat, reply stays untouched.
bool callLogin(const Variant& request, Variant& reply) {
  Variant r;
  VariantList out;
  const bool ok = callData("UserLogin", [&] { return VariantList{token(), request, Variant()}; },
                           OnDecline::ReturnDefault, r, &out);
  if (ok) reply = out.size() > 2 ? out[2] : Variant();
  return ok;
}
// Needs no token, so it can run before a login. A declined repeat leaves the list empty and gives
// false.
bool callConfig(Variant& list) {
  Variant r;
  const bool ok = callData("GetDBConfig", [&] { return VariantList{Variant(session().ConfigFolder + "/")}; },
                           OnDecline::ReturnDefault, r);
  list = r;
  return ok;
}
// True says that the call went through; the value the server returned is dropped.
bool callSetRemote(int mode) {
  Variant r;
  return callData("SetRemote", [&] {
    return VariantList{Variant(static_cast<int32_t>(mode)), Variant(static_cast<int32_t>(UserInfo.ConPort)),
                       Variant(static_cast<int32_t>(UserInfo.ConType)), Variant(UserInfo.Host)};
  }, OnDecline::ReturnDefault, r);
}
// Asks for the largest 32-bit count, so in practice the rows aren't limited, and passes Null for
// the fields as GetDataList() does for an empty list.
Variant callRows(const std::string& sql) {
  return callRead("GetDataList", [&] {
    return VariantList{token(), Variant(sql), Variant(static_cast<int32_t>(0x7FFFFFFF)), Variant::null()};
  });
}
}  // namespace detail

}  // namespace fis::app
