// The [Client] section of the program's settings file.
#pragma once

#include <string>

namespace fis::app {

struct ClientSettings {
  std::string Host;
  int ConPort = 211;
  int ConType = 1;
  std::string DefDB;
  int DefLng = 0;
  std::string User;
  int Remote = 0;

  static ClientSettings load(const std::string& iniPath);  // a missing file gives the defaults
  void save(const std::string& iniPath) const;
};

// "<config folder>/fiscana.ini": the program's settings file.
std::string clientIniPath(const std::string& configFolder);

// The session record's fields from the settings (login dialog creation); `systemLang` is
// the language id for DefLng 0.
void applyClientSettings(const ClientSettings& s, int systemLang);
// The locale's language id: 2052 for Chinese, else 1033.
int systemLanguageId();

}  // namespace fis::app
