// The shared ledger-link routines: the default link, the session's ledger state (current
// system type, the link window's purpose, the indicator time mode), the choosers behind the
// new-link window's name button, and the hooks through which the windows ask for files and
// folders (tests answer them).
#pragma once

#include <functional>
#include <string>

#include "ClientDataSet.h"

class QWidget;

namespace fis::reports {

// The link window's purpose, set by its opener.
namespace link_purpose {
constexpr int FormulaFetch = -9300;
constexpr int TaxFetch = -9800;
}  // namespace link_purpose
void SetLinkPurpose(int purpose);
int LinkPurpose();

// The ledger system type of the default link as last found (0 when none or unusable).
void SetCurrentSystemType(int type);
int CurrentSystemType();

// The indicator time mode: 0 month, 1 quarter (with its number), 2 year.
void SetTimeMode(int mode, int quarter);
void ResetTimeMode();  // month, no quarter
int TimeMode();
int TimeModeQuarter();

// FcnStr of the first row of "select * from zq_DBlist where FUsed=1"; empty when none.
std::string GetDefaultConnStr();
// The last row of `links` with fused = 1 tested with CheckCnt: its fsystemType, or 0 after an
// information box (none, or the test failed). The result becomes the current system type.
int CheckDefaultLink(dataset::ClientDataSet& links);

// Built-in users and passwords of ledger files: settings of [LedgerFiles] in the program's
// settings file of the config folder ("KisUser", "KisPassword", "AccessPassword").
struct LedgerFileSettings {
  std::string kisUser = "Admin";
  std::string kisPassword;
  std::string accessUser = "Admin";
  std::string accessPassword;
  static LedgerFileSettings load();
};

// Dialog hooks: an empty answer is a cancel.
struct LinkDialogs {
  std::function<std::string(const std::string& title, const std::string& startFolder, const std::string& filter)>
      openFile;
  std::function<std::string(const std::string& title, const std::string& startFile, const std::string& filter)>
      saveFile;
  std::function<std::string(const std::string& title, const std::string& startFolder)> chooseFolder;
  // Opens a document with the desktop's program; false when none would take it.
  std::function<bool(const std::string& path)> openDocument;
};
LinkDialogs& linkDialogs();
void resetLinkDialogs();  // the Qt dialogs and the desktop's programs

// The choosers: "<connection text>|<path as chosen>" for files, a connection text for lists,
// empty when cancelled. The file choosers start in the home folder; the demo ledger's in the
// config folder's DBlib, whose .FDB files are the only ones it takes.
std::string ChooseKisFile();
std::string ChooseAccessFile();
std::string ChooseDemoLedgerFile();
std::string ChooseListedAccountSet(int systemType, QWidget* parent = nullptr);
// The chooser of a system type; empty for a type without one.
std::string ChooseAccountSet(int systemType, QWidget* parent = nullptr);

// The type-4 server text kept from the last server dialog (the list reads it on showing).
std::string& LastK3ServerText();

}  // namespace fis::reports
