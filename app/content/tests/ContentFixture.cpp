/*
 * Gives each test an open session on a demo account set, with helpers that bring the standard
 * content into it. SetUp installs the message service before it opens the folder that the virtual
 * makeDemo returns, so a derived class can swap the folder alone. Content is written in-process
 * only when a test calls apply.
 */
#include "ContentFixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ContentSource.h"
#include "ToolMain.h"
#include "DataClient.h"
#include "com/MessageService.h"

namespace fis::content::testing {

namespace {
constexpr const char* kPassword = "content-Pass.1";

}  // namespace

std::string SourceContentRoot() { return std::string(std::getenv("FISCANA_SOURCE")) + "/app/content/standard"; }

void ContentSetTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  com::installMessageService(std::make_shared<app::YesToAllMessages>());
  demo = makeDemo();
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
}

void ContentSetTest::TearDown() {
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

std::string ContentSetTest::makeDemo() { return app::testing::copyOfDemo(kPassword); }

std::string ContentSetTest::standardContentDemo() {
  // The initialiser runs once and later calls share its folder. If the tool fails, the throw
  // leaves the static unset and the next call tries again.
  static const std::string dir = [] {
    const std::string d = app::testing::freshFolder("content_standard_demo");
    std::filesystem::remove_all(d);
    const std::string command = std::string(std::getenv("FISCANA_BIN")) + "/fiscana-demo " + d +
                                " --admin-password " + kPassword + " > " + d + ".log 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("fiscana-demo failed: see " + d + ".log");
    return d;
  }();
  return dir;
}

void ContentSetTest::apply() { ApplyContent(SourceContentRoot()); }

}  // namespace fis::content::testing
