// One client connection of the application server: its own data-access object, the
// transaction context it handed out, and the admission rules of every call.
#pragma once

#include <string>

#include "Dispatch.h"
#include "SessionBook.h"
#include "Wire.h"

namespace fis::remote {

constexpr int32_t kSessionRefused = -301;
extern const char* const kSessionRefusedText;

class ClientSession {
 public:
  ClientSession(com::DispatchPtr core, SessionBook& book, std::string configDir);
  Reply handle(Request req);

 private:
  Reply invoke(const std::string& name, Request& req);
  com::DispatchPtr core_;
  SessionBook& book_;
  std::string configDir_;
  com::Variant ctx_;  // the open caller-controlled transaction, if any
};

}  // namespace fis::remote
