/*
 * Keeps one process-wide table of script exception classes, builds exception objects from it, and
 * turns a caught C++ exception into a script raise. The table is built on first use from a name
 * and parent list, and libraries that register the classes share its class objects instead of
 * copying them. Failures enter through currentAsRaise, which picks a class name, looks it up in
 * the table and wraps message and code in an object. The last functions go the other way and read
 * these back from a value.
 */
#include "Exceptions.h"

#include "OleError.h"
#include "ScriptError.h"
#include "Format.h"

namespace fis::pascal {

namespace {

// The run-time's exception classes: name and parent.
struct ExceptionClassRow {
  const char* name;
  const char* parent;
};
// A parent must stand above its children: the registry looks it up with at() while walking the
// rows, and a missing one throws out of the constructor. Exception is added before the loop.
const ExceptionClassRow kExceptionClasses[] = {
    {"EAbort", "Exception"},
    {"EConvertError", "Exception"},
    {"EVariantError", "Exception"},
    {"EVariantTypeCastError", "EVariantError"},
    {"EOleError", "Exception"},
    {"EOleException", "EOleError"},
    {"EOleSysError", "EOleError"},
    {"EExternal", "Exception"},
    {"EAccessViolation", "EExternal"},
    {"EStackOverflow", "EExternal"},
    {"EIntError", "EExternal"},
    {"EDivByZero", "EIntError"},
    {"ERangeError", "EIntError"},
    {"EIntOverflow", "EIntError"},
    {"EMathError", "EExternal"},
    {"EInvalidOp", "EMathError"},
    {"EZeroDivide", "EMathError"},
    {"EOverflow", "EMathError"},
    {"EUnderflow", "EMathError"},
    {"EInvalidCast", "Exception"},
    {"EInvalidArgument", "Exception"},
    {"EInvalidOperation", "Exception"},
    {"EListError", "Exception"},
    {"EStringListError", "EListError"},
    {"EInOutError", "Exception"},
    {"EFOpenError", "EInOutError"},
    {"EFCreateError", "EInOutError"},
    {"EDatabaseError", "Exception"},
    {"EScriptError", "Exception"},
    {"EOutOfMemory", "Exception"},
};

struct Registry {
  LibraryP holder = std::make_shared<Library>("System");
  std::unordered_map<std::string, const ClassInfo*> byName;
  const ClassInfo* base = nullptr;

  Registry() {
    ClassInfo& base0 = holder->addClass("Exception");
    base = &base0;
    byName["exception"] = base;
    for (const auto& row : kExceptionClasses) {
      const ClassInfo* parent = byName.at(com::asciiLower(row.parent));
      byName[com::asciiLower(row.name)] = &holder->addClass(row.name, parent);
    }
    ClassBuilder<ExceptionObject> b(base0);
    b.property(
            "Message", [](ExceptionObject& e) { return Variant(e.message); },
            [](ExceptionObject& e, const Variant& v) { e.message = v.toStringOr(); });
    ClassBuilder<ExceptionObject>(const_cast<ClassInfo&>(*byName.at("eoleexception")))
        .property("ErrorCode", [](ExceptionObject& e) { return Variant(e.errorCode); },
                  [](ExceptionObject& e, const Variant& v) { e.errorCode = v.toInt32(); });
    // Every class gets constructors that make an instance of itself.
    for (auto& [key, cls] : byName) {
      ClassInfo& c = const_cast<ClassInfo&>(*cls);
      const ClassInfo* self = cls;
      // An inherited Create would build the class it was registered on, so without its own entry
      // EConvertError.Create would yield a plain Exception.
      c.addClassMethod({"Create", 1, 1, 0, [self](VariantList& a) { return makeException(self, a[0].toStringOr()); }});
      c.addClassMethod({"CreateFmt", 2, 2, 0, [self](VariantList& a) {
                          return makeException(self, formatText(a[0].toStringOr(), a[1]));
                        }});
    }
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void addExceptionClasses(Library& lib) {
  Registry& r = registry();
  // The aliasing shared_ptr points at one class but shares ownership of the whole holder, so a
  // library that keeps one class also keeps its parents alive.
  lib.addClass(std::const_pointer_cast<ClassInfo>(std::shared_ptr<const ClassInfo>(r.holder, r.base)));
  for (const auto& row : kExceptionClasses) {
    const ClassInfo* c = r.byName.at(com::asciiLower(row.name));
    lib.addClass(std::const_pointer_cast<ClassInfo>(std::shared_ptr<const ClassInfo>(r.holder, c)));
  }
}

const ClassInfo* exceptionBaseClass() { return registry().base; }

const ClassInfo* exceptionClass(std::string_view name) {
  auto& m = registry().byName;
  auto it = m.find(com::asciiLower(name));
  return it == m.end() ? registry().base : it->second;
}

Variant makeException(const ClassInfo* cls, const std::string& message, int32_t errorCode) {
  return Variant(com::DispatchPtr(std::make_shared<ExceptionObject>(cls, message, errorCode)));
}

Variant makeException(std::string_view className, const std::string& message, int32_t errorCode) {
  return makeException(exceptionClass(className), message, errorCode);
}

ScriptRaise currentAsRaise(SourcePos pos) {
  try {
    // Rethrows the exception in flight to sort it by type. Outside a catch block there is none,
    // and this would end the program through std::terminate.
    throw;
  } catch (const ScriptRaise& r) {
    return r;
  } catch (const ScriptCancelled&) {
    // Leaves the function: the handlers below belong to the same try and do not see it, so
    // cancellation is not turned into an exception object.
    throw;
  } catch (const RuntimeFault& e) {
    return {makeException(e.className(), e.what()), pos};
  } catch (const ScriptException& e) {
    return {makeException(e.className(), e.what()), pos};
  } catch (const com::OleError& e) {
    return {makeException("EOleException", e.what(), e.code()), pos};
  } catch (const com::VariantError& e) {
    return {makeException("EVariantTypeCastError", e.what()), pos};
  } catch (const ScriptError& e) {
    // A name outside the table falls back to Exception in exceptionClass: the message and code
    // survive, but the class name is lost.
    return {makeException(e.className().empty() ? "EScriptError" : e.className(), e.message(), e.errorCode()), pos};
  } catch (const std::bad_alloc&) {
    // Has to come before std::exception, its base, which would otherwise take it and report class
    // Exception.
    return {makeException("EOutOfMemory", "Out of memory"), pos};
  } catch (const std::exception& e) {
    return {makeException("Exception", e.what()), pos};
  } catch (...) {
    return {makeException("Exception", "A called routine failed with an exception of unknown type"), pos};
  }
}

namespace {
ExceptionObject* asException(const Variant& obj) {
  if (!obj.isDispatch()) return nullptr;
  return dynamic_cast<ExceptionObject*>(obj.toDispatch().get());
}
}  // namespace

std::string exceptionMessage(const Variant& obj) {
  if (auto* e = asException(obj)) return e->message;
  if (obj.isDispatch() && obj.toDispatch()) {
    try {
      // Any other object may supply its own Message; if that call throws, the class name stands
      // in, so that describing one error does not raise another.
      return obj.toDispatch()->getProperty("Message").toStringOr();
    } catch (...) {
      return obj.toDispatch()->className();
    }
  }
  return obj.toStringOr();
}

std::string exceptionClassName(const Variant& obj) {
  if (obj.isDispatch() && obj.toDispatch()) return obj.toDispatch()->className();
  return "Exception";
}

int32_t exceptionCode(const Variant& obj) {
  if (auto* e = asException(obj)) return e->errorCode;
  return 0;
}

}  // namespace fis::pascal
