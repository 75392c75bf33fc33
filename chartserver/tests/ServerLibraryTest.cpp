// Pellow.so as scripts reach it: registered, created by ProgID, called late-bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ClipboardService.h"
#include "PacketFixture.h"
#include "ServerObjects.h"

namespace fis::pellow {
namespace {

namespace fs = std::filesystem;

// Drives the built Pellow.so through its whole life as a registered server: register, create by
// ProgID, call, unregister. SetUp points FISCANA_REGISTRY at a registry file of the test's own and
// must run before anything is registered. The steps of the test depend on their order, since
// creation has to fail before registration and lookup has to fail after unregistration.
class PellowServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    dir_ = fs::path(tmp ? tmp : "/tmp") / "pellow_server";
    fs::create_directories(dir_);
    // A file left by an earlier run would already hold the classes, and the first CreateOleObject
    // would then not raise.
    fs::remove(dir_ / "classes.reg");
    setenv("FISCANA_REGISTRY", (dir_ / "classes.reg").c_str(), 1);
    library_ = com::programFolder() + "/Pellow.so";
  }
  fs::path dir_;
  std::string library_;
};

TEST_F(PellowServerTest, RegistersBothClassesAndCreatesThemByProgId) {
  ASSERT_TRUE(fs::exists(library_)) << library_;
  EXPECT_THROW(com::CreateOleObject("Pellow.CoExpTrans"), com::OleError);  // not registered yet
  ASSERT_EQ(com::registerServerLibrary(library_), com::S_OK_);
  EXPECT_TRUE(com::ClassRegistry::lookup("Pellow.CoChart").has_value());

  com::DispatchPtr exp = com::CreateOleObject("Pellow.CoExpTrans");
  exp->setProperty("CurrentYear", 2006);
  exp->setProperty("CurrentMonth", 2);
  // With February 2006 set, three months back is November 2005.
  EXPECT_EQ(exp->call("GetValueMonth", {"x_3"}), com::Variant("2005年11月"));
  try {
    exp->call("GetXlsRow", {"A1B"});
    FAIL();
  } catch (const com::OleError& e) {
    EXPECT_EQ(e.code(), com::E_UNEXPECTED_);
    EXPECT_STREQ(e.what(), "'1B' is not a valid integer value");
  }

  com::DispatchPtr chart = com::CreateOleObject("Pellow.CoChart");
  // Emptied first, so that the picture measured below can only come from this ReDraw.
  ClipboardService::clear();
  com::VariantList args{testing::chartPacket({{"饼图", 1, 1, "甲", "", 1}, {"饼图", 1, 1, "乙", "", 2}}), com::Variant()};
  chart->invoke("ReDraw", args);
  EXPECT_EQ(ClipboardService::image().size(), QSize(400, 250));  // drawn inside the library, read here

  ASSERT_EQ(com::unregisterServerLibrary(library_), com::S_OK_);
  EXPECT_FALSE(com::ClassRegistry::lookup("Pellow.CoChart").has_value());
}

}  // namespace
}  // namespace fis::pellow
