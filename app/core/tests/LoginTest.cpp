/*
 * Exercises the login form and its small dialogs against a settings file in a folder of its own
 * and scripted data objects. A form reads the settings when it is constructed, takes the next
 * queued data object when it needs one, and writes the settings back after a successful login.
 * Tests therefore write the file and queue the object first, and construct the form afterwards.
 * Session, user record and the installed hooks are shared by all forms, so loops that build
 * several forms clear what the previous one left.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <functional>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <fstream>

#include "ClientSettings.h"
#include "DataClient.h"
#include "FakeData.h"
#include "FrmLogin.h"
#include "LoginDialogs.h"
#include "ModalValue.h"
#include "TitleFile.h"
#include "DBToken.h"
#include "UserInfo.h"
#include "XorScramble.h"
#include "text/IniFile.h"

namespace fis::app {
namespace {

using com::Variant;
using com::VariantList;
using testing::FakeDataObj;
using testing::makeDemoDataObj;

class LoginTest : public testing::SessionTest {
 protected:
  // The folder carries the name of the running test, so settings files of different tests do not
  // mix. The data object is only queued, not put into the session: the form has to create it
  // through the factory.
  void SetUp() override {
    testing::ensureQtApp();
    SessionTest::SetUp();
    dir = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    session().ConfigFolder = dir;
    data = makeDemoDataObj("hallex");
    queueObject(progid::kLocalData, data);
    setModalRunner(nullptr);
  }
  // The three hooks are global and may hold lambdas of the finished test, so each is cleared
  // before the base class tears down.
  void TearDown() override {
    setModalRunner(nullptr);
    setTitleLoader(nullptr);
    setPasswordStorer(nullptr);
    SessionTest::TearDown();
  }
  void writeIni(const std::string& text) {
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so a
    // form constructed on the next line reads the complete text.
    std::ofstream(clientIniPath(dir)) << text;
  }
  std::string dir;
  std::shared_ptr<FakeDataObj> data;
};

struct IniCase {
  const char* name;
  const char* ini;  // nullptr: no file
  int port, type;
  bool remote;
  int lang;  // 0: the system's
  const char* user;
};

// Only Remote=1 means remote; 2 counts as local. A value that is not a number leaves the default
// in place, so ConPort=abc still gives 211. Section and key names are read without regard to case.
TEST_F(LoginTest, SettingsDefaultsAndValues) {
  const IniCase cases[] = {
      {"no file", nullptr, 211, 1, false, 0, "admin"},
      {"no [Client]", "[Other]\r\nHost=x\r\n", 211, 1, false, 0, "admin"},
      {"remote 1", "[Client]\r\nRemote=1\r\nHost=h\r\nConPort=2110\r\nConType=2\r\n", 2110, 2, true, 0, "admin"},
      {"remote 2 is local", "[client]\r\nremote=2\r\n", 211, 1, false, 0, "admin"},
      {"user and language", "[Client]\r\nUser=clerk\r\nDefLng=1033\r\n", 211, 1, false, 1033, "clerk"},
      {"bad numbers keep defaults", "[Client]\r\nConPort=abc\r\nDefLng=x\r\n", 211, 1, false, 0, "admin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The form writes into the global user record, so without this reset a case could pass on
    // values read by the case before it.
    UserInfo.reset();
    std::remove(clientIniPath(dir).c_str());
    if (c.ini) writeIni(c.ini);
    TFrmLogin login(dir);
    EXPECT_EQ(UserInfo.ConPort, c.port);
    EXPECT_EQ(UserInfo.ConType, c.type);
    EXPECT_EQ(UserInfo.IsRemote, c.remote);
    EXPECT_EQ(UserInfo.LangID, c.lang ? c.lang : systemLanguageId());
    EXPECT_EQ(login.user()->text().toStdString(), c.user);
    EXPECT_EQ(login.accountSets()->count(), 0);  // nothing remembered: nothing loaded yet
  }
}

// The country matters for some languages only: British and American English differ (2057 and
// 1033), while Austrian German gets the same 1031 as German. Swahili gives 0x0C00, and the neutral
// C locale counts as American English.
TEST_F(LoginTest, LanguageIdsOfLocales) {
  struct Case {
    QLocale locale;
    int id;
  };
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::China), 2052},          {QLocale(QLocale::Chinese, QLocale::Taiwan), 1028},
      {QLocale(QLocale::English, QLocale::UnitedStates), 1033},   {QLocale(QLocale::English, QLocale::UnitedKingdom), 2057},
      {QLocale(QLocale::German, QLocale::Germany), 1031},         {QLocale(QLocale::German, QLocale::Austria), 1031},
      {QLocale(QLocale::Swahili, QLocale::Kenya), 0x0C00},        {QLocale::c(), 1033},
  };
  for (const auto& c : cases) EXPECT_EQ(languageIdOf(c.locale), c.id) << c.locale.name().toStdString();
}

// A language of 0 stands for the system's language: it is looked up at each start and stays 0
// in the settings; a language that is neither Chinese nor English keeps the design texts.
TEST_F(LoginTest, SystemLanguageStaysZeroInTheSettings) {
  struct Case {
    const char* name;
    const char* ini;
    int systemLang;  // 0: the real one
    int storedAfter;
    const char* okCaption;
  };
  const Case cases[] = {
      {"zero kept", "[Client]\r\nDefDB=01234567|Second\r\nDefLng=0\r\n", 0, 0, nullptr},
      {"missing kept as zero", "[Client]\r\nDefDB=01234567|Second\r\n", 0, 0, nullptr},
      {"chosen kept", "[Client]\r\nDefDB=01234567|Second\r\nDefLng=1033\r\n", 0, 1033, "OK"},
      {"German: design texts", "[Client]\r\nDefDB=01234567|Second\r\nDefLng=1031\r\n", 0, 1031, "确定"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserInfo.reset();
    writeIni(c.ini);
    queueObject(progid::kLocalData, makeDemoDataObj());
    // With a data object in the session the form need not create one, so it is dropped here to
    // make each case start as a fresh program would.
    session().DataObj.reset();
    TFrmLogin login(dir);
    // The caption is checked only where the file names a language. In the other cases it depends
    // on the language of the machine running the test.
    if (c.okCaption) EXPECT_EQ(login.findChild<QPushButton*>("RzBtnOK")->text().toStdString(), c.okCaption);
    login.user()->setText("admin");
    login.password()->setText("secret");
    login.OkClicked();
    ASSERT_EQ(login.result(), QDialog::Accepted);
    text::IniFile ini(clientIniPath(dir));
    ini.load();
    // The default of -1 tells a missing entry from a stored 0: a file without DefLng must have
    // DefLng=0 after the login.
    EXPECT_EQ(ini.readInteger("Client", "DefLng", -1), c.storedAfter);
    // The running program works with the real language id, although the file keeps 0.
    if (c.storedAfter == 0) EXPECT_EQ(UserInfo.LangID, systemLanguageId());
  }
}

TEST_F(LoginTest, RememberedAccountSetIsSelectedWhenListed) {
  // An account set is remembered as its key filled up with blanks to eight characters, a bar and
  // its name. "12" therefore has six blanks after it, and the text must match a list entry
  // exactly.
  writeIni("[Client]\r\nDefDB=12      |Demo\r\nDefLng=2052\r\n");
  {
    TFrmLogin login(dir);
    ASSERT_EQ(login.accountSets()->count(), 2);
    EXPECT_EQ(login.accountSets()->itemText(0).toStdString(), "12      |Demo");
    EXPECT_EQ(login.accountSets()->itemText(1).toStdString(), "01234567|Second");
    EXPECT_EQ(login.accountSets()->currentIndex(), 0);
    // One form fetches the list a single time, and passes the settings folder with a slash at its
    // end.
    ASSERT_EQ(data->count("GetDBConfig"), 1);
    EXPECT_EQ(data->calls.back().args[0], Variant(dir + "/"));
  }
  // A remembered set that is no longer listed still makes the form load the list, but nothing is
  // selected, so the user has to choose.
  writeIni("[Client]\r\nDefDB=99      |Gone\r\n");
  queueObject(progid::kLocalData, makeDemoDataObj());
  session().DataObj.reset();
  TFrmLogin login(dir);
  EXPECT_EQ(login.accountSets()->count(), 2);
  EXPECT_EQ(login.accountSets()->currentIndex(), -1);
}

TEST_F(LoginTest, SuccessfulLoginFillsTheSessionAndWritesTheSettingsBack) {
  writeIni("[Client]\r\nDefDB=01234567|Second\r\nDefLng=2052\r\nHost=remote.example\r\nExtra=kept\r\n");
  TFrmLogin login(dir);
  login.user()->setText("admin");
  login.password()->setText("secret");
  login.OkClicked();
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_TRUE(messages->shown.empty());
  // "Second" is the second entry of the list, and the index counts from 0.
  EXPECT_EQ(UserInfo.AcctSetIndex, 1);
  EXPECT_EQ(dsp::decipherText(UserInfo.DBToken, dsp::tokenKey()), "46001");
  EXPECT_EQ(UserInfo.IsFireBird, 0);
  EXPECT_EQ(UserInfo.AcctServer, "srv");
  EXPECT_EQ(UserInfo.AcctDataEntry, "acct2");
  EXPECT_EQ(UserInfo.AcctSetName, "Second");
  // The session holds the user code in capitals, while the settings file below keeps it as it was
  // typed.
  EXPECT_EQ(UserInfo.UserCode, "ADMIN");
  EXPECT_EQ(UserInfo.UserID, 1);
  text::IniFile ini(clientIniPath(dir));
  ini.load();
  EXPECT_EQ(ini.readString("Client", "User"), "admin");
  EXPECT_EQ(ini.readString("Client", "DefDB"), "01234567|Second");
  EXPECT_EQ(ini.readInteger("Client", "DefLng", 0), 2052);
  // The file had no port, type or remote entry. The values in use are written out, so the defaults
  // 211, 1 and 0 appear in it.
  EXPECT_EQ(ini.readInteger("Client", "ConPort", 0), 211);
  EXPECT_EQ(ini.readInteger("Client", "ConType", 0), 1);
  // The default of 9 shows that the 0 really comes from the file.
  EXPECT_EQ(ini.readInteger("Client", "Remote", 9), 0);
  // Writing back changes single entries: a host the login did not use and a key the program does
  // not know both survive.
  EXPECT_EQ(ini.readString("Client", "Host"), "remote.example");
  EXPECT_EQ(ini.readString("Client", "Extra"), "kept");
  EXPECT_FALSE(ini.valueExists("Client", "Password"));
}

// A refused login must leave the form open for another try and the settings file untouched, so
// that a mistyped user is not offered at the next start.
TEST_F(LoginTest, FailedLoginKeepsTheFormOpenWithTheServerMessage) {
  writeIni("[Client]\r\nDefDB=12      |Demo\r\nDefLng=2052\r\n");
  TFrmLogin login(dir);
  login.show();
  login.user()->setText("admin");
  login.password()->setText("wrong");
  login.OkClicked();
  EXPECT_NE(login.result(), QDialog::Accepted);
  EXPECT_TRUE(login.isVisible());
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"密码错误或已过期，无法登录！"});
  text::IniFile ini(clientIniPath(dir));
  ini.load();
  EXPECT_FALSE(ini.valueExists("Client", "User"));  // nothing written back
  login.hide();
}

// The account set is checked before the user, and checking stops at the first gap: with both
// missing only the account set is named, in a single box.
TEST_F(LoginTest, RequiredFieldsInOrder) {
  struct {
    const char* name;
    bool chooseSet;
    const char* user;
    const char* message;
  } cases[] = {
      {"no account set", false, "admin", "没有选择 账  套"},
      {"no account set and no user", false, "", "没有选择 账  套"},
      {"no user", true, "", "请输入 用户名"},
  };
  writeIni("[Client]\r\nDefDB=12      |Demo\r\nDefLng=2052\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages->shown.clear();
    queueObject(progid::kLocalData, makeDemoDataObj());
    session().DataObj.reset();
    TFrmLogin login(dir);
    // The remembered set is selected when the form is built, so the case without one has to take
    // the selection away again.
    if (!c.chooseSet) login.accountSets()->setCurrentIndex(-1);
    login.user()->setText(c.user);
    login.OkClicked();
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message});
  }
}

TEST_F(LoginTest, EnglishTextsAndCaption) {
  writeIni("[Client]\r\nDefLng=1033\r\n");
  TFrmLogin login(dir);
  EXPECT_EQ(login.findChild<QLabel*>("RzLblUser")->text().toStdString(), "User Name");
  EXPECT_EQ(login.findChild<QLabel*>("RzLblAcct")->text().toStdString(), "DataBase");
  EXPECT_EQ(login.okButton()->text().toStdString(), "OK");
  EXPECT_TRUE(login.windowTitle().endsWith(" Login"));
  // The caption is put together from the product title, a hyphen, the program version and a login
  // word in the form's language.
  EXPECT_TRUE(login.windowTitle().contains(QString("-") + kProgramVersion));
  writeIni("[Client]\r\nDefLng=2052\r\n");
  TFrmLogin zh(dir);
  EXPECT_EQ(zh.findChild<QLabel*>("RzLblPass")->text().toStdString(), "密  码");
  EXPECT_EQ(zh.findChild<QLabel*>("RzLblCommsSet")->text().toStdString(), "网络配置");
  EXPECT_TRUE(zh.windowTitle().endsWith(QString::fromUtf8(" 登陆")));
}

TEST_F(LoginTest, TitleFileGivesCaptionAndBanner) {
  // At 50 bytes this logo is under the limit, so the test needs no real picture data.
  com::Bytes logo(50, 7);  // 100 bytes or fewer: the built-in banner stays
  writeTitleFile(dir + "/TitleInfo.Dat", {{2052, "  测试产品  ", logo}, {1033, "Test Product", {}}});
  setTitleLoader([](const std::string& p) { return readTitleFile(p); });
  writeIni("[Client]\r\nDefLng=2052\r\n");
  TFrmLogin login(dir);
  // The session keeps the caption scrambled, and applying XorScramble again gives the plain text.
  // The blanks around the title in the file are gone.
  EXPECT_EQ(XorScramble(session().MsgCaption), "测试产品");
  EXPECT_TRUE(login.windowTitle().startsWith(QString::fromUtf8("测试产品-")));
  EXPECT_FALSE(login.banner()->pixmap().isNull());
  // A damaged title file is ignored.
  std::ofstream(dir + "/TitleInfo.Dat") << "garbage";
  // The first form left its caption in the session. It is cleared so that the second form can only
  // show a title it found itself, which here is the built-in one.
  session().MsgCaption.clear();
  TFrmLogin second(dir);
  EXPECT_TRUE(session().MsgCaption.empty());
  EXPECT_TRUE(second.windowTitle().startsWith(QString::fromUtf8("财税分析评估-")));
}

// Runs a small dialog: shows it (its input arrives), lets the test fill it, presses OK.
void runWith(const std::function<void(QDialog*)>& fill) {
  // The hook keeps its own copy of `fill`, because it runs after runWith has returned.
  setModalRunner([fill](QDialog* d) {
    d->show();
    fill(d);
    // Pressing OK is skipped when `fill` has already closed the dialog. After a rejected input the
    // dialog stays visible, and its unaccepted result is returned.
    if (d->isVisible()) d->findChild<QPushButton*>("BtnOK")->click();
    const int r = d->result();
    d->hide();
    return r;
  });
}

TEST_F(LoginTest, PasswordChange) {
  // Replaces the password encoding with a readable wrapper, so the statement sent to the server
  // can be compared as text.
  setPasswordStorer([](const std::string& s) { return "ENC(" + s + ")"; });
  writeIni("[Client]\r\nDefDB=12      |Demo\r\nDefLng=2052\r\n");
  struct {
    const char *name, *old, *fresh, *confirm, *message;
    bool written;
  } cases[] = {
      {"wrong old password never reaches the server", "bad", "n'ew", "n'ew", "原密码不正确. ", false},
      {"confirmation differs", "secret", "n'ew", "other", "新密码不正确. ", false},
      {"changed", "secret", "n'ew", "n'ew", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages->shown.clear();
    auto d = makeDemoDataObj();
    std::vector<std::string> sql;
    // Records the statement, the second argument of SQLCmd, so an empty list proves that nothing
    // was sent.
    d->on("SQLCmd", [&](VariantList& a) {
      sql.push_back(a[1].toStringOr());
      return Variant();
    });
    queueObject(progid::kLocalData, d);
    session().DataObj.reset();
    TFrmLogin login(dir);
    // The old password typed in the dialog is compared with this one, which is why "bad" fails and
    // "secret" passes.
    login.password()->setText("secret");
    runWith([&](QDialog* dlg) {
      auto* f = dynamic_cast<TFrmChgPass*>(dlg);
      ASSERT_TRUE(f);
      f->oldPass()->setText(c.old);
      f->newPass()->setText(c.fresh);
      f->confirm()->setText(c.confirm);
    });
    login.PassClicked();
    if (c.message)
      EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(messages->shown.empty());
    if (c.written) {
      ASSERT_EQ(sql.size(), 1u);
      // The quote in the new password n'ew must arrive doubled as n''ew, or it would end the text
      // literal early. The user is matched without regard to case.
      EXPECT_EQ(sql[0], "update S_UserInfo set FUserPass='ENC(n''ew)' where upper(FUserCode) = upper('admin')");
    } else {
      EXPECT_TRUE(sql.empty());
    }
  }
}

TEST_F(LoginTest, ConnectionSettingsPortsAndUnreachableServer) {
  UserInfo.ConPort = 211;
  UserInfo.ConType = 1;
  struct {
    int index;
    const char* port;
  } kinds[] = {{2, "80"}, {1, "211"}, {0, ""}};
  TFrmCommsSet dlg;
  dlg.show();
  for (const auto& k : kinds) {
    dlg.conType()->setCurrentIndex(k.index);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is raised by hand. Type 2 proposes port 80, type 1 proposes 211, and type 0 leaves
    // the port empty.
    emit dlg.conType()->activated(k.index);
    EXPECT_EQ(dlg.port()->text().toStdString(), k.port);
  }
  // Checked with a server that cannot be reached: the message, and the dialog stays.
  auto conn = makeDemoDataObj("connector");
  conn->failAlways(com::RPC_S_SERVER_UNAVAILABLE_, "no route", "SetRemote");
  queueObject(progid::kRemoteData, conn);
  dlg.conType()->setCurrentIndex(1);
  dlg.port()->setText("2110");
  dlg.host()->setText("127.0.0.1");
  dlg.net()->setChecked(true);
  dlg.okButton()->click();
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"无法连接到网络"});
  EXPECT_TRUE(dlg.isVisible());
  // After the failed SetRemote the connector is told once to let go of the connection. The typed
  // port 2110 must not reach the user record, which still has 211.
  EXPECT_EQ(conn->count("DesRemote"), 1);
  EXPECT_FALSE(UserInfo.IsRemote);
  EXPECT_EQ(UserInfo.ConPort, 211);
  // A reachable one: the settings change and the session goes remote.
  auto ok = makeDemoDataObj("connector");
  // Two connectors are used up: the first only tests the connection, the second becomes the data
  // object of the session. The order of queueing decides which is which.
  queueObject(progid::kRemoteData, ok);
  auto remote = makeDemoDataObj("connector");
  queueObject(progid::kRemoteData, remote);
  dlg.okButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(UserInfo.IsRemote);
  EXPECT_EQ(UserInfo.ConPort, 2110);
  EXPECT_EQ(UserInfo.Host, "127.0.0.1");
  EXPECT_EQ(session().DataObj, remote);
  ASSERT_FALSE(remote->calls.empty());
  // SetRemote has to be the first call on the new object, with the connection type as its first
  // argument.
  EXPECT_EQ(remote->calls[0].method, "SetRemote");
  EXPECT_EQ(remote->calls[0].args[0], Variant(1));
}

// Enter moves from field to field and presses a focused button: with the account set and the
// user remembered, Enter, Enter logs in.
void pressEnter(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  QApplication::sendEvent(w, &press);
}

TEST_F(LoginTest, EnterEnterLogsIn) {
  writeIni("[Client]\r\nDefDB=01234567|Second\r\nDefLng=2052\r\nUser=admin\r\n");
  TFrmLogin login(dir);
  login.show();
  QApplication::processEvents();
  login.password()->setText("secret");
  // With the account set and the user filled in from the settings, the focus starts on the
  // password. The first Enter then moves to OK and the second presses it.
  ASSERT_EQ(login.focusWidget(), login.password());
  pressEnter(login.focusWidget());
  ASSERT_EQ(login.focusWidget(), login.okButton());
  pressEnter(login.focusWidget());
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(UserInfo.UserCode, "ADMIN");
}

TEST_F(LoginTest, EnterOnTheFocusedOkButtonOfTheSmallDialogs) {
  struct Case {
    const char* name;
    // The dialogs are of different classes, so each case brings its own way to make and to fill
    // one.
    std::function<TFrmDown*()> make;
    std::function<void(TFrmDown*)> fill;
  };
  UserInfo.UserPass = "secret";
  UserInfo.UserCode = "ADMIN";
  UserInfo.Host = "";
  setPasswordStorer([](const std::string& p) { return "ENC(" + p + ")"; });
  const Case cases[] = {
      {"language", [] { return new TFrmLng(); }, [](TFrmDown*) {}},
      {"password change", [] { return new TFrmChgPass(); },
       [](TFrmDown* d) {
         // This cast is valid only because the function is paired with the maker of the same class
         // in this row.
         auto* f = static_cast<TFrmChgPass*>(d);
         f->oldPass()->setText("secret");
         f->newPass()->setText("n");
         f->confirm()->setText("n");
       }},
      {"connection settings", [] { return new TFrmCommsSet(); }, [](TFrmDown*) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    queueObject(progid::kLocalData, makeDemoDataObj());
    // The session gets its own data object besides the queued one, so a dialog finds one whether
    // it uses the session's or creates another.
    session().DataObj = makeDemoDataObj();
    std::unique_ptr<TFrmDown> d(c.make());
    d->show();
    QApplication::processEvents();
    c.fill(d.get());
    QWidget* first = d->focusWidget();
    ASSERT_TRUE(first);
    // Enter walks the fields to the OK button, then presses it.
    for (int i = 0; i < 8 && d->focusWidget() != d->okButton(); ++i) pressEnter(d->focusWidget());
    // The walk stops after eight presses, so a broken focus chain fails here and does not loop for
    // ever.
    ASSERT_EQ(d->focusWidget(), d->okButton());
    pressEnter(d->okButton());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(messages->shown.empty());
  }
}

TEST_F(LoginTest, SmallDialogButtonCaptionsFollowTheLanguage) {
  struct Case {
    int lang;
    const char *ok, *cancel;
  };
  for (const auto& c : {Case{1033, "OK", "Cancel"}, Case{2052, "确定", "取消"}}) {
    // The language is set before the dialog is made, since the captions are expected to be right
    // as soon as it is shown.
    UserInfo.LangID = c.lang;
    TFrmLng d;
    d.show();
    EXPECT_EQ(d.okButton()->text().toStdString(), c.ok);
    EXPECT_EQ(d.cancelButton()->text().toStdString(), c.cancel);
    EXPECT_EQ(d.okButton()->toolTip().toStdString(), c.ok);
  }
}

// The empty account-set list loads when it is opened, by mouse or by keyboard.
TEST_F(LoginTest, EmptyAccountSetListLoadsWhenOpenedFromTheKeyboard) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  for (const auto& c : {Case{"F4", Qt::Key_F4, Qt::NoModifier}, Case{"Alt+Down", Qt::Key_Down, Qt::AltModifier}}) {
    SCOPED_TRACE(c.name);
    // Without a settings file no account set is remembered, and the form starts with an empty
    // list. That is the state in which opening the list has to load it.
    std::remove(clientIniPath(dir).c_str());
    queueObject(progid::kLocalData, makeDemoDataObj());
    session().DataObj.reset();
    TFrmLogin login(dir);
    login.show();
    QApplication::processEvents();
    ASSERT_EQ(login.accountSets()->count(), 0);
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    // The key goes to the combo box itself, so the list must be loaded on its own key handling and
    // not only on a mouse click.
    QApplication::sendEvent(login.accountSets(), &press);
    EXPECT_EQ(login.accountSets()->count(), 2);
    login.accountSets()->hidePopup();
  }
}

// The settings dialog turns remote mode on only once the connection stands.
TEST_F(LoginTest, RemoteModeOnlyAfterTheConnectionStands) {
  UserInfo.IsRemote = false;
  const auto local = makeDemoDataObj();
  session().DataObj = local;
  TFrmCommsSet dlg;
  dlg.show();
  // The first connector passes the connection check and the second then fails when the session is
  // switched over. The session must keep its local object and stay local, as a half-finished
  // switch would leave the program without a usable data object.
  auto probe = makeDemoDataObj("connector");
  queueObject(progid::kRemoteData, probe);
  auto failing = makeDemoDataObj("connector");
  failing->failAlways(com::RPC_S_SERVER_UNAVAILABLE_, "gone", "SetRemote");
  queueObject(progid::kRemoteData, failing);
  dlg.conType()->setCurrentIndex(1);
  dlg.port()->setText("2110");
  dlg.host()->setText("127.0.0.1");
  dlg.net()->setChecked(true);
  dlg.okButton()->click();
  EXPECT_FALSE(UserInfo.IsRemote);
  EXPECT_EQ(session().DataObj, local);
  EXPECT_NE(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace fis::app
