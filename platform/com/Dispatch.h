// Late-bound objects: every server object and every object a script sees through a server is
// a Dispatch, called by method name with a list of Variant arguments. Arguments are passed by
// reference: a method with out or in-out parameters writes into args[i], and the caller reads
// them back after the call. Method names compare case-insensitively.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "OleError.h"
#include "Variant.h"

namespace fis::com {

class Dispatch : public std::enable_shared_from_this<Dispatch> {
 public:
  virtual ~Dispatch() = default;
  // Calls a method. Raises OleError (DISP_E_UNKNOWNNAME_ for an unknown name,
  // DISP_E_BADPARAMCOUNT_ for a wrong number of arguments) or the method's own error.
  virtual Variant invoke(std::string_view method, VariantList& args) = 0;
  // Properties; by default a property read is a call without arguments and a write is
  // unsupported.
  virtual Variant getProperty(std::string_view name);
  virtual void setProperty(std::string_view name, const Variant& value);
  virtual bool hasMethod(std::string_view name) const = 0;
  virtual std::string className() const = 0;

  // Convenience for callers: arguments by value (outs are lost).
  Variant call(std::string_view method, VariantList args = {}) { return invoke(method, args); }
};

// Lower-cases ASCII letters; method tables key by it.
std::string asciiLower(std::string_view s);
bool sameTextAscii(std::string_view a, std::string_view b);

// A server class declares a table of methods:
//
//   class Echo : public DispatchImpl<Echo> {
//    public:
//     static const MethodTable<Echo>& methods() {
//       static const MethodTable<Echo> t = {
//           {"Add", 2, &Echo::add},          // fixed arity
//           {"Swap", 2, &Echo::swap},        // writes args[0], args[1]
//       };
//       return t;
//     }
//     Variant add(VariantList& a) { ... }
//   };
//
// Arity -1 accepts any number of arguments. Every call runs through callAcrossBoundary, so
// the caller sees OleError with the MyError code or E_UNEXPECTED.
template <class T>
struct MethodEntry {
  const char* name;
  int arity;
  Variant (T::*fn)(VariantList&);
};

template <class T>
class MethodTable {
 public:
  MethodTable(std::initializer_list<MethodEntry<T>> entries) {
    for (const auto& e : entries) byName_.emplace(asciiLower(e.name), e);
  }
  const MethodEntry<T>* find(std::string_view name) const {
    auto it = byName_.find(asciiLower(name));
    return it == byName_.end() ? nullptr : &it->second;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [k, e] : byName_) out.emplace_back(e.name);
    return out;
  }

 private:
  std::unordered_map<std::string, MethodEntry<T>> byName_;
};

template <class T>
class DispatchImpl : public Dispatch {
 public:
  Variant invoke(std::string_view method, VariantList& args) override {
    const MethodEntry<T>* e = T::methods().find(method);
    if (!e) throw OleError(DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
    if (e->arity >= 0 && static_cast<int>(args.size()) != e->arity)
      throw OleError(DISP_E_BADPARAMCOUNT_, "Invalid number of parameters: " + std::string(e->name));
    T* self = static_cast<T*>(this);
    return callAcrossBoundary([&] { return (self->*(e->fn))(args); });
  }
  bool hasMethod(std::string_view name) const override { return T::methods().find(name) != nullptr; }
};

// A Dispatch built from lambdas, for tests and small adapters.
class LambdaDispatch : public Dispatch {
 public:
  using Fn = std::function<Variant(VariantList&)>;
  explicit LambdaDispatch(std::string className = "LambdaDispatch") : class_(std::move(className)) {}
  LambdaDispatch& on(std::string_view name, Fn fn);
  Variant invoke(std::string_view method, VariantList& args) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return class_; }

 private:
  std::string class_;
  std::unordered_map<std::string, Fn> fns_;
};

}  // namespace fis::com
