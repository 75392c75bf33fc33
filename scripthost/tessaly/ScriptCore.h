// ScriptCore: the script host object. It runs Pascal-syntax scripts with a parameter value that
// the script sees as `Params` and hands back as the script left it, and it ends the one manual
// transaction a script may open: committed at the normal end, rolled back on failure.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "Dispatch.h"
#include "ManualTransaction.h"

namespace fis::pascal {
class Scripter;
}

namespace fis::script {

class ScriptCore : public com::DispatchImpl<ScriptCore> {
 public:
  ScriptCore();
  ~ScriptCore() override;
  static const com::MethodTable<ScriptCore>& methods();
  std::string className() const override { return "ScriptCore"; }

  // ExecScript(sDB, iType, vText, vParam, out vOut)
  com::Variant ExecScript(com::VariantList& args);
  // GetInfo(sDB): prepares the scripter, nothing else.
  com::Variant GetInfo(com::VariantList& args);
  // CancelScript: from any thread. Stops the running script at its next step; a script that
  // has not started yet is stopped as it starts. The next ExecScript runs normally.
  com::Variant CancelScript(com::VariantList& args);

  bool prepared() const { return scripter_ != nullptr; }

 private:
  void prepare();
  void run(int type, const std::string& text);

  std::unique_ptr<pascal::Scripter> scripter_;
  std::mutex cancelMutex_;  // guards scripter_ against CancelScript from another thread
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> running_{false};
  com::Variant params_;
  ManualTransaction trans_;
};

// The folder of the module that holds the script host, ending in "/".
std::string scriptHostFolder();

}  // namespace fis::script
