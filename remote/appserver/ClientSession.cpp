#include "ClientSession.h"

#include <chrono>
#include <mutex>

#include "OleError.h"
#include "Strings.h"

namespace fis::remote {

using com::OleError;
using com::Variant;

const char* const kSessionRefusedText = "会话已失效,请重新登录.";

namespace {

enum class Gate { Open, Session, Token };

// The methods the connector forwards: argument count, where the session token is, and
// what a call needs before it runs.
struct Forwarded {
  const char* name;
  int arity;
  int tokenArg;  // -1: none
  Gate gate;
};
constexpr Forwarded kForwarded[] = {
    {"GetDBConfig", 1, -1, Gate::Open},         {"GetFieldsType", 2, 0, Gate::Token},
    {"GetDataBySQL", 3, 0, Gate::Token},        {"GetMaxID", 4, 0, Gate::Token},
    {"GetSPFieldsType", 2, 0, Gate::Token},     {"AlterMultiData", 2, 0, Gate::Token},
    {"SQLCmd", 2, 0, Gate::Token},              {"UpdateData", 3, 0, Gate::Token},
    {"ExecMultiSQL", 2, 0, Gate::Token},        {"UpdateWithCmd", 3, 0, Gate::Token},
    {"GetK3Info", 1, 0, Gate::Token},           {"GetDataWithCnn", 3, 1, Gate::Token},
    {"CheckCnt", 2, 1, Gate::Token},            {"GetSrvTime", 2, 0, Gate::Token},
    {"UserLogin", 3, 0, Gate::Open},            {"SetManualTrans", 2, 0, Gate::Token},
    {"GetMaxIDWithCnn", 5, 1, Gate::Token},     {"GetDocCode", 4, 0, Gate::Token},
    {"GetLimitData", 5, 0, Gate::Token},        {"GetDataList", 4, 0, Gate::Token},
    {"GetDBBackInfo", 3, -1, Gate::Session},
};

const Forwarded* findForwarded(const std::string& name) {
  for (const auto& f : kForwarded)
    if (text::sameText(f.name, name)) return &f;
  return nullptr;
}

Reply errorReply(int32_t code, const std::string& message) {
  Reply r;
  r.hresult = code;
  r.message = message;
  return r;
}

// The account-set list as clients get it: without the database passwords.
Variant withoutPasswords(Variant list) {
  if (!list.isArray()) return list;
  for (int32_t i = list.lowBound(); i <= list.highBound(); ++i) {
    Variant& rec = list.atMut(i);
    if (rec.isArray() && rec.highBound() >= 3) rec.atMut(rec.lowBound() + 3) = std::string();
  }
  return list;
}

}  // namespace

ClientSession::ClientSession(com::DispatchPtr core, SessionBook& book, std::string configDir)
    : core_(std::move(core)), book_(book), configDir_(std::move(configDir)) {
  // The object reads this server's catalogue, whatever folder a client names. One client at
  // a time: clients that connect together would otherwise meet on the catalogue's file lock
  // and wait out its retry interval. A read that takes long (another program holds the file)
  // does not hold up the others for more than a moment.
  static std::timed_mutex catalogueReads;
  std::unique_lock lock(catalogueReads, std::chrono::milliseconds(200));
  try {
    core_->call("GetDBConfig", {Variant(configDir_)});
  } catch (const std::exception&) {
  }
}

Reply ClientSession::handle(Request req) {
  const Forwarded* f = findForwarded(req.method);
  if (!f) return errorReply(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + req.method);
  if (static_cast<int>(req.args.size()) != f->arity)
    return errorReply(com::DISP_E_BADPARAMCOUNT_, std::string("Invalid number of parameters: ") + f->name);

  bool open = f->gate == Gate::Open;
  if (text::sameText(f->name, "GetSrvTime")) {
    int64_t type = 0;
    open = req.args[1].isNumeric() ? req.args[1].toInt64() < 0
                                   : (com::parseInt64(req.args[1].toStringOr(""), type) && type < 0);
  }
  if (!open) {
    if (!book_.validKey(req.session)) return errorReply(kSessionRefused, kSessionRefusedText);
    if (f->tokenArg >= 0 && !book_.knownToken(req.args[static_cast<size_t>(f->tokenArg)].toStringOr("")))
      return errorReply(kSessionRefused, kSessionRefusedText);
  }
  if (!req.ctx.isEmpty() && req.ctx != ctx_)
    return errorReply(com::E_UNEXPECTED_, "The transaction context is not open on this connection.");
  try {
    return invoke(f->name, req);
  } catch (const OleError& e) {
    return errorReply(e.code(), e.what());
  } catch (const std::exception& e) {
    return errorReply(com::E_UNEXPECTED_, e.what());
  }
}

Reply ClientSession::invoke(const std::string& name, Request& req) {
  Reply rep;
  com::VariantList& args = req.args;
  if (name == "GetDBConfig") {
    Variant asked = args[0];
    args[0] = configDir_;
    rep.result = withoutPasswords(core_->invoke(name, args));
    args[0] = asked;
  } else if (name == "UserLogin") {
    rep.result = core_->invoke(name, args);
    const Variant& out = args[2];
    if (out.isArray() && out.lowBound() == 0 && out.at(0).isNumeric() && out.at(0).toInt32() == 1)
      rep.session = book_.login(args[0].toStringOr(""));
  } else if (name == "SetManualTrans") {
    bool begin = args[1].toInt32() == 0;
    try {
      rep.result = core_->invoke(name, args);
    } catch (...) {
      if (!begin) ctx_ = Variant();
      throw;
    }
    ctx_ = begin ? Variant("tx-" + randomHex(8)) : Variant();
    rep.result = begin ? ctx_ : Variant::null();
  } else {
    rep.result = core_->invoke(name, args);
  }
  rep.args = args;
  return rep;
}

}  // namespace fis::remote
