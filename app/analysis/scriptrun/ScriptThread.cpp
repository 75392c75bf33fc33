/*
 * Carries one script run from construction to deletion across two threads. The constructor copies
 * the input and lists the run; start() then enters run(), where execute() creates the data object
 * and the script host and runs the script, and teardown() releases both on the same worker. The
 * queued finished signal brings completed() to the user-interface thread, where it unlists the
 * run, calls the handler and schedules deletion. cancel() reaches the host from another thread, so
 * host_ is guarded by hostMutex_ and the two request flags are atomic.
 */
#include "ScriptThread.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

#include "MessageService.h"
#include "UserInfo.h"
#include "com/ServerObjects.h"

namespace fis::analysis {

using com::DispatchPtr;
using com::Variant;
using com::VariantList;

namespace {
constexpr const char* kObjectInParams = "后台脚本的参数不能包含对象.";

std::vector<TScriptThread*>& runningList() {
  static std::vector<TScriptThread*> list;
  return list;
}
}  // namespace

ScriptSessionSnapshot ScriptSessionSnapshot::take() {
  const app::Session& s = app::session();
  ScriptSessionSnapshot r;
  r.DBToken = app::UserInfo.DBToken;
  r.Host = app::UserInfo.Host;
  r.IsRemote = app::UserInfo.IsRemote;
  r.ConType = app::UserInfo.ConType;
  r.ConPort = app::UserInfo.ConPort;
  r.CurCnnStr = s.CurCnnStr;
  r.ScriptDB = app::UserInfo.ScriptDB;
  r.MsgCaption = app::GetMsgCaption();
  r.IsFireBird = app::UserInfo.IsFireBird;
  r.ProgramFolder = com::programFolder() + "/";
  r.AppWindowHandle = s.AppWindowHandle;
  r.ConfigFolder = s.ConfigFolder;
  r.factory = s.factory;
  return r;
}

Variant SnapshotScriptContext(const ScriptSessionSnapshot& s, const DispatchPtr& caller) {
  app::ScriptContextValues v;
  v.dataObj = caller;
  v.token = s.DBToken;
  v.host = s.Host;
  v.remote = s.IsRemote;
  v.conType = s.ConType;
  v.conPort = s.ConPort;
  v.cnnText = s.CurCnnStr;
  v.scriptDB = s.ScriptDB;
  v.caption = s.MsgCaption;
  v.isFireBird = s.IsFireBird;
  v.programFolder = s.ProgramFolder;
  v.windowHandle = s.AppWindowHandle;
  return app::MakeScriptContext(v);
}

// Arrays are searched recursively, so an object inside a nested array is found too; an empty array
// gives false.
bool holdsObject(const Variant& v) {
  if (v.isDispatch()) return true;
  if (!v.isArray()) return false;
  return std::any_of(v.arr().items.begin(), v.arr().items.end(), [](const Variant& x) { return holdsObject(x); });
}

TScriptThread::TScriptThread(std::string scriptText, const Variant& params, ScriptSessionSnapshot snapshot)
    : text_(std::move(scriptText)), params_(params), snap_(std::move(snapshot)) {
  // Thrown before the run is listed, so a refused one never shows up in running().
  if (holdsObject(params_)) throw std::invalid_argument(kObjectInParams);
  // The thread object lives on the user-interface thread, so this runs there, queued.
  connect(this, &QThread::finished, this, &TScriptThread::completed, Qt::QueuedConnection);
  runningList().push_back(this);
}

TScriptThread::~TScriptThread() {
  // Finds nothing after completed(), which has already unlisted the run; it matters for a thread
  // destroyed without having run.
  auto& l = runningList();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<TScriptThread*>& TScriptThread::running() { return runningList(); }

void TScriptThread::setCompletion(QObject* target, Handler handler) {
  target_ = target;
  handler_ = std::move(handler);
}

void TScriptThread::detach() {
  detached_ = true;
  handler_ = nullptr;
}

void TScriptThread::cancel(bool quiet) {
  if (quiet) quiet_.store(true);
  // Set before host_ is looked at: if no host is published yet, execute() sees the flag right
  // after publishing it and calls cancel() itself, so the request is not lost in between.
  cancelled_.store(true);
  std::lock_guard<std::mutex> lock(hostMutex_);
  if (!host_) return;
  VariantList none;
  try {
    host_->invoke("CancelScript", none);
  } catch (...) {
    // a host without the entry: the run goes to its end
  }
}

void TScriptThread::run() {
  execute();
  // Shown before run() returns, and so before finished is emitted, which is why the box precedes
  // the completion handler.
  if (!errorText_.empty() && !quiet_.load()) {
    const std::string text = errorText_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { app::ShowErrorMsg(text); }, Qt::BlockingQueuedConnection);
  }
  teardown();
}

void TScriptThread::execute() {
  auto create = [this](const char* progId) {
    DispatchPtr p = snap_.factory ? snap_.factory(progId) : com::CreateServerObject(progId);
    if (!p) throw std::runtime_error(std::string("Cannot create ") + progId);
    return p;
  };
  try {
    DispatchPtr data = create(snap_.IsRemote ? app::progid::kRemoteData : app::progid::kLocalData);
    // Kept in a member so that teardown() can still disconnect and release it when a later step
    // throws.
    ownData_ = Variant(data);
    if (snap_.IsRemote) {
      VariantList a{Variant(int32_t{1}), Variant(static_cast<int32_t>(snap_.ConPort)),
                    Variant(static_cast<int32_t>(snap_.ConType)), Variant(snap_.Host)};
      data->invoke("SetRemote", a);
    } else {
      // The local object reads the account-set catalogue the session's object was given.
      VariantList a{Variant(snap_.ConfigFolder)};
      data->invoke("GetDBConfig", a);
    }
    DispatchPtr host = create(app::progid::kScriptHost);
    {
      std::lock_guard<std::mutex> lock(hostMutex_);
      host_ = host;
    }
    if (cancelled_.load()) cancel(quiet_.load());
    Variant params = Variant::array(0, 2);
    params.arrMut().items[0] = SnapshotScriptContext(snap_, data);
    params.arrMut().items[1] = params_;
    // The fifth argument is an output: the script's result is read back from args[4] after the
    // call.
    VariantList args{Variant(snap_.ScriptDB), Variant(int32_t{0}), Variant(text_), params, Variant()};
    host->invoke("ExecScript", args);
    result_ = args[4];
  } catch (const std::exception& e) {
    errorText_ = e.what();
    if (errorText_.empty()) errorText_ = "Script failed";
  } catch (...) {
    errorText_ = "Script failed";
  }
}

void TScriptThread::teardown() {
  if (snap_.IsRemote && ownData_.isDispatch()) {
    try {
      VariantList a{Variant(std::string()), Variant(static_cast<int32_t>(snap_.ConType))};
      ownData_.toDispatch()->invoke("DesRemote", a);
    } catch (...) {
      // the connector is released below either way
    }
  }
  ownData_ = Variant();
  {
    // Under the lock, so the host is not released while cancel() is calling into it.
    std::lock_guard<std::mutex> lock(hostMutex_);
    host_.reset();
  }
  params_ = Variant();
  result_ = Variant();
  snap_.factory = nullptr;
}

void TScriptThread::completed() {
  auto& l = runningList();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // Moved to a local so the member is already empty while the handler runs. The handler is skipped
  // when the window is gone or detached, but the thread is deleted in either case.
  Handler h = std::move(handler_);
  handler_ = nullptr;
  if (h && !detached_ && target_) h(this);
  deleteLater();
}

}  // namespace fis::analysis
