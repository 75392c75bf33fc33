/*
 * Runs Pascal scripts for a dispatch caller and ties each run to parameters, a transaction and
 * cancellation. ExecScript prepares the scripter on first use, stores the parameters in params_,
 * runs the text and returns params_ as the script left it. A transaction still open is committed
 * after a normal end and rolled back after an error. CancelScript may come from another thread, so
 * it relies on an atomic flag and on a mutex around the scripter pointer.
 */
#include "ScriptCore.h"

#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "BcParserScript.h"
#include "DBCoreScript.h"
#include "Scripter.h"

namespace fis::script {

using com::Variant;
using com::VariantList;

namespace {

// Libraries every scripter of this module sees without a uses clause.
void registerModuleLibraries() {
  // The registration is global to the process, while prepare() runs once for each ScriptCore.
  static std::once_flag once;
  std::call_once(once, [] { pascal::Scripter::registerGlobalLibrary(makeBcParserLibrary(), pascal::LoadMode::Always); });
}

}  // namespace

std::string scriptHostFolder() {
  Dl_info info{};
  // Looks up the address of this very function, so the result is the module that contains it,
  // which need not be the main program. The path keeps its trailing slash.
  if (!::dladdr(reinterpret_cast<const void*>(&scriptHostFolder), &info) || !info.dli_fname) return "";
  std::string file = info.dli_fname;
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(0, slash + 1);
}

ScriptCore::ScriptCore() = default;
ScriptCore::~ScriptCore() = default;

// The number is the argument count. For ExecScript argument 1 is the type, 2 the text, 3 the
// parameters and 4 receives them back.
const com::MethodTable<ScriptCore>& ScriptCore::methods() {
  static const com::MethodTable<ScriptCore> t = {
      {"ExecScript", 5, &ScriptCore::ExecScript},
      {"GetInfo", 1, &ScriptCore::GetInfo},
      {"CancelScript", 0, &ScriptCore::CancelScript},
  };
  return t;
}

// The scripter is built once and reused by later runs. Its host functions hold a pointer to this
// object.
void ScriptCore::prepare() {
  if (scripter_) return;
  registerModuleLibraries();
  auto s = std::make_unique<pascal::Scripter>(true);
  pascal::Library& h = s->host();
  // Reads and writes go straight to params_, so whatever the script assigns is what ExecScript
  // returns.
  h.addVariable("Params", [this] { return params_; }, [this](const Variant& v) { params_ = v; });
  h.addFunction("VarIsAssigned", 1, [](VariantList& a) { return Variant(varIsAssigned(a[0])); });
  h.addFunction("GetComPath", 0, [](VariantList&) { return Variant(scriptHostFolder()); });
  h.addFunction("MyReplace", 3, [](VariantList& a) {
    return Variant(myReplace(a[0].toStringOr(""), a[1].toStringOr(""), a[2].toStringOr("")));
  });
  h.addFunction("GetPages", 2, [](VariantList& a) {
    int32_t pageSize = a[1].toInt32();
    // Checked here so that the script gets an EDivByZero of its own instead of a C++ exception. A
    // total of 0 passes with any page size.
    if (a[0].toInt32() != 0 && pageSize == 0) throw pascal::ScriptException("EDivByZero", "Division by zero");
    return Variant(getPages(a[0].toInt32(), pageSize));
  });
  h.addProcedure("Sleep", 1, [](VariantList& a) {
    int32_t ms = a[0].toInt32();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return Variant();
  });
  h.addProcedure("BeginTrans", 1, [this](VariantList& a) {
    trans_.begin(a[0]);
    return Variant();
  });
  h.addProcedure("CommitTrans", 0, [this](VariantList&) {
    trans_.commit();
    return Variant();
  });
  h.addProcedure("RollbackTrans", 0, [this](VariantList&) {
    trans_.rollback();
    return Variant();
  });
  h.addReadOnly("InTransaction", [this] { return Variant(trans_.isOpen()); });
  h.addConstant("wdGoToBookmark", Variant(-1));
  s->addLibrary(makeDBCoreLibrary(), pascal::LoadMode::Always);
  // The pointer is set last and under the lock, so CancelScript sees either no scripter or a
  // complete one.
  std::lock_guard<std::mutex> lock(cancelMutex_);
  scripter_ = std::move(s);
}

void ScriptCore::run(int type, const std::string& text) {
  if (type == 1) scripter_->loadCompiled(com::Bytes(text.begin(), text.end()));
  scripter_->loadSource(text);
  // Catches a cancel that arrived before the script started to run.
  if (cancelled_.load()) throw pascal::ScriptError(pascal::ScriptError::Kind::Cancelled, "Script cancelled", {});
  scripter_->run();
  if (trans_.isOpen()) {
    // The transaction is released before the commit, so after a failed commit the rollback goes
    // through held and ExecScript finds nothing open to roll back again.
    ManualTransaction::Held held = trans_.release();
    try {
      held.end(1);
    } catch (...) {
      try {
        held.end(-1);
      } catch (...) {
        // the commit's failure is the one the caller sees
      }
      throw;
    }
  }
}

namespace {
// The data-access server's own error codes (-1001 "SQLConnection Set Error.", -301 ...) are small
// negative numbers; HRESULTs have the severity bit and a facility.
bool isServerErrorCode(int32_t code) { return code < 0 && code > -0x10000; }
}  // namespace

Variant ScriptCore::ExecScript(VariantList& args) {
  // Clears the cancel flag on every way out, exceptions included. It is not cleared at the start,
  // so a cancel that came just before still stops this run.
  struct EndOfRun {
    std::atomic<bool>& flag;
    ~EndOfRun() { flag.store(false); }
  } endOfRun{cancelled_};
  // Emptied first, so a failed run leaves no old result with the caller.
  args[4] = Variant();
  prepare();
  params_ = args[3];
  int type = args[1].toInt32();
  std::string text = args[2].toStringOr("");
  try {
    run(type, text);
  } catch (const pascal::ScriptError& e) {
    // Dropped on failure too, so values the script held do not stay alive until the next run.
    params_ = Variant();
    if (trans_.isOpen()) {
      try {
        // A failing rollback is swallowed, because the script's own error is the one to report.
        trans_.rollback();
      } catch (...) {
      }
    }
    // A server's error keeps its code and its own text; an error with an HRESULT keeps its
    // code with the script's position; everything else is an unexpected failure with the
    // script's message and position.
    if (isServerErrorCode(e.errorCode())) throw com::OleError(e.errorCode(), e.message());
    if (e.errorCode() != 0) throw com::OleError(e.errorCode(), e.what());
    throw;
  } catch (...) {
    params_ = Variant();
    if (trans_.isOpen()) {
      try {
        trans_.rollback();
      } catch (...) {
      }
    }
    throw;
  }
  args[4] = params_;
  params_ = Variant();
  return Variant();
}

Variant ScriptCore::CancelScript(VariantList&) {
  // The flag is set before the lock is taken. A run that has not started yet finds the flag, and
  // one already running is stopped through cancel().
  cancelled_.store(true);
  std::lock_guard<std::mutex> lock(cancelMutex_);
  if (scripter_) scripter_->cancel();
  return Variant();
}

Variant ScriptCore::GetInfo(VariantList&) {
  prepare();
  return Variant();
}

}  // namespace fis::script
