/*
 * Turns dispatch calls into request frames on one socket to an application server, and reply
 * frames back into results, by-reference values or an OleError. SetRemote has to open the
 * connection first; most methods then go through forward, which adds the current transaction
 * context and the session key remembered for that endpoint. UserLogin goes without the context,
 * and SetManualTrans sets and clears it. A transport or decoding failure during a call closes the
 * socket and marks the object broken until the next SetRemote or DesRemote.
 */
#include "CntCore.h"

#include <mutex>
#include <unordered_map>

#include "OleError.h"
#include "Strings.h"

namespace fis::remote {

using com::OleError;
using com::Variant;
using com::VariantList;

// SandrelServer.cpp registers the class under its own literal of the same text, so the two must
// change together.
const char* const kCntProgId = "Sandrel.CntCore";

namespace {

const char* const kNotConnected = "未连接应用服务器.";
const char* const kServerUnavailable = "The RPC server is unavailable.";
const char* const kCallFailed = "The remote procedure call failed.";
const char* const kDisconnected = "The object invoked has disconnected from its clients.";

// Session keys handed out by each application server at a successful login, kept for the
// process so that every connector object of the session (script runs, worker threads)
// shows the login to the server.
class SessionKeys {
 public:
  static SessionKeys& instance() {
    static SessionKeys k;
    return k;
  }
  // The copy is made under the lock, so a put from another thread cannot change it afterwards. An
  // endpoint without a login gives an empty string, which forward sends as it is.
  std::string get(const std::string& endpoint) {
    std::lock_guard lock(mu_);
    auto it = keys_.find(endpoint);
    return it == keys_.end() ? std::string() : it->second;
  }
  void put(const std::string& endpoint, const std::string& key) {
    std::lock_guard lock(mu_);
    keys_[endpoint] = key;
  }

 private:
  std::mutex mu_;
  std::unordered_map<std::string, std::string> keys_;
};

}  // namespace

// Handlers index their arguments by fixed position, so the count beside a name must cover the
// highest index: SetRemote reads a[3] and has 4, GetDataBySP writes a[4] and has 5.
const com::MethodTable<CntCore>& CntCore::methods() {
  static const com::MethodTable<CntCore> t = {
      {"GetDBConfig", 1, &CntCore::GetDBConfig},
      {"GetFieldsType", 2, &CntCore::GetFieldsType},
      {"GetMaxID", 4, &CntCore::GetMaxID},
      {"AlterMultiData", 2, &CntCore::AlterMultiData},
      {"GetDataBySQL", 3, &CntCore::GetDataBySQL},
      {"GetSPFieldsType", 2, &CntCore::GetSPFieldsType},
      {"UpdateData", 3, &CntCore::UpdateData},
      {"SQLCmd", 2, &CntCore::SQLCmd},
      {"ExecMultiSQL", 2, &CntCore::ExecMultiSQL},
      {"GetDataBySP", 5, &CntCore::GetDataBySP},
      {"UpdateWithCmd", 3, &CntCore::UpdateWithCmd},
      {"GetStreamBySQL", 3, &CntCore::GetStreamBySQL},
      {"GetStreamBySP", 5, &CntCore::GetStreamBySP},
      {"GetK3Info", 1, &CntCore::GetK3Info},
      {"GetDataWithCnn", 3, &CntCore::GetDataWithCnn},
      {"CheckCnt", 2, &CntCore::CheckCnt},
      {"KillCurProcess", 1, &CntCore::KillCurProcess},
      {"GetSrvTime", 2, &CntCore::GetSrvTime},
      {"UserLogin", 3, &CntCore::UserLogin},
      {"SetRemote", 4, &CntCore::SetRemote},
      {"DesRemote", 2, &CntCore::DesRemote},
      {"SetManualTrans", 2, &CntCore::SetManualTrans},
      {"GetMaxIDWithCnn", 5, &CntCore::GetMaxIDWithCnn},
      {"GetDocCode", 4, &CntCore::GetDocCode},
      {"GetLimitData", 5, &CntCore::GetLimitData},
      {"GetDataList", 4, &CntCore::GetDataList},
      {"GetDBBackInfo", 3, &CntCore::GetDBBackInfo},
  };
  return t;
}

void CntCore::drop() {
  sock_.close();
  endpoint_.clear();
  broken_ = false;
}

Variant CntCore::SetRemote(VariantList& a) {
  int port = a[1].toInt32();
  int kind = a[2].toInt32();
  std::string host = text::trim(a[3].toStringOr(""));
  if (host.empty()) host = "127.0.0.1";
  // The old connection goes whatever follows, so an unsupported kind, a bad port or a refused
  // connect leaves the object unconnected.
  drop();
  if (kind != 0 && kind != 1) return {};  // HTTP and others: no connection, no error
  if (port < 0 || port > 65535) throw OleError(com::RPC_S_SERVER_UNAVAILABLE_, kServerUnavailable);
  try {
    sock_ = Socket::connectTo(host, port);
  } catch (const SocketError& e) {
    throw OleError(com::RPC_S_SERVER_UNAVAILABLE_, std::string(kServerUnavailable) + " " + e.what());
  }
  endpoint_ = host + ":" + std::to_string(port);
  return {};
}

Variant CntCore::DesRemote(VariantList&) {
  drop();
  return {};
}

Variant CntCore::forward(const char* method, VariantList& a, bool withContext) {
  if (!sock_.valid()) {
    if (broken_) throw OleError(com::RPC_E_DISCONNECTED_, kDisconnected);
    throw OleError(com::E_UNEXPECTED_, kNotConnected);
  }
  Request req;
  req.method = method;
  if (withContext) req.ctx = ctx_;
  req.args = a;
  // Looked up on each call, so a login made through another connector to the same endpoint counts
  // at once.
  req.session = SessionKeys::instance().get(endpoint_);
  Reply rep;
  bool tooLarge = false;
  try {
    sock_.writeFrame(encodeRequest(req));
    try {
      auto payload = sock_.readFrame(kDefaultMaxFrame);
      if (!payload) throw SocketError("connection closed by the server");
      rep = decodeReply(*payload);
    } catch (const FrameTooLarge& e) {
      // The call's own result is too large; the connection stays in step once it is read past.
      sock_.skipBytes(e.size());
      // Only noted here: a throw from this handler would reach the outer catch, which closes a
      // connection that is still usable.
      tooLarge = true;
    }
  } catch (const std::exception& e) {
    // After a failed write, read or decode the position in the stream is unknown, so the socket
    // must not carry another call.
    sock_.close();
    broken_ = true;
    throw OleError(com::RPC_S_CALL_FAILED_, std::string(kCallFailed) + " " + e.what());
  }
  if (tooLarge) throw OleError(com::E_UNEXPECTED_, kReplyTooLarge);
  // Raised before the session key and arguments are taken over, so a failed call leaves `a` as the
  // caller passed it.
  if (rep.hresult != 0) throw OleError(rep.hresult, rep.message);
  if (!rep.session.empty()) SessionKeys::instance().put(endpoint_, rep.session);
  // By-reference arguments come back in place.
  if (rep.args.size() == a.size())
    for (size_t i = 0; i < a.size(); ++i) a[i] = rep.args[i];
  return rep.result;
}

Variant CntCore::UserLogin(VariantList& a) {
  a[2] = Variant();
  return forward("UserLogin", a, false);
}

// a[1] of 0 begins a transaction and any other value ends one. The ending call still carries ctx_,
// which is emptied only afterwards; a beginning call that fails keeps the ctx_ it found.
Variant CntCore::SetManualTrans(VariantList& a) {
  bool begin = a[1].toInt32() == 0;
  try {
    Variant reply = forward("SetManualTrans", a);
    ctx_ = begin ? reply : Variant();
  } catch (...) {
    if (!begin) ctx_ = Variant();  // an ending call that failed leaves no transaction to join
    throw;
  }
  return ctx_;
}

// Answered here, without a call.
Variant CntCore::GetDataBySP(VariantList& a) {
  a[4] = Variant();
  return {};
}
Variant CntCore::GetStreamBySQL(VariantList&) { return {}; }
Variant CntCore::GetStreamBySP(VariantList& a) {
  a[4] = Variant();
  return {};
}
Variant CntCore::KillCurProcess(VariantList&) { return {}; }

}  // namespace fis::remote
