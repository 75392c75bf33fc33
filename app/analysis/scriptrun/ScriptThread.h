// TScriptThread: runs one report script in a thread of its own. Everything the worker needs of
// the session is copied on the user-interface thread when the run is made, so the worker reads
// no global; the worker creates, uses and releases its own data-access object and script host.
// A failure is shown on the user-interface thread (the worker waits for the box), then the
// completion handler runs there; the thread deletes itself afterwards.
#pragma once

#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "DataClient.h"
#include "com/Variant.h"

namespace fis::analysis {

// The session values a run reads, taken on the user-interface thread.
struct ScriptSessionSnapshot {
  std::string DBToken;
  std::string Host;
  bool IsRemote = false;
  int ConType = 0;
  int ConPort = 0;
  std::string CurCnnStr;
  std::string ScriptDB;
  std::string MsgCaption;  // clear text
  int IsFireBird = 0;
  std::string ProgramFolder;  // ends in "/"
  std::string ConfigFolder;   // where the local data-access object finds the account sets
  int64_t AppWindowHandle = 0;
  // How the worker creates its server objects (the platform's rule when empty). Called on the
  // worker; it must not share objects between threads.
  app::ObjectFactory factory;

  static ScriptSessionSnapshot take();
};

// The script context of a run: the layout of BuildScriptContext, from the snapshot.
com::Variant SnapshotScriptContext(const ScriptSessionSnapshot& s, const com::DispatchPtr& caller);

// True when the value is or holds (at any depth) an object.
bool holdsObject(const com::Variant& v);

class TScriptThread : public QThread {
  Q_OBJECT
 public:
  using Handler = std::function<void(TScriptThread* sender)>;

  // Made on the user-interface thread; text and parameters are copied. Raises when the
  // parameter array holds an object.
  TScriptThread(std::string scriptText, const com::Variant& params, ScriptSessionSnapshot snapshot);
  ~TScriptThread() override;

  // The completion handler and the window it belongs to: set before start(). The handler is
  // not called once the window is gone or has detached.
  void setCompletion(QObject* target, Handler handler);
  void detach();
  // Thread-safe: asks the run's script host to stop the script. `quiet` keeps the failure that
  // follows out of the error box (the program is quitting).
  void cancel(bool quiet);

  const std::string& errorText() const { return errorText_; }  // after the run
  QObject* target() const { return target_; }

  // Threads under way (user-interface thread).
  static const std::vector<TScriptThread*>& running();

 protected:
  void run() override;  // the worker's run; nothing else is overridden

 private:
  void execute();
  void teardown();
  void completed();

  std::string text_;
  com::Variant ownData_;
  com::Variant params_;
  com::Variant result_;
  std::string errorText_;
  ScriptSessionSnapshot snap_;
  QPointer<QObject> target_;
  Handler handler_;
  bool detached_ = false;

  com::DispatchPtr host_;  // guarded by hostMutex_ (cancel reaches it from another thread)
  std::mutex hostMutex_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> quiet_{false};
};

}  // namespace fis::analysis
