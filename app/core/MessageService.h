// The program's message routines. Every box goes through the process's one message service
// (com::messageService): the program installs QtMessageService at start; tests install one
// that answers and records; with none installed a box answers its default at once.
#pragma once

#include <string>

#include "com/MessageService.h"

namespace fis::app {

// Flags and answers as the program's routines pass them around.
constexpr int MB_OK_ = 0x0;
constexpr int MB_YESNO_ = 0x4;
constexpr int MB_ICONERROR_ = 0x10;
constexpr int MB_ICONQUESTION_ = 0x20;
constexpr int MB_ICONWARNING_ = 0x30;
constexpr int MB_ICONINFORMATION_ = 0x40;
constexpr int MB_TOPMOST_ = 0x40000;
constexpr int IDOK_ = com::kIdOk;
constexpr int IDYES_ = com::kIdYes;
constexpr int IDNO_ = com::kIdNo;

// Shows a box of the flags (always top-most); with a time-out, every answer other than
// IDNO, the time-out included, is IDYES.
int ShowMsgBox(const std::string& text, int flags, int timeoutMs = 0);
void ShowErrorMsg(const std::string& text, int timeoutMs = 0);
void ShowWarnMsg(const std::string& text, int timeoutMs = 0);
void ShowInfoMsg(const std::string& text, int timeoutMs = 0);
int AskYesNo(const std::string& text, int timeoutMs = 0);
int AskWarnYesNo(const std::string& text, int timeoutMs = 0);

// The request a flags value makes.
com::MessageRequest messageRequest(const std::string& text, int flags, int timeoutMs);

// The clear caption: the session's message caption when set, else the built-in one for the
// language (1033, 2052), else empty.
std::string GetMsgCaption();

// Real boxes (QMessageBox, top-most). A timed box closes itself with its default result; it
// never sends key presses that another window could receive. On the offscreen platform it
// answers at once with the default, so nothing blocks.
class QtMessageService : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override;
};

}  // namespace fis::app
