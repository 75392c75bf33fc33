#include "Scripter.h"

#include <pthread.h>

#include <exception>
#include <functional>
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

namespace {

// Scripts run on a thread of their own whose stack is large enough for deep recursion; the
// caller waits for it. Pages of the stack are only taken from the system as calls reach them.
// The address sanitizer cannot follow an exception thrown more than 64 MiB down a stack, so
// its builds keep to that.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kScriptStackBytes = size_t{60} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kScriptStackBytes = size_t{60} << 20;
#else
constexpr size_t kScriptStackBytes = size_t{512} << 20;
#endif
#else
constexpr size_t kScriptStackBytes = size_t{512} << 20;
#endif

struct StackJob {
  const std::function<void()>* body;
  std::exception_ptr error;
};

void* stackJobMain(void* p) {
  auto* job = static_cast<StackJob*>(p);
  try {
    (*job->body)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}

// Runs body on a large stack and rethrows what it threw; runs it in place when no such thread
// can be had.
void runOnScriptStack(const std::function<void()>& body) {
  StackJob job{&body, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread{};
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, kScriptStackBytes) == 0)
      started = pthread_create(&thread, &attr, stackJobMain, &job) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    body();
    return;
  }
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace

size_t Scripter::scriptStackBytes() { return kScriptStackBytes; }

void Scripter::run() {
  if (!program_) throw ScriptError(ScriptError::Kind::Runtime, "No script loaded", SourcePos{}, "EScriptError");
  cancel_.store(false);
  const Program& prog = *program_;
  std::function<void()> body = [this, &prog] {
    Interp in;
    in.globals.assign(static_cast<size_t>(prog.numGlobals), Variant());
    for (auto& [slot, init] : prog.globalInits) in.globals[static_cast<size_t>(slot)] = init;
    in.globalInts.assign(static_cast<size_t>(prog.numGlobalInts), 0);
    for (auto& [slot, init] : prog.globalIntInits) in.globalInts[static_cast<size_t>(slot)] = init;
    in.maxDepth = maxDepth_;
    in.cancel = &cancel_;
    in.stackLimit = stackLimitOfThisThread();
    std::vector<Variant*> mainRefs(static_cast<size_t>(prog.numMainRefs), nullptr);
    Frame main{nullptr, mainRefs.data(), nullptr, &in, nullptr};
    try {
      prog.main->exec(main);
    } catch (const ScriptRaise& r) {
      throw ScriptError(ScriptError::Kind::Runtime, exceptionMessage(r.object), r.pos, exceptionClassName(r.object),
                        exceptionCode(r.object));
    } catch (const ScriptCancelled& c) {
      throw ScriptError(ScriptError::Kind::Cancelled, "Script cancelled", c.pos, "EAbort");
    } catch (const ScriptError&) {
      throw;
    } catch (...) {
      // Whatever else escaped a statement (a failure while a handler or finally block was
      // being set up, say) still ends the run as a script error.
      ScriptRaise r = currentAsRaise(SourcePos{});
      throw ScriptError(ScriptError::Kind::Runtime, exceptionMessage(r.object), r.pos, exceptionClassName(r.object),
                        exceptionCode(r.object));
    }
  };
  if (ownStack_) runOnScriptStack(body);
  else body();
}

}  // namespace fis::pascal
