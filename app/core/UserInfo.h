// The record of the one login session: filled by the login, read by the data-access client
// and by every form. Written on the user-interface thread only.
#pragma once

#include <string>

namespace fis::app {

struct TUserInfo {
  int UserID = 0;
  std::string UserCode;
  std::string UserName;
  std::string UserPass;     // as typed at login; memory only, never written anywhere
  std::string RemoteSID;    // never set by the program: handed to DesRemote empty
  std::string LoginExtra;   // never set by the program: item 3 of the login request
  int ConPort = 0;
  std::string Host;
  std::string DBToken;      // the remembered account-set entry until the login, then the token
  int AcctSetIndex = 0;
  double LoginTime = 0;     // OLE date of the server, read after the login
  int LangID = 0;
  int ConType = 0;
  bool IsRemote = false;
  std::string ScriptDB;     // never set by the program
  int CorpID = 0;
  int CorpGroupID = 0;
  std::string GroupNameList;
  std::string GroupIDList;
  std::string GroupNumberList;
  std::string AcctServer;
  std::string AcctSetName;
  std::string AcctDataEntry;
  int IsFireBird = 0;
  std::string AcctSysUser;
  std::string AcctSysPsw;

  // Every field back to empty, 0 or false (program start).
  void reset() { *this = TUserInfo{}; }
  // True for the administrator, who passes every rights check ("ADMIN" in any case).
  bool isAdmin() const;
};

extern TUserInfo UserInfo;

}  // namespace fis::app
