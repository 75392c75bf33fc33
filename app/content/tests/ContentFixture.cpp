#include "ContentFixture.h"

#include <cstdlib>

#include "ContentSource.h"
#include "DataClient.h"
#include "com/MessageService.h"

namespace fis::content::testing {

namespace {
constexpr const char* kPassword = "content-Pass.1";

class YesToAll : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override {
    return r.buttons == com::MsgButtons::YesNo || r.buttons == com::MsgButtons::YesNoCancel ? com::kIdYes
                                                                                            : r.defaultButton;
  }
};
}  // namespace

std::string SourceContentRoot() { return std::string(std::getenv("FISCANA_SOURCE")) + "/app/content/standard"; }

void ContentSetTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  com::installMessageService(std::make_shared<YesToAll>());
  demo = app::testing::copyOfDemo(kPassword);
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(demo, "", &why)) << why;
}

void ContentSetTest::TearDown() {
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

void ContentSetTest::apply() { ApplyContent(SourceContentRoot()); }

}  // namespace fis::content::testing
