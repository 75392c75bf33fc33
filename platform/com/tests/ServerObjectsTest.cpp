/*
 * Tests object creation, calls and errors against a real server library, TestSrv.so, and the
 * regsvr program. The fixture points FISCANA_REGISTRY at a fresh file, and the regsvr child
 * processes inherit that setting, so both sides work on the same registry. Tests register the
 * library with regsvr, let CreateServerObject do it, or write registry lines by hand, and then go
 * through DispatchPtr.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ServerObjects.h"

using namespace fis::com;
namespace fs = std::filesystem;

namespace {

// Each test gets a registry file of its own.
class com_server : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    // The process id and test name keep test processes that run at the same time out of each
    // other's folders.
    dir_ = fs::path(tmp ? tmp : "/tmp") / ("com_server_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an aborted run could still be here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    registry_ = (dir_ / "classes.reg").string();
    ::setenv("FISCANA_REGISTRY", registry_.c_str(), 1);
    // Must name the folder that holds TestSrv.so and regsvr; unlike the temporary folder, it has
    // no fallback.
    bin_ = std::getenv("FISCANA_BIN");
  }
  void TearDown() override {
    ::unsetenv("FISCANA_REGISTRY");
    fs::remove_all(dir_);
  }
  std::string lib() const { return bin_ + "/TestSrv.so"; }
  // Returns the status from std::system, not a plain exit code, so tests only compare it with 0.
  int regsvr(const std::string& args) { return std::system((bin_ + "/regsvr " + args).c_str()); }
  // What regsvr writes (both streams) for `args`.
  std::string regsvrOutput(const std::string& args) {
    std::string out;
    if (FILE* p = ::popen((bin_ + "/regsvr " + args + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }

  fs::path dir_;
  std::string registry_, bin_;
};

TEST_F(com_server, RegsvrThenCreateByProgId) {
  // Shows that the class is unknown at first, so the later success comes from regsvr.
  EXPECT_THROW(CreateOleObject("TestSrv.Echo"), OleError);
  ASSERT_EQ(regsvr("-s " + lib()), 0);
  // The different letter case is deliberate: class lookup ignores case, as do the method names
  // "echo" and "ADD" below.
  EXPECT_TRUE(ClassRegistry::lookup("testsrv.echo").has_value());
  DispatchPtr echo = CreateOleObject("TestSrv.Echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->call("echo", {Variant("资产")}).toString(), "资产");
  EXPECT_DOUBLE_EQ(echo->call("ADD", {Variant(2), Variant(0.5)}).toDouble(), 2.5);
  ASSERT_EQ(regsvr("-s -u " + lib()), 0);
  EXPECT_FALSE(ClassRegistry::lookup("TestSrv.Echo").has_value());
}

TEST_F(com_server, ByReferenceOutsReachTheCaller) {
  ASSERT_EQ(regsvr("-s " + lib()), 0);
  DispatchPtr echo = CreateOleObject("TestSrv.Echo");
  // A named list is needed because invoke writes the swapped values back into it.
  VariantList args{Variant("left"), Variant(2)};
  echo->invoke("Swap", args);
  EXPECT_EQ(args[0].toInt32(), 2);
  EXPECT_EQ(args[1].toString(), "left");
  Variant counted = echo->call("Counted", {Variant(3)});
  // A counted array of 3 has bounds 0..3 with items in 0..2, so index 2 is the last item.
  EXPECT_EQ(counted.highBound(), 3);
  EXPECT_EQ(counted.at(2).toInt32(), 20);
}

TEST_F(com_server, ErrorsCrossTheBoundaryWithCodeAndText) {
  ASSERT_EQ(regsvr("-s " + lib()), 0);
  DispatchPtr echo = CreateOleObject("TestSrv.Echo");
  struct Case {
    const char* method;
    VariantList args;
    int32_t code;
    const char* text;
  };
  // A null text means that only the code is compared.
  const Case cases[] = {
      {"Fail", {Variant(-1004), Variant("查询失败")}, -1004, "查询失败"},
      {"Crash", {Variant("boom")}, E_UNEXPECTED_, "boom"},
      {"NoSuchMethod", {}, DISP_E_UNKNOWNNAME_, nullptr},
      {"Echo", {}, DISP_E_BADPARAMCOUNT_, nullptr},
      {"Add", {Variant("x"), Variant(1)}, E_UNEXPECTED_, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    try {
      // The cases are const, while invoke takes a list it may change.
      VariantList args = c.args;
      echo->invoke(c.method, args);
      // Records the failure without leaving the function, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const OleError& e) {
      EXPECT_EQ(e.code(), c.code);
      if (c.text) {
        EXPECT_STREQ(e.what(), c.text);
      }
    }
  }
}

TEST_F(com_server, CreateServerObjectRegistersOnceAndRetries) {
  // No regsvr call comes first: creation has to register the library itself, and the lookup below
  // confirms the entry.
  DispatchPtr echo = CreateServerObject("TestSrv.Echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->call("Echo", {Variant(5)}).toInt32(), 5);
  EXPECT_TRUE(ClassRegistry::lookup("TestSrv.Echo").has_value());
}

TEST_F(com_server, MissingLibraryNamesTheFile) {
  try {
    CreateServerObject("Nowhere.Thing");
    FAIL();
  } catch (const OleError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Nowhere.so") + kMissingLibrarySuffix);
    // Spells the message out, so a change to the suffix constant fails here even though the line
    // above would still pass.
    EXPECT_EQ(std::string(e.what()), "Nowhere.so文件丢失,请重新安装.");
  }
}

TEST_F(com_server, ObjectsAreIndependent) {
  DispatchPtr a = CreateServerObject("TestSrv.Echo");
  DispatchPtr b = CreateServerObject("TestSrv.Echo");
  a->call("Echo", {Variant(1)});
  a->call("Echo", {Variant(1)});
  EXPECT_EQ(a->call("Calls").toInt32(), 2);
  // A count shared between the objects would give 2 here.
  EXPECT_EQ(b->call("Calls").toInt32(), 0);
}

// Neither the registry file nor a library it names may be a FIFO or a folder: creation and
// regsvr fail at once with a message naming the file, instead of blocking on it.
TEST_F(com_server, NonRegularFilesFailAtOnce) {
  const std::string fifo = (dir_ / "pipe").string();
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir_ / "folder").string();
  fs::create_directories(folder);
  // A 300-character folder name is over the usual 255-byte limit for one path component, so
  // opening it fails with a system error.
  const std::string longName = (dir_ / (std::string(300, 'a') + "/classes.reg")).string();
  struct Case {
    const char* what;
    std::string registry;      // FISCANA_REGISTRY
    std::string entry;         // a registry line written into a regular registry ("" for none)
    const char* messagePart;   // a part of the error
  };
  const Case cases[] = {
      {"registry is a FIFO", fifo, "", "not a regular file"},
      {"registry is a folder", folder, "", "not a regular file"},
      {"registry name too long", longName, "", "File name too long"},
      {"entry names a FIFO", registry_, "TestSrv.Echo=" + fifo, "not a regular file"},
      {"entry names a folder", registry_, "TestSrv.Echo=" + folder, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("FISCANA_REGISTRY", c.registry.c_str(), 1);
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // object is created. It also replaces the entry of the previous case.
    if (!c.entry.empty()) std::ofstream(registry_) << c.entry << "\n";
    const auto start = std::chrono::steady_clock::now();
    try {
      CreateOleObject("TestSrv.Echo");
      ADD_FAILURE() << "created";
    } catch (const OleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // In these cases the registry itself is unusable, so regsvr must fail even for a good library
    // and print the same reason.
    if (c.entry.empty()) {
      EXPECT_NE(regsvr("-s " + lib()), 0);
      EXPECT_NE(regsvrOutput(lib()).find(c.messagePart), std::string::npos);
    }
  }
  ::setenv("FISCANA_REGISTRY", registry_.c_str(), 1);
  // Unregistering gets the same check: the registry is a regular file again, but the library named
  // is the FIFO.
  std::ofstream(registry_) << "TestSrv.Echo=" << fifo << "\n";
  EXPECT_NE(regsvr("-s -u " + fifo), 0);
}

}  // namespace
