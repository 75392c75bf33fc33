// The manager's windows, offscreen: size rule, row colours, login, link and registration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include "BackupFiles.h"
#include "ManagerPassword.h"
#include "ManagerTestKit.h"
#include "ManagerTexts.h"
#include "ManagerWindows.h"

namespace fis::manager::testing {
namespace {

// The one application object, kept until the process ends.
QApplication& app() {
  // QApplication keeps references to argc and argv for its whole life, so these must be static. As
  // locals they would dangle after the first call.
  static int argc = 1;
  static char name[] = "manager_windows";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object per process. The static pointer is set on the first call, and
  // later SetUp calls get the same object.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Neither of the two rule tests calls app(), because QSize and QColor work without an application
// object.
TEST(ManagerWindowRules, SizeRule) {
  struct Case {
    // Each axis is judged alone and the limits are strict: 829 snaps to 800 while 830 stays, and
    // 619 snaps to 600 while 620 stays. So 900x500 changes only in height, and 800x600 maps to
    // itself.
    QSize in, out;
  } cases[] = {{{820, 700}, {800, 700}}, {{829, 619}, {800, 600}}, {{830, 620}, {830, 620}},
               {{900, 500}, {900, 600}}, {{400, 300}, {800, 600}}, {{800, 600}, {800, 600}}};
  for (const auto& c : cases) EXPECT_EQ(applySizeRule(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

TEST(ManagerWindowRules, StateColours) {
  EXPECT_EQ(stateColours(kStateActive).first, QColor(Qt::blue));
  // An invalid second colour means the cell background is left unpainted, so the test checks
  // validity and not a particular colour.
  EXPECT_FALSE(stateColours(kStateActive).second.isValid());
  EXPECT_EQ(stateColours(kStateRecycled).first, QColor(128, 128, 128));
  EXPECT_EQ(stateColours(kStateUnreachable).second, QColor(Qt::red));
}

// Gives each test a fresh catalogue with one user and three rows: a usable one, an unreachable one
// and one in the recycle bin. ops holds on to *cat and is declared after it, so it is destroyed
// first; keep that order. The test and the fake admins share state, so a test can still set
// delays, failures or database lists after SetUp.
class ManagerWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before a test body constructs its first widget.
    app();
    folder = freshFolder("win");
    writeCatalogue(folder, {{"SYSTEM", makeManagerPassword("Pw1")}},
                   {makeRow("001", "总账", "ZZ", "srv", kTypeSql2000), makeRow("002", "坏", "BAD", "srv", kTypeSql2000, kStateUnreachable),
                    makeRow("003", "回收", "HS", "srv", kTypeSql2000, kStateRecycled)});
    cat = std::make_unique<ManagerCatalogue>(ManagerCatalogue::pathIn(folder));
    state = std::make_shared<FakeAdminState>();
    ops = std::make_unique<AccountSetOps>(*cat, binFolder(), fakeAdmins(state));
  }
  BoxScope scope;
  std::string folder;
  std::unique_ptr<ManagerCatalogue> cat;
  std::shared_ptr<FakeAdminState> state;
  std::unique_ptr<AccountSetOps> ops;
};

TEST_F(ManagerWindows, LoginTrimsTheNameAndKeepsThePassword) {
  TFcertificate login(*cat);
  login.show();
  EXPECT_EQ(login.user()->text(), "system");
  login.user()->setText(" System ");
  // Only the case differs from "Pw1", so the refusal shows that the password is compared
  // case-sensitively. The name " System " is still accepted later, as SYSTEM.
  login.password()->setText("pw1");
  login.okClicked();
  EXPECT_EQ(scope.boxes->last(), txt::kWrongPassword);
  EXPECT_TRUE(login.isVisible());
  // Enter in the name moves to the password; Enter in the password presses OK.
  login.user()->setFocus();
  QTest::keyClick(login.user(), Qt::Key_Return);
  // Offscreen there may be no active window and so no focus widget at all; the second half accepts
  // that case.
  EXPECT_TRUE(login.password()->hasFocus() || !QApplication::focusWidget());
  login.password()->setText("Pw1");
  QTest::keyClick(login.password(), Qt::Key_Return);
  EXPECT_EQ(login.result(), 1);
  EXPECT_EQ(login.loggedUser(), "SYSTEM");
}

TEST_F(ManagerWindows, MainWindowColoursRowsByState) {
  TFDataManage main(*ops, "SYSTEM", binFolder());
  ASSERT_EQ(main.grid()->rowCount(), 2);  // the bin row is not listed
  EXPECT_EQ(main.grid()->item(0, 0)->foreground().color(), QColor(Qt::blue));
  // Column 3 is as good as column 0 here, because the state background is set on every cell of the
  // row.
  EXPECT_EQ(main.grid()->item(1, 3)->background().color(), QColor(Qt::red));
  EXPECT_TRUE(main.grid()->isColumnHidden(2));
  EXPECT_TRUE(main.grid()->isColumnHidden(6));
  main.resize(820, 700);
  main.show();
  // The size rule is applied in paintEvent, so the resize to 800 wide happens only once a paint
  // has run. The height of 700 is above the limit and stays.
  QApplication::processEvents();
  main.repaint();
  EXPECT_EQ(main.size(), QSize(800, 700));
  // Double click on the red row with the server reachable turns it blue.
  main.grid()->selectRow(1);
  emit main.grid()->cellDoubleClicked(1, 0);
  ASSERT_EQ(main.grid()->rowCount(), 2);
  EXPECT_EQ(main.grid()->item(1, 0)->foreground().color(), QColor(Qt::blue));
  EXPECT_FALSE(main.grid()->item(1, 0)->background().color() == QColor(Qt::red));
}

TEST_F(ManagerWindows, ABackupRunsAsideAndTheWindowWaitsForIt) {
  TFDataManage main(*ops, "SYSTEM", binFolder());
  main.show();
  main.grid()->selectRow(0);
  // The delay keeps the fake backup running long enough for the busy checks below to see it.
  state->backupMs = 400;
  const std::string bak = freshFolder("winbak");
  // Passing a folder skips the directory dialog, which would otherwise block the test.
  main.backupSet(QString::fromStdString(bak));
  EXPECT_TRUE(main.busy());
  EXPECT_FALSE(main.grid()->isEnabled());
  EXPECT_FALSE(main.close());  // refused while the backup runs
  EXPECT_TRUE(main.isVisible());
  // qWait runs the event loop, which the worker's finished handler needs in order to clear busy.
  // The loop gives up after 100 waits of 20 ms, about 2 seconds.
  for (int i = 0; i < 100 && main.busy(); ++i) QTest::qWait(20);
  EXPECT_FALSE(main.busy());
  EXPECT_TRUE(main.grid()->isEnabled());
  EXPECT_EQ(scope.boxes->last(), "备份成功完成。已生成备份文件:[" + bak + "/总账" + yymmdd(todayOle()) + ".bak]");
  // A finished backup also records its folder in the catalogue row, so the next backup can propose
  // it.
  EXPECT_EQ(cat->rows(true).front().acctPath, bak);
  EXPECT_TRUE(main.close());
}

TEST_F(ManagerWindows, LinkDialogModes) {
  TFDatalink link(*ops);
  link.openMode(false);
  EXPECT_FALSE(link.saveButton()->isEnabled());
  link.windowsAuth()->setChecked(true);
  link.databaseType()->setCurrentText(kTypeSql2000);
  LinkInput in = link.input();
  EXPECT_FALSE(in.sqlAuth);
  EXPECT_EQ(in.user, "");
  EXPECT_EQ(in.password, "");
  link.connectClicked();  // no server typed
  EXPECT_EQ(scope.boxes->last(), txt::kNoServerTyped);
  EXPECT_FALSE(link.saveButton()->isEnabled());
  link.databaseType()->setCurrentText(kTypeFirebird);
  link.connectClicked();  // the embedded engine needs no server
  EXPECT_EQ(scope.boxes->last(), txt::kLinkOk);
  EXPECT_TRUE(link.saveButton()->isEnabled());
  // Opening the dialog again discards the earlier success: saving needs a new successful connect
  // each time.
  link.openMode(false);
  EXPECT_FALSE(link.saveButton()->isEnabled());
  // Restore mode: a failed connect keeps the dialog; "取消" ends with no connection.
  link.openMode(true);
  EXPECT_FALSE(link.saveButton()->isVisible() && link.isVisible());
  // The fake reports this text as the error of testServer, which makes the next connect fail.
  state->failures["testServer"] = "refused";
  link.show();
  link.connectClicked();
  EXPECT_FALSE(link.connected());
  EXPECT_TRUE(link.isVisible());
}

// Uses its own catalogue, written with empty lists, in place of the fixture's. Both dialogs must
// then start with blank fields.
TEST(ManagerWindowsNoLink, DialogsStartWithEmptyServerFields) {
  app();
  BoxScope scope;
  const std::string folder = freshFolder("nolink");
  writeCatalogue(folder, {}, {});
  ManagerCatalogue cat(ManagerCatalogue::pathIn(folder));
  AccountSetOps ops(cat, binFolder(), fakeAdmins(std::make_shared<FakeAdminState>()));
  TFDatalink link(ops);
  EXPECT_EQ(link.input().server, "");
  EXPECT_FALSE(link.input().sqlAuth);
  TFRegDB reg(ops);
  reg.prepare(kModeNew);
  EXPECT_EQ(reg.input().server, "");
  EXPECT_EQ(reg.input().user, "");
}

TEST_F(ManagerWindows, RegistrationDialogModes) {
  TFRegDB reg(*ops);
  reg.prepare(kModeNew);
  EXPECT_EQ(reg.windowTitle(), "帐套新建");
  EXPECT_TRUE(QRegularExpression("^quenra\\d{14}$").match(reg.newDatabase()->text()).hasMatch());
  EXPECT_TRUE(reg.code()->text().isEmpty());
  // The record number is kept because the edit below changes the visible code from 001 to 009, so
  // the code could no longer find the row.
  const SetRow first = cat->rows(true).front();
  reg.prepare(kModeEdit, first.recNo);
  EXPECT_EQ(reg.windowTitle(), "帐套属性修改");
  EXPECT_EQ(reg.code()->text(), "001");
  EXPECT_EQ(reg.databaseList()->currentText(), "ZZ");
  EXPECT_FALSE(reg.databaseList()->isEnabled());
  reg.code()->setText("009");
  reg.okClicked();
  EXPECT_EQ(cat->row(first.recNo)->number, "009");
  // One dialog object serves all modes, so prepare must undo what the edit mode left behind: the
  // disabled database list and the filled-in code.
  reg.prepare(kModeRegister);
  EXPECT_EQ(reg.windowTitle(), "帐套注册");
  EXPECT_TRUE(reg.databaseList()->isEnabled());
  reg.okClicked();  // empty code
  EXPECT_EQ(scope.boxes->last(), txt::kCodeNameEmpty);
  // The database list fills when it drops down empty, from the typed server.
  state->databases = {"A", "B"};
  reg.databaseList()->showPopup();  // no server typed
  reg.databaseList()->hidePopup();
  EXPECT_EQ(scope.boxes->last(), txt::kNoServerTyped);
  EXPECT_EQ(reg.databaseList()->count(), 0);
  reg.server()->setEditText("srv");
  // Opening the popup is what triggers the query. It is closed at once because only the filled
  // list matters here.
  reg.databaseList()->showPopup();
  reg.databaseList()->hidePopup();
  ASSERT_EQ(reg.databaseList()->count(), 2);
  EXPECT_EQ(state->logins.back().server, "srv");
  reg.databaseList()->showPopup();
  reg.databaseList()->hidePopup();
  EXPECT_EQ(reg.databaseList()->count(), 2);  // not filled twice
}

TEST_F(ManagerWindows, RecycleBinListsOnlyBinRows) {
  TFReturn bin(*ops);
  bin.reload();
  ASSERT_EQ(bin.grid()->rowCount(), 1);
  EXPECT_EQ(bin.grid()->item(0, 0)->text(), "003");
  // The test selects no row itself, so this also relies on reload leaving the single bin row
  // selected.
  bin.undoClicked();
  EXPECT_EQ(bin.grid()->rowCount(), 0);
}

}  // namespace
}  // namespace fis::manager::testing
