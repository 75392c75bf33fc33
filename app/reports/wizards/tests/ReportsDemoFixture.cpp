/*
 * Gives each test its own copy of the demo data and removes it afterwards. SetUp points the
 * session at the copy, resets the link purpose and system type, and installs a modal runner that
 * notes each dialog's object name and lets onModal answer for the user. TearDown takes the runner
 * out first, because it captures the fixture.
 */
#include "ReportsDemoFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "LedgerLinks.h"
#include "ModalValue.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::reports::testing {

namespace fs = std::filesystem;

namespace {

}  // namespace

void ReportsDemoTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  folder = app::testing::copyOfDemo(kPassword);
  base_ = fs::path(folder).parent_path().string();
  std::string why;
  // A failed assertion leaves SetUp here, before the lookups and the modal runner exist.
  ASSERT_TRUE(app::testing::useDemo(folder, "", &why)) << why;
  lookups = std::make_unique<TLocalCds>();
  SetLinkPurpose(0);
  SetCurrentSystemType(0);
  app::setModalRunner([this](QDialog* d) {
    modalShown.push_back(d->objectName().toStdString());
    // Without a hook the dialog counts as rejected at once, so no test waits for a user.
    return onModal ? onModal(d) : int(QDialog::Rejected);
  });
}

void ReportsDemoTest::TearDown() {
  app::setModalRunner(nullptr);
  lookups.reset();
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
  // Each copy of the demo is tens of megabytes: a passed test leaves none behind.
  if (!HasFailure() && !base_.empty()) fs::remove_all(base_);
}

std::vector<std::string> ReportsDemoTest::rows(const std::string& sql) { return app::testing::queryRows(sql); }

std::string ReportsDemoTest::scalar(const std::string& sql) { return app::testing::queryScalar(sql); }

void ReportsDemoTest::exec(const std::string& sql) { app::SQLCmd(sql); }

bool ReportsDemoTest::shown(const std::string& text) const {
  const auto t = shownTexts();
  return std::find(t.begin(), t.end(), text) != t.end();
}

std::string ReportsDemoTest::screenshot(QWidget* w, const std::string& name) {
  const std::string dir = std::string(std::getenv("FISCANA_BIN")) + "/../screenshots";
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  w->show();
  // Several rounds of events let layout and painting settle before the window is grabbed.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  w->grab().save(QString::fromStdString(path), "PNG");
  return path;
}

}  // namespace fis::reports::testing
