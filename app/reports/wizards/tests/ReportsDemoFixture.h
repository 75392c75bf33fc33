// A session on a copy of a fresh demo account set (embedded Firebird, made once per test program
// by fiscana-demo) served by the local data-access server, with its ledger links, the lookup data
// module and modal dialogs run by a hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../core/tests/FakeData.h"
#include "LocalCds.h"

class QDialog;
class QWidget;

namespace fis::reports::testing {

class ReportsDemoTest : public app::testing::SessionTest {
 public:
  static constexpr const char* kPassword = "fetch-Pass.1";

 protected:
  void SetUp() override;
  void TearDown() override;

  static std::vector<std::string> rows(const std::string& sql);  // fields joined by " "
  static std::string scalar(const std::string& sql);             // "<none>" without rows
  static void exec(const std::string& sql);
  // Saves a picture of the window to build/screenshots/<name>.png.
  static std::string screenshot(QWidget* w, const std::string& name);
  // The message texts shown so far.
  std::vector<std::string> shownTexts() const { return messages->texts(); }
  bool shown(const std::string& text) const;

  std::function<int(QDialog*)> onModal;  // none set: rejected
  std::vector<std::string> modalShown;
  std::string folder;  // the config folder
  std::string base_;
  std::unique_ptr<TLocalCds> lookups;
};

}  // namespace fis::reports::testing
