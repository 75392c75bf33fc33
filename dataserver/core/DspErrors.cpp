/*
 * Turns error codes into exceptions: raise looks up the code's text in one fixed table and throws
 * it with the numeric code, while a connection failure bypasses the table and carries the driver's
 * own text behind a fixed prefix.
 */
#include "DspErrors.h"

#include <iterator>

namespace fis::dsp {

namespace {
struct CodeText {
  DspCode code;
  const char* message;
};
constexpr CodeText kMessages[] = {
    {DspCode::ConnectionSet, "SQLConnection Set Error."},
    {DspCode::K3Info, "无法获取K3账套信息."},
    {DspCode::ConnectionText, "连接信息串设置不正确."},
    {DspCode::NoData, "无法获取数据."},
    {DspCode::NoUser, "登录账号不存在或未激活，无法登录！"},
    {DspCode::BadPassword, "密码错误或已过期，无法登录！"},
    {DspCode::BadFormat, "数据格式不正确."},
    {DspCode::BackInfo, "获取账套备份信息错误."},
};
}  // namespace

const char* const kConnectFailedPrefix = "数据库连接失败。\r\n错误提示：\r\n";

const char* dspMessage(DspCode code) {
  for (const auto& m : kMessages)
    if (m.code == code) return m.message;
  // A code without a table entry is still thrown, with an empty message.
  return "";
}

void raise(DspCode code) { throw com::MyError(dspMessage(code), static_cast<int32_t>(code)); }

void raiseConnectFailed(const std::string& driverMessage) {
  throw com::MyError(kConnectFailedPrefix + driverMessage, static_cast<int32_t>(DspCode::ConnectionSet));
}

}  // namespace fis::dsp
