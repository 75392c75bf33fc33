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
std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

const std::string& demoTemplate() {
  static std::string dir;
  if (!dir.empty()) return dir;
  // One per test program: programs run side by side.
  const std::string d = app::testing::freshFolder(std::string(program_invocation_short_name) + "_template") + "/demo";
  if (QProcess::execute(QString::fromStdString(bin("fiscana-demo")),
                        {QString::fromStdString(d), "--admin-password", ReportsDemoTest::kPassword}) != 0)
    throw std::runtime_error("fiscana-demo failed");
  dir = d;
  return dir;
}
}  // namespace

void ReportsDemoTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string base = app::testing::freshFolder(std::string(program_invocation_short_name) + "_" +
                                                     info->test_suite_name() + "_" + info->name());
  base_ = base;
  folder = base + "/demo";
  fs::copy(demoTemplate(), folder, fs::copy_options::recursive);
  setenv("FISCANA_REGISTRY", (base + "/classes.reg").c_str(), 1);
  app::session().ConfigFolder = folder;
  app::UserInfo.IsRemote = false;
  ASSERT_TRUE(app::GetDBConfig().isArray()) << "no catalogue in " << folder;
  app::UserInfo.AcctSetIndex = 0;
  app::MakeDBToken(0);
  lookups = std::make_unique<TLocalCds>();
  SetLinkPurpose(0);
  SetCurrentSystemType(0);
  app::setModalRunner([this](QDialog* d) {
    modalShown.push_back(d->objectName().toStdString());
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

std::vector<std::string> ReportsDemoTest::rows(const std::string& sql) {
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL(sql, -1));
  std::vector<std::string> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) {
    std::vector<std::string> f;
    for (int i = 0; i < ds.fieldCount(); ++i) f.push_back(text::trim(ds.field(i).asString()));
    out.push_back(text::join(f, " "));
  }
  return out;
}

std::string ReportsDemoTest::scalar(const std::string& sql) {
  const auto r = rows(sql);
  return r.empty() ? std::string("<none>") : r[0];
}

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
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  w->grab().save(QString::fromStdString(path), "PNG");
  return path;
}

}  // namespace fis::reports::testing
