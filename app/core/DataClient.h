// The data-access client: the session's server objects and every data call of the program.
// A call goes late-bound to the data-access object with the session token first; a failure
// goes to HandleDataError, which shows the message and ends the operation, or (remote mode)
// reconnects or logs in again and has the call repeated.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Variant.h"

namespace fis::app {

using com::DispatchPtr;
using com::Variant;
using com::VariantList;

namespace progid {
constexpr const char* kLocalData = "Hallex.coDspCore";
constexpr const char* kRemoteData = "Sandrel.CntCore";
constexpr const char* kScriptHost = "Tessaly.ScriptCore";
}  // namespace progid

// Creates a server object by ProgID; the default is the platform's creation rule (register
// the library once and retry). Tests put fakes in its place.
using ObjectFactory = std::function<DispatchPtr(const std::string& progId)>;

struct Session {
  DispatchPtr DataObj;
  DispatchPtr ScriptObj;
  int ReconnectCount = 0;
  std::string CurCnnStr;
  std::string MsgCaption;  // scrambled form
  // The folder handed to GetDBConfig (the catalogue lives there): the program folder, or the
  // folder given with --config.
  std::string ConfigFolder;
  ObjectFactory factory;
  // The application window handle for the script context (0 when none).
  int64_t AppWindowHandle = 0;

  void reset();
};

Session& session();

// Object creation.
void CreateServerObject(DispatchPtr& v, const std::string& progId, bool recreate);
void CreateDataObj(bool recreate, const std::string& progId);

// The reconnect handling: answers true when the failed call is to be repeated; else it has
// shown the message and ended the operation (SilentAbort), or the user declined (-301, No).
bool HandleDataError(const std::exception& e);

// Data-call wrappers. A read wrapper answers its default when the user declines a repeat;
// a write wrapper then ends the operation, so that no caller goes on as if it had written.
double GetSrvTime(int mode);
Variant GetDataBySQL(const std::string& sql, int count = -1);
bool SQLCmd(const std::string& sql);
int64_t GetMaxID(const std::string& table, const std::string& field, const std::string& condition);
int64_t MaxIDOf(const std::string& table, const std::string& field, const std::string& condition);
Variant GetFieldsType(const std::string& sql);
Variant GetSPFieldsType(const std::string& procName);
void AlterMultiData(const Variant& data);
// Sends a delta (nothing happens for an empty one); answers true when it was applied.
bool UpdateDataDelta(const std::string& targetSql, const Variant& delta);
bool UpdateWithCmdDelta(const Variant& commands, const Variant& delta);
bool ExecMultiSQL(const Variant& statements);
bool CheckCnt(const std::string& cnnText);
Variant GetDataWithCnn(const std::string& cnnText, const std::string& sql);
Variant GetDataByCurCnn(const std::string& sql);
Variant GetK3Info();
Variant GetDocCode(int formId, int codeType, int count);
Variant GetDataList(const std::string& sql, int limit, const std::string& fields);

// Scripts.
// The items 0-13 of a script context array.
struct ScriptContextValues {
  bool createOwn = false;
  DispatchPtr dataObj;
  std::string token, host;
  bool remote = false;
  int conType = 0, conPort = 0;
  std::string cnnText, scriptDB, caption;  // caption in clear text
  bool debug = false;
  int isFireBird = 0;
  std::string programFolder;  // ends in "/"
  int64_t windowHandle = 0;
};
Variant MakeScriptContext(const ScriptContextValues& v);
// The context of the session: its data-access object (or `caller`), token and settings.
Variant BuildScriptContext(const DispatchPtr& caller, bool createOwn, bool debug);
Variant InvokeExecScript(const std::string& scriptText, const Variant& params, int scriptType);
Variant RunScript(const DispatchPtr& caller, const std::string& scriptText, const Variant& userParams,
                  bool createOwn, bool recreateHost, int scriptType);

// Login wrappers.
void MakeDBToken(int index);
Variant GetDBConfig();
void ConnectRemote(int mode);
bool TestRemote(const std::string& host, int port, int kind);
bool UserLogin();
void CloseSession();
void SetFireBirdFlag(const std::string& databaseType);
// Rows [FItemID, FName, FFullNumber] of the group's subtree: descendants depth first, then
// the group itself; Empty when the group is unknown. Group 0 means the user's group.
Variant LoadCorpGroupTree(int groupId);

// The account-set entry of the login list: code cut or padded to 8 characters, "|", name.
std::string AccountSetEntry(const Variant& accountSet);

// Password change: "update S_UserInfo ..." with the stored form of the new password.
// The stored form comes from the data-access server's password coder; tests replace it.
using PasswordStorer = std::function<std::string(const std::string& plain)>;
void setPasswordStorer(PasswordStorer storer);
std::string ChangePasswordSql(const std::string& userCode, const std::string& newPassword);
bool ChangePassword(const std::string& userCode, const std::string& newPassword);

}  // namespace fis::app
