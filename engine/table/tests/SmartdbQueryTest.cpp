// smartdb catalogue create, append and query end to end, as a user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TableFixture.h"

namespace fis::engine::test {
namespace {

struct ToolRun {
  // The exit code, or -1 when the command did not end by a normal exit.
  int code;
  std::string out, err;
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, not
// an error.
std::string slurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Single quotes keep the shell from acting on characters such as the < and > in "Fstate<>1". A
// quote inside closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Each run overwrites out.txt and err.txt in dir and reads them back before returning, so runs
// that share a directory must follow one another.
ToolRun smartdb(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  // Without this variable the tool is looked for in the current directory.
  const char* bin = std::getenv("FISCANA_BIN");
  std::string cmd = shellQuoted(std::string(bin ? bin : ".") + "/smartdb");
  for (const auto& a : args) cmd += " " + shellQuoted(a);
  std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
  cmd += " >" + shellQuoted(out) + " 2>" + shellQuoted(err);
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurpFile(out), slurpFile(err)};
}

// A newline at the very end adds no empty line, so the size equals the number of rows printed.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(TableSmartdb, CatalogueCreateAppendAndQuery) {
  auto dir = tableTestDir("Smartdb");
  std::string file = (dir / "c.dat").string();
  ASSERT_EQ(smartdb(dir, {"catalogue", "create", file, "--password", "pw"}).code, 0);
  const char* rows[][2] = {{"001", "0"}, {"002", "1"}, {"003", "0"}};
  for (auto& r : rows) {
    ToolRun a = smartdb(dir, {"append", file, "SetManage", std::string("Fnumber=") + r[0],
                          std::string("Fset=账套") + r[0], std::string("Fstate=") + r[1], "--password", "pw"});
    ASSERT_EQ(a.code, 0) << a.err;
  }
  ToolRun q = smartdb(dir, {"query", file, "SetManage", "--filter", "Fstate=0", "--password", "pw"});
  ASSERT_EQ(q.code, 0) << q.err;
  auto got = lines(q.out);
  ASSERT_EQ(got.size(), 2u) << q.out;
  // The tab shows that the number is the whole first column, not just the start of a longer value.
  EXPECT_EQ(got[0].substr(0, 4), "001\t");
  EXPECT_EQ(got[1].substr(0, 4), "003\t");
  EXPECT_NE(got[0].find("账套001"), std::string::npos);

  // In the order of the code index, descending codes first when appended so.
  ToolRun byIndex = smartdb(dir, {"query", file, "SetManage", "--index", "Fnumber", "--filter", "Fstate<>1",
                              "--header", "--password", "pw"});
  ASSERT_EQ(byIndex.code, 0) << byIndex.err;
  auto all = lines(byIndex.out);
  // One header line, then 001 and 003; 002 has state 1 and is filtered out.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].substr(0, 8), "Fnumber\t");

  ToolRun bad = smartdb(dir, {"query", file, "SetManage", "--filter", "Fstate=0", "--password", "bad"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("Access denied"), std::string::npos) << bad.err;
  // Nothing may reach standard output before the password has been checked.
  EXPECT_EQ(bad.out, "");
  // Leaving the password out is refused in the same way as giving a wrong one.
  ToolRun none = smartdb(dir, {"query", file, "SetManage"});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("Access denied"), std::string::npos) << none.err;
  // The comparison has no right side, so the filter parser's message must reach the user through
  // standard error.
  ToolRun wrongFilter = smartdb(dir, {"query", file, "SetManage", "--filter", "Fstate=", "--password", "pw"});
  EXPECT_EQ(wrongFilter.code, 1);
  EXPECT_NE(wrongFilter.err.find("Expression expected but nothing found"), std::string::npos);

  ToolRun sets = smartdb(dir, {"catalogue", "sets", file, "--password", "pw"});
  ASSERT_EQ(sets.code, 0) << sets.err;
  // 001 and 003 have state 0; the header option is not given, so each line is a set.
  EXPECT_EQ(lines(sets.out).size(), 2u);
  EXPECT_NE(smartdb(dir, {"catalogue", "create", file}).code, 0);  // never replaces a file
}

}  // namespace
}  // namespace fis::engine::test
