// The data server's error codes and their messages.
#pragma once

#include <cstdint>
#include <string>

#include "OleError.h"

namespace fis::dsp {

enum class DspCode : int32_t {
  ConnectionSet = -1001,   // no active account set / a connection cannot be set up
  K3Info = -1002,
  ConnectionText = -1003,
  NoData = -1004,
  NoUser = -1005,
  BadPassword = -1006,
  BadFormat = -1008,
  BackInfo = -2001,
};

// The fixed message of a code ("SQLConnection Set Error." for -1001).
const char* dspMessage(DspCode code);
// -1001 with the driver's message after "数据库连接失败。\r\n错误提示：\r\n".
extern const char* const kConnectFailedPrefix;

[[noreturn]] void raise(DspCode code);
[[noreturn]] void raiseConnectFailed(const std::string& driverMessage);

}  // namespace fis::dsp
