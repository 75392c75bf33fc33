#include "Scripter.h"

#include <pthread.h>

#include <mutex>

#include "Exceptions.h"
#include "Parser.h"
#include "Rtl.h"

namespace fis::pascal {

const char* const kCompiledCodeUnsupported =
    "Compiled script code is not supported by this script engine; send the script's source text";

namespace {

std::mutex& globalMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::pair<LibraryP, LoadMode>>& globalLibraries() {
  static std::vector<std::pair<LibraryP, LoadMode>> v;
  return v;
}

// The lowest address the running thread's stack may reach before calls are refused.
const char* stackLimitOfThisThread() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  void* addr = nullptr;
  size_t size = 0;
  const char* limit = nullptr;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > 0) {
    size_t reserve = size / 8 > (512u << 10) ? size / 8 : (512u << 10);
    if (reserve < size) limit = static_cast<const char*>(addr) + reserve;
  }
  pthread_attr_destroy(&attr);
  return limit;
}

}  // namespace

Scripter::Scripter(bool withStandardLibraries) : host_(std::make_shared<Library>("")) {
  if (withStandardLibraries)
    for (auto& [lib, always] : standardLibraries()) libraries_.emplace_back(lib, always ? LoadMode::Always : LoadMode::OnUses);
  std::lock_guard<std::mutex> lock(globalMutex());
  for (auto& l : globalLibraries()) libraries_.push_back(l);
}

Scripter::~Scripter() = default;

void Scripter::addLibrary(LibraryP lib, LoadMode mode) { libraries_.emplace_back(std::move(lib), mode); }

void Scripter::registerGlobalLibrary(LibraryP lib, LoadMode mode) {
  std::lock_guard<std::mutex> lock(globalMutex());
  globalLibraries().emplace_back(std::move(lib), mode);
}

void Scripter::loadSource(std::string_view text) {
  program_.reset();
  std::vector<VisibleLibrary> libs;
  for (auto& [lib, mode] : libraries_) libs.push_back({lib, mode == LoadMode::Always});
  libs.push_back({host_, true});  // searched first
  program_ = parseProgram(text, libs);
}

void Scripter::loadCompiled(const com::Bytes&) {
  program_.reset();
  throw ScriptError(ScriptError::Kind::Syntax, kCompiledCodeUnsupported, SourcePos{});
}

void Scripter::run() {
  if (!program_) throw ScriptError(ScriptError::Kind::Runtime, "No script loaded", SourcePos{}, "EScriptError");
  cancel_.store(false);
  Interp in;
  in.globals.assign(static_cast<size_t>(program_->numGlobals), Variant());
  for (auto& [slot, init] : program_->globalInits) in.globals[static_cast<size_t>(slot)] = init;
  in.maxDepth = maxDepth_;
  in.cancel = &cancel_;
  in.stackLimit = stackLimitOfThisThread();
  Frame main{nullptr, nullptr, nullptr, &in};
  try {
    program_->main->exec(main);
  } catch (const ScriptRaise& r) {
    throw ScriptError(ScriptError::Kind::Runtime, exceptionMessage(r.object), r.pos, exceptionClassName(r.object),
                      exceptionCode(r.object));
  } catch (const ScriptCancelled& c) {
    throw ScriptError(ScriptError::Kind::Cancelled, "Script cancelled", c.pos, "EAbort");
  }
}

}  // namespace fis::pascal
