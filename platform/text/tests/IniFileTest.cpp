/*
 * Exercises IniFile through parsing, typed reads, and saving and loading in GBK. Most cases work
 * in memory, while the file cases use a folder named after the process id.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Gbk.h"
#include "IniFile.h"

using namespace fis::text;
namespace fs = std::filesystem;

namespace {

std::string tmpFile(const char* name) {
  const char* t = std::getenv("FISCANA_TEST_TMP");
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::path(t ? t : "/tmp") / ("text_ini_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

TEST(text_ini, CaseInsensitiveSectionsAndKeys) {
  IniFile ini;
  ini.parse("[Client]\r\nHost = 10.0.0.1\r\nConPort=211\r\n; comment\r\n[other]\nx=1,2,3\n");
  EXPECT_EQ(ini.readString("CLIENT", "host"), "10.0.0.1");
  EXPECT_EQ(ini.readInteger("client", "CONPORT", 0), 211);
  EXPECT_EQ(ini.readString("Other", "X"), "1,2,3");
  EXPECT_EQ(ini.readInteger("Client", "Missing", 7), 7);
  EXPECT_EQ(ini.readInteger("Client", "Host", 7), 7);  // not a number: default
  ini.writeString("client", "HOST", "h2");
  // Writing "HOST" replaced the value of "Host"; a case-sensitive match would have added a third
  // key.
  EXPECT_EQ(ini.keys("Client").size(), 2u);
  EXPECT_EQ(ini.readString("Client", "Host"), "h2");
}

TEST(text_ini, IntegerValues) {
  struct Case {
    const char* text;
    int expected;
  };
  // A leading zero stays decimal, so "010" is 10 and not octal 8. Trailing letters, "0x" without
  // digits and a value too big for a 32-bit int all give the default, here -1.
  const Case cases[] = {
      {"211", 211},   {"08", 8},         {"09", 9},       {"010", 10},   {"-07", -7},
      {"+5", 5},      {"0x1F", 31},      {"0X10", 16},    {"-0x10", -16}, {" 42 ", 42},
      {"0", 0},       {"12abc", -1},     {"0x", -1},      {"abc", -1},   {"", -1},
      {"99999999999", -1},
  };
  for (const auto& c : cases) {
    IniFile ini;
    ini.writeString("S", "K", c.text);
    EXPECT_EQ(ini.readInteger("S", "K", -1), c.expected) << "'" << c.text << "'";
  }
}

TEST(text_ini, GbkFileRoundTripAndAtomicSave) {
  std::string path = tmpFile("t.ini");
  {
    IniFile ini(path, IniEncoding::Gbk);
    ini.writeString("标题", "名称", "资产负债表");
    ini.writeInteger("Client", "DefLng", 2052);
    ini.save();
  }
  std::string raw = readWholeFile(path);
  // Looks at the raw bytes, since a load through the same class would also succeed if both
  // directions used the wrong encoding.
  EXPECT_NE(raw.find(utf8ToGbk("资产负债表")), std::string::npos);
  IniFile back(path, IniEncoding::Gbk);
  back.load();
  EXPECT_EQ(back.readString("标题", "名称"), "资产负债表");
  EXPECT_EQ(back.readInteger("client", "deflng", 0), 2052);
  // A save must leave no temporary file beside the target.
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(text_ini, MissingFileIsEmpty) {
  IniFile ini(tmpFile("none.ini"));
  ini.load();
  EXPECT_TRUE(ini.sections().empty());
  EXPECT_EQ(ini.readString("Client", "Host", "def"), "def");
}

}  // namespace
