/*
 * Stores the names a host offers to scripts and answers calls on objects by name. Libraries and
 * classes keep their entries in maps keyed by lower-case name, so look-ups ignore case and adding
 * a name again replaces the earlier entry. A member look-up starts at the class itself and climbs
 * the parents, the nearest match winning. ScriptObject sends a call through these look-ups to a
 * method, a property or a few built-in names, and reports an unknown name or a wrong argument
 * count as an OleError.
 */
#include "Host.h"

#include "OleError.h"

namespace fis::pascal {

using com::asciiLower;

// The parent is a bare pointer that look-ups follow, so it has to outlive this class.
ClassInfo::ClassInfo(std::string name, const ClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

// Compares addresses, not names: two separate classes that share a name are unrelated.
bool ClassInfo::inheritsFrom(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (c == other) return true;
  return false;
}

ClassInfo& ClassInfo::addClassMethod(ClassMethodInfo m) {
  std::string key = asciiLower(m.name);
  classMethods_[key] = std::move(m);
  return *this;
}

ClassInfo& ClassInfo::addMethod(MethodInfo m) {
  std::string key = asciiLower(m.name);
  methods_[key] = std::move(m);
  return *this;
}

ClassInfo& ClassInfo::addProperty(PropertyInfo p) {
  std::string key = asciiLower(p.name);
  properties_[key] = std::move(p);
  return *this;
}

ClassInfo& ClassInfo::setDefaultProperty(std::string name) {
  defaultProperty_ = asciiLower(name);
  return *this;
}

namespace {
template <class M>
const typename M::mapped_type* findIn(const M& m, std::string_view name) {
  auto it = m.find(asciiLower(name));
  // unordered_map keeps entries at a stable address when it grows, so the returned pointer
  // survives later additions of other names.
  return it == m.end() ? nullptr : &it->second;
}
}  // namespace

const ClassMethodInfo* ClassInfo::findClassMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (auto* m = findIn(c->classMethods_, name)) return m;
  return nullptr;
}

const MethodInfo* ClassInfo::findMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (auto* m = findIn(c->methods_, name)) return m;
  return nullptr;
}

const PropertyInfo* ClassInfo::findProperty(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (auto* p = findIn(c->properties_, name)) return p;
  return nullptr;
}

const PropertyInfo* ClassInfo::defaultProperty() const {
  // The nearest class that names a default decides the name, but the property is then searched
  // from this class again, so a descendant that registers the same property anew has its own
  // version used.
  for (const ClassInfo* c = this; c; c = c->parent_)
    if (!c->defaultProperty_.empty()) return findProperty(c->defaultProperty_);
  return nullptr;
}

// --- ScriptObject: the Dispatch face of a registered class -------------------------------

Variant ScriptObject::invoke(std::string_view method, VariantList& args) {
  return com::callAcrossBoundary([&]() -> Variant {
    // Methods come first, then properties, then the built-in names, so a class can replace Free or
    // ClassName by registering its own.
    if (const MethodInfo* m = cls_->findMethod(method)) {
      int n = static_cast<int>(args.size());
      if (n < m->minArgs || (m->maxArgs >= 0 && n > m->maxArgs))
        throw com::OleError(com::DISP_E_BADPARAMCOUNT_, "Invalid number of parameters: " + m->name);
      return m->fn(*this, args);
    }
    if (const PropertyInfo* p = cls_->findProperty(method)) {
      // The argument count tells reading from writing. With indexCount 1, [i] reads and [i, v]
      // writes v at i; without a setter the second form is a parameter count error.
      if (static_cast<int>(args.size()) == p->indexCount) return p->get(*this, args);
      if (p->set && static_cast<int>(args.size()) == p->indexCount + 1) {
        Variant v = args.back();
        VariantList idx(args.begin(), args.end() - 1);
        p->set(*this, idx, v);
        return Variant();
      }
      throw com::OleError(com::DISP_E_BADPARAMCOUNT_, "Invalid number of parameters: " + p->name);
    }
    if (com::sameTextAscii(method, "ClassName")) return Variant(cls_->name());
    if (com::sameTextAscii(method, "Free") || com::sameTextAscii(method, "Destroy")) {
      onFree();
      return Variant();
    }
    throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
  });
}

Variant ScriptObject::getProperty(std::string_view name) {
  VariantList none;
  // Going through invoke means that a method needing no arguments runs when it is read like a
  // property, and so does Free.
  return invoke(name, none);
}

void ScriptObject::setProperty(std::string_view name, const Variant& value) {
  com::callAcrossBoundary([&] {
    const PropertyInfo* p = cls_->findProperty(name);
    if (!p) throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(name));
    // An indexed property is refused too, since there is no index to pass here; it is written
    // through invoke with the value last.
    if (!p->set || p->indexCount != 0)
      throw com::OleError(com::E_INVALIDARG_, "Property " + p->name + " is read-only");
    VariantList none;
    p->set(*this, none, value);
  });
}

bool ScriptObject::hasMethod(std::string_view name) const {
  // Has to accept the same names that invoke answers, properties included.
  return cls_->findMethod(name) || cls_->findProperty(name) || com::sameTextAscii(name, "ClassName") ||
         com::sameTextAscii(name, "Free") || com::sameTextAscii(name, "Destroy");
}

// --- Library ------------------------------------------------------------------------------

Library& Library::addFunction(HostFunction f) {
  std::string key = asciiLower(f.name);
  functions_[key] = std::move(f);
  return *this;
}

Library& Library::addFunction(std::string name, int arity, HostFn fn, RefMask byRef) {
  return addFunction(std::move(name), arity, arity, std::move(fn), byRef);
}

Library& Library::addFunction(std::string name, int minArgs, int maxArgs, HostFn fn, RefMask byRef) {
  HostFunction f;
  f.name = std::move(name);
  f.minArgs = minArgs;
  f.maxArgs = maxArgs;
  f.fn = std::move(fn);
  f.byRef = byRef;
  return addFunction(std::move(f));
}

Library& Library::addProcedure(std::string name, int arity, HostFn fn, RefMask byRef) {
  return addProcedure(std::move(name), arity, arity, std::move(fn), byRef);
}

Library& Library::addProcedure(std::string name, int minArgs, int maxArgs, HostFn fn, RefMask byRef) {
  HostFunction f;
  f.name = std::move(name);
  f.minArgs = minArgs;
  f.maxArgs = maxArgs;
  f.fn = std::move(fn);
  f.byRef = byRef;
  f.isProcedure = true;
  return addFunction(std::move(f));
}

Library& Library::addVariable(std::string name, std::function<Variant()> get, std::function<void(const Variant&)> set) {
  std::string key = asciiLower(name);
  variables_[key] = HostVariable{std::move(name), std::move(get), std::move(set)};
  return *this;
}

Library& Library::addReadOnly(std::string name, std::function<Variant()> get) {
  return addVariable(std::move(name), std::move(get), {});
}

Library& Library::addConstant(std::string name, Variant value) {
  constants_[asciiLower(name)] = std::move(value);
  return *this;
}

Library& Library::resultType(SType type, std::initializer_list<const char*> functionNames) {
  for (const char* n : functionNames) {
    auto it = functions_.find(asciiLower(n));
    // Unknown names are skipped silently, and adding a function again afterwards replaces the
    // entry together with its result type.
    if (it != functions_.end()) it->second.resultType = type;
  }
  return *this;
}

ClassInfo& Library::addClass(std::string name, const ClassInfo* parent) {
  // Ownership by a shared_ptr is what lets ScriptObject lock weak_from_this and hold on to its
  // class.
  auto cls = std::make_shared<ClassInfo>(std::move(name), parent);
  // Stays valid after the move, as the map entry then owns the object.
  ClassInfo& ref = *cls;
  addClass(std::move(cls));
  return ref;
}

Library& Library::addClass(ClassInfoP cls) {
  std::string key = asciiLower(cls->name());
  classes_[key] = std::move(cls);
  return *this;
}

const HostFunction* Library::findFunction(std::string_view name) const { return findIn(functions_, name); }
const HostVariable* Library::findVariable(std::string_view name) const { return findIn(variables_, name); }
const Variant* Library::findConstant(std::string_view name) const { return findIn(constants_, name); }
const ClassInfo* Library::findClass(std::string_view name) const {
  auto* p = findIn(classes_, name);
  return p ? p->get() : nullptr;
}

}  // namespace fis::pascal
