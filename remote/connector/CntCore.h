// CntCore: the remote connector. It answers the same 27 methods as the data-access object
// and forwards the data methods to fiscana-appserver over the remote wire.
#pragma once

#include <memory>
#include <string>

#include "Dispatch.h"
#include "Socket.h"

namespace fis::remote {

extern const char* const kCntProgId;  // "Sandrel.CntCore"

// One object holds one socket and one transaction context. The inline methods differ only in the
// name they send, which must be one the server knows, or its error comes back as an OleError. The
// methods defined in CntCore.cpp manage the connection, the login or the transaction, or answer
// without a call.
class CntCore : public com::DispatchImpl<CntCore> {
 public:
  static const com::MethodTable<CntCore>& methods();
  std::string className() const override { return "CntCore"; }

  com::Variant GetDBConfig(com::VariantList& a) { return forward("GetDBConfig", a); }
  com::Variant GetFieldsType(com::VariantList& a) { return forward("GetFieldsType", a); }
  com::Variant GetMaxID(com::VariantList& a) { return forward("GetMaxID", a); }
  com::Variant AlterMultiData(com::VariantList& a) { return forward("AlterMultiData", a); }
  com::Variant GetDataBySQL(com::VariantList& a) { return forward("GetDataBySQL", a); }
  com::Variant GetSPFieldsType(com::VariantList& a) { return forward("GetSPFieldsType", a); }
  com::Variant UpdateData(com::VariantList& a) { return forward("UpdateData", a); }
  com::Variant SQLCmd(com::VariantList& a) { return forward("SQLCmd", a); }
  com::Variant ExecMultiSQL(com::VariantList& a) { return forward("ExecMultiSQL", a); }
  com::Variant GetDataBySP(com::VariantList& a);
  com::Variant UpdateWithCmd(com::VariantList& a) { return forward("UpdateWithCmd", a); }
  com::Variant GetStreamBySQL(com::VariantList& a);
  com::Variant GetStreamBySP(com::VariantList& a);
  com::Variant GetK3Info(com::VariantList& a) { return forward("GetK3Info", a); }
  com::Variant GetDataWithCnn(com::VariantList& a) { return forward("GetDataWithCnn", a); }
  com::Variant CheckCnt(com::VariantList& a) { return forward("CheckCnt", a); }
  com::Variant KillCurProcess(com::VariantList& a);
  com::Variant GetSrvTime(com::VariantList& a) { return forward("GetSrvTime", a); }
  com::Variant UserLogin(com::VariantList& a);
  com::Variant SetRemote(com::VariantList& a);
  com::Variant DesRemote(com::VariantList& a);
  com::Variant SetManualTrans(com::VariantList& a);
  com::Variant GetMaxIDWithCnn(com::VariantList& a) { return forward("GetMaxIDWithCnn", a); }
  com::Variant GetDocCode(com::VariantList& a) { return forward("GetDocCode", a); }
  com::Variant GetLimitData(com::VariantList& a) { return forward("GetLimitData", a); }
  com::Variant GetDataList(com::VariantList& a) { return forward("GetDataList", a); }
  com::Variant GetDBBackInfo(com::VariantList& a) { return forward("GetDBBackInfo", a); }

  // Empty while no manual transaction is open. The reference is to the member itself, so it shows
  // the effect of a later SetManualTrans.
  const com::Variant& transContext() const { return ctx_; }
  // Tells only whether the socket is open on this side. A server that has died goes unnoticed
  // until a call fails and forward closes the socket.
  bool connected() const { return sock_.valid(); }

 private:
  // Sends one call and waits for its reply; copies by-reference outs back into `a`.
  com::Variant forward(const char* method, com::VariantList& a, bool withContext = true);
  void drop();

  // Sent with each forwarded call except UserLogin, so that the server can join the call to the
  // open transaction.
  com::Variant ctx_;  // TRemoteTransContext
  Socket sock_;
  // Also the key under which the server's session key is stored. It survives a lost connection and
  // is cleared by drop.
  std::string endpoint_;  // "host:port" of the open connection
  // Set together with closing sock_; it makes later calls report a disconnected object instead of
  // one that was never connected.
  bool broken_ = false;   // the connection was lost during a call
};

}  // namespace fis::remote
