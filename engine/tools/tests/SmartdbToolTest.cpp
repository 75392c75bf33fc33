#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
  int code;
  std::string out;
};

std::string bin() { return std::string(std::getenv("FISCANA_BIN")) + "/smartdb"; }

fs::path tmpDir() {
  fs::path d = fs::path(std::getenv("FISCANA_TEST_TMP")) / "engine_smartdb";
  fs::create_directories(d);
  return d;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Result run(const std::vector<std::string>& args) {
  std::string cmd = quote(bin());
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  return {WEXITSTATUS(st), out};
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) {
  std::ofstream out(p, std::ios::binary);
  out << s;
}

TEST(SmartdbTool, HashAndPasswordCheck) {
  struct C {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"hash", "sha0", "abc"}, 0, "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880\n"},
      {{"pwcheck", "abc"}, 0, "AWS4qRTNKl50xPf/CCxNl/Ht+I=\n"},
      {{"hash", "crc32", "123456789"}, 0, "CBF43926\n"},
      {{"hash", "md5", "x"}, 2, ""},
      {{"nosuch"}, 2, ""},
      {{"cipher", "9", "pw", "encrypt", "a", "b"}, 2, ""},
  };
  for (const C& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << ": " << r.out;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
  }
}

TEST(SmartdbTool, CodecAndCipherRoundTripFiles) {
  fs::path d = tmpDir();
  std::string data;
  std::mt19937 rng(4);
  for (int i = 0; i < 9000; ++i) data += (i % 5) ? char('a' + i % 7) : char(rng());
  spit(d / "in.bin", data);
  for (const char* codec : {"Zip", "ZLIB", "zlib"}) {
    ASSERT_EQ(run({"codec", codec, "compress", (d / "in.bin").string(), (d / "c.bin").string()}).code, 0) << codec;
    EXPECT_LT(fs::file_size(d / "c.bin"), data.size()) << codec;
    ASSERT_EQ(run({"codec", codec, "decompress", (d / "c.bin").string(), (d / "out.bin").string()}).code, 0);
    EXPECT_EQ(slurp(d / "out.bin"), data) << codec;
  }
  for (const char* mode : {"0", "1", "2", "3", "4"}) {
    ASSERT_EQ(run({"cipher", mode, "pw", "encrypt", (d / "in.bin").string(), (d / "e.bin").string()}).code, 0);
    EXPECT_NE(slurp(d / "e.bin"), data) << mode;
    ASSERT_EQ(run({"cipher", mode, "pw", "decrypt", (d / "e.bin").string(), (d / "out.bin").string()}).code, 0);
    EXPECT_EQ(slurp(d / "out.bin"), data) << mode;
  }
  // Corrupt input is an error, not partial output.
  spit(d / "bad.bin", std::string("\x10\x00\x00\x00garbage", 11));
  Result r = run({"codec", "Zip", "decompress", (d / "bad.bin").string(), (d / "out.bin").string()});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("corrupt"), std::string::npos) << r.out;
  r = run({"codec", "LZ4", "compress", (d / "in.bin").string(), (d / "out.bin").string()});
  EXPECT_NE(r.out.find("Compression algorithm module 'LZ4' not found"), std::string::npos) << r.out;
}

}  // namespace
