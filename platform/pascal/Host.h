// The host registration API of the script engine.
//
// A host hands names to scripts through libraries. A Library is a unit: it has a name (what a
// `uses` clause names) and holds
//   - functions and procedures of fixed or bounded arity, whose parameters may be by-reference
//     (the host writes args[i]; the engine stores it back into the script's variable),
//   - global variables with a getter and a setter (no setter: read-only),
//   - constants,
//   - classes: constructors and class functions, methods, properties (plain, indexed and one
//     default property), with single inheritance.
// A Scripter sees a library always or only when the script's `uses` clause names it (see
// Scripter.h).
//
// Script-visible objects are fis::com::Dispatch objects. Instances of registered classes
// derive from ScriptObject, which answers invoke/getProperty/setProperty from its ClassInfo,
// so C++ code can use them late-bound as well. Any other Dispatch (a server object created by
// ProgID, an object a host function returns) is called by method name: `obj.Name(args)` is
// invoke(Name, args) with the arguments that are variables written back afterwards, `obj.Name`
// without arguments is getProperty(Name), `obj.Name := v` is setProperty(Name, v),
// `obj.Name[i]` is invoke(Name, [i]), `obj.Name[i] := v` is invoke(Name, [i, v]), and `obj[i]`
// is invoke("Item", [i]).
//
// A library may serve several scripters on several threads at once: register everything
// before the first script loads it; callbacks run on the thread that runs the script.
//
// Host code reports a failure by throwing: ScriptException (a named exception class and
// message), fis::com::OleError (reaches the script as EOleException with ErrorCode) or any
// std::exception (Exception with its message).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Dispatch.h"
#include "ScriptTypes.h"
#include "Variant.h"

namespace fis::pascal {

using com::Variant;
using com::VariantList;
using com::VarKind;

// Raised by host code to throw a script exception of a given class ("EConvertError", ...).
class ScriptException : public std::runtime_error {
 public:
  ScriptException(std::string className, const std::string& message)
      : std::runtime_error(message), className_(std::move(className)) {}
  const std::string& className() const { return className_; }

 private:
  std::string className_;
};

// Which parameters are by-reference: bit i set for parameter i (0-based).
using RefMask = uint64_t;
constexpr RefMask refParam(int i) { return RefMask{1} << i; }

using HostFn = std::function<Variant(VariantList& args)>;

struct HostFunction {
  std::string name;
  int minArgs = 0;
  int maxArgs = 0;        // -1: any number
  RefMask byRef = 0;
  HostFn fn;
  bool isProcedure = false;
  SType resultType = SType::Variant;  // lets the parser type `WriteLn(Sqrt(2))` like Pascal
  bool writeArgs = false;             // arguments may carry Write-style widths (x:8:2)
  bool resultLikeArgs = false;        // the result has the arguments' type (Abs, Max)
};

struct HostVariable {
  std::string name;
  std::function<Variant()> get;
  std::function<void(const Variant&)> set;  // empty: read-only
};

class ScriptObject;

struct MethodInfo {
  std::string name;
  int minArgs = 0;
  int maxArgs = 0;  // -1: any number
  RefMask byRef = 0;
  std::function<Variant(ScriptObject& self, VariantList& args)> fn;
};

struct PropertyInfo {
  std::string name;
  int indexCount = 0;  // 0: plain property; n: indexed by n values
  std::function<Variant(ScriptObject& self, VariantList& index)> get;
  std::function<void(ScriptObject& self, VariantList& index, const Variant& value)> set;  // empty: read-only
};

// Constructors and class functions: called on the class (`TStringList.Create`).
struct ClassMethodInfo {
  std::string name;
  int minArgs = 0;
  int maxArgs = 0;
  RefMask byRef = 0;
  std::function<Variant(VariantList& args)> fn;
};

class ClassInfo : public std::enable_shared_from_this<ClassInfo> {
 public:
  ClassInfo(std::string name, const ClassInfo* parent = nullptr);
  const std::string& name() const { return name_; }
  const ClassInfo* parent() const { return parent_; }
  bool inheritsFrom(const ClassInfo* other) const;  // true for the class itself

  ClassInfo& addClassMethod(ClassMethodInfo m);
  ClassInfo& addMethod(MethodInfo m);
  ClassInfo& addProperty(PropertyInfo p);
  ClassInfo& setDefaultProperty(std::string name);  // must be an indexed property

  // Look-ups walk the parents; names compare case-insensitively.
  const ClassMethodInfo* findClassMethod(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  const PropertyInfo* findProperty(std::string_view name) const;
  const PropertyInfo* defaultProperty() const;

 private:
  std::string name_;
  const ClassInfo* parent_;
  std::unordered_map<std::string, ClassMethodInfo> classMethods_;
  std::unordered_map<std::string, MethodInfo> methods_;
  std::unordered_map<std::string, PropertyInfo> properties_;
  std::string defaultProperty_;
};
using ClassInfoP = std::shared_ptr<ClassInfo>;

// Base of every instance of a registered class.
class ScriptObject : public com::Dispatch {
 public:
  // An instance keeps its class alive when the class is owned by a shared_ptr (as Library
  // owns the classes it registers), so objects may outlive the scripter that made them.
  explicit ScriptObject(const ClassInfo* cls) : cls_(cls), keep_(cls->weak_from_this().lock()) {}
  const ClassInfo* classInfo() const { return cls_; }

  Variant invoke(std::string_view method, VariantList& args) override;
  Variant getProperty(std::string_view name) override;
  void setProperty(std::string_view name, const Variant& value) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return cls_->name(); }
  // `Free` / `Destroy` from a script; objects live while referenced, so the default does nothing.
  virtual void onFree() {}

 private:
  const ClassInfo* cls_;
  std::shared_ptr<const ClassInfo> keep_;
};

// Typed registration helper: methods and properties receive the instance as T&.
//   ClassBuilder<TMyList>(info)
//       .method("Add", 1, [](TMyList& s, VariantList& a) { return s.add(a[0]); })
//       .property("Count", [](TMyList& s) { return Variant(s.count()); });
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  ClassBuilder& constructor(std::string name, int minArgs, int maxArgs, std::function<Variant(VariantList&)> fn,
                            RefMask byRef = 0) {
    info_.addClassMethod({std::move(name), minArgs, maxArgs, byRef, std::move(fn)});
    return *this;
  }
  ClassBuilder& method(std::string name, int minArgs, int maxArgs, std::function<Variant(T&, VariantList&)> fn,
                       RefMask byRef = 0) {
    std::string n = name;
    info_.addMethod({std::move(name), minArgs, maxArgs, byRef,
                     [fn = std::move(fn), n](ScriptObject& self, VariantList& a) { return fn(cast(self, n), a); }});
    return *this;
  }
  ClassBuilder& method(std::string name, int arity, std::function<Variant(T&, VariantList&)> fn, RefMask byRef = 0) {
    return method(std::move(name), arity, arity, std::move(fn), byRef);
  }
  ClassBuilder& property(std::string name, std::function<Variant(T&)> get,
                         std::function<void(T&, const Variant&)> set = {}) {
    std::string n = name;
    PropertyInfo p{std::move(name), 0, [get = std::move(get), n](ScriptObject& self, VariantList&) { return get(cast(self, n)); }, {}};
    if (set)
      p.set = [set = std::move(set), n](ScriptObject& self, VariantList&, const Variant& v) { set(cast(self, n), v); };
    info_.addProperty(std::move(p));
    return *this;
  }
  ClassBuilder& indexed(std::string name, int indexCount, std::function<Variant(T&, VariantList&)> get,
                        std::function<void(T&, VariantList&, const Variant&)> set = {}) {
    std::string n = name;
    PropertyInfo p{std::move(name), indexCount,
                   [get = std::move(get), n](ScriptObject& self, VariantList& i) { return get(cast(self, n), i); }, {}};
    if (set)
      p.set = [set = std::move(set), n](ScriptObject& self, VariantList& i, const Variant& v) { set(cast(self, n), i, v); };
    info_.addProperty(std::move(p));
    return *this;
  }
  ClassBuilder& defaultProperty(std::string name) {
    info_.setDefaultProperty(std::move(name));
    return *this;
  }

 private:
  ClassInfo& info_;
  static T& cast(ScriptObject& self, const std::string& member) {
    T* t = dynamic_cast<T*>(&self);
    if (!t) throw ScriptException("EInvalidCast", "Invalid class typecast: " + self.className() + "." + member);
    return *t;
  }
};

// A unit of host names.
class Library {
 public:
  explicit Library(std::string unitName) : name_(std::move(unitName)) {}
  const std::string& name() const { return name_; }

  Library& addFunction(HostFunction f);
  // Shorthands: fixed arity; a procedure returns nothing to the script.
  Library& addFunction(std::string name, int arity, HostFn fn, RefMask byRef = 0);
  Library& addFunction(std::string name, int minArgs, int maxArgs, HostFn fn, RefMask byRef = 0);
  Library& addProcedure(std::string name, int arity, HostFn fn, RefMask byRef = 0);
  Library& addProcedure(std::string name, int minArgs, int maxArgs, HostFn fn, RefMask byRef = 0);
  Library& addVariable(std::string name, std::function<Variant()> get, std::function<void(const Variant&)> set);
  Library& addReadOnly(std::string name, std::function<Variant()> get);
  Library& addConstant(std::string name, Variant value);
  // Declares the result type of functions added before (for Pascal's typing of Write).
  Library& resultType(SType type, std::initializer_list<const char*> functionNames);
  // Registers a class; returns it so that members can be added.
  ClassInfo& addClass(std::string name, const ClassInfo* parent = nullptr);
  Library& addClass(ClassInfoP cls);

  // Look-ups by case-insensitive name (nullptr when absent).
  const HostFunction* findFunction(std::string_view name) const;
  const HostVariable* findVariable(std::string_view name) const;
  const Variant* findConstant(std::string_view name) const;
  const ClassInfo* findClass(std::string_view name) const;

 private:
  std::string name_;
  std::unordered_map<std::string, HostFunction> functions_;
  std::unordered_map<std::string, HostVariable> variables_;
  std::unordered_map<std::string, Variant> constants_;
  std::unordered_map<std::string, ClassInfoP> classes_;
};
using LibraryP = std::shared_ptr<Library>;

}  // namespace fis::pascal
