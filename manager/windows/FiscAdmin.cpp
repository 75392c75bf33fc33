/*
 * Starts the manager: it parses the switches, takes the single-instance lock, opens the catalogue,
 * logs in and runs the main window. Each step depends on the one before it, and a failure ends the
 * run with an exit code. Given screenshot switches, it shows the requested window, saves a picture
 * of it from a timer and quits. The helpers turn --open and --open-arg into the same calls that
 * the menu items make.
 */
#include "FiscAdmin.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "ManagerMessages.h"
#include "ManagerTexts.h"
#include "ManagerWindows.h"
#include "com/ServerObjects.h"
#include "Strings.h"
#include "com/MessageService.h"

namespace fis::manager {

namespace {

// Shows the program's messages as Qt message boxes. It is installed only for interactive runs,
// because each box blocks until someone answers it.
class QtBoxes : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(r.caption));
    box.setText(QString::fromStdString(r.text));
    switch (r.icon) {
      case com::MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case com::MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case com::MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
      case com::MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    if (r.buttons == com::MsgButtons::YesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Anything but Yes counts as No, including closing the box with Escape.
      return box.exec() == QMessageBox::Yes ? com::kIdYes : com::kIdNo;
    }
    box.exec();
    return com::kIdOk;
  }
};

bool saveShot(QWidget* w, const std::string& path) {
  // grab renders the widget itself and not the screen, so other windows cannot cover it. The
  // format is PNG whatever the file's extension says.
  if (!w->grab().save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "fiscadmin: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// "folder=DIR" or a bare path.
QString folderArg(const std::string& openArg) {
  // The first matching item wins. From "code=001; folder=/tmp/x" the second item is trimmed and
  // cut after its 7-character prefix, giving "/tmp/x". An empty result makes restoreSet use the
  // program folder.
  for (const std::string& item : text::split(openArg, ";")) {
    const std::string t = text::trim(item);
    if (t.rfind("folder=", 0) == 0) return QString::fromStdString(t.substr(7));
    if (!t.empty() && t.front() == '/') return QString::fromStdString(t);
  }
  return {};
}

// Every item of --open-arg is one the windows can apply.
void checkOpenArg(const std::string& openArg) {
  for (const std::string& item : text::split(openArg, ";")) {
    const std::string t = text::trim(item);
    // The empty test has to come first, since front() on an empty string is undefined. It also
    // lets stray separators through, as in "code=001;;".
    if (t.empty() || t.rfind("folder=", 0) == 0 || t.rfind("code=", 0) == 0 || t.front() == '/') continue;
    throw std::invalid_argument("--open-arg: cannot apply \"" + t + "\" (code=CODE, folder=DIR or a path)");
  }
}

std::string codeArg(const std::string& openArg) {
  for (const std::string& item : text::split(openArg, ";")) {
    const std::string t = text::trim(item);
    if (t.rfind("code=", 0) == 0) return t.substr(5);
  }
  return {};
}

// The dialog --open shows, opened the way its menu item opens it.
QWidget* openWindow(TFDataManage& main, const AdminOptions& o) {
  // Must be set before any of the calls below: with blocking dialogs they would not return, and
  // the timer for the picture would never be set up.
  main.modeless = true;
  const std::string code = codeArg(o.openArg);
  // The row has to be selected before the window opens, because the edit dialog loads the selected
  // row.
  if (!code.empty()) main.selectCode(QString::fromStdString(code));
  const std::string& w = o.open;
  if (w == "main" || w.empty()) return &main;
  if (w == "new") main.newSet();
  else if (w == "register") main.registerSet();
  else if (w == "edit") main.editSet();
  else if (w == "recycle") main.showBin();
  else if (w == "restore") main.restoreSet(folderArg(o.openArg));
  else if (w == "link") main.showLink();
  else if (w == "password") main.showPassword();
  else if (w == "about") main.showAbout();
  QWidget* shown[] = {main.regDialog(), main.binDialog(), main.restoreDialog(), main.linkDialog(),
                      main.passwordDialog(), main.aboutDialog()};
  // Finds out what really opened by visibility. With "edit" on an empty table, for instance, no
  // dialog appears and the result is null, which the caller reports.
  for (QWidget* d : shown)
    if (d->isVisible()) return d;
  return nullptr;
}

}  // namespace

// The names --open accepts. Each needs a branch in openWindow and a mention in adminUsage; a name
// added only here would pass parsing and then open nothing.
const std::vector<std::string>& openableWindows() {
  static const std::vector<std::string> w = {"main", "new", "register", "edit", "recycle", "restore", "link", "password", "about"};
  return w;
}

std::string adminUsage() {
  return "usage: fiscadmin [--config DIR] [--login USER:PW] [--open WINDOW [--open-arg TEXT]] [--screenshot OUT.png]\n"
         "                 [--screenshot-login OUT.png]\n"
         "  --config DIR     folder of AccountManage.dat (default: the program folder)\n"
         "  --login USER:PW  log in without the login window\n"
         "  --open WINDOW    main new register edit recycle restore link password about\n"
         "  --open-arg TEXT  items separated by \";\": code=CODE selects a row, folder=DIR (or a path) is the\n"
         "                   restore dialog's folder\n"
         "  --screenshot OUT.png        a picture of the opened window, then quit\n"
         "  --screenshot-login OUT.png  a picture of the login window, then quit\n";
}

// Turns the switches into options and throws std::invalid_argument on the first problem. Checks
// that involve two switches come after the loop, so the order of the switches does not matter.
AdminOptions parseAdminOptions(const std::vector<std::string>& args) {
  AdminOptions o;
  // Takes the next argument and moves the caller's index past it, so the loop goes on with the
  // next switch. The value is taken as it stands, even if it starts with dashes.
  auto value = [&](size_t& i) -> std::string {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--config") o.configFolder = value(i);
    else if (a == "--screenshot") o.screenshot = value(i);
    else if (a == "--screenshot-login") o.screenshotLogin = value(i);
    else if (a == "--open") o.open = value(i);
    else if (a == "--open-arg") o.openArg = value(i);
    else if (a == "--login") {
      const std::string v = value(i);
      // Only the first colon separates, so a password may contain colons: "SYSTEM:a:b" gives user
      // SYSTEM and password "a:b". An empty password is accepted, an empty user is not.
      const size_t colon = v.find(':');
      if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--login needs USER:PW");
      o.loginUser = v.substr(0, colon);
      o.loginPass = v.substr(colon + 1);
    } else if (a == "--help" || a == "-h") o.help = true;
    else throw std::invalid_argument("unknown switch " + a);
  }
  const auto& w = openableWindows();
  if (!o.open.empty() && std::find(w.begin(), w.end(), o.open) == w.end())
    throw std::invalid_argument("unknown window " + o.open);
  if (!o.openArg.empty() && o.open.empty()) throw std::invalid_argument("--open-arg needs --open");
  checkOpenArg(o.openArg);
  return o;
}

// Returns 2 for bad switches and 1 when startup, an automatic login or a picture fails. Help and a
// cancelled login window return 0. Otherwise the result is that of the event loop.
int runFiscAdmin(int argc, char** argv) {
  AdminOptions opt;
  try {
    // Parsing comes before QApplication is created, so help and usage errors work without a
    // display.
    opt = parseAdminOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "fiscadmin: %s\n%s", e.what(), adminUsage().c_str());
    return 2;
  }
  if (opt.help) {
    std::printf("%s", adminUsage().c_str());
    return 0;
  }
  QApplication app(argc, argv);
  app.setApplicationName(txt::kAppTitle);
  // These runs have nobody to answer a message box, so the Qt boxes are not installed for them.
  // --open alone still counts as interactive.
  const bool automated = !opt.screenshot.empty() || !opt.screenshotLogin.empty() || opt.loginUser.has_value();
  if (!automated) com::installMessageService(std::make_shared<QtBoxes>());

  // One manager per user session; the lock of a crashed instance is taken over.
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QDir(runtime).exists()) runtime = QDir::tempPath();
  QLockFile lock(runtime + "/Fiscadmin");
  // Zero turns off expiry by age, so a manager that stays open for hours keeps its lock. The lock
  // is a local variable and is released when this function returns.
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) {
    com::MessageRequest r;
    r.text = txt::kSecondInstance;
    r.caption = "Information";
    r.icon = com::MsgIcon::Information;
    com::showMessage(r);
    return 1;
  }

  const std::string program = com::programFolder();
  const std::string folder = opt.configFolder.empty()
                                 ? program
                                 : QDir(QString::fromStdString(opt.configFolder)).absolutePath().toStdString();
  const std::string file = ManagerCatalogue::pathIn(folder);
  if (!std::filesystem::is_regular_file(file)) {
    MsgError(txt::kNoCatalogue);
    return 1;
  }
  std::unique_ptr<ManagerCatalogue> cat;
  try {
    cat = std::make_unique<ManagerCatalogue>(file);
  } catch (const std::exception& e) {
    MsgError(std::string(txt::kInitFailed) + e.what());
    return 1;
  }
  AccountSetOps ops(*cat, program);

  std::string user;
  {
    TFcertificate login(*cat);
    if (!opt.screenshotLogin.empty()) {
      int rc = 1;
      login.show();
      // The timer fires inside exec below, after the window has had 300 ms to be drawn. done(2)
      // ends exec, and rc then holds the result of saving.
      QTimer::singleShot(300, &login, [&] {
        rc = saveShot(&login, opt.screenshotLogin) ? 0 : 1;
        login.done(2);
      });
      login.exec();
      return rc;
    }
    if (opt.loginUser) {
      // Fills in the real login window and presses OK, so the switch goes through the same check
      // as a typed login. A refused login ends the run, as nobody could try again. Both values are
      // set together by the parser.
      login.user()->setText(QString::fromStdString(*opt.loginUser));
      login.password()->setText(QString::fromStdString(*opt.loginPass));
      login.okClicked();
      if (login.result() != 1) return 1;
    } else if (login.exec() != 1) {
      return 0;
    }
    // The name is copied out because the login window is destroyed at the end of this block,
    // before the main window is created.
    user = login.loggedUser();
  }

  TFDataManage main(ops, user, program);
  main.show();
  int rc = 0;
  if (!opt.open.empty() || !opt.screenshot.empty()) {
    QWidget* shown = openWindow(main, opt);
    if (!opt.screenshot.empty()) {
      // Starts counting once the event loop runs and gives the window 700 ms to be drawn. shown is
      // captured by value since it goes out of scope before the timer fires; the rest outlives
      // app.exec().
      QTimer::singleShot(700, &main, [&, shown] {
        rc = shown && saveShot(shown, opt.screenshot) ? 0 : 1;
        if (!shown) std::fprintf(stderr, "fiscadmin: the window %s did not open\n", opt.open.c_str());
        app.quit();
      });
    }
  }
  const int loop = app.exec();
  // quit() makes the loop return 0, so a failed picture has to be reported through rc.
  return rc ? rc : loop;
}

}  // namespace fis::manager
