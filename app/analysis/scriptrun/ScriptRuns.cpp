#include "ScriptRuns.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "MessageService.h"
#include "com/OleError.h"
#include "com/ServerObjects.h"

namespace fis::analysis {

namespace {
constexpr const char* kWaitQuestion = "后台脚本正在运行, 是否等待其完成?\n选择[否]将中止这些脚本.";
constexpr int kCancelRepeatMs = 50;
}  // namespace

void RegisterScriptServer(const std::string& progId) {
  if (com::ClassRegistry::lookup(progId)) return;
  try {
    com::registerServerLibrary(com::programFolder() + "/" + com::serverLibraryFileName(progId));
  } catch (const com::OleError&) {
    // a missing library: the script's own creation reports it
  }
}

int& ScriptRunCount() {
  static int count = 0;
  return count;
}

WindowScriptRun::WindowScriptRun(QWidget* window, QAbstractButton* startButton) : window_(window), button_(startButton) {}

WindowScriptRun::~WindowScriptRun() {
  if (thread_) thread_->detach();
}

bool WindowScriptRun::start(const std::string& scriptText, const com::Variant& params,
                            std::function<void(const std::string&)> done, ScriptSessionSnapshot snapshot) {
  if (thread_) return false;
  TScriptThread* t = nullptr;
  try {
    t = new TScriptThread(scriptText, params, std::move(snapshot));
  } catch (const std::exception& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
  done_ = std::move(done);
  thread_ = t;
  if (button_) button_->setEnabled(false);
  if (window_) window_->setProperty("fisBusy", true);
  ++ScriptRunCount();
  // The handler is set before the thread starts, so a run that ends at once still calls it.
  t->setCompletion(window_, [this](TScriptThread* sender) { finished(sender->errorText()); });
  // The count belongs to the program, not to the window: it is lowered even when the window
  // has gone.
  QObject::connect(t, &QThread::finished, QCoreApplication::instance(), [] { --ScriptRunCount(); });
  t->start();
  return true;
}

void WindowScriptRun::finished(const std::string& error) {
  thread_ = nullptr;
  if (window_) window_->setProperty("fisBusy", false);
  if (button_) button_->setEnabled(true);
  if (done_) {
    auto d = std::move(done_);
    d(error);
  }
}

void FinishScriptRuns() {
  if (TScriptThread::running().empty()) return;
  const bool wait = app::AskYesNo(kWaitQuestion) == app::IDYES_;
  QElapsedTimer sinceCancel;
  sinceCancel.start();
  bool first = true;
  while (!TScriptThread::running().empty()) {
    // A cancel that reaches a script before its host is running is repeated until it lands.
    if (!wait && (first || sinceCancel.elapsed() >= kCancelRepeatMs)) {
      for (TScriptThread* t : TScriptThread::running()) t->cancel(true);
      sinceCancel.restart();
      first = false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace fis::analysis
