/*
 * Runs a parsed script by walking its tree. Expressions give a Variant or a plain integer, or lead
 * to storage through peek, addr and assign; statements return a Flow that tells the enclosing loop
 * or routine whether to go on. The Frame passed along holds a routine's slots and the link to the
 * enclosing frame, and its Interp holds the shared arenas, call depth and exceptions being
 * handled. Faults start without a position: the nearest statement that catches them turns them
 * into a ScriptRaise at its own place, which outer statements pass on unchanged, as they do a
 * cancellation.
 */
#include "Nodes.h"

#include <optional>

#include "Exceptions.h"
#include "Format.h"
#include "Ordinals.h"
#include "Rtl.h"
#include "ScriptError.h"

namespace fis::pascal {

namespace {

// Carries a script exception class and a text but no position; the statement being run adds that
// when it catches the fault.
[[noreturn]] void fault(const char* cls, const std::string& msg) { throw RuntimeFault(cls, msg); }

// Converts the exception being handled into a script exception raised at `pos`.
[[noreturn]] void raiseHere(SourcePos pos) { throw currentAsRaise(pos); }

// Evaluates from left to right. An omitted argument becomes an empty Variant rather than being
// dropped, so position i in the list still matches argument i when values are written back.
VariantList evalArgs(Frame& f, ExprList& args) {
  VariantList a;
  a.reserve(args.size());
  for (auto& e : args) a.push_back(e ? e->eval(f) : Variant());
  return a;
}

// Bit i of the mask marks argument i as passed by reference. Marked arguments that cannot be
// assigned to, such as constants, are skipped. The values are moved out, so the list is spent
// afterwards.
void writeBack(Frame& f, ExprList& args, VariantList& a, RefMask mask) {
  for (size_t i = 0; i < args.size() && i < 64; ++i)
    if ((mask & refParam(static_cast<int>(i))) && args[i] && args[i]->assignable()) args[i]->assign(f, std::move(a[i]));
}

// Late-bound calls write back every argument that is a plain variable.
void writeBackVariables(Frame& f, ExprList& args, VariantList& a) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] && args[i]->isVariable()) args[i]->assign(f, std::move(a[i]));
}

// A negative maxArgs means that there is no upper limit.
void checkArity(const std::string& name, size_t n, int minArgs, int maxArgs) {
  int c = static_cast<int>(n);
  if (c < minArgs) fault("EScriptError", "Not enough actual parameters for '" + name + "'");
  if (maxArgs >= 0 && c > maxArgs) fault("EScriptError", "Too many actual parameters for '" + name + "'");
}

std::string kindText(const Variant& v) { return com::varKindName(v.kind()); }

// The object a member access works on; raises for nil and for values that are no objects.
com::Dispatch& objectFor(const Variant& obj, const std::string& member) {
  // Nil is tested first to get its own message. The reference handed back belongs to the object
  // that obj holds, so obj must stay alive while it is used.
  if (isNil(obj)) fault("EAccessViolation", "Access to '" + member + "' of a nil object");
  if (!obj.isDispatch())
    fault("EInvalidCast", "'" + member + "' needs an object, not a value of type (" + kindText(obj) + ")");
  return *obj.toDispatch();
}

// For a script object the order is method, property, then the built-in names; other objects are
// called by name through Dispatch. Arguments are evaluated after the object is known to be usable.
Variant callMember(Frame& f, const Variant& obj, MemberRef& m, ExprList& args, bool parens) {
  com::Dispatch& d = objectFor(obj, m.name);
  if (auto* so = dynamic_cast<ScriptObject*>(&d)) {
    m.resolve(so->classInfo());
    // If a class has a method and a property of the same name, the bare name reads the property,
    // while parentheses or arguments choose the method.
    if (m.method && (parens || !args.empty() || !m.prop)) {
      VariantList a = evalArgs(f, args);
      checkArity(m.method->name, a.size(), m.method->minArgs, m.method->maxArgs);
      Variant r = m.method->fn(*so, a);
      // The callee changed the values in the list itself, so the same list is what goes back to
      // the caller's variables.
      if (m.method->byRef) writeBack(f, args, a, m.method->byRef);
      return r;
    }
    if (m.prop) {
      VariantList a = evalArgs(f, args);
      if (static_cast<int>(a.size()) != m.prop->indexCount)
        fault("EScriptError", m.prop->indexCount ? "Property '" + m.prop->name + "' needs an index"
                                                  : "Property '" + m.prop->name + "' takes no index");
      return m.prop->get(*so, a);
    }
    // Reached after the class's own members were tried, so a class can define these names itself.
    if (com::sameTextAscii(m.name, "ClassName")) return Variant(so->className());
    if (com::sameTextAscii(m.name, "Free") || com::sameTextAscii(m.name, "Destroy")) {
      // The object is told to release what it holds; the script's references to it stay as they
      // are.
      so->onFree();
      return Variant();
    }
    fault("EScriptError", "Unknown method or property '" + m.name + "' of class " + so->className());
  }
  VariantList a = evalArgs(f, args);
  // Empty parentheses are enough to force a call; without them and without arguments the name is
  // read as a property.
  Variant r = (parens || !a.empty()) ? d.invoke(m.name, a) : d.getProperty(m.name);
  writeBackVariables(f, args, a);
  return r;
}

// Assigns a plain property. An indexed one is refused here, since its values arrive through
// memberIndexedSet().
void setMember(const Variant& obj, MemberRef& m, const Variant& v) {
  com::Dispatch& d = objectFor(obj, m.name);
  if (auto* so = dynamic_cast<ScriptObject*>(&d)) {
    m.resolve(so->classInfo());
    if (!m.prop) fault("EScriptError", "Unknown property '" + m.name + "' of class " + so->className());
    if (!m.prop->set) fault("EScriptError", "Property '" + m.prop->name + "' is read-only");
    if (m.prop->indexCount) fault("EScriptError", "Property '" + m.prop->name + "' needs an index");
    VariantList none;
    m.prop->set(*so, none, v);
    return;
  }
  d.setProperty(m.name, v);
}

// False means that the member is not an indexed property, so the caller reads its plain value and
// applies the indexes to that. Objects that are not script objects take the indexes as call
// arguments, and the answer is then true.
bool memberIndexedGet(const Variant& obj, MemberRef& m, VariantList& idx, Variant& out) {
  com::Dispatch& d = objectFor(obj, m.name);
  if (auto* so = dynamic_cast<ScriptObject*>(&d)) {
    m.resolve(so->classInfo());
    if (!m.prop || m.prop->indexCount == 0) return false;
    if (static_cast<int>(idx.size()) != m.prop->indexCount)
      fault("EScriptError", "Property '" + m.prop->name + "' takes " + std::to_string(m.prop->indexCount) + " index(es)");
    out = m.prop->get(*so, idx);
    return true;
  }
  out = d.invoke(m.name, idx);
  return true;
}

bool memberIndexedSet(const Variant& obj, MemberRef& m, VariantList& idx, const Variant& v) {
  com::Dispatch& d = objectFor(obj, m.name);
  if (auto* so = dynamic_cast<ScriptObject*>(&d)) {
    m.resolve(so->classInfo());
    if (!m.prop || m.prop->indexCount == 0) return false;
    if (!m.prop->set) fault("EScriptError", "Property '" + m.prop->name + "' is read-only");
    if (static_cast<int>(idx.size()) != m.prop->indexCount)
      fault("EScriptError", "Property '" + m.prop->name + "' takes " + std::to_string(m.prop->indexCount) + " index(es)");
    m.prop->set(*so, idx, v);
    return true;
  }
  // A late-bound store passes the value as the last argument: Cells[1, 2] := 5 invokes Cells with
  // 1, 2, 5.
  VariantList a = idx;
  a.push_back(v);
  d.invoke(m.name, a);
  return true;
}

// Answers false for nil and for values that are no objects instead of raising, so that a name
// inside "with" can fall back to its outer meaning.
bool hasMember(const Variant& obj, MemberRef& m) {
  if (isNil(obj) || !obj.isDispatch()) return false;
  com::Dispatch& d = *obj.toDispatch();
  if (auto* so = dynamic_cast<ScriptObject*>(&d)) {
    m.resolve(so->classInfo());
    return m.method || m.prop || com::sameTextAscii(m.name, "ClassName") || com::sameTextAscii(m.name, "Free");
  }
  return d.hasMethod(m.name);
}

// Both bounds belong to the array and are inclusive, so an array declared from 1 refuses index 0.
int32_t checkedIndex(const Variant& arr, const Variant& index) {
  int32_t i = index.toInt32();
  int32_t lo = arr.lowBound(), hi = arr.highBound();
  if (i < lo || i > hi)
    fault("ERangeError", "Array index out of bounds: " + std::to_string(i) + " (bounds " + std::to_string(lo) +
                             ".." + std::to_string(hi) + ")");
  return i;
}

// Scripts count characters from 1 and the result counts from 0: for 'abc', index 3 gives 2, while
// 0 and 4 raise. The length is in bytes.
size_t checkedCharIndex(const std::string& s, const Variant& index) {
  int64_t i = index.toInt64();
  if (i < 1 || i > static_cast<int64_t>(s.size()))
    fault("ERangeError", "String index out of range: " + std::to_string(i) + " (length " + std::to_string(s.size()) + ")");
  return static_cast<size_t>(i - 1);
}

// Null means that the object is no script object and has to be asked for "Item" by name. Otherwise
// so is set along with the property, and a script class without a default property raises.
const PropertyInfo* defaultPropertyOf(com::Dispatch& d, ScriptObject*& so) {
  so = dynamic_cast<ScriptObject*>(&d);
  if (!so) return nullptr;
  const PropertyInfo* p = so->classInfo()->defaultProperty();
  if (!p) fault("EScriptError", "Class " + so->className() + " has no default property");
  return p;
}

// Uses up the indexes from left to right, replacing v by what was found. In an array of strings,
// a[2, 1] takes item 2 and then its first character. A default property takes as many indexes as
// it declares, and the rest apply to its result.
Variant indexInto(Variant v, VariantList& idx) {
  size_t k = 0;
  while (k < idx.size()) {
    if (v.isArray()) {
      int32_t i = checkedIndex(v, idx[k++]);
      // The item lives inside the array that v holds, so it is copied out before v lets go of that
      // array.
      Variant item = v.at(i);
      v = std::move(item);
    } else if (v.isString()) {
      size_t i = checkedCharIndex(v.str(), idx[k++]);
      v = Variant(std::string(1, v.str()[i]));
    } else if (v.isDispatch() && !isNil(v)) {
      // Keeps the object alive while v is overwritten with the property's result.
      com::DispatchPtr d = v.toDispatch();
      ScriptObject* so = nullptr;
      if (const PropertyInfo* p = defaultPropertyOf(*d, so)) {
        size_t n = static_cast<size_t>(p->indexCount);
        if (k + n > idx.size()) fault("EScriptError", "Not enough indexes for property '" + p->name + "'");
        VariantList part(idx.begin() + static_cast<long>(k), idx.begin() + static_cast<long>(k + n));
        k += n;
        v = p->get(*so, part);
      } else {
        VariantList part{idx[k++]};
        v = d->invoke("Item", part);
      }
    } else {
      fault("EScriptError", "Array type required, not a value of type (" + kindText(v) + ")");
    }
  }
  return v;
}

// Works in place and descends one array level per call, with k as the position of the index to use
// next. At least one index must be left.
void storeInto(Variant& target, VariantList& idx, size_t k, const Variant& v, const TypeDesc* elemType) {
  // Done once at the outermost level, because v stays the same through the recursion.
  if (k == 0) checkNesting(v);
  if (target.isArray()) {
    int32_t i = checkedIndex(target, idx[k]);
    // A reference into the array, so what the deeper levels store lands in the original and not in
    // a copy.
    Variant& e = target.atMut(i);
    if (k + 1 < idx.size()) return storeInto(e, idx, k + 1, v, elemType);
    e = elemType ? coerceTo(elemType, v) : v;
    return;
  }
  if (target.isString()) {
    if (k + 1 != idx.size()) fault("EScriptError", "Too many indexes for a string");
    std::string s = target.str();
    size_t i = checkedCharIndex(s, idx[k]);
    std::string c = v.toString();
    // The first byte of the value replaces one byte, and an empty value stores a NUL, so the
    // length stays the same. With s = 'cat', s[1] := 'bow' gives 'bat'.
    s.replace(i, 1, c.empty() ? std::string(1, '\0') : c.substr(0, 1));
    target = Variant(std::move(s));
    return;
  }
  if (target.isDispatch() && !isNil(target)) {
    com::DispatchPtr d = target.toDispatch();
    ScriptObject* so = nullptr;
    if (const PropertyInfo* p = defaultPropertyOf(*d, so)) {
      size_t n = static_cast<size_t>(p->indexCount);
      // The property must take exactly the indexes that are left, since the value goes to the
      // setter and not into something the property returned.
      if (k + n != idx.size()) fault("EScriptError", "Wrong number of indexes for property '" + p->name + "'");
      if (!p->set) fault("EScriptError", "Property '" + p->name + "' is read-only");
      VariantList part(idx.begin() + static_cast<long>(k), idx.end());
      p->set(*so, part, v);
    } else {
      VariantList a(idx.begin() + static_cast<long>(k), idx.end());
      a.push_back(v);
      d->invoke("Item", a);
    }
    return;
  }
  fault("EScriptError", "Array type required, not a value of type (" + kindText(target) + ")");
}

// Keeps the low 32 bits, so 2147483648 becomes -2147483648 and 4294967297 becomes 1.
int32_t wrapToInt32(int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x))); }

}  // namespace

// --- conversions into declared types --------------------------------------------------------

Variant coerceTo(const TypeDesc* t, Variant v) {
  // No declared type means that the value passes unchanged. In the cases below a value that
  // already has the right kind is returned without conversion.
  if (!t) return v;
  switch (t->st) {
    case SType::Variant: return v;
    case SType::Integer:
      if (v.kind() == VarKind::Int32) return v;
      // An Int64 wraps to 32 bits here; the other kinds go through toInt32 and its own rules.
      if (v.kind() == VarKind::Int64) return Variant(wrapToInt32(v.toInt64()));
      return Variant(v.toInt32());
    case SType::Int64:
      if (v.kind() == VarKind::Int64) return v;
      return Variant(v.toInt64());
    case SType::Float:
      if (v.kind() == VarKind::Double) return v;
      return Variant(v.toDouble());
    case SType::Currency:
      if (v.kind() == VarKind::Currency) return v;
      return Variant(v.toCurrency());
    case SType::String:
      if (v.kind() == VarKind::String) return v;
      return Variant(v.toString());
    case SType::Boolean:
      if (v.kind() == VarKind::Bool) return v;
      return Variant(v.toBool());
    case SType::Date:
      if (v.kind() == VarKind::Date) return v;
      return Variant(v.toDate());
    case SType::Object:
      if (v.isDispatch() || v.isEmpty()) return v;
      fault("EInvalidCast", "Incompatible types: an object is expected, not a value of type (" + kindText(v) + ")");
    case SType::Array:
      if (v.isArray()) {
        // An open array parameter counts from 0 whatever was passed: the items of an array [5..7]
        // are seen as 0..2.
        if (t->open && v.lowBound() != 0) return Variant::arrayOf(v.arr().items, 0);
        return v;
      }
      // An item that was not set yet is empty and reads as the type's initial value instead of
      // failing.
      if (v.isEmpty()) return defaultValue(t);
      fault("EInvalidCast", "Incompatible types: an array is expected, not a value of type (" + kindText(v) + ")");
    case SType::Record:
      // Records are stored as arrays with one item per field.
      if (v.isArray()) return v;
      if (v.isEmpty()) return defaultValue(t);
      fault("EInvalidCast", "Incompatible types: a record is expected, not a value of type (" + kindText(v) + ")");
    case SType::Set:
      return setOf(v);
  }
  return v;
}

// Builds nested types recursively, so a record holding an array comes back with its items in
// place.
Variant defaultValue(const TypeDesc* t) {
  if (!t) return Variant();
  switch (t->st) {
    case SType::Variant: return Variant();
    case SType::Integer: return Variant(int32_t{0});
    case SType::Int64: return Variant(int64_t{0});
    case SType::Float: return Variant(0.0);
    case SType::Currency: return Variant(com::Currency{});
    case SType::String: return Variant(std::string());
    case SType::Boolean: return Variant(false);
    case SType::Date: return Variant::fromDate(0);
    case SType::Object: return Variant(com::DispatchPtr());
    case SType::Array: {
      if (t->dynamic) return Variant::arrayOf({}, 0);
      // Computed in 64 bits, because high - low can exceed 32. The range [1..10] gives 10 - 1 + 1
      // = 10 items.
      size_t n = static_cast<size_t>(static_cast<int64_t>(t->high) - t->low + 1);
      return Variant::arrayOf(std::vector<Variant>(n, defaultValue(t->elem.get())), t->low);
    }
    case SType::Record: {
      std::vector<Variant> items;
      items.reserve(t->fields.size());
      // The position in the field list becomes the array index, counted from 0.
      for (const auto& fl : t->fields) items.push_back(defaultValue(fl.type.get()));
      return Variant::arrayOf(std::move(items), 0);
    }
    case SType::Set: return Variant::arrayOf({}, 0);
  }
  return Variant();
}

// True if parameters and result all live in unboxed integer slots and there is nothing else to set
// up. ScriptCallExpr::call() then takes its shorter path, so storage of a new sort in Routine has
// to be tested here too.
bool Routine::intsOnly() const {
  if (numLocals != 0 || numRefs != 0 || !inits.empty() || (isFunction && resultIntSlot < 0)) return false;
  for (const auto& p : params)
    if (p.intSlot < 0) return false;
  return true;
}

int Routine::minArgs() const {
  int n = 0;
  for (const auto& p : params)
    if (!p.defaultValue) ++n;
  return n;
}

// The answer of node types that do not override it.
void Expr::assign(Frame&, Variant) { fault("EScriptError", "Left side cannot be assigned to"); }

// Integer kinds go straight to storeInt; another kind, a Double for example, is first converted by
// the declared type.
void IntVarExprBase::assign(Frame& f, Variant v) {
  if (v.kind() != VarKind::Int32 && v.kind() != VarKind::Int64) v = coerceTo(type.get(), std::move(v));
  storeInt(f, v.toInt64());
}

void HostVarExpr::assign(Frame&, Variant v) {
  // A missing setter is what marks a host variable as read-only.
  if (!var->set) fault("EScriptError", "Cannot assign to the read-only '" + var->name + "'");
  var->set(v);
}

// --- expressions ----------------------------------------------------------------------------

Variant BinaryExpr::eval(Frame& f) {
  // Tries to read both operands where they are stored, which saves two copies. The first pointer
  // must still be valid after the second peek; if either side has no place to point at, both are
  // evaluated below.
  if (direct) {
    const Variant* a = l->peek(f);
    const Variant* b = r->peek(f);
    if (a && b) return binaryOp(op, *a, *b);
  }
  // Separate statements fix the order left before right; C++ leaves the order of call arguments
  // open.
  Variant a = l->eval(f);
  Variant b = r->eval(f);
  return binaryOp(op, a, b);
}

int64_t intDivide(BinOp op, int64_t x, int64_t y) {
  if (y == 0) fault("EDivByZero", "Division by zero");
  // The smallest Int64 divided by -1 does not fit and is undefined in C++. Negating as unsigned
  // wraps it to itself, while 7 gives -7 as usual; the remainder is 0 in any case.
  if (y == -1) return op == BinOp::Mod ? 0 : static_cast<int64_t>(0 - static_cast<uint64_t>(x));
  // Truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
  return op == BinOp::Mod ? x % y : x / y;
}

Variant ShortCircuitExpr::eval(Frame& f) {
  Variant a = l->eval(f);
  // The right side is skipped for a Boolean left side that settles the answer. For other kinds
  // both sides are needed, as "and" and "or" then work on the values themselves.
  if (a.kind() == VarKind::Bool) {
    bool x = a.toBool();
    if (isAnd && !x) return Variant(false);
    if (!isAnd && x) return Variant(true);
  }
  Variant b = r->eval(f);
  return binaryOp(isAnd ? BinOp::And : BinOp::Or, a, b);
}

Variant InExpr::eval(Frame& f) {
  Variant v = value->eval(f);
  // Null is a member of nothing, and the set is not even evaluated.
  if (v.isNull()) return Variant(false);
  if (set) {
    Variant s = set->eval(f);
    if (!s.isArray()) fault("EScriptError", "Set or array expected after 'in'");
    for (const auto& m : s.arr().items)
      if (valuesEqual(v, m)) return Variant(true);
    return Variant(false);
  }
  // A literal list is tested item by item without building a set. For 5 in [1, 4..6] the 1
  // differs, then 4 <= 5 <= 6 gives True; items after a hit are not evaluated.
  for (auto& it : items) {
    Variant lo = it.lo->eval(f);
    if (!it.hi) {
      if (valuesEqual(v, lo)) return Variant(true);
    } else {
      Variant hi = it.hi->eval(f);
      if (compareValues(lo, v) <= 0 && compareValues(v, hi) <= 0) return Variant(true);
    }
  }
  return Variant(false);
}

namespace {
// Script objects are matched along their chain of ancestors. For other objects only the class name
// is known here, so it has to match exactly, apart from case.
bool isInstance(const Variant& v, const ClassInfo* cls) {
  if (isNil(v) || !v.isDispatch()) return false;
  com::DispatchPtr d = v.toDispatch();
  if (auto* so = dynamic_cast<ScriptObject*>(d.get())) return so->classInfo()->inheritsFrom(cls);
  return com::sameTextAscii(d->className(), cls->name());
}
}  // namespace

Variant IsExpr::eval(Frame& f) { return Variant(isInstance(value->eval(f), cls)); }

Variant AsExpr::eval(Frame& f) {
  Variant v = value->eval(f);
  // Nil passes a cast to any class.
  if (isNil(v) || isInstance(v, cls)) return v;
  fault("EInvalidCast", "Invalid class typecast to " + cls->name());
}

bool SetLitExpr::isConstant() const {
  for (const auto& it : items)
    if (!it.lo->isConstant() || (it.hi && !it.hi->isConstant())) return false;
  return true;
}

// A set is an array of its members with ranges written out: [1, 3..5] gives 1, 3, 4, 5. Duplicates
// are kept here.
Variant SetLitExpr::eval(Frame& f) {
  VariantList out;
  for (auto& it : items) {
    Variant lo = it.lo->eval(f);
    if (!it.hi) {
      out.push_back(std::move(lo));
      continue;
    }
    Variant hi = it.hi->eval(f);
    // Both ends must be characters for a character range; otherwise both are read as integers.
    bool chars = isCharValue(lo) && isCharValue(hi);
    int64_t a = chars ? 0 : lo.toInt64();
    int64_t b = chars ? 0 : hi.toInt64();
    if (!chars && (a < INT32_MIN || b > INT32_MAX)) fault("ERangeError", "Set range too large");
    if (chars) {
      a = ordinalOf(lo);
      b = ordinalOf(hi);
    }
    // Allows up to 65536 members: 0..65535 passes and 0..65536 raises. A reversed range such as
    // 5..3 has a negative difference and adds nothing.
    if (b - a > 65535) fault("ERangeError", "Set range too large");
    for (int64_t i = a; i <= b; ++i)
      out.push_back(chars ? ordinalValue(OrdKind::Char, i) : Variant(static_cast<int32_t>(i)));
  }
  Variant set = Variant::arrayOf(std::move(out));
  checkNesting(set);
  return set;
}

Variant ArrayLitExpr::eval(Frame& f) {
  Variant a = Variant::arrayOf(evalArgs(f, items));
  checkNesting(a);
  return a;
}

// The base is asked first whether it is an indexed property. If not, a variable is indexed where
// it is stored, which avoids copying the array, and any other base is evaluated and its value
// indexed.
Variant IndexExpr::eval(Frame& f) {
  VariantList idx = evalArgs(f, index);
  Variant out;
  if (base->indexedGet(f, idx, out)) return out;
  if (const Variant* p = base->isVariable() ? base->addr(f) : nullptr) {
    if (p->isArray() && idx.size() == 1) out = p->at(checkedIndex(*p, idx[0]));
    else out = indexInto(*p, idx);
  } else {
    out = indexInto(base->eval(f), idx);
  }
  // Items that SetLength added to a typed array read as the type's initial value.
  if (elemType && out.isEmpty()) return defaultValue(elemType.get());
  return out;
}

// Null tells the caller that there is no storage to point at, as with a character of a string or
// an item of a list object; it then has to use eval() or assign().
Variant* IndexExpr::addr(Frame& f) {
  // The indexes first: a call among them may replace the array.
  VariantList idx = evalArgs(f, index);
  Variant* p = base->addr(f);
  if (!p) return nullptr;
  for (auto& i : idx) {
    if (!p->isArray()) return nullptr;
    p = &p->atMut(checkedIndex(*p, i));
  }
  return p;
}

// Tries an indexed property, then storage in place, and last a copy of the base that is changed
// and assigned back.
void IndexExpr::assign(Frame& f, Variant v) {
  VariantList idx = evalArgs(f, index);
  if (base->indexedSet(f, idx, v)) return;
  if (Variant* p = base->addr(f)) {
    storeInto(*p, idx, 0, v, elemType.get());
    return;
  }
  Variant b = base->eval(f);
  bool object = b.isDispatch();
  storeInto(b, idx, 0, v, elemType.get());
  // An object was changed through its reference, so there is nothing to put back, and the base may
  // be something that cannot be assigned to, such as a call's result.
  if (!object) base->assign(f, std::move(b));
}

namespace {
[[noreturn]] void notARecord(const Variant& v) {
  fault("EInvalidCast", "A record is expected, not a value of type (" + kindText(v) + ")");
}
// Guards against a value that is no record or has too few items. The result refers into rec, which
// has to outlive its use.
const Variant& fieldOf(const Variant& rec, int index) {
  if (!rec.isArray() || index > rec.highBound()) notARecord(rec);
  return rec.at(index);
}
}  // namespace

Variant FieldExpr::eval(Frame& f) {
  // Reading in place saves a copy of the whole record for a single field.
  if (const Variant* p = base->peek(f)) return fieldOf(*p, index);
  Variant b = base->eval(f);
  return fieldOf(b, index);
}

const Variant* FieldExpr::peek(Frame& f) {
  const Variant* p = base->peek(f);
  return p ? &fieldOf(*p, index) : nullptr;
}

Variant* FieldExpr::addr(Frame& f) {
  Variant* p = base->addr(f);
  if (!p) return nullptr;
  // Called for its check alone, so that a value that is no record raises before atMut is used.
  fieldOf(*p, index);
  return &p->atMut(index);
}

void FieldExpr::assign(Frame& f, Variant v) {
  checkNesting(v);
  if (type) v = coerceTo(type.get(), std::move(v));
  if (Variant* p = addr(f)) {
    *p = std::move(v);
    return;
  }
  // Without an address the record is read, changed in the copy and assigned through the base. For
  // nested fields the base does the same in turn, up to something that can be stored.
  Variant b = base->eval(f);
  fieldOf(b, index);
  b.atMut(index) = std::move(v);
  base->assign(f, std::move(b));
}

// Brings an index of another ordinal type to Int32, so that 'A' indexes as 65. An Int32 passes at
// once.
Variant OrdinalExpr::eval(Frame& f) {
  Variant v = value->eval(f);
  if (v.kind() == VarKind::Int32) return v;
  int64_t n = ordinalOf(v);
  if (n < INT32_MIN || n > INT32_MAX) fault("ERangeError", "Array index out of bounds: " + std::to_string(n));
  return Variant(static_cast<int32_t>(n));
}

Variant SetBinaryExpr::eval(Frame& f) {
  Variant a = l->eval(f);
  Variant b = r->eval(f);
  return setOp(op, a, b);
}

Variant CastExpr::eval(Frame& f) {
  Variant v = value->eval(f);
  // Char(65) and Integer('A') convert between a character and its ordinal number.
  if (type->ord == OrdKind::Char && (v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64))
    return ordinalValue(OrdKind::Char, v.toInt64());
  if ((type->ord == OrdKind::Integer || type->ord == OrdKind::Enum) && isCharValue(v))
    return coerceTo(type.get(), ordinalValue(OrdKind::Integer, ordinalOf(v)));
  return coerceTo(type.get(), std::move(v));
}

// Remembers the lookup for the last class seen, a failed one included. A call site that meets
// objects of the same class searches by name once; another class replaces the entry.
void MemberRef::resolve(const ClassInfo* c) {
  if (c == cls) return;
  cls = c;
  method = c->findMethod(name);
  prop = c->findProperty(name);
}

Variant MemberExpr::eval(Frame& f) {
  // The local holds a reference, so the object survives the call even if the script clears the
  // variable it came from.
  Variant o = object->eval(f);
  return callMember(f, o, member, args, parens);
}

void MemberExpr::assign(Frame& f, Variant v) { setMember(object->eval(f), member, v); }

bool MemberExpr::indexedGet(Frame& f, VariantList& idx, Variant& out) {
  // After parentheses the brackets belong to the call's result, so Items()[0] calls first and
  // indexes afterwards.
  if (parens) return false;
  return memberIndexedGet(object->eval(f), member, idx, out);
}

bool MemberExpr::indexedSet(Frame& f, VariantList& idx, const Variant& v) {
  if (parens) return false;
  return memberIndexedSet(object->eval(f), member, idx, v);
}

// Evaluates the object and hands it out, so that callers work on the very object that was tested
// and do not evaluate it twice.
bool WithMemberExpr::objectHas(Frame& f, Variant& obj) {
  obj = object->eval(f);
  return hasMember(obj, member);
}

namespace {
[[noreturn]] void unknownName(const std::string& name) {
  fault("EScriptError", "Undeclared identifier: '" + name + "'");
}
}  // namespace

// Whether the name means a member or something outside the "with" is decided on each evaluation,
// because it depends on the object met at run time. The member wins.
Variant WithMemberExpr::eval(Frame& f) {
  Variant obj;
  if (objectHas(f, obj)) return callMember(f, obj, member, args, parens);
  if (!fallback) unknownName(member.name);
  return fallback->eval(f);
}

// A member of the object has no address, so null sends the caller to assign().
Variant* WithMemberExpr::addr(Frame& f) {
  Variant obj;
  if (objectHas(f, obj) || !fallback) return nullptr;
  return fallback->addr(f);
}

void WithMemberExpr::assign(Frame& f, Variant v) {
  Variant obj;
  if (objectHas(f, obj)) return setMember(obj, member, v);
  if (!fallback) unknownName(member.name);
  fallback->assign(f, std::move(v));
}

bool WithMemberExpr::indexedGet(Frame& f, VariantList& idx, Variant& out) {
  Variant obj;
  // Once the object has the member the fallback is out of play, even if the answer is false; the
  // caller then indexes the member's plain value.
  if (objectHas(f, obj)) return !parens && memberIndexedGet(obj, member, idx, out);
  return fallback && fallback->indexedGet(f, idx, out);
}

bool WithMemberExpr::indexedSet(Frame& f, VariantList& idx, const Variant& v) {
  Variant obj;
  if (objectHas(f, obj)) return !parens && memberIndexedSet(obj, member, idx, v);
  return fallback && fallback->indexedSet(f, idx, v);
}

Variant ClassCallExpr::eval(Frame& f) {
  VariantList a = evalArgs(f, args);
  Variant r = method->fn(a);
  if (method->byRef) writeBack(f, args, a, method->byRef);
  return r;
}

Variant HostCallExpr::eval(Frame& f) {
  VariantList a = evalArgs(f, args);
  Variant r = fn->fn(a);
  if (fn->byRef) writeBack(f, args, a, fn->byRef);
  // Whatever the host function returned is dropped for a procedure.
  if (fn->isProcedure) return Variant();
  return r;
}

// An integer result travels unboxed and is put in a Variant at the end, as Int32 or Int64 by its
// declared type.
Variant ScriptCallExpr::eval(Frame& f) {
  if (routine->resultIntSlot >= 0) {
    int64_t v = 0;
    call(f, nullptr, &v);
    if (routine->resultType->st == SType::Integer) return Variant(static_cast<int32_t>(v));
    return Variant(v);
  }
  Variant out;
  call(f, &out, nullptr);
  return out;
}

int64_t ScriptCallExpr::evalInt(Frame& f) {
  if (routine->resultIntSlot < 0) return eval(f).toInt64();
  int64_t v = 0;
  call(f, nullptr, &v);
  return v;
}

// Arguments are evaluated in the caller's frame f, the body runs in the new frame nf, and the
// result leaves through out or intOut. The checks come before any slots are taken, so a refused
// call leaves the arenas untouched.
void ScriptCallExpr::call(Frame& f, Variant* out, int64_t* intOut) {
  Interp& in = *f.in;
  Routine& r = *routine;
  // 0 is not yet known, 1 is no and 2 is yes. The answer is kept for later calls, so the routine's
  // slots must not change after the first one.
  if (intsOnlyKnown == 0) intsOnlyKnown = r.intsOnly() ? 2 : 1;
  bool intsOnly = intsOnlyKnown == 2;
  // Its address tells how far the native stack has grown. Stacks grow downward on the usual
  // platforms, so an address below the limit means that too much is in use.
  char probe = 0;
  if (in.depth >= in.maxDepth)
    fault("EStackOverflow", "Stack overflow: more than " + std::to_string(in.maxDepth) + " nested calls");
  if (in.stackLimit && &probe < in.stackLimit) fault("EStackOverflow", "Stack overflow");
  // Checked on each call too, so that recursion without a loop can be cancelled.
  in.checkCancel(pos);

  if (intsOnly) {
    // The destructor gives back the slots and the depth when an exception leaves the body as well
    // as on a normal return.
    struct IntActivation {
      Interp& in;
      Arena<int64_t>::Mark mark{};
      int64_t* ints;
      size_t n;
      IntActivation(Interp& i, size_t count) : in(i), n(count) {
        ints = n ? in.ints.push(n, mark) : nullptr;
        ++in.depth;
      }
      ~IntActivation() {
        --in.depth;
        if (n) in.ints.pop(mark, ints, n);
      }
    } act(in, static_cast<size_t>(r.numInts));
    // The new slots are already taken while the arguments run. Calls among the arguments take
    // theirs on top and release them before this one goes on.
    for (size_t i = 0; i < r.params.size(); ++i) {
      const Param& p = r.params[i];
      Expr* a = i < args.size() ? args[i].get() : nullptr;
      int64_t v;
      if (a && (a->st == SType::Integer || a->st == SType::Int64)) v = a->evalInt(f);
      else v = coerceTo(p.type.get(), a ? a->eval(f) : p.defaultValue->eval(f)).toInt64();
      act.ints[p.intSlot] = p.type->st == SType::Integer ? wrapToInt32(v) : v;
    }
    for (auto& [slot, init] : r.intInits) act.ints[slot] = init;
    // Walks from the caller to the frame of the routine that encloses the callee. With 0 hops that
    // is the caller itself; a routine that calls itself needs 1 hop, to reach its own enclosing
    // frame.
    Frame* link = &f;
    for (int i = 0; i < linkHops; ++i) link = link->up;
    Frame nf{nullptr, nullptr, link, &in, act.ints};
    // The returned Flow is dropped, which is where an Exit ends.
    r.body->exec(nf);
    if (r.resultIntSlot >= 0) {
      if (intOut) *intOut = act.ints[r.resultIntSlot];
      else if (out) *out = r.resultType->st == SType::Integer ? Variant(static_cast<int32_t>(act.ints[r.resultIntSlot]))
                                                             : Variant(act.ints[r.resultIntSlot]);
    }
    return;
  }

  // Does the same for three arenas, and releases the slots in the reverse of the order in which
  // they were taken.
  struct Activation {
    Interp& in;
    Arena<Variant>::Mark vm{};
    Arena<Variant*>::Mark rm{};
    Arena<int64_t>::Mark im{};
    Variant* vals = nullptr;
    Variant** refs = nullptr;
    int64_t* ints = nullptr;
    size_t nv, nr, ni;
    Activation(Interp& i, size_t v, size_t r, size_t n) : in(i), nv(v), nr(r), ni(n) {
      if (nv) vals = in.values.push(nv, vm);
      if (nr) refs = in.refs.push(nr, rm);
      if (ni) ints = in.ints.push(ni, im);
      ++in.depth;
    }
    ~Activation() {
      --in.depth;
      if (ni) in.ints.pop(im, ints, ni);
      if (nr) in.refs.pop(rm, refs, nr);
      if (nv) in.values.pop(vm, vals, nv);
    }
  } act(in, static_cast<size_t>(r.numLocals), static_cast<size_t>(r.numRefs), static_cast<size_t>(r.numInts));

  Frame* link = &f;
  for (int i = 0; i < linkHops; ++i) link = link->up;
  Frame nf{act.vals, act.refs, link, &in, act.ints};
  bool shadows = false;
  for (size_t i = 0; i < r.params.size(); ++i) {
    Param& p = r.params[i];
    Expr* a = i < args.size() ? args[i].get() : nullptr;
    if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
      // Only a variable's own slot is stable for the whole call; an array item or a record
      // field goes in as a copy that is stored back after the call (the routine may replace
      // the array that holds it meanwhile).
      Variant* target = a->isVariable() ? a->addr(f) : nullptr;
      if (!target) {
        // The copy sits in a slot of this activation, so the reference to it holds whatever the
        // body does to the original.
        act.vals[p.shadowSlot] = a->eval(f);
        target = &act.vals[p.shadowSlot];
        shadows = true;
      }
      act.refs[p.refSlot] = target;
    } else if (p.intSlot >= 0) {
      int64_t v;
      if (a && (a->st == SType::Integer || a->st == SType::Int64)) v = a->evalInt(f);
      else v = coerceTo(p.type.get(), a ? a->eval(f) : p.defaultValue->eval(f)).toInt64();
      act.ints[p.intSlot] = p.type->st == SType::Integer ? wrapToInt32(v) : v;
    } else {
      Variant v = a ? a->eval(f) : p.defaultValue->eval(f);
      // A value whose kind already fits the declared type is moved in without conversion.
      if (!p.type || VarExprBase::fits(p.type->st, v.kind())) act.vals[p.slot] = std::move(v);
      else act.vals[p.slot] = coerceTo(p.type.get(), std::move(v));
    }
  }
  for (auto& [slot, init] : r.inits) act.vals[slot] = init;
  for (auto& [slot, init] : r.intInits) act.ints[slot] = init;
  r.body->exec(nf);
  if (intOut && r.resultIntSlot >= 0) *intOut = act.ints[r.resultIntSlot];
  // Moved out while the activation still exists; its slots are released when this method returns.
  if (out && r.resultSlot >= 0) *out = std::move(act.vals[r.resultSlot]);
  if (shadows) {
    for (size_t i = 0; i < r.params.size(); ++i) {
      Param& p = r.params[i];
      // A parameter can have a shadow slot that this call did not use, since its argument was a
      // variable. Comparing the pointers tells the two apart. An exception in the body skips this
      // step, and the originals then keep their values.
      if (p.shadowSlot >= 0 && act.refs[p.refSlot] == &act.vals[p.shadowSlot])
        args[i]->assign(f, std::move(act.vals[p.shadowSlot]));
    }
  }
}

Variant PendingCallExpr::eval(Frame& f) {
  // A name that was not resolved raises when the call is reached, so code that does not run causes
  // no error.
  if (!target) unknownName(name);
  return target->eval(f);
}

void PendingCallExpr::run(Frame& f) {
  if (!target) unknownName(name);
  target->run(f);
}

Variant WriteArgExpr::eval(Frame& f) {
  Variant v = value->eval(f);
  // For width and decimals alike, -1 stands for not given.
  int w = width ? width->eval(f).toInt32() : -1;
  int d = decimals ? decimals->eval(f).toInt32() : -1;
  std::string s;
  bool real = valueType == SType::Float || valueType == SType::Date || valueType == SType::Currency;
  if (real || (d >= 0 && (v.isNumeric() || v.kind() == VarKind::Date))) {
    s = pascalRealText(v.toDouble(), w, d);
  } else if (enumeration && enumeration->enumNames && (v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64) &&
             v.toInt64() >= enumeration->ordLow && v.toInt64() <= enumeration->ordHigh) {
    // Names are stored from the lowest ordinal on: with ordLow 3, value 5 picks entry 2. A number
    // outside the range has no name and is written by the branches below.
    s = (*enumeration->enumNames)[static_cast<size_t>(v.toInt64() - enumeration->ordLow)];
  } else if (valueType == SType::Boolean) {
    s = v.toBool() ? "TRUE" : "FALSE";
  } else {
    s = v.toString();
  }
  // Pads on the left up to the width, so 'abc' with width 5 gets two blanks in front. Longer text
  // is not cut.
  if (w > 0 && static_cast<int>(s.size()) < w) s.insert(0, static_cast<size_t>(w) - s.size(), ' ');
  return Variant(std::move(s));
}

// --- statements -----------------------------------------------------------------------------

Flow BlockStmt::exec(Frame& f) {
  for (auto& s : items) {
    try {
      Flow fl = s->exec(f);
      // Break or Exit skips the rest of the block and is handed up to the loop or routine that
      // acts on it.
      if (fl != Flow::Normal) return fl;
    } catch (const ScriptRaise&) {
      // Already has a position, and rethrowing it as it is keeps the innermost one.
      throw;
    } catch (const ScriptCancelled&) {
      // Must not become a script exception, or a try..except in the script could swallow the
      // cancellation.
      throw;
    } catch (...) {
      raiseHere(s->pos);
    }
  }
  return Flow::Normal;
}

Flow AssignStmt::exec(Frame& f) {
  try {
    // The value is complete before assign() starts, so calls inside it run ahead of the target's
    // own index expressions.
    target->assign(f, value->eval(f));
  } catch (const ScriptRaise&) {
    throw;
  } catch (const ScriptCancelled&) {
    throw;
  } catch (...) {
    raiseHere(pos);
  }
  return Flow::Normal;
}

Flow VarAssignStmt::exec(Frame& f) {
  try {
    // Value and target are both unboxed integers here, so no Variant is made.
    if (intStore) {
      target->storeInt(f, value->evalInt(f));
      return Flow::Normal;
    }
    Variant v = value->eval(f);
    // Fetched after the value is computed, so nothing the value's calls do can come between taking
    // the address and using it.
    Variant* p = target->addr(f);
    if (!p) target->assign(f, std::move(v));
    else if (!target->type || VarExprBase::fits(target->type->st, v.kind())) *p = std::move(v);
    else *p = coerceTo(target->type.get(), std::move(v));
  } catch (const ScriptRaise&) {
    throw;
  } catch (const ScriptCancelled&) {
    throw;
  } catch (...) {
    raiseHere(pos);
  }
  return Flow::Normal;
}

// Where maps a frame to the integer's place, which spares a virtual call on the target. The place
// is found after the value is computed.
template <class Where>
Flow IntSlotAssignStmt<Where>::exec(Frame& f) {
  try {
    int64_t v = value->evalInt(f);
    *where(f) = narrow ? wrapToInt32(v) : v;
  } catch (const ScriptRaise&) {
    throw;
  } catch (const ScriptCancelled&) {
    throw;
  } catch (...) {
    raiseHere(pos);
  }
  return Flow::Normal;
}

// The template's body is in this source file, so other files can link only to the kinds listed
// here; a new kind of slot needs its own line.
template struct IntSlotAssignStmt<GlobalIntSlot>;
template struct IntSlotAssignStmt<LocalIntSlot>;
template struct IntSlotAssignStmt<OuterIntSlot>;

Flow CallStmt::exec(Frame& f) {
  try {
    call->run(f);
  } catch (const ScriptRaise&) {
    throw;
  } catch (const ScriptCancelled&) {
    throw;
  } catch (...) {
    raiseHere(pos);
  }
  return Flow::Normal;
}

// Catches nothing itself: a fault in the condition gets its position from the enclosing block.
Flow IfStmt::exec(Frame& f) {
  if (cond->evalBool(f)) return then ? then->exec(f) : Flow::Normal;
  return otherwise ? otherwise->exec(f) : Flow::Normal;
}

Flow WhileStmt::exec(Frame& f) {
  while (cond->evalBool(f)) {
    // Asked on each pass, so a loop with a body that does nothing can still be cancelled.
    f.in->checkCancel(pos);
    Flow fl = body->exec(f);
    if (fl == Flow::Break) break;
    if (fl == Flow::Exit) return fl;
  }
  return Flow::Normal;
}

Flow RepeatStmt::exec(Frame& f) {
  do {
    f.in->checkCancel(pos);
    Flow fl = body->exec(f);
    // Leaves without testing the condition again. A Flow other than Break and Exit goes on to the
    // test.
    if (fl == Flow::Break) break;
    if (fl == Flow::Exit) return fl;
  } while (!cond->evalBool(f));
  return Flow::Normal;
}

Flow ForStmt::exec(Frame& f) {
  // Both bounds are read once, before the first pass, so changes the body makes to them do not
  // alter the loop.
  Variant a = from->eval(f);
  Variant b = to->eval(f);
  OrdKind kind = OrdKind::Integer;
  if (a.isString() || b.isString()) {
    if (!isCharValue(a) || !isCharValue(b)) fault("EScriptError", "Ordinal type expected in for loop");
    kind = OrdKind::Char;
  } else if (a.kind() == VarKind::Bool && b.kind() == VarKind::Bool) {
    kind = OrdKind::Boolean;
  }
  int64_t lo = kind == OrdKind::Integer ? a.toInt64() : ordinalOf(a);
  int64_t hi = kind == OrdKind::Integer ? b.toInt64() : ordinalOf(b);
  Variant* p = var->addr(f);
  // An unboxed counter keeps its place while the loop runs.
  auto* intVar = kind == OrdKind::Integer ? dynamic_cast<IntVarExprBase*>(var.get()) : nullptr;
  int64_t* slot = intVar ? intVar->slot(f) : nullptr;
  // If both bounds fit 32 bits, so does each value between them, and the counter is boxed as
  // Int32.
  bool narrow = lo >= INT32_MIN && lo <= INT32_MAX && hi >= INT32_MIN && hi <= INT32_MAX;
  Interp& in = *f.in;
  // An empty range returns before the counter is assigned, so the variable keeps its old value.
  if (down ? lo < hi : lo > hi) return Flow::Normal;
  // The count runs in i and not in the script's variable, so a body that assigns to the variable
  // does not change the number of passes. Counting 3 downto 1 gives 3, 2, 1 and stops at i == hi.
  for (int64_t i = lo;; down ? --i : ++i) {
    in.checkCancel(pos);
    if (slot) {
      *slot = intVar->st == SType::Integer ? wrapToInt32(i) : i;
    } else {
      Variant v = kind != OrdKind::Integer ? ordinalValue(kind, i)
                  : narrow ? Variant(static_cast<int32_t>(i)) : Variant(i);
      if (p) *p = std::move(v);
      else var->assign(f, std::move(v));
    }
    Flow fl = body->exec(f);
    if (fl == Flow::Break) break;
    if (fl == Flow::Exit) return fl;
    if (i == hi) break;  // also ends a loop that runs up to the last Int64
  }
  return Flow::Normal;
}

Flow ForInStmt::exec(Frame& f) {
  Variant all = items->eval(f);
  Interp& in = *f.in;
  // Shared by the three kinds of collection: cancel check, assignment of the item, then the body,
  // whose Flow the caller examines.
  auto step = [&](Variant v) {
    in.checkCancel(pos);
    var->assign(f, std::move(v));
    return body->exec(f);
  };
  if (all.isString()) {
    const std::string s = all.str();
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // The first byte gives the length of a UTF-8 character: 0xC3 starts one of 2 bytes, 0xE2 one
      // of 3.
      size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;  // a stray byte is a character of its own
      // A character cut off by the end of the string is handed out byte by byte.
      if (i + n > s.size()) n = 1;
      Flow fl = step(Variant(s.substr(i, n)));
      if (fl == Flow::Break) break;
      if (fl == Flow::Exit) return fl;
      i += n;
    }
    return Flow::Normal;
  }
  if (all.isEmpty()) return Flow::Normal;
  if (all.isDispatch() && !isNil(all)) {
    // A list object: its items by the default property, from 0 to Count - 1.
    com::DispatchPtr d = all.toDispatch();
    ScriptObject* so = nullptr;
    const PropertyInfo* p = defaultPropertyOf(*d, so);
    // Count is read again before each pass, so items that the body adds or removes are taken into
    // account.
    for (int32_t i = 0; i < d->getProperty("Count").toInt32(); ++i) {
      VariantList idx{Variant(i)};
      Flow fl = step(p ? p->get(*so, idx) : d->invoke("Item", idx));
      if (fl == Flow::Break) break;
      if (fl == Flow::Exit) return fl;
    }
    return Flow::Normal;
  }
  if (!all.isArray())
    fault("EScriptError", "for..in needs an array, a set, a string or a list, not a value of type (" + kindText(all) + ")");
  const com::VarArray& arr = all.arr();  // `all` keeps the items alive while the body changes the variable
  for (const auto& item : arr.items) {
    Flow fl = step(item);
    if (fl == Flow::Break) break;
    if (fl == Flow::Exit) return fl;
  }
  return Flow::Normal;
}

// Labels are evaluated in order up to the first hit, and that branch alone runs. Ranges include
// both ends, and the upper one is evaluated only if the lower one holds.
Flow CaseStmt::exec(Frame& f) {
  Variant v = selector->eval(f);
  for (auto& b : branches) {
    for (auto& l : b.labels) {
      Variant lo = l.lo->eval(f);
      bool hit = l.hi ? (compareValues(lo, v) <= 0 && compareValues(v, l.hi->eval(f)) <= 0) : valuesEqual(v, lo);
      if (hit) return b.body ? b.body->exec(f) : Flow::Normal;
    }
  }
  return otherwise ? otherwise->exec(f) : Flow::Normal;
}

Flow TryExceptStmt::exec(Frame& f) {
  // The exception is stored so that the handler runs after the C++ catch block has ended, with
  // nothing in flight.
  std::optional<ScriptRaise> caught;
  try {
    return body->exec(f);
  } catch (const ScriptCancelled&) {
    throw;
  } catch (...) {
    caught = currentAsRaise(pos);
  }
  const Variant obj = caught->object;
  Stmt* handler = nullptr;
  OnClause* clause = nullptr;
  for (auto& h : handlers) {
    // The first clause that fits wins, so a clause for a base class hides later ones for its
    // descendants.
    if (isInstance(obj, h.cls)) {
      clause = &h;
      break;
    }
  }
  if (clause) {
    handler = clause->body.get();
    if (clause->var) clause->var->assign(f, obj);
  } else if (handleAll) {
    handler = handleAll.get();
  } else {
    // No clause fits, so the exception goes on with the position it already had.
    throw *caught;
  }
  Interp& in = *f.in;
  // A stack, because a handler may contain another try. A bare "raise" takes the top entry, and
  // Pop removes it even if the handler raises.
  in.handling.push_back(obj);
  struct Pop {
    Interp& in;
    ~Pop() { in.handling.pop_back(); }
  } pop{in};
  return handler ? handler->exec(f) : Flow::Normal;
}

Flow TryFinallyStmt::exec(Frame& f) {
  Flow fl;
  try {
    fl = body->exec(f);
  } catch (...) {
    // Runs for a cancellation too. If this part raises, its exception replaces the one in flight;
    // a Flow it returns is ignored.
    final->exec(f);
    throw;
  }
  Flow f2 = final->exec(f);
  // Break or Exit inside the finally part overrides how the body ended.
  return f2 != Flow::Normal ? f2 : fl;
}

Flow RaiseStmt::exec(Frame& f) {
  if (!value) {
    if (f.in->handling.empty()) fault("EScriptError", "Re-raise outside an exception handler");
    // The same object is raised again, but with the position of this statement.
    throw ScriptRaise{f.in->handling.back(), pos};
  }
  Variant v = value->eval(f);
  // A value that is no object is wrapped in an Exception with the value as its text, so handlers
  // have an object to work with.
  if (!v.isDispatch() || isNil(v)) v = makeException("Exception", v.toStringOr());
  throw ScriptRaise{v, pos};
}

Flow FlowStmt::exec(Frame&) { return flow; }

Flow ExitStmt::exec(Frame& f) {
  // The value is stored as the routine's result before the Exit travels up to the call.
  if (value) result->assign(f, value->eval(f));
  return Flow::Exit;
}

Flow WithStmt::exec(Frame& f) {
  // Records that are no plain variable (an array item, a field) are worked on in a copy that
  // goes back when the statement ends: the body may replace what holds them.
  std::vector<WithBinding*> copies;
  for (auto& b : bindings) {
    // A negative refIndex means that the binding needs no reference; its value simply sits in its
    // slot.
    if (b.refIndex < 0) {
      b.slot->assign(f, b.object->eval(f));
      continue;
    }
    Variant* p = b.object->isVariable() ? b.object->addr(f) : nullptr;
    if (!p) {
      b.slot->assign(f, b.object->eval(f));
      p = b.slot->addr(f);
      // What cannot be assigned to, such as a function result, is worked on in the copy and
      // dropped afterwards.
      if (b.object->assignable()) copies.push_back(&b);
    }
    f.refs[b.refIndex] = p;
  }
  auto storeBack = [&] {
    // In reverse order, because a later binding may be part of an earlier one's copy: the inner
    // record has to be back in place before the outer one is stored.
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) (*it)->object->assign(f, (*it)->slot->eval(f));
  };
  Flow fl;
  try {
    fl = body->exec(f);
  } catch (...) {
    try {
      // Changes made before the failure are kept, just as they would be for a plain variable.
      storeBack();
    } catch (...) {
      // the failure that ended the body is the one to report
    }
    throw;
  }
  // Break and Exit arrive here as well, since they are returned values and not exceptions.
  storeBack();
  return fl;
}

}  // namespace fis::pascal
