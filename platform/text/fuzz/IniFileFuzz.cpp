// An ini file from outside: parsed as text and loaded as a GBK file, every value read back.
#include <exception>

#include "FuzzTarget.h"
#include "IniFile.h"

using fis::text::IniEncoding;
using fis::text::IniFile;

namespace {

void readAll(const IniFile& ini) {
  for (const auto& section : ini.sections())
    for (const auto& key : ini.keys(section)) {
      (void)ini.readString(section, key);
      (void)ini.readInteger(section, key, 0);
      (void)ini.readBool(section, key, false);
    }
  (void)ini.toText();
}

}  // namespace

FISCANA_FUZZ_TARGET(ini_file) {
  try {
    IniFile ini;
    ini.parse(fis::fuzz::textOf(data, size));
    readAll(ini);
  } catch (const std::exception&) {
  }
  try {
    fis::fuzz::ScratchFile file(".ini");
    file.write(data, size);
    IniFile ini(file.path(), IniEncoding::Gbk);
    ini.load();
    readAll(ini);
  } catch (const std::exception&) {
  }
  return 0;
}
