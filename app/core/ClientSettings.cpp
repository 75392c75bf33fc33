/*
 * Moves the client settings between the ini file, a plain struct and the session record, and works
 * out the language id for a locale. load() and save() use the same keys, so a new setting has to
 * be added to both. applyClientSettings() then copies the values into the global UserInfo, taking
 * the given system language where none was chosen.
 */
#include "ClientSettings.h"

#include <QLocale>

#include "UserInfo.h"
#include "text/IniFile.h"

namespace fis::app {

namespace {
constexpr const char* kSection = "Client";
}

// The third argument of each read is the value for a key that is not there; these repeat the
// struct's own defaults and have to stay equal to them.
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
  // Reads the file before writing to it, so that its other entries are in memory when save()
  // writes it out.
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

namespace {
// Windows locale ids of the system locales the program meets; a language without its country
// here takes the first row of its language.
struct LocaleId {
  QLocale::Language language;
  QLocale::Territory territory;
  int id;
};
// The order matters within a language, as its first row serves countries without a row: German for
// Austria gives 1031, English for South Africa 1033.
constexpr LocaleId kLocaleIds[] = {
    {QLocale::Chinese, QLocale::China, 2052},          {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},       {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Chinese, QLocale::Singapore, 4100},      {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},  {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},         {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},        {QLocale::English, QLocale::India, 16393},
    {QLocale::English, QLocale::Singapore, 18441},     {QLocale::C, QLocale::AnyTerritory, 1033},
    {QLocale::German, QLocale::Germany, 1031},         {QLocale::French, QLocale::France, 1036},
    {QLocale::Spanish, QLocale::Spain, 3082},          {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Japanese, QLocale::Japan, 1041},         {QLocale::Korean, QLocale::SouthKorea, 1042},
    {QLocale::Russian, QLocale::Russia, 1049},         {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},    {QLocale::Dutch, QLocale::Netherlands, 1043},
};
constexpr int kCustomLocaleId = 0x0C00;  // a locale without an id of its own
}  // namespace

// An exact language and country match returns at once; otherwise the first row of the language is
// remembered. Chinese for Malaysia thus gives 1028 in the traditional script and 2052 in the
// simplified one, and a language without any row, such as Polish, gives kCustomLocaleId.
int languageIdOf(const QLocale& locale) {
  const LocaleId* first = nullptr;
  for (const LocaleId& l : kLocaleIds) {
    if (l.language != locale.language()) continue;
    if (l.territory == locale.territory()) return l.id;
    if (!first) first = &l;
  }
  // Chinese in the traditional script outside the rows above reads as Taiwan's.
  if (locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalChineseScript) return 1028;
  return first ? first->id : kCustomLocaleId;
}

int systemLanguageId() { return languageIdOf(QLocale::system()); }

// Just the value 1 for Remote turns remote mode on. DefDB goes into DBToken, and User is not
// copied to the session record.
void applyClientSettings(const ClientSettings& s, int systemLang) {
  UserInfo.Host = s.Host;
  UserInfo.ConPort = s.ConPort;
  UserInfo.ConType = s.ConType;
  UserInfo.LangID = s.DefLng == 0 ? systemLang : s.DefLng;
  UserInfo.IsRemote = s.Remote == 1;
  UserInfo.DBToken = s.DefDB;
}

}  // namespace fis::app
