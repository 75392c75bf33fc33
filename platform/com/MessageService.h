// One service through which every message box of the process goes: the programs install a
// window-showing one at start; server libraries loaded into the program use the same one;
// tests install one that answers and records; with none installed, boxes are answered with
// their default button and written to standard error, so a headless run never blocks.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fis::com {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Button codes as message boxes answer them.
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

struct MessageRequest {
  std::string text;
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  int defaultButton = kIdOk;  // the answer on time-out and in headless runs
  int timeoutMs = 0;          // 0: wait for the user
  bool topMost = true;
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual int show(const MessageRequest& request) = 0;
};

// The installed service (never null: the headless default when none is installed).
MessageService& messageService();
// Installs a service; returns the previous one. Passing nullptr restores the default.
std::shared_ptr<MessageService> installMessageService(std::shared_ptr<MessageService> service);

int showMessage(const MessageRequest& request);

}  // namespace fis::com
