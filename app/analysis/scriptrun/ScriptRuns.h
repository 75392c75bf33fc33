// Background runs as windows start them: the count of runs under way, a window's own run (its
// start button disabled and the property "fisBusy" set until its own run ends), and the end of
// the program with runs under way. All of it on the user-interface thread.
#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "ScriptThread.h"

class QAbstractButton;
class QWidget;

namespace fis::analysis {

// Runs under way: raised when a run starts, lowered when it ends.
int& ScriptRunCount();

// A window's background run. Destroying it (the window closing) detaches the run: the run
// goes on to its end, a failure is still shown, and no handler of the window is called.
class WindowScriptRun {
 public:
  WindowScriptRun(QWidget* window, QAbstractButton* startButton);
  ~WindowScriptRun();
  WindowScriptRun(const WindowScriptRun&) = delete;
  WindowScriptRun& operator=(const WindowScriptRun&) = delete;

  // Starts the script with a snapshot of the session taken now; `done` runs on the
  // user-interface thread when this run ends. False (and a shown error) when it cannot start.
  bool start(const std::string& scriptText, const com::Variant& params, std::function<void(const std::string& error)> done,
             ScriptSessionSnapshot snapshot = ScriptSessionSnapshot::take());
  bool busy() const { return thread_ != nullptr; }

 private:
  void finished(const std::string& error);

  QPointer<QWidget> window_;
  QPointer<QAbstractButton> button_;
  QPointer<TScriptThread> thread_;
  std::function<void(const std::string&)> done_;
};

// Scripts create servers by ProgID through the class registry alone. When the registry does
// not name `progId`, the program folder's library of it ("Word.Application": Word.so) is
// registered; a missing or failing library is left to the script's own creation to report.
void RegisterScriptServer(const std::string& progId);

// On quit with runs under way: asks whether to wait for them; No cancels the scripts. Either
// way it waits, with the event loop running, until every run has ended.
void FinishScriptRuns();

}  // namespace fis::analysis
