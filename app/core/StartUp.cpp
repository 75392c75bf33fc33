/*
 * Takes the program from its command line to its exit code. runProgram parses the switches, builds
 * the application, the shared data modules and the main window, then runs the login in a nested
 * event loop and, once it is accepted, the main loop. Automated steps are timers queued before the
 * loop that fires them, and the picture and open steps report failure through the local rc. The
 * hook from setBeforeSessionEnd runs only after the main loop; both exits at the login go straight
 * to CloseSession.
 */
#include "StartUp.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <cmath>
#include <memory>
#include <cstdio>
#include <stdexcept>

#include "DataClient.h"
#include "DmMain.h"
#include "FStart.h"
#include "FiscanaApplication.h"
#include "FrmLogin.h"
#include "DataModules.h"  // the areas' data modules
#include "MessageService.h"
#include "OpenSwitch.h"
#include "RunWatchdog.h"
#include "SilentAbort.h"
#include "StoredUserPass.h"
#include "TitleFile.h"
#include "UserInfo.h"
#include "com/ServerObjects.h"

namespace fis::app {

long long FormSerial = 0;

void InitFormSerial() {
  const double day = QDate(1899, 12, 30).daysTo(QDate::currentDate());
  const auto bound = static_cast<quint32>(std::ceil(day));
  // bounded leaves out its upper limit, and the factor keeps the last four digits at zero: a draw
  // of 3 gives 30000.
  FormSerial = static_cast<long long>(bound > 0 ? QRandomGenerator::global()->bounded(bound) : 0) * 10000;
}

std::string startUsage() {
  return "usage: fiscana [--config DIR] [--login USER:PASSWORD] [--open FUNCTION_ID [--open-arg TEXT]]\n"
         "               [--screenshot OUT.png] [--screenshot-login OUT.png]\n"
         "  --config DIR            folder of fiscana.ini, TitleInfo.Dat and the account-set catalogue\n"
         "                          (default: the program folder)\n"
         "  --login USER:PASSWORD   fill in the login form and log in (the remembered or first account set)\n"
         "  --open FUNCTION_ID      after the login, open the function as its launch item does\n"
         "  --open-arg TEXT         items \"key=value\" or flags, separated by \";\", that the opened window applies\n"
         "  --screenshot OUT.png    after the login, save a picture of the main window (or of the opened\n"
         "                          window, once it has loaded) and quit\n"
         "  --screenshot-login OUT.png  save a picture of the login form and quit\n";
}

StartOptions parseStartOptions(const std::vector<std::string>& args) {
  StartOptions o;
  // Moves the caller's index onto the value, so the loop does not read it again as a switch. The
  // value is taken as it stands: "--config --help" sets the folder to "--help".
  auto value = [&](size_t& i) -> std::string {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--config") o.configFolder = value(i);
    else if (a == "--screenshot") o.screenshot = value(i);
    else if (a == "--screenshot-login") o.screenshotLogin = value(i);
    else if (a == "--open") {
      const std::string v = value(i);
      try {
        size_t used = 0;
        o.openId = std::stoi(v, &used);
        // stoi stops at the first character that is no digit, so "12x" would pass as 12; comparing
        // the used length refuses it. The handler below gives this and stoi's own failures one
        // message.
        if (used != v.size()) throw std::invalid_argument(v);
      } catch (const std::exception&) {
        throw std::invalid_argument("--open needs a function id, not \"" + v + "\"");
      }
    } else if (a == "--open-arg") o.openArg = value(i);
    else if (a == "--login") {
      const std::string v = value(i);
      const size_t colon = v.find(':');
      // The first colon splits: "ann:a:b" gives the password "a:b", and "ann:" an empty one, but a
      // user name is required.
      if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--login needs USER:PASSWORD");
      o.loginUser = v.substr(0, colon);
      o.loginPass = v.substr(colon + 1);
    } else if (a == "--help" || a == "-h") o.help = true;
    else throw std::invalid_argument("unknown switch " + a);
  }
  // A picture of the main window is taken without a person: someone must log in for it.
  if (!o.screenshot.empty() && !o.loginUser) throw std::invalid_argument("--screenshot needs --login USER:PASSWORD");
  return o;
}

namespace {

constexpr std::chrono::seconds kAutomatedLoginLimit{25};

bool saveShot(QWidget* w, const std::string& path) {
  const QPixmap pm = w->grab();
  // The format is PNG whatever extension the path has.
  if (!pm.save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "fiscana: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

static std::function<void()>& beforeSessionEnd() {
  // A local static is built on first use, so the hook can be set even while other global objects
  // are being constructed.
  static std::function<void()> hook;
  return hook;
}

void setBeforeSessionEnd(std::function<void()> hook) { beforeSessionEnd() = std::move(hook); }

int runProgram(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  StartOptions opt;
  try {
    // Parsing comes before the application object, so help and usage errors need no display. Qt's
    // own switches are refused here too, as unknown ones.
    opt = parseStartOptions(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "fiscana: %s\n%s", e.what(), startUsage().c_str());
    return 2;
  }
  if (opt.help) {
    std::printf("%s", startUsage().c_str());
    return 0;
  }
  FiscanaApplication app(argc, argv);
  const bool automated = !opt.screenshot.empty() || !opt.screenshotLogin.empty() || opt.loginUser.has_value();
  // Automated runs answer boxes on standard error, so that nothing waits for a person.
  if (!automated) com::installMessageService(std::make_shared<QtMessageService>());

  InitFormSerial();
  // The form-metadata cache lives until the program ends.
  TDmMain dmMain(&app);
  DmMain = &dmMain;
  // Declared after dmMain and so destroyed before it on every return: the global is cleared while
  // the object still exists.
  struct ClearCache {
    ~ClearCache() { DmMain = nullptr; }
  } clearCache;
  UserInfo.reset();
  Session& s = session();
  s.ConfigFolder = opt.configFolder.empty() ? com::programFolder()
                                            : QDir(QString::fromStdString(opt.configFolder)).absolutePath().toStdString();
  QDir().mkpath(QString::fromStdString(s.ConfigFolder));
  setTitleLoader([](const std::string& path) { return readTitleFile(path); });
  setPasswordStorer([](const std::string& password) {
    // Computed at each call, so a run past midnight passes the new day.
    const auto today = static_cast<int32_t>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    return schema::StoredUserPass::make(password, today);
  });

  // The data modules of the areas live from here to the end of the session.
  DataModules modules;
  int rc = 0;
  // The main window exists before the login: what it sets at creation holds during the login.
  auto* main = new TFstart();
  // Closing deletes the window, but the exits at the login come before it is shown and delete it
  // by hand.
  main->setAttribute(Qt::WA_DeleteOnClose);
  {
    TFrmLogin login(s.ConfigFolder);
    if (!opt.screenshotLogin.empty()) {
      login.show();
      // Fires inside exec below, which gives the form 400 ms to appear before the picture.
      QTimer::singleShot(400, &login, [&] {
        rc = saveShot(&login, opt.screenshotLogin) ? 0 : 1;
        login.reject();
      });
      login.exec();
      CloseSession();
      delete main;
      return rc;
    }
    // An automated login ends by itself: any failure rejects the form, and a server that
    // never answers ends the run after kAutomatedLoginLimit.
    std::unique_ptr<RunWatchdog> watchdog;
    if (opt.loginUser) {
      const std::string what = UserInfo.IsRemote ? "the login at the remote server " + UserInfo.Host + ":" +
                                                       std::to_string(UserInfo.ConPort)
                                                 : std::string("the login");
      watchdog = std::make_unique<RunWatchdog>(what, kAutomatedLoginLimit);
      QTimer::singleShot(200, &login, [&] {
        guarded([&] {
          login.user()->setText(QString::fromStdString(*opt.loginUser));
          login.password()->setText(QString::fromStdString(*opt.loginPass));
          if (login.accountSets()->count() == 0) login.LoadAccountSets();
          if (login.accountSets()->currentIndex() < 0 && login.accountSets()->count() > 0)
            login.accountSets()->setCurrentIndex(0);
          login.OkClicked();
        });
        // Without this the nested loop would go on after a failed login, since guarded swallows
        // the exception.
        if (login.result() != QDialog::Accepted) login.reject();
      });
    }
    const int answer = login.exec();
    if (watchdog) watchdog->disarm();
    if (answer != QDialog::Accepted) {
      CloseSession();
      delete main;
      return opt.loginUser ? 1 : 0;
    }
  }

  main->ShowSessionFields();
  main->show();
  main->activateWindow();
  std::unique_ptr<RunWatchdog> shotWatchdog;
  if (opt.openId) {
    // main is the timer's context, so the call is dropped if the window is closed and deleted
    // first.
    QTimer::singleShot(300, main, [&, main] {
      rc = openFunctionSwitch(*opt.openId, opt.openArg, opt.screenshot, main);
      // Without a picture to take, a successful open leaves the program running for the user.
      if (!opt.screenshot.empty() || rc != 0) {
        // The opened window may be a top-level window of its own: end the loop, not only the main window.
        main->close();
        QApplication::quit();
      }
    });
  } else if (!opt.screenshot.empty()) {
    // Lives until runProgram returns, so the limit also covers the hook and CloseSession.
    shotWatchdog = std::make_unique<RunWatchdog>("the main window's picture", kAutomatedLoginLimit);
    QTimer::singleShot(300, main, [main] { main->firstActivation(); });
    QTimer::singleShot(1200, main, [&, main] {
      rc = saveShot(main, opt.screenshot) ? 0 : 1;
      main->close();
    });
  }
  const int loop = app.exec();
  if (beforeSessionEnd()) beforeSessionEnd()();
  CloseSession();
  // A failure from a timer outranks the loop's own code: rc 1 with loop 0 exits with 1.
  return rc ? rc : loop;
}

}  // namespace fis::app
