/*
 * Gives each link test its own copy of the demo data, with no links or products in it, and helpers
 * to fill and query the tables. Modal dialogs are routed through a runner that notes their names
 * and returns an answer at once, so a test does not wait for a user. The runner, the link dialogs
 * and the session are shared by the whole process, which is why TearDown has to undo what SetUp
 * installed.
 */
#include "LinkFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <cerrno>
#include <filesystem>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "LedgerLinks.h"
#include "ModalValue.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::reports::testing {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPassword = "links-Pass.1";

}  // namespace

void LinkTest::SetUp() {
  SessionTest::SetUp();
  app::testing::ensureQtApp();
  app::session().factory = nullptr;
  folder = app::testing::copyOfDemo(kPassword);
  // A ledger file of the demo product that the links can open (the demo's own, or else a copy of
  // an account set).
  for (const auto& e : fs::directory_iterator(folder + "/DBlib"))
    if (!fs::exists(folder + "/DBlib/LEDGER001.FDB") && e.path().extension() == ".FDB") {
      fs::copy_file(e.path(), folder + "/DBlib/LEDGER001.FDB");
      // Leaves the loop once the copy is made, since whether a directory iterator sees a file
      // added during the walk is unspecified.
      break;
    }
  std::string why;
  ASSERT_TRUE(app::testing::useDemo(folder, "", &why)) << why;
  exec("delete from zq_DBList");
  exec("delete from zq_Vendor");
  lookups = std::make_unique<TLocalCds>();
  SetLinkPurpose(0);
  SetCurrentSystemType(0);
  resetLinkDialogs();
  // Without an onModal function the dialog counts as closed without OK. The name is recorded in
  // both cases, and modalShown keeps the order of opening.
  app::setModalRunner([this](QDialog* d) {
    modalShown.push_back(d->objectName().toStdString());
    return onModal ? onModal(d) : int(QDialog::Rejected);
  });
}

// The runner holds a pointer to this fixture, so it is removed first. The lookup lists are
// released while the session is still open, and the registry variable is cleared so that the next
// test does not inherit it.
void LinkTest::TearDown() {
  app::setModalRunner(nullptr);
  resetLinkDialogs();
  lookups.reset();
  app::CloseSession();
  unsetenv("FISCANA_REGISTRY");
  SessionTest::TearDown();
}

std::vector<std::string> LinkTest::rows(const std::string& sql) { return app::testing::queryRows(sql); }

std::string LinkTest::scalar(const std::string& sql) { return app::testing::queryScalar(sql); }

void LinkTest::exec(const std::string& sql) { app::SQLCmd(sql); }

// The order matters because tests choose products by row: fid runs from 1 to 8, so index 5 is the
// tax product with type 800, index 6 has type 6 and index 7 is the one that is announced but not
// yet offered.
void LinkTest::addProducts() {
  struct P {
    const char *vendor, *version, *type;
    int systemType;
  } products[] = {{"金蝶", "K/3", "总账", 1},         {"金蝶", "KIS标准版", "总账", 2}, {"金蝶", "KIS专业版", "总账", 3},
                  {"金蝶", "K/3 SQL", "总账", 4},     {"用友", "U8", "总账", 5},        {"Microsoft", "Access", "税务", 800},
                  {"演示", "演示账务", "总账", 6}, {"即将支持", "-", "总账", 7}};
  int fid = 1;
  for (const P& p : products)
    exec("insert into zq_Vendor values (" + std::to_string(fid++) + ", '" + p.vendor + "', '" + p.version + "', '" +
         p.type + "', '" + std::to_string(p.systemType) +
         "', 'db', 1, 'cy', 'FCurrencyID=1', 'FYear', 'FPeriod', 'dc', 'FAccountID', '0')");
}

// Name and company text are derived from the arguments: number L001 gives the name 帐套L001, and
// company 001 gives 001|公司001 beside the bare number. The columns are listed because the others
// are left unset.
void LinkTest::addLink(int fid, const std::string& number, const std::string& company, int systemType,
                       const std::string& cnn, int used) {
  exec("insert into zq_DBList (fid, Fnumber, Fentity, FcnStr, fname, Fused, FsystemType, FkmType, FcompText, "
       "Fcompnumber) values (" +
       std::to_string(fid) + ", " + app::QuotedSql(number) + ", 'e', " + app::QuotedSql(cnn) + ", " +
       app::QuotedSql("帐套" + number) + ", " + std::to_string(used) + ", '" + std::to_string(systemType) + "', 1, " +
       app::QuotedSql(company + "|公司" + company) + ", " + app::QuotedSql(company) + ")");
}

// A row arrives as its columns separated by a space. The last space becomes an equals sign, so
// "L001 1" turns into "L001=1", and the rows are joined to a line such as "L001=1 L002=0".
std::string LinkTest::usedFlags() {
  std::vector<std::string> out;
  for (const std::string& r : rows("select Fnumber, Fused from zq_DBList order by Fnumber")) {
    std::string s = r;
    s[s.rfind(' ')] = '=';
    out.push_back(s);
  }
  return text::join(out, " ");
}

// FISCANA_BIN must be set, as the folder is derived from it. The events are processed several
// times before the grab so that layout and painting can settle.
std::string saveScreenshot(QWidget* w, const std::string& name) {
  const std::string dir = std::string(std::getenv("FISCANA_BIN")) + "/../screenshots";
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  w->show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  w->grab().save(QString::fromStdString(path), "PNG");
  return path;
}

}  // namespace fis::reports::testing
