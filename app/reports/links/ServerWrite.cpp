/*
 * Sends one write to the data-access object and turns a failure into text for the caller. The call
 * is repeated while reconnectCase recognises the error and HandleDataError accepts it; otherwise
 * the exception's message becomes the refusal.
 */
#include "ServerWrite.h"

#include <stdexcept>

#include "DataClient.h"
#include "UserInfo.h"
#include "com/Dispatch.h"
#include "com/OleError.h"

namespace fis::reports {

namespace {
bool reconnectCase(const std::exception& e) {
  const auto* ole = dynamic_cast<const com::OleError*>(&e);
  if (!ole || !app::UserInfo.IsRemote) return false;
  const int32_t c = ole->code();
  return c == com::RPC_E_DISCONNECTED_ || c == com::RPC_S_SERVER_UNAVAILABLE_ || c == com::RPC_S_CALL_FAILED_ ||
         c == -301;
}
}  // namespace

bool WriteOrRefusal(const std::string& method, const com::VariantList& args, std::string& refusal) {
  for (;;) {
    // Built anew on every pass, so a repeat carries the token that DBToken holds after the
    // reconnect handling.
    com::VariantList a;
    a.push_back(com::Variant(app::UserInfo.DBToken));
    for (const auto& v : args) a.push_back(v);
    try {
      app::Session& s = app::session();
      if (!s.DataObj) throw std::runtime_error("no data-access object");
      s.DataObj->invoke(method, a);
      s.ReconnectCount = 0;
      return true;
    } catch (const std::exception& e) {
      // The order matters: HandleDataError is not reached for an ordinary refusal, which goes
      // straight back to the caller.
      if (reconnectCase(e) && app::HandleDataError(e)) continue;
      refusal = e.what();
      return false;
    }
  }
}

}  // namespace fis::reports
