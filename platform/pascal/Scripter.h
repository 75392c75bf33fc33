// The Pascal-syntax script engine as a host uses it.
//
//   fis::pascal::Scripter s;                       // sees the standard libraries
//   s.host().addVariable("Params", get, set);       // host names: always visible
//   s.host().addFunction("GetPages", 2, fn);
//   s.addLibrary(myUnit, LoadMode::Always);         // or LoadMode::OnUses
//   s.loadSource(text);                             // ScriptError(Syntax) with line and column
//   s.run();                                        // ScriptError(Runtime) for an unhandled exception
//
// Name look-up: the script's own declarations, then the libraries named in `uses` (the last
// one named first), then the host names, then the libraries loaded always (the last added
// first, the standard units last).
// Libraries registered with registerGlobalLibrary are added to every Scripter created later.
//
// Limits: calls nest at most maxCallDepth() deep and never past the script's machine stack
// (run() runs the script on a thread of its own with a large stack and waits for it);
// cancel() (from any thread) stops a running script at its next loop step or call with
// ScriptError(Cancelled). One Scripter runs one script at a time.
#pragma once

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "Host.h"
#include "ScriptError.h"

namespace fis::pascal {

enum class LoadMode { Always, OnUses };

// Calls may nest this deep unless the host sets another limit; the script's own stack (512 MiB of
// address space) ends deeper recursion with "Stack overflow" first.
constexpr int kDefaultMaxCallDepth = 250000;

struct Program;

class Scripter {
 public:
  // withStandardLibraries: System, SysUtils, Classes, Variants, Windows, DB, DBClient always;
  // Types, FMTBcd and SqlTimSt through `uses`.
  explicit Scripter(bool withStandardLibraries = true);
  ~Scripter();
  Scripter(const Scripter&) = delete;
  Scripter& operator=(const Scripter&) = delete;

  Library& host() { return *host_; }
  void addLibrary(LibraryP lib, LoadMode mode);
  static void registerGlobalLibrary(LibraryP lib, LoadMode mode);

  // Parses source text, replacing any earlier script. Host names and libraries added after
  // loading take effect at the next load.
  void loadSource(std::string_view text);
  // The engine has no compiled form: always raises ScriptError.
  [[noreturn]] void loadCompiled(const com::Bytes& code);
  bool loaded() const { return program_ != nullptr; }

  // Runs the loaded script's main block from fresh globals.
  void run();
  void cancel() { cancel_.store(true); }

  // Size of the stack scripts run on.
  static size_t scriptStackBytes();
  // run() runs the script on a thread of its own (host functions are called there while the
  // caller waits). A host whose functions must run on the calling thread (a GUI thread, say)
  // turns this off: scripts then have that thread's stack only, and deep recursion ends in
  // "Stack overflow" sooner.
  void setOwnStack(bool on) { ownStack_ = on; }
  bool ownStack() const { return ownStack_; }

  void setMaxCallDepth(int depth) { maxDepth_ = depth > 0 ? depth : 1; }
  int maxCallDepth() const { return maxDepth_; }

 private:
  LibraryP host_;
  std::vector<std::pair<LibraryP, LoadMode>> libraries_;
  std::unique_ptr<Program> program_;
  std::atomic<bool> cancel_{false};
  int maxDepth_ = kDefaultMaxCallDepth;
  bool ownStack_ = true;
};

// Message of a failed compiled-code load (the engine only reads source text).
extern const char* const kCompiledCodeUnsupported;

}  // namespace fis::pascal
