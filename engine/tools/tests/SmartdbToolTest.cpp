/*
 * Runs the built smartdb program as a child process through the shell and checks its exit code and
 * printed text, so argument parsing and the engine are tested together. run() quotes the
 * arguments, starts the program and collects both output streams; the tests write their input
 * files with spit() and compare results with slurp(). The environment must give FISCANA_BIN and
 * FISCANA_TEST_TMP. The tests share one scratch folder that is not emptied, so a test that creates
 * a database first removes what an earlier run left.
 */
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
  // Holds stdout and stderr together, so error messages can be searched for here as well.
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
  // A single quote cannot stand inside single quotes in the shell, so it closes the string, adds
  // an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Result run(const std::vector<std::string>& args) {
  std::string cmd = quote(bin());
  for (const auto& a : args) cmd += " " + quote(a);
  // Sends stderr down the same pipe, because popen reads only stdout.
  cmd += " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The output has been read to its end by now, so the child is not left blocked on a full pipe
  // while pclose waits for it.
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
    // An empty expected text means that only the exit code matters, as for the usage errors with
    // code 2.
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
  }
}

TEST(SmartdbTool, CodecAndCipherRoundTripFiles) {
  fs::path d = tmpDir();
  std::string data;
  std::mt19937 rng(4);
  // Every fifth byte is random and the others repeat seven letters, so the data holds awkward
  // bytes yet still shrinks, which the size check below needs. The fixed seed gives the same data
  // on each run.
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
  // Bad data is a failed run, code 1, not a usage error, code 2.
  Result r = run({"codec", "Zip", "decompress", (d / "bad.bin").string(), (d / "out.bin").string()});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("corrupt"), std::string::npos) << r.out;
  r = run({"codec", "LZ4", "compress", (d / "in.bin").string(), (d / "out.bin").string()});
  EXPECT_NE(r.out.find("Compression algorithm module 'LZ4' not found"), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST(SmartdbTool, CreateAppendDumpDelete) {
  fs::path d = tmpDir();
  spit(d / "schema.txt", R"(# catalogue-like
table SetManage
  field FID autoinc
  field FName string 40
  field FState integer
  field FDate date
  field FMemo memo
  index pk FID primary
  index name FName unique caseinsensitive
table Other
  field X integer
)");
  // extra goes to create only, and pw to each later command. The second variant gives a password
  // without --encrypt, so createCmd fills in the default cipher name.
  struct Variant {
    std::vector<std::string> extra;
    std::vector<std::string> pw;
  } variants[] = {
      {{}, {}},
      {{"--password", "abc", "--compress", "Zip"}, {"--password", "abc"}},
      {{"--password", "abc", "--encrypt", "5akxtqj", "--compress", "ZLIB", "--cipher-mode", "3", "--verify"},
       {"--password", "abc"}},
  };
  int n = 0;
  for (const Variant& v : variants) {
    std::string db = (d / ("cat" + std::to_string(n++) + ".dat")).string();
    // create refuses an existing file, so a leftover from an earlier run would fail the first
    // call.
    fs::remove(db);
    std::vector<std::string> create = {"create", db, "--schema", (d / "schema.txt").string()};
    create.insert(create.end(), v.extra.begin(), v.extra.end());
    Result r = run(create);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(run(create).code, 0);  // never replaces a file
    // The password can go at the end because the tool takes options from any position.
    auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), v.pw.begin(), v.pw.end());
      return run(args);
    };
    r = with({"tables", db});
    EXPECT_EQ(r.out, "SetManage\nOther\n");
    // The lower-case table name must still find SetManage. Record numbers start at 0.
    EXPECT_EQ(with({"append", db, "setmanage", "FName=账套一", "FState=0", "FDate=2026-12-18", "FMemo=备注\tline"}).out, "0\n");
    EXPECT_EQ(with({"append", db, "SetManage", "FName=second", "FState=1"}).out, "1\n");
    // The index on FName is unique and ignores case, so SECOND collides with second.
    r = with({"append", db, "SetManage", "FName=SECOND"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Invalid unique field value 'SECOND'"), std::string::npos) << r.out;
    // A value that does not parse as an integer gives code 1: the arguments had the right form,
    // and the failure came later.
    r = with({"append", db, "SetManage", "FState=abc"});
    EXPECT_EQ(r.code, 1) << r.out;
    r = with({"append", db, "SetManage", "NoField=1"});
    EXPECT_NE(r.out.find("Field 'NoField' not found"), std::string::npos) << r.out;
    EXPECT_EQ(with({"delete", db, "SetManage", "1"}).code, 0);
    // Deleting a record that is already deleted must fail.
    EXPECT_EQ(with({"delete", db, "SetManage", "1"}).code, 1);
    // The number of the deleted record 1 is not used again, and the rejected appends took none.
    EXPECT_EQ(with({"append", db, "SetManage", "FName=third"}).out, "2\n");
    r = with({"dump", db, "SetManage"});
    // FID 3 on the last row shows that the rejected appends used up no autoinc value either:
    // second had 2. That row also fixes how unset fields print: integer 0, date 0000-12-31 and an
    // empty memo. The memo's tab appears as a backslash and a t.
    EXPECT_EQ(r.out,
              "#\tFID\tFName\tFState\tFDate\tFMemo\n"
              "0\t1\t账套一\t0\t2026-12-18\t备注\\tline\n"
              "2\t3\tthird\t0\t0000-12-31\t\n") << r.out;
    r = with({"dump", db, "Missing"});
    EXPECT_NE(r.out.find("Table 'Missing' not found"), std::string::npos);
    // The first variant has no password, so there is nothing to get wrong and its text may stand
    // in the file.
    if (!v.pw.empty()) {
      r = run({"dump", db, "SetManage", "--password", "wrong"});
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.out.find("Access denied"), std::string::npos) << r.out;
      // The encrypted file does not hold the name in the clear.
      EXPECT_EQ(slurp(db).find("third"), std::string::npos);
    }
  }
}

TEST(SmartdbTool, SchemaErrorsNameTheLine) {
  fs::path d = tmpDir();
  struct C {
    const char* schema;
    const char* message;
  } cases[] = {
      {"field A integer\n", "schema line 1"},
      {"table T\n field A integer\n field B nosuchtype\n", "schema line 3: unknown field type 'nosuchtype'"},
      {"table T\n field A string\n", "schema line 2: a text field needs a size"},
      {"table T\n field A integer\n index i B\n", "schema line 3: index field 'B'"},
      {"table T\n", "needs 1 to 96 fields"},
  };
  int n = 0;
  for (const C& c : cases) {
    spit(d / "bad.txt", c.schema);
    std::string db = (d / ("bad" + std::to_string(n++) + ".dat")).string();
    fs::remove(db);
    Result r = run({"create", db, "--schema", (d / "bad.txt").string()});
    EXPECT_EQ(r.code, 1) << c.schema;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // The schema is parsed before the database is created, so a rejected schema must leave no file
    // behind.
    EXPECT_FALSE(fs::exists(db));
  }
}

}  // namespace
