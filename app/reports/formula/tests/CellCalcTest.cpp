/*
 * Tests the cellcalc program from outside, as a process started through the shell, by its standard
 * output and exit status. FISCANA_BIN must name the directory holding the program;
 * FISCANA_TEST_TMP may name one for the input files. Each case writes its sheets as CSV files and
 * passes their paths as arguments.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string tmpDir() {
  const char* d = std::getenv("FISCANA_TEST_TMP");
  std::string dir = d ? d : "/tmp";
  std::system(("mkdir -p '" + dir + "'").c_str());
  return dir;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  // Inside single quotes the shell takes everything literally except the quote itself, which is
  // closed, escaped and reopened, so formulas with "$", "*" or double quotes arrive unchanged.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Outcome {
  std::string out;
  int status;
};

Outcome cellcalc(const std::vector<std::string>& args) {
  std::string cmd = quote(std::string(std::getenv("FISCANA_BIN")) + "/cellcalc");
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  int st = p ? pclose(p) : -1;
  // A program ended by a signal, or a pipe that failed to open, gives -1, which no case expects.
  return {out, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

std::string csv(const std::string& name, const std::string& content) {
  std::string path = tmpDir() + "/" + name;
  // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the statement,
  // so the file is complete before the program reads it.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace

TEST(CellCalc, PrintsValuesAndErrors) {
  std::string four = csv("four.csv", "4\n\n4\n\n");
  // In one pass A1 is calculated before A2 has a value, and the text "=A3+1" counts as 0, giving
  // 1. That pass sets A2 to 6, so a second one gives 7.
  std::string chain = csv("chain.csv", "=A2+1\n=A3+1\n5\n");
  std::string quoted = csv("quoted.csv", "\"1,234.50\",\"say \"\"hi\"\"\"\r\n2006/1/31,\"two\nlines\"\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"2^3^2"}, "512\n", 0},
      {{"FOO(1)"}, "error 13 at 1 FOO\n", 1},
      {{"=1 + FOO(2)"}, "error 13 at 5 FOO\n", 1},
      {{"1/0"}, "error 2 at 2\n", 1},
      {{"SIN(1"}, "error 10 at 6\n", 1},
      {{"--cells", four, "AVERAGE(A1:A4)"}, "2\n", 0},
      {{"--cells", four, "ROW"}, "5\n", 0},  // the first cell below the data
      {{"--cells", four, "--at", "C2", "ROW*10+COL"}, "23\n", 0},
      {{"--cells", chain, "--at", "A1"}, "1\n", 0},
      {{"--cells", chain, "--at", "A1", "--passes", "2"}, "7\n", 0},
      {{"--cells", chain, "--at", "A3"}, "5\n", 0},
      {{"--cells", quoted, "A1*2"}, "2469\n", 0},
      {{"--cells", quoted, "B1"}, "say \"hi\"\n", 0},
      {{"--cells", quoted, "YEAR(A2)"}, "2006\n", 0},
      {{"--cells", quoted, "LEN(B2)"}, "9\n", 0},
      {{"--decimal-comma", "SUM(1,5;2)"}, "3.5\n", 0},
      {{"UPPER(\"abc\")"}, "ABC\n", 0},
      {{"1/3"}, "0.333333333333333\n", 0},
      {{"ACCT(\"1001\")"}, "0\n", 0},
      {{"--passes", "x", "1"}, "", 2},
      {{"--at", "1A", "1"}, "", 2},
      {{"--merge", "A1", "1"}, "", 2},
      {{"--comment", "A1"}, "", 2},
      {{"--comment", "ZZ999", "x", "1"}, "", 2},
      {{"--cells", tmpDir() + "/missing.csv", "1"}, "", 2},
  };
  // The last argument, usually the formula, labels a failing case.
  for (const auto& c : cases) {
    Outcome r = cellcalc(c.args);
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.status, c.status) << c.args.back();
  }
}

TEST(CellCalc, SavesAScreenshot) {
  std::string cells = csv("shot.csv", "Item,Amount\nCash,1234.5\nBank,=B2*2\nBad,=1/0\n");
  std::string png = tmpDir() + "/cellcalc-shot.png";
  // Removes the image of an earlier run, which would otherwise satisfy the check.
  std::remove(png.c_str());
  Outcome r =
      cellcalc({"--cells", cells, "--merge", "A5:B5", "--comment", "B3", "twice", "--screenshot", png, "SUM(B2:B3)"});
  // B3 is 2469, twice 1234.5, and the sum of both is 3703.5.
  EXPECT_EQ(r.out, "3703.5\n");
  std::ifstream f(png, std::ios::binary);
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file has these letters in its second to fourth bytes. If the file is missing, sig stays
  // zero and the comparison fails.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}
