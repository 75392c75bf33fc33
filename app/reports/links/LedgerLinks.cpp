/*
 * Keeps the session's ledger state, finds and tests the default link, and lets the user choose an
 * account set of each ledger type. ChooseAccountSet sends a system type to its chooser: file types
 * ask through the replaceable dialog hooks, listed types run the account set dialog. Each chooser
 * gives back a connection text, or an empty string on cancel. The state lives in variables of this
 * process, so all windows share one purpose, one system type and one time mode.
 */
#include "LedgerLinks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "ClientSettings.h"
#include "ConnText.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FileDialogs.h"
#include "GetAcctList.h"
#include "LinkTexts.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "text/IniFile.h"
#include "text/Strings.h"

namespace fis::reports {

namespace {
int purpose_ = 0;
int systemType_ = 0;
int timeMode_ = 0;
int timeQuarter_ = 0;

std::string fieldText(dataset::ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  return f ? f->value().toStringOr("") : "";
}

// Missing, null and unreadable values all count as 0. Parsing stops at the first non-digit, so "
// 5x" gives 5 and "x5" gives 0.
int fieldInt(dataset::ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  if (!f || f->value().isEmptyOrNull()) return 0;
  try {
    return std::stoi(text::trim(f->value().toStringOr("0")));
  } catch (const std::exception&) {
    return 0;
  }
}

LinkDialogs qtDialogs() {
  LinkDialogs d;
  d.openFile = [](const std::string& title, const std::string& start, const std::string& filter) {
    return QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title), QString::fromStdString(start),
                                        QString::fromStdString(app::qtFileFilter(filter)))
        .toStdString();
  };
  d.saveFile = [](const std::string& title, const std::string& start, const std::string& filter) {
    return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title), QString::fromStdString(start),
                                        QString::fromStdString(app::qtFileFilter(filter)))
        .toStdString();
  };
  d.chooseFolder = [](const std::string& title, const std::string& start) {
    // New folders may be made in the dialog.
    return QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title), QString::fromStdString(start))
        .toStdString();
  };
  d.openDocument = [](const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  };
  return d;
}

std::string homeFolder() { return QDir::homePath().toStdString(); }
}  // namespace

void SetLinkPurpose(int purpose) { purpose_ = purpose; }
int LinkPurpose() { return purpose_; }
void SetCurrentSystemType(int type) { systemType_ = type; }
int CurrentSystemType() { return systemType_; }

void SetTimeMode(int mode, int quarter) {
  timeMode_ = mode;
  // A quarter is kept for mode 1 only: SetTimeMode(2, 3) stores quarter 0, so no stale quarter
  // outlives a mode change.
  timeQuarter_ = mode == 1 ? quarter : 0;
}
void ResetTimeMode() { SetTimeMode(0, 0); }
int TimeMode() { return timeMode_; }
int TimeModeQuarter() { return timeQuarter_; }

// Reads the stored text without testing the connection and leaves the current system type alone,
// unlike CheckDefaultLink.
std::string GetDefaultConnStr() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, link_texts::kDefaultLinkSql);
  if (!ds.active() || ds.isEmpty()) return {};
  ds.first();
  return fieldText(ds, "FcnStr");
}

// Walks the caller's own dataset and leaves its cursor past the last row, so a caller that needs
// its row must go back to it.
int CheckDefaultLink(dataset::ClientDataSet& links) {
  std::string cnn;
  int type = 0;
  bool found = false;
  if (links.active())
    for (links.first(); !links.eof(); links.next())
      if (fieldInt(links, "fused") == 1) {
        // The walk does not stop at a match, so a later one overwrites it: used rows of types 4
        // and then 5 give 5.
        found = true;
        cnn = fieldText(links, "fcnStr");
        type = fieldInt(links, "fsystemType");
      }
  int result = 0;
  if (!found) {
    app::ShowInfoMsg(link_texts::kNoDefaultLink);
  } else if (!app::CheckCnt(cnn)) {
    app::ShowInfoMsg(link_texts::kDefaultLinkFails);
  } else {
    result = type;
  }
  // Set on failure too, so a type found earlier does not stay current once the default link is
  // gone or fails.
  SetCurrentSystemType(result);
  return result;
}

LedgerFileSettings LedgerFileSettings::load() {
  LedgerFileSettings s;
  text::IniFile ini(app::clientIniPath(app::session().ConfigFolder));
  try {
    ini.load();
  } catch (const std::exception&) {
    // With no readable settings file the built-in defaults stand: user "Admin" and empty
    // passwords.
    return s;
  }
  // The member's own default is passed along as the value for a missing key.
  s.kisUser = ini.readString("LedgerFiles", "KisUser", s.kisUser);
  s.kisPassword = ini.readString("LedgerFiles", "KisPassword", s.kisPassword);
  s.accessUser = ini.readString("LedgerFiles", "AccessUser", s.accessUser);
  s.accessPassword = ini.readString("LedgerFiles", "AccessPassword", s.accessPassword);
  return s;
}

// Built on first use and handed out by reference, so a hook replaced here serves every chooser
// until resetLinkDialogs assigns the Qt ones back into the same object.
LinkDialogs& linkDialogs() {
  static LinkDialogs d = qtDialogs();
  return d;
}
void resetLinkDialogs() { linkDialogs() = qtDialogs(); }

std::string ChooseKisFile() {
  const std::string path = linkDialogs().openFile("", homeFolder(), link_texts::kKisFilter);
  if (path.empty()) return {};
  // Settings are read at each choice, so an edited file counts from the next one without a
  // restart.
  const LedgerFileSettings s = LedgerFileSettings::load();
  return FileCnnText(path, s.kisUser, s.kisPassword, false) + "|" + path;
}

std::string ChooseAccessFile() {
  const std::string path = linkDialogs().openFile("", homeFolder(), link_texts::kAccessFilter);
  if (path.empty()) return {};
  const LedgerFileSettings s = LedgerFileSettings::load();
  return FileCnnText(path, s.accessUser, s.accessPassword, true) + "|" + path;
}

std::string ChooseDemoLedgerFile() {
  const QString dblib = QDir(QString::fromStdString(app::session().ConfigFolder)).filePath("DBlib");
  const std::string path = linkDialogs().openFile("", dblib.toStdString(), link_texts::kDemoLedgerFilter);
  if (path.empty()) return {};
  // Connection kind 1 opens DBlib/<line 1>.FDB of the config folder: other files cannot be linked.
  const QFileInfo fi(QString::fromStdString(path));
  // The file must lie directly in DBlib, as a subfolder has another absolute path. The suffix test
  // is case-sensitive, so "a.fdb" is refused, and so is a bare ".FDB", whose base name is empty.
  if (QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(QFileInfo(dblib).absoluteFilePath()) ||
      fi.suffix() != "FDB" || fi.completeBaseName().isEmpty()) {
    app::ShowErrorMsg(link_texts::kDemoLedgerOutside);
    return {};
  }
  // The part after the bar is the name without its suffix, not the path: "Demo.FDB" gives "Demo"
  // and "a.b.FDB" gives "a.b".
  const std::string stem = fi.completeBaseName().toStdString();
  return DemoLedgerCnnText(stem) + "|" + stem;
}

std::string ChooseListedAccountSet(int systemType, QWidget* parent) {
  auto* list = new TGetAcctList(systemType, parent);
  std::string chosen;
  // The text is copied out before the dialog is deleted; a cancelled dialog leaves it empty.
  if (app::runModal(list) == QDialog::Accepted) chosen = list->ChosenCnnText();
  delete list;
  return chosen;
}

std::string ChooseAccountSet(int systemType, QWidget* parent) {
  switch (systemType) {
    case ledger_type::K3Listed:
    case ledger_type::K3Sql:
    case ledger_type::U8: return ChooseListedAccountSet(systemType, parent);
    case ledger_type::Kis:
    case ledger_type::KisOther: return ChooseKisFile();
    case ledger_type::Access: return ChooseAccessFile();
    case ledger_type::DemoLedger: return ChooseDemoLedgerFile();
    // A type without a chooser looks the same to the caller as a cancelled choice.
    default: return {};
  }
}

// Callers write through the reference; the text lasts until the program ends and is empty at
// first.
std::string& LastK3ServerText() {
  static std::string t;
  return t;
}

}  // namespace fis::reports
