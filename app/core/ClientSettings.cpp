#include "ClientSettings.h"

#include <QLocale>

#include "UserInfo.h"
#include "text/IniFile.h"

namespace fis::app {

namespace {
constexpr const char* kSection = "Client";
}

ClientSettings ClientSettings::load(const std::string& iniPath) {
  text::IniFile ini(iniPath);
  ini.load();
  ClientSettings s;
  s.Host = ini.readString(kSection, "Host", "");
  s.ConPort = ini.readInteger(kSection, "ConPort", 211);
  s.ConType = ini.readInteger(kSection, "ConType", 1);
  s.DefDB = ini.readString(kSection, "DefDB", "");
  s.DefLng = ini.readInteger(kSection, "DefLng", 0);
  s.User = ini.readString(kSection, "User", "");
  s.Remote = ini.readInteger(kSection, "Remote", 0);
  return s;
}

void ClientSettings::save(const std::string& iniPath) const {
  text::IniFile ini(iniPath);
  ini.load();
  ini.writeString(kSection, "User", User);
  ini.writeString(kSection, "Host", Host);
  ini.writeInteger(kSection, "ConPort", ConPort);
  ini.writeInteger(kSection, "ConType", ConType);
  ini.writeString(kSection, "DefDB", DefDB);
  ini.writeInteger(kSection, "DefLng", DefLng);
  ini.writeInteger(kSection, "Remote", Remote);
  ini.save();
}

std::string clientIniPath(const std::string& configFolder) { return configFolder + "/fiscana.ini"; }

int systemLanguageId() { return QLocale::system().language() == QLocale::Chinese ? 2052 : 1033; }

void applyClientSettings(const ClientSettings& s, int systemLang) {
  UserInfo.Host = s.Host;
  UserInfo.ConPort = s.ConPort;
  UserInfo.ConType = s.ConType;
  UserInfo.LangID = s.DefLng == 0 ? systemLang : s.DefLng;
  UserInfo.IsRemote = s.Remote == 1;
  UserInfo.DBToken = s.DefDB;
}

}  // namespace fis::app
