// The [Client] section of the program's settings file.
#pragma once

#include <string>

class QLocale;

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
// A locale's language id as the program's texts know them: 2052 Chinese (PRC), 1033 English
// (United States); other locales have ids of their own (1031 German, 2057 English (UK) ...),
// for which the forms keep their design texts.
int languageIdOf(const QLocale& locale);
// The language id of the system's locale, looked up at each start.
int systemLanguageId();

}  // namespace fis::app
